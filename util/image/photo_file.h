/*
 * photo_file.h --
 *
 *	An image file read through Tk's photo formats (Tk's own, and those
 *	a package such as Img adds), for files the PNG and JPEG readers
 *	refuse.  Not part of the public interface.
 */

#ifndef RUVEX_PHOTO_FILE_H
#define RUVEX_PHOTO_FILE_H

#include <stddef.h>
#include <tcl.h>

#include "image_file.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Reads filename as a photo when Tk is loaded in interp (it is never
 * loaded here): 0 with *image holding malloc'd RGBA pixels, rows top
 * first, or -1 with a message.  The photo made for it is deleted and the
 * interpreter's result and error state are left as they were.
 */
int ruvexPhotoReadFile(Tcl_Interp *interp, const char *filename, RuvexImage *image,
                       char *message, size_t size);

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_PHOTO_FILE_H */
