/*
 * model_formats.cpp --
 *
 *	What the SAB and POF units share: a file read whole into memory, so
 *	that both of the SAB reader's passes see the same bytes and the POF
 *	reader can measure the file before it trusts a count, and the
 *	writers' walk over the group lists.
 */

#include "model_formats_internal.h"

#include <stdio.h>
#include <new>

KexFileRead kexReadWholeFile(const char *path, std::string *contents)
{
    FILE *fp = fopen(path, "rb");
    if (fp == nullptr) {
        return KEX_FILE_UNOPENED;
    }
    KexFileRead status = KEX_FILE_READ;
    try {
        contents->clear();
        char block[65536];
        size_t n;
        /* A read error (a directory, a failing device) reads as what came
         * before it; the format checks then refuse what is missing. */
        while ((n = fread(block, 1, sizeof(block), fp)) > 0) {
            contents->append(block, n);
        }
    } catch (const std::bad_alloc &) {
        contents->clear();
        status = KEX_FILE_NO_MEMORY;
    }
    fclose(fp);
    return status;
}

GLuint kexCountGroupTriangles(const KEXmodel *model)
{
    GLuint count = 0;
    for (const KEXgroup *group = model->groups; group != nullptr; group = group->next) {
        for (GLuint i = 0; group->triangles != nullptr && i < group->numtriangles; i++) {
            if (kexIsTriangle(model, group->triangles[i])) {
                count++;
            }
        }
    }
    return count;
}
