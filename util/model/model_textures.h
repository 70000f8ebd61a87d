/*
 * model_textures.h --
 *
 *	Loading a model's Kd texture maps with a reader for the formats the
 *	library does not read itself (the script binding passes one that
 *	goes through Tk's photo formats when Tk is loaded).  Not part of the
 *	public interface.
 */

#ifndef RUVEX_MODEL_TEXTURES_H
#define RUVEX_MODEL_TEXTURES_H

#include "image_file.h"
#include "kex.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Reads a file that the PNG and JPEG readers refused: 0 with *image
 * holding malloc'd pixels (rows top first), or -1 with a message.
 */
typedef int (*KexImageFallback)(void *clientData, const char *path, RuvexImage *image,
                                char *message, size_t size);

/* kexLoadTextures, trying fallback (when not NULL) for a file the built-in
 * readers refuse. */
int kexLoadTexturesWith(KEXmodel *model, GLboolean mipmap, KexImageFallback fallback,
                        void *clientData);

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_MODEL_TEXTURES_H */
