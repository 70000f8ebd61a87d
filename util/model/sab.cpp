/*
 * sab.cpp --
 *
 *	The SAB model format: a text file of a count line, numbered vertex
 *	records and numbered polygon records.  The reader checks every
 *	record's numbering and every vertex index in a first pass and fills
 *	a model allocated at its final size in a second; polygons become
 *	triangle fans around their first corner.  The writer writes
 *	triangles only, one record per line.
 *
 *	Numbers are read as "%d" and "%f" read them in the C locale, blanks
 *	and line ends alike (the shared scanner of the text readers); an
 *	integer that does not fit an int does not scan.  Both passes run
 *	over one copy of the file in memory, so the second pass sees exactly
 *	what the first one checked.
 */

#include "model_formats_internal.h"
#include "replace_file.h"
#include "text_scan.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

using kexscan::Scanner;

/* Counts fixed by the first pass. */
struct SabCounts {
    int vertices;
    int polygons;
    GLuint triangles;
};

/*
 * The first pass: checks the header, the numbering of every record and
 * every vertex index, and counts the triangles the polygons' fans give.
 * Writes the format's message and returns false on the first fault.
 * Line numbers count one record per line, the header being line 1.
 */
bool firstPass(Scanner &in, SabCounts *counts)
{
    int v, p;
    if (!in.scanIntInRange(&v) || !in.scanIntInRange(&p) || v < 0 || p < 0) {
        printf("kexFirstPass(): Cannot read header\n");
        return false;
    }
    for (long long i = 1; i <= v; i++) {
        int index;
        GLfloat xyz[3];
        if (!in.scanIntInRange(&index) || !in.scanFloat(&xyz[0]) || !in.scanFloat(&xyz[1])
            || !in.scanFloat(&xyz[2]) || index != i) {
            printf("kexFirstPass (Line %lld): Inconsistent number of vertices\n", i + 1);
            return false;
        }
    }
    unsigned long long triangles = 0;
    for (long long j = 1; j <= p; j++) {
        long long line = v + 1 + j;
        int index, n;
        if (!in.scanIntInRange(&index) || !in.scanIntInRange(&n) || index != j || n < 3) {
            printf("kexFirstPass (Line %lld): Inconsistent number of polygons\n", line);
            return false;
        }
        for (int k = 0; k < n; k++) {
            int corner;
            if (!in.scanIntInRange(&corner) || corner < 1 || corner > v) {
                printf("kexFirstPass (Line %lld): Inconsistent number of polygons\n", line);
                return false;
            }
        }
        triangles += static_cast<unsigned long long>(n) - 2;
    }
    if (triangles > UINT_MAX) {
        printf("kexFirstPass (Line %lld): Inconsistent number of polygons\n", 1LL + v + p);
        return false;
    }
    counts->vertices = v;
    counts->polygons = p;
    counts->triangles = static_cast<GLuint>(triangles);
    return true;
}

/* The model the counts describe, its arrays zero-filled; null when
 * memory runs out. */
KEXmodel *allocateModel(const char *name, const SabCounts &counts)
{
    char defaultName[] = "default";
    KEXmodel *model = kexNewModel(name);
    if (model == nullptr) {
        return nullptr;
    }
    KEXgroup *group = kexAddGroup(model, defaultName);
    size_t v = static_cast<size_t>(counts.vertices) + 1;
    size_t t = counts.triangles;
    model->vertices = static_cast<GLfloat *>(calloc(3 * v, sizeof(GLfloat)));
    if (t != 0) {
        model->triangles = static_cast<KEXtriangle *>(calloc(t, sizeof(KEXtriangle)));
        if (group != nullptr) {
            group->triangles = static_cast<GLuint *>(calloc(t, sizeof(GLuint)));
        }
    }
    if (group == nullptr || model->vertices == nullptr
        || (t != 0 && (model->triangles == nullptr || group->triangles == nullptr))) {
        kexDeleteModel(model);
        return nullptr;
    }
    model->numvertices = static_cast<GLuint>(counts.vertices);
    model->numtriangles = counts.triangles;
    group->numtriangles = counts.triangles;
    return model;
}

