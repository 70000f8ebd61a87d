/*
 * pof.cpp --
 *
 *	The POF model format: a magic number, 16-bit vertex and triangle
 *	counts, the vertices as single floats, the triangles as 16-bit
 *	0-based vertex indices padded to 8 bytes, and an end marker.
 *
 *	The writer writes in the host's byte order, so the magic number's
 *	bytes tell a file's order; the reader accepts either order by them.
 *	The reader measures the file against its counts and checks every
 *	index before it builds the model.
 */

#include "model_formats_internal.h"
#include "byte_order.h"
#include "replace_file.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Moves a model between memory and a flat binary layout whose offsets follow from the two counts
// in its header. Reading goes from kexReadPOF, which loads the file, to kexParsePOF, which settles
// the byte order, checks length and indices through a PofDecoder, and only then allocates and
// fills the model. Writing runs the other way: kexWritePOF validates the model, lays the complete
// image out in a buffer through a PofEncoder, and opens the output last. Indices are 0-based in
// the file and 1-based in memory, so each direction shifts them by one.
const unsigned long pofMagic = 0x72CD2569UL;
const unsigned long pofEndMarker = 0x72CD34B2UL;
const size_t pofHeaderSize = 8;
const size_t pofVertexSize = 12;
// Three 2-byte indices make 6 bytes; the other 2 are filler.
const size_t pofTriangleSize = 8;
const size_t pofEndSize = 4;
const GLuint pofMaxCount = 65535;

/* Fields of a file in one byte order, read from checked offsets. */
struct PofDecoder {
    const unsigned char *data;
    bool bigEndian;

    // Does no bounds check: the caller must know that at + 2 lies within the data. The bytes are
    // unsigned, so a value of 0x80 or more does not sign-extend into the result.
    unsigned u16(size_t at) const
    {
        const unsigned char *b = data + at;
        return bigEndian ? (unsigned(b[0]) << 8) | b[1] : (unsigned(b[1]) << 8) | b[0];
    }
    unsigned long u32(size_t at) const
    {
        // The half holding the high bits comes first in a big-endian file and second in a
        // little-endian one. The bytes 69 25 CD 72 read as little-endian give high 0x72CD and low
        // 0x2569, hence 0x72CD2569.
        unsigned long high = u16(bigEndian ? at : at + 2);
        unsigned long low = u16(bigEndian ? at + 2 : at);
        return high << 16 | low;
    }
    GLfloat f32(size_t at) const
    {
        UInt32 bits = static_cast<UInt32>(u32(at));
        GLfloat value;
        // Copies the bit pattern; a cast would convert the integer's numeric value instead.
        memcpy(&value, &bits, sizeof(value));
        return value;
    }
};

/* Writes fields in the host's order: the values' own bytes on a
 * little-endian host, the big-endian encoders elsewhere. */
struct PofEncoder {
    // The next byte to write. Each call advances it by the field's size without checking for room,
    // so the buffer must be sized exactly beforehand.
    unsigned char *p;
    bool little;

    Int8 *bytes() { return reinterpret_cast<Int8 *>(p); }
    void u16(unsigned value)
    {
        if (little) {
            UInt16 v = static_cast<UInt16>(value);
            memcpy(p, &v, 2);
        } else {
            ruvexUInt16ToByte(static_cast<UInt16>(value), bytes());
        }
        p += 2;
    }
    void u32(unsigned long value)
    {
        if (little) {
            UInt32 v = static_cast<UInt32>(value);
            memcpy(p, &v, 4);
        } else {
            ruvexUInt32ToByte(static_cast<UInt32>(value), bytes());
        }
        p += 4;
    }
    void f32(GLfloat value)
    {
        if (little) {
            memcpy(p, &value, 4);
        } else {
            ruvexFloat32ToByte(value, bytes());
        }
        p += 4;
    }
    void filler()
    {
        // Both bytes are equal, so the filler needs no byte order. The reader steps over it.
        p[0] = 0xFF;
        p[1] = 0xFF;
        p += 2;
    }
};

}  // namespace

