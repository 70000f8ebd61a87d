// libFuzzer target for the OBJ and MTL reader and what runs on a read
// model.  The input is an OBJ file, optionally followed by the line
// "%%MTL%%" and the material library that an "mtllib lib.mtl" line names.
// Its first byte chooses the size of the pieces the reader cuts the file
// into for its workers, so that pieces end in every place a file allows.
// A model read must keep every index inside its array, survive the trip
// through SAB and POF, and still keep its indices inside after the
// operations that rebuild its arrays; and it must be what the general
// reading alone reads.
// Built by tools/fuzz-model and tools/fuzz-models.

#include "model_check.h"
#include "obj_reader.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

std::string directory;

void check(const std::string &fault, const char *stage)
{
    if (!fault.empty()) {
        fprintf(stderr, "OBJ model fault %s: %s\n", stage, fault.c_str());
        abort();
    }
}

bool sameArray(const GLfloat *a, const GLfloat *b, size_t n)
{
    return (a == nullptr) == (b == nullptr) && (a == nullptr || memcmp(a, b, n * sizeof(GLfloat)) == 0);
}

bool sameModel(const KEXmodel *a, const KEXmodel *b)
{
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    if (a->numvertices != b->numvertices || a->numnormals != b->numnormals || a->numtexcoords != b->numtexcoords
            || a->numtriangles != b->numtriangles || a->nummaterials != b->nummaterials
            || a->numgroups != b->numgroups
            || !sameArray(a->vertices, b->vertices, 3 * (size_t(a->numvertices) + 1))
            || !sameArray(a->normals, b->normals, 3 * (size_t(a->numnormals) + 1))
            || !sameArray(a->texcoords, b->texcoords, 2 * (size_t(a->numtexcoords) + 1))
            || (a->numtriangles != 0
                && memcmp(a->triangles, b->triangles, a->numtriangles * sizeof(KEXtriangle)) != 0)) {
        return false;
    }
    for (const KEXgroup *g = a->groups, *h = b->groups; g != nullptr; g = g->next, h = h->next) {
        if (strcmp(g->name, h->name) != 0 || g->numtriangles != h->numtriangles || g->material != h->material
                || (g->numtriangles != 0
                    && memcmp(g->triangles, h->triangles, g->numtriangles * sizeof(GLuint)) != 0)) {
            return false;
        }
    }
    return true;
}

void writeFile(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *fp = fopen(path.c_str(), "wb");
    if (fp == nullptr) {
        abort();
    }
    if (size != 0 && fwrite(data, 1, size, fp) != size) {
        abort();
    }
    fclose(fp);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (directory.empty()) {
        char name[] = "/tmp/kexfuzzXXXXXX";
        if (mkdtemp(name) == nullptr) {
            abort();
        }
        directory = name;
    }
    if (size == 0) {
        return 0;
    }
    size_t piece = data[0] < 128 ? size_t(data[0] % 64) + 1 : size_t(1) << 22;
    data++;
    size--;

    static const char separator[] = "\n%%MTL%%\n";
    const uint8_t *mtl = static_cast<const uint8_t *>(memmem(data, size, separator, sizeof(separator) - 1));
    size_t objSize = mtl != nullptr ? size_t(mtl - data) : size;
    std::string obj = directory + "/m.obj";
    std::string lib = directory + "/lib.mtl";
    writeFile(obj, data, objSize);
    if (mtl != nullptr) {
        mtl += sizeof(separator) - 1;
        writeFile(lib, mtl, size - size_t(mtl - data));
    } else {
        unlink(lib.c_str());
    }

    KEXmodel *model = kexReadOBJBlocks(obj.c_str(), piece);
    /* The reading in pieces must read as the general reading does. */
    KEXmodel *general = kexReadOBJScan(obj.c_str(), 1, KEX_OBJ_GENERAL);
    if (!sameModel(model, general)) {
        fprintf(stderr, "OBJ model fault: the reading in pieces and the general reading differ\n");
        abort();
    }
    /* So must the reading in one pass. */
    KEXmodel *onePass = kexReadOBJScan(obj.c_str(), 1, KEX_OBJ_ONE_PASS);
    if (!sameModel(onePass, general)) {
        fprintf(stderr, "OBJ model fault: the reading in one pass and the general reading differ\n");
        abort();
    }
    kexDeleteModel(onePass);
    kexDeleteModel(general);
    if (model == nullptr) {
        return 0;
    }
    check(modelcheck::brokenPromise(model), "as read");
    check(modelcheck::roundTripFault(model, directory), "through SAB and POF");
    GLfloat dimensions[3];
    kexDimensions(model, dimensions);
    kexFacetNormals(model);
    kexVertexNormals(model, 90.0f);
    kexSpheremapTexture(model);
    kexLinearTexture(model);
    kexWeld(model, 0.01f);
    kexVertexNormals(model, 45.0f);
    kexReverseWinding(model);
    kexUnitize(model);
    check(modelcheck::brokenPromise(model), "after normals, texture coordinates and welding");
    std::string out = directory + "/out.obj";
    kexWriteOBJ(model, const_cast<char *>(out.c_str()), KEX_SMOOTH | KEX_TEXTURE | KEX_MATERIAL);
    kexDeleteModel(model);
    return 0;
}
