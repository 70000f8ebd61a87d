/*
 * model_formats_internal.h --
 *
 *	C++ helpers shared by the SAB and POF units; not part of any C
 *	interface.
 */

#ifndef RUVEX_MODEL_FORMATS_INTERNAL_H
#define RUVEX_MODEL_FORMATS_INTERNAL_H

#include "model_formats.h"

#include <string>

enum KexFileRead {
    KEX_FILE_READ,      /* *contents holds the file */
    KEX_FILE_UNOPENED,  /* the file cannot be opened */
    KEX_FILE_NO_MEMORY  /* the file does not fit in memory */
};

/* The whole file at path into *contents.  Throws nothing. */
KexFileRead kexReadWholeFile(const char *path, std::string *contents);

/* Triangle records a writer emits for the model: the entries of every
 * group's list that name a triangle of the model.  A list set from a
 * script may name none, or name one twice. */
GLuint kexCountGroupTriangles(const KEXmodel *model);

/* Whether the group list entry t names a triangle of the model. */
inline bool kexIsTriangle(const KEXmodel *model, GLuint t)
{
    return model->triangles != nullptr && t < model->numtriangles;
}

#endif /* RUVEX_MODEL_FORMATS_INTERNAL_H */