/* The second pass over text the first pass accepted. */
void secondPass(Scanner &in, KEXmodel *model, const SabCounts &counts)
{
    int ignored = 0, n = 0;
    in.rewind();
    in.scanIntInRange(&ignored);
    in.scanIntInRange(&ignored);
    for (GLuint i = 1; i <= model->numvertices; i++) {
        GLfloat *xyz = &model->vertices[3 * size_t(i)];
        in.scanIntInRange(&ignored);
        in.scanFloat(&xyz[0]);
        in.scanFloat(&xyz[1]);
        in.scanFloat(&xyz[2]);
    }
    KEXgroup *group = model->groups;
    GLuint t = 0;
    for (int j = 0; j < counts.polygons; j++) {
        int a = 0, b = 0, c = 0;
        in.scanIntInRange(&ignored);
        in.scanIntInRange(&n);
        in.scanIntInRange(&a);
        in.scanIntInRange(&b);
        in.scanIntInRange(&c);
        KEXtriangle *tri = &model->triangles[t];
        tri->vindices[0] = static_cast<GLuint>(a);
        tri->vindices[1] = static_cast<GLuint>(b);
        tri->vindices[2] = static_cast<GLuint>(c);
        group->triangles[t] = t;
        t++;
        /* The rest of the polygon fans around its first corner. */
        for (int k = 3; k < n; k++) {
            int r = 0;
            in.scanIntInRange(&r);
            KEXtriangle *next = &model->triangles[t];
            next->vindices[0] = tri->vindices[0];
            next->vindices[1] = tri->vindices[2];
            next->vindices[2] = static_cast<GLuint>(r);
            group->triangles[t] = t;
            tri = next;
            t++;
        }
    }
}

KEXmodel *parse(const char *text, size_t size, const char *name)
{
    Scanner in(text, text + size);
    SabCounts counts;
    if (!firstPass(in, &counts)) {
        return nullptr;
    }
    KEXmodel *model = allocateModel(name, counts);
    if (model == nullptr) {
        fprintf(stderr, "kexReadSAB() failed: out of memory reading \"%s\".\n", name);
        return nullptr;
    }
    secondPass(in, model, counts);
    return model;
}

}  // namespace

KEXmodel *kexParseSAB(const char *text, size_t size, const char *name)
{
    if (text == nullptr || name == nullptr) {
        return nullptr;
    }
    return parse(text, size, name);
}

KEXmodel *kexReadSAB(char *filename)
{
    if (filename == nullptr) {
        return nullptr;
    }
    std::string text;
    switch (kexReadWholeFile(filename, &text)) {
    case KEX_FILE_UNOPENED:
        fprintf(stderr, "kexReadSAB() failed: can't open data file \"%s\".\n", filename);
        return nullptr;
    case KEX_FILE_NO_MEMORY:
        fprintf(stderr, "kexReadSAB() failed: out of memory reading \"%s\".\n", filename);
        return nullptr;
    case KEX_FILE_READ:
        break;
    }
    return parse(text.data(), text.size(), filename);
}

int kexWriteSAB(KEXmodel *model, char *filename)
{
    if (model == nullptr || filename == nullptr) {
        return KEX_WRITE_OK;
    }
    /* The header counts what is written, so it always matches the records. */
    GLuint numvertices = model->vertices != nullptr ? model->numvertices : 0;
    GLuint numpolygons = kexCountGroupTriangles(model);

    /* Written beside the target, which is replaced only when complete. */
    RuvexReplaceFile file;
    FILE *fp = ruvexReplaceOpen(&file, filename);
    if (fp == nullptr) {
        fprintf(stderr, "kexWriteSAB() failed: can't open file \"%s\" to write.\n", filename);
        return KEX_WRITE_OBJ_FAILED;
    }
    fprintf(fp, "%d %d\n", static_cast<int>(numvertices), static_cast<int>(numpolygons));
    for (GLuint i = 1; i <= numvertices; i++) {
        const GLfloat *xyz = &model->vertices[3 * size_t(i)];
        fprintf(fp, "%6d %15.7f %15.7f %15.7f\n", static_cast<int>(i), xyz[0], xyz[1], xyz[2]);
    }
    int number = 1;
    for (const KEXgroup *group = model->groups; group != nullptr; group = group->next) {
        for (GLuint i = 0; group->triangles != nullptr && i < group->numtriangles; i++) {
            if (!kexIsTriangle(model, group->triangles[i])) {
                continue;
            }
            const GLuint *v = model->triangles[group->triangles[i]].vindices;
            fprintf(fp, "%d %d %d %d %d\n", number++, 3, static_cast<int>(v[0]),
                    static_cast<int>(v[1]), static_cast<int>(v[2]));
        }
    }
    if (ruvexReplaceCommit(&file) != 0) {
        int saved = errno;
        fprintf(stderr, "kexWriteSAB() failed: error writing \"%s\": %s.\n", filename, strerror(saved));
        errno = saved;
        return KEX_WRITE_IO_FAILED;
    }
    return KEX_WRITE_OK;
}