KEXmodel *kexParsePOF(const unsigned char *data, size_t size, const char *name)
{
    if (name == nullptr || (data == nullptr && size != 0)) {
        return nullptr;
    }

    /* The magic number's bytes tell the file's order. */
    PofDecoder in = {data, false};
    bool known = false;
    // Shorter data, including null data of size 0, skips the read and fails as an unknown magic
    // number.
    if (size >= 4) {
        in.bigEndian = false;
        known = in.u32(0) == pofMagic;
        if (!known) {
            in.bigEndian = true;
            known = in.u32(0) == pofMagic;
        }
    }
    if (!known) {
        fprintf(stderr, "kexReadPOF() failed: Magic header of \"%s\" incorrect.\n", name);
        return nullptr;
    }

    /* The counts must be backed by the file; the end marker may be
     * missing or damaged, as it is never compared. */
    if (size < pofHeaderSize) {
        fprintf(stderr, "kexReadPOF() failed: \"%s\" is shorter than its counts require.\n", name);
        return nullptr;
    }
    GLuint numvertices = in.u16(4);
    GLuint numtriangles = in.u16(6);
    // With 3 vertices and 1 triangle, the triangles start at 8 + 36 = 44 and the file needs at
    // least 52 bytes. Counts of at most 65535 keep these sums below 1.4 million.
    size_t trianglesAt = pofHeaderSize + pofVertexSize * numvertices;
    if (size < trianglesAt + pofTriangleSize * numtriangles) {
        fprintf(stderr, "kexReadPOF() failed: \"%s\" is shorter than its counts require.\n", name);
        return nullptr;
    }
    for (GLuint k = 0; k < numtriangles; k++) {
        size_t at = trianglesAt + pofTriangleSize * k;
        for (int c = 0; c < 3; c++) {
            unsigned index = in.u16(at + 2 * size_t(c));
            // With no vertices, any triangle is refused here. The message gives triangle and
            // vertex numbers counted from 1.
            if (index >= numvertices) {
                fprintf(stderr,
                        "kexReadPOF() failed: triangle %u of \"%s\" refers to vertex %u of %u.\n",
                        k + 1, name, index + 1, numvertices);
                return nullptr;
            }
        }
    }

    char defaultName[] = "default";
    KEXmodel *model = kexNewModel(name);
    KEXgroup *group = model != nullptr ? kexAddGroup(model, defaultName) : nullptr;
    if (group != nullptr) {
        // Slot 0 stays unused because vertices count from 1. The extra slot also keeps the request
        // nonzero for a model without vertices.
        model->vertices = static_cast<GLfloat *>(calloc(3 * (size_t(numvertices) + 1), sizeof(GLfloat)));
        // calloc may return null for a zero count, which the check below would mistake for lack of
        // memory.
        if (numtriangles != 0) {
            model->triangles = static_cast<KEXtriangle *>(calloc(numtriangles, sizeof(KEXtriangle)));
            group->triangles = static_cast<GLuint *>(calloc(numtriangles, sizeof(GLuint)));
        }
    }
    // A null group also covers a null model, so this test must come first, before model is
    // dereferenced.
    if (group == nullptr || model->vertices == nullptr
        || (numtriangles != 0 && (model->triangles == nullptr || group->triangles == nullptr))) {
        fprintf(stderr, "kexReadPOF() failed: out of memory reading \"%s\".\n", name);
        kexDeleteModel(model);
        return nullptr;
    }
    model->numvertices = numvertices;
    model->numtriangles = numtriangles;
    group->numtriangles = numtriangles;

    for (GLuint i = 1; i <= numvertices; i++) {
        size_t at = pofHeaderSize + pofVertexSize * (i - 1);
        // File vertex 0, at offset 8, lands in vertices[3]; the next, at offset 20, in
        // vertices[6].
        GLfloat *xyz = &model->vertices[3 * size_t(i)];
        xyz[0] = in.f32(at);
        xyz[1] = in.f32(at + 4);
        xyz[2] = in.f32(at + 8);
    }
    for (GLuint k = 0; k < numtriangles; k++) {
        size_t at = trianglesAt + pofTriangleSize * k;
        KEXtriangle *t = &model->triangles[k];
        t->vindices[0] = in.u16(at) + 1;
        t->vindices[1] = in.u16(at + 2) + 1;
        t->vindices[2] = in.u16(at + 4) + 1;
        // The single group lists every triangle in file order.
        group->triangles[k] = k;
    }
    return model;
}

