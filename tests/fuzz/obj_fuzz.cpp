// libFuzzer target for the OBJ and MTL reader and what runs on a read
// model.  The input is an OBJ file, optionally followed by the line
// "%%MTL%%" and the material library that an "mtllib lib.mtl" line names.
// Its first byte chooses the reader's block size, so that lines and
// numbers straddle block boundaries.  A model read must keep every index
// inside its array, survive the trip through SAB and POF, and still keep
// its indices inside after the operations that rebuild its arrays.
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
    size_t block = data[0] < 128 ? size_t(data[0] % 64) + 1 : size_t(1) << 22;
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

    KEXmodel *model = kexReadOBJBlocks(obj.c_str(), block);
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
