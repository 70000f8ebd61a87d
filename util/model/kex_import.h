/*
 * kex_import.h --
 *
 *	Models in every format the Open Asset Import Library (assimp) reads
 *	and writes: glTF, FBX, PLY, STL, Collada, 3DS and some forty more.
 *	The model follows kex.h's conventions: shared 1-based arrays with a
 *	zero entry 0, groups newest first with an empty "default" last,
 *	material 0 "default".  The OBJ, SAB and POF readers of kex.h stay
 *	the library's own; these go through assimp.
 *
 *	No exception of assimp's crosses these functions, and assimp's own
 *	logger stays silent: a failure comes back as a message.
 */

#ifndef RUVEX_KEX_IMPORT_H
#define RUVEX_KEX_IMPORT_H

#include "kex.h"

#ifdef __cplusplus
extern "C" {
#endif

#pragma GCC visibility push(default)

/* What kexImportFile does to the file's normals. */
typedef enum KEXimportnormals {
    KEX_IMPORT_NORMALS_KEEP = 0, /* the file's; smooth ones where it has none */
    KEX_IMPORT_NORMALS_NONE,     /* none */
    KEX_IMPORT_NORMALS_SMOOTH,   /* the file's replaced by smooth ones */
    KEX_IMPORT_NORMALS_FLAT      /* the file's replaced by one per face */
} KEXimportnormals;

typedef struct _KEXimportoptions {
    KEXimportnormals normals;
    int weld; /* join vertices equal in position, normal and texture coordinate */
    int flip; /* flip texture coordinates' v (v becomes 1 - v) */
} KEXimportoptions;

/* The options kexImport uses when given none: keep, weld, no flip. */
void kexImportDefaults(KEXimportoptions *options);

/*
 * Read any file assimp reads into a new model: triangles only (points
 * and lines are dropped and counted in one warning on stdout), every mesh
 * instance of the node graph with its node's transform applied, one group
 * per instance, materials with their maps in the model's side record and
 * the file's embedded textures kept with it.  options NULL means the
 * defaults.  Returns the model, or NULL with *error set to a new message
 * (free it with free) that says why, in assimp's words where it has them.
 * Costs assimp's reading and one pass over its meshes.
 */
KEXmodel *kexImportFile(const char *filename, const KEXimportoptions *options, char **error);

/*
 * Write the model through assimp's exporter of that format id (see
 * kexExportFormatList): one mesh per non-empty group with its material.
 * Every file the exporter writes (a glTF's .bin, an OBJ's .mtl) goes to
 * a temporary beside it, renamed over it only once the export succeeded,
 * so a failed export leaves every old file as it was.  Returns
 * KEX_WRITE_OK, or another KEX_WRITE_ status with *error set to a new
 * message.
 */
int kexExportFile(KEXmodel *model, const char *filename, const char *format, char **error);

/* Blank-separated lists in new strings (free them): the file extensions
 * assimp reads, lower case without "*.", and the export format ids.
 * NULL when memory runs out. */
char *kexImportFormatList(void);
char *kexExportFormatList(void);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_KEX_IMPORT_H */