KEXmodel *kexReadPOF(char *filename)
{
    if (filename == nullptr) {
        return nullptr;
    }
    std::string data;
    switch (kexReadWholeFile(filename, &data)) {
    case KEX_FILE_UNOPENED:
        fprintf(stderr, "kexReadPOF() failed: can't open data file \"%s\".\n", filename);
        return nullptr;
    case KEX_FILE_NO_MEMORY:
        fprintf(stderr, "kexReadPOF() failed: out of memory reading \"%s\".\n", filename);
        return nullptr;
    case KEX_FILE_READ:
        break;
    }
    return kexParsePOF(reinterpret_cast<const unsigned char *>(data.data()), data.size(), filename);
}

namespace {

/* The write's failure on stderr; errno stays what the failure set. */
int ioFailed(const char *filename)
{
    int saved = errno;
    fprintf(stderr, "kexWritePOF() failed: error writing \"%s\": %s.\n", filename, strerror(saved));
    errno = saved;
    return KEX_WRITE_IO_FAILED;
}

}  // namespace

int kexWritePOF(KEXmodel *model, char *filename)
{
    if (model == nullptr || filename == nullptr) {
        return KEX_WRITE_OK;
    }

    /* Refuse what the 16-bit fields cannot hold before the file is
     * touched: counts above 65535, and corners naming no vertex, which
     * would be stored wrapped as some other vertex. */
    GLuint numvertices = model->vertices != nullptr ? model->numvertices : 0;
    GLuint numtriangles = kexCountGroupTriangles(model);
    if (numvertices > pofMaxCount || numtriangles > pofMaxCount) {
        fprintf(stderr,
                "kexWritePOF() failed: can't write \"%s\": the model has more than "
                "65535 vertices or triangles.\n", filename);
        return KEX_WRITE_TOO_LARGE;
    }
    for (const KEXgroup *group = model->groups; group != nullptr; group = group->next) {
        for (GLuint i = 0; group->triangles != nullptr && i < group->numtriangles; i++) {
            GLuint t = group->triangles[i];
            if (!kexIsTriangle(model, t)) {
                continue;
            }
            for (int c = 0; c < 3; c++) {
                GLuint v = model->triangles[t].vindices[c];
                if (v < 1 || v > numvertices) {
                    fprintf(stderr,
                            "kexWritePOF() failed: can't write \"%s\": a triangle refers to a "
                            "vertex the model does not have.\n", filename);
                    return KEX_WRITE_BAD_INDEX;
                }
            }
        }
    }

    size_t size = pofHeaderSize + pofVertexSize * numvertices + pofTriangleSize * numtriangles
        + pofEndSize;
    unsigned char *buffer = static_cast<unsigned char *>(malloc(size));
    if (buffer == nullptr) {
        errno = ENOMEM;
        return ioFailed(filename);
    }
    PofEncoder out = {buffer, ruvexIsIntel() != 0};
    out.u32(pofMagic);
    out.u16(numvertices);
    out.u16(numtriangles);
    for (GLuint i = 1; i <= numvertices; i++) {
        const GLfloat *xyz = &model->vertices[3 * size_t(i)];
        out.f32(xyz[0]);
        out.f32(xyz[1]);
        out.f32(xyz[2]);
    }
    for (const KEXgroup *group = model->groups; group != nullptr; group = group->next) {
        for (GLuint i = 0; group->triangles != nullptr && i < group->numtriangles; i++) {
            if (!kexIsTriangle(model, group->triangles[i])) {
                continue;
            }
            const GLuint *v = model->triangles[group->triangles[i]].vindices;
            out.u16(v[0] - 1);
            out.u16(v[1] - 1);
            out.u16(v[2] - 1);
            out.filler();
        }
    }
    out.u32(pofEndMarker);

    /* Written beside the target, which is replaced only when complete. */
    RuvexReplaceFile file;
    FILE *fp = ruvexReplaceOpen(&file, filename);
    if (fp == nullptr) {
        free(buffer);
        fprintf(stderr, "kexWritePOF() failed: can't open file \"%s\" to write.\n", filename);
        return KEX_WRITE_OBJ_FAILED;
    }
    bool written = fwrite(buffer, 1, size, fp) == size;
    int reason = errno;
    free(buffer);
    if (!written) {
        ruvexReplaceAbandon(&file);
        errno = reason;
        return ioFailed(filename);
    }
    if (ruvexReplaceCommit(&file) != 0) {
        return ioFailed(filename);
    }
    return KEX_WRITE_OK;
}
