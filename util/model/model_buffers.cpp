/*
 * model_buffers.cpp --
 *
 *	A model as OpenGL buffer objects: one interleaved vertex buffer, one
 *	element buffer and a vertex array object that binds them, for
 *	shader programs in core profiles, where immediate mode is gone.
 *
 *	A corner of an OBJ triangle has its own vertex, normal and texture
 *	coordinate index; a buffer vertex is one distinct triple.  Triples
 *	are found in one pass over the corners through a chain per model
 *	vertex (the triples seen with it, newest first).  A chain is searched
 *	only so far: past that a corner gets a vertex of its own, which
 *	draws the same and keeps a vertex shared by very many facets (a
 *	fan's centre, flat normals) from making the pass quadratic.  The
 *	pass is sequential, so the numbering depends on the model alone; the
 *	vertex data are then filled on all cores, each vertex by its number.
 *
 *	Triangles are checked as kexDraw checks them: one with an index past
 *	its array, or a group entry past the triangles, is left out.
 */

#define GL_GLEXT_PROTOTYPES 1
#include "kex.h"

#include <GL/glext.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "gl_context.h"
#include "model_mode.h"
#include "worker_pool.h"

namespace {

/* How far a vertex's chain of triples is searched. */
const int chainLimit = 16;

/* Vertices filled per task. */
const size_t fillGrain = 1 << 15;

/* A buffer vertex: the model's indices it takes its data from. */
struct Triple {
    GLuint v, n, t;
    GLuint next; /* the previous triple of the same v, plus 1; 0 ends the chain */
};

struct Source {
    const GLfloat *vertices, *normals, *texcoords;
    GLuint numvertices, numnormals, numtexcoords;
    bool flat, smooth, texture;
};

inline bool inArray(const GLfloat *array, GLuint count, GLuint i)
{
    return array != nullptr && i <= count;
}

/* The corner's normal index: the vertex normal's or the facet's, 0 for none. */
inline GLuint normalIndex(const Source &s, const KEXtriangle &t, int c)
{
    return s.smooth ? t.nindices[c] : s.flat ? t.findex : 0;
}

bool triangleUsable(const Source &s, const KEXtriangle &t)
{
    for (int c = 0; c < 3; c++) {
        if (!inArray(s.vertices, s.numvertices, t.vindices[c])
                || ((s.smooth || s.flat) && !inArray(s.normals, s.numnormals, normalIndex(s, t, c)))
                || (s.texture && !inArray(s.texcoords, s.numtexcoords, t.tindices[c]))) {
            return false;
        }
    }
    return true;
}

/* The arrays handed to GL, freed on every path. */
struct Arrays {
    GLuint *head = nullptr;   /* per model vertex: its newest triple plus 1 */
    Triple *triples = nullptr;
    GLuint *indices = nullptr;
    GLfloat *data = nullptr;
    KEXdraw *draws = nullptr;
    ~Arrays()
    {
        free(head);
        free(triples);
        free(indices);
        free(data);
        free(draws);
    }
};

GLuint groupTexture(const KEXmodel *model, GLuint material)
{
    const KEXmodelinfo *info = model->info;
    if (info == nullptr || info->textures == nullptr || material >= info->numtextures) {
        return 0;
    }
    return info->textures[material];
}

/* The corners of every usable triangle, group by group, as triples. */
int numberCorners(const KEXmodel *model, const Source &s, Arrays &a, GLuint *numdraws,
                  size_t *numindices, GLuint *numtriples)
{
    size_t corners = 0;
    GLuint groups = 0;
    for (const KEXgroup *g = model->groups; g != nullptr; g = g->next) {
        corners += g->triangles != nullptr ? 3 * (size_t) g->numtriangles : 0;
        groups++;
    }
    /* glDrawElements counts in a GLsizei; indices are 32 bits. */
    if (corners > INT_MAX) {
        return KEX_GL_TOO_LARGE;
    }
    a.head = static_cast<GLuint *>(calloc((size_t) model->numvertices + 1, sizeof(GLuint)));
    a.triples = static_cast<Triple *>(calloc(corners + 1, sizeof(Triple)));
    a.indices = static_cast<GLuint *>(calloc(corners + 1, sizeof(GLuint)));
    a.draws = static_cast<KEXdraw *>(calloc((size_t) groups + 1, sizeof(KEXdraw)));
    if (a.head == nullptr || a.triples == nullptr || a.indices == nullptr || a.draws == nullptr) {
        return KEX_GL_NO_MEMORY;
    }

    const KEXtriangle *triangles = model->triangles;
    GLuint numtriangles = triangles != nullptr ? model->numtriangles : 0;
    size_t n = 0;
    GLuint unique = 0, d = 0;
    for (const KEXgroup *g = model->groups; g != nullptr; g = g->next, d++) {
        KEXdraw &draw = a.draws[d];
        draw.material = g->material;
        draw.texture = groupTexture(model, g->material);
        draw.offset = n * sizeof(GLuint);
        const GLuint *list = g->triangles;
        GLuint count = list != nullptr ? g->numtriangles : 0;
        for (GLuint k = 0; k < count; k++) {
            if (list[k] >= numtriangles || !triangleUsable(s, triangles[list[k]])) {
                continue;
            }
            const KEXtriangle &t = triangles[list[k]];
            for (int c = 0; c < 3; c++) {
                GLuint v = t.vindices[c];
                GLuint nn = normalIndex(s, t, c);
                GLuint tt = s.texture ? t.tindices[c] : 0;
                GLuint found = 0;
                GLuint link = a.head[v];
                for (int step = 0; link != 0 && step < chainLimit; step++) {
                    const Triple &seen = a.triples[link - 1];
                    if (seen.n == nn && seen.t == tt) {
                        found = link;
                        break;
                    }
                    link = seen.next;
                }
                if (found == 0) {
                    a.triples[unique] = Triple{v, nn, tt, a.head[v]};
                    found = a.head[v] = ++unique;
                }
                a.indices[n++] = found - 1;
            }
        }
        draw.count = static_cast<GLuint>(n - draw.offset / sizeof(GLuint));
    }
    *numdraws = d;
    *numindices = n;
    *numtriples = unique;
    return KEX_GL_OK;
}

/* Each triple's floats at its number: position, normal, texcoord as present. */
void fillVertices(const Source &s, const Triple *triples, GLuint count, size_t floats,
                  GLfloat *data)
{
    ruvex::parallelRanges(count, fillGrain, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; i++) {
            const Triple &t = triples[i];
            GLfloat *out = data + i * floats;
            const GLfloat *p = s.vertices + 3 * (size_t) t.v;
            *out++ = p[0];
            *out++ = p[1];
            *out++ = p[2];
            if (s.smooth || s.flat) {
                const GLfloat *q = s.normals + 3 * (size_t) t.n;
                *out++ = q[0];
                *out++ = q[1];
                *out++ = q[2];
            }
            if (s.texture) {
                const GLfloat *q = s.texcoords + 2 * (size_t) t.t;
                *out++ = q[0];
                *out++ = q[1];
            }
        }
    });
}

const void *byteOffset(GLint offset)
{
    return reinterpret_cast<const void *>(static_cast<uintptr_t>(offset));
}

}  // namespace

int kexBuffers(KEXmodel *model, GLuint mode, KEXbuffers *buffers)
{
    if (buffers == nullptr) {
        return KEX_GL_OK;
    }
    memset(buffers, 0, sizeof *buffers);
    buffers->position = buffers->normal = buffers->texcoord = -1;
    int version = kexContextVersion();
    if (version == 0) {
        return KEX_GL_NO_CONTEXT;
    }
    if (version < 30) {
        return KEX_GL_TOO_OLD;
    }
    if (model == nullptr) {
        return KEX_GL_OK;
    }

    mode = kexCheckMode(model, mode & (KEX_FLAT | KEX_SMOOTH | KEX_TEXTURE), KEX_MODE_BUFFERS);
    Source s;
    s.vertices = model->vertices;
    s.numvertices = model->vertices != nullptr ? model->numvertices : 0;
    s.flat = (mode & KEX_FLAT) != 0;
    s.smooth = (mode & KEX_SMOOTH) != 0;
    s.texture = (mode & KEX_TEXTURE) != 0;
    s.normals = s.smooth ? model->normals : model->facetnorms;
    s.numnormals = s.smooth ? model->numnormals : model->numfacetnorms;
    s.texcoords = model->texcoords;
    s.numtexcoords = model->numtexcoords;

    Arrays a;
    GLuint numdraws = 0, numtriples = 0;
    size_t numindices = 0;
    int status = numberCorners(model, s, a, &numdraws, &numindices, &numtriples);
    if (status != KEX_GL_OK) {
        return status;
    }
    size_t floats = 3 + ((s.smooth || s.flat) ? 3 : 0) + (s.texture ? 2 : 0);
    a.data = static_cast<GLfloat *>(calloc((size_t) numtriples * floats + 1, sizeof(GLfloat)));
    if (a.data == nullptr) {
        return KEX_GL_NO_MEMORY;
    }
    fillVertices(s, a.triples, numtriples, floats, a.data);

    GLint stride = static_cast<GLint>(floats * sizeof(GLfloat));
    GLint offset = 3 * sizeof(GLfloat);
    buffers->stride = static_cast<GLuint>(stride);
    buffers->position = 0;
    if (s.smooth || s.flat) {
        buffers->normal = offset;
        offset += 3 * sizeof(GLfloat);
    }
    if (s.texture) {
        buffers->texcoord = offset;
    }

    /* The new array object records the element buffer; the others are put back. */
    GLint oldArray = 0, oldBuffer = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &oldArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &oldBuffer);
    GLuint names[2] = {0, 0};
    glGenVertexArrays(1, &buffers->vao);
    glBindVertexArray(buffers->vao);
    glGenBuffers(2, names);
    buffers->vbo = names[0];
    buffers->ebo = names[1];
    glBindBuffer(GL_ARRAY_BUFFER, buffers->vbo);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr) ((size_t) numtriples * stride), a.data,
                 GL_STATIC_DRAW);
    const GLint offsets[3] = {buffers->position, buffers->normal, buffers->texcoord};
    const GLint sizes[3] = {3, 3, 2};
    for (GLuint location = 0; location < 3; location++) {
        if (offsets[location] >= 0) {
            glVertexAttribPointer(location, sizes[location], GL_FLOAT, GL_FALSE, stride,
                                  byteOffset(offsets[location]));
            glEnableVertexAttribArray(location);
        }
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers->ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) (numindices * sizeof(GLuint)), a.indices,
                 GL_STATIC_DRAW);
    glBindVertexArray(static_cast<GLuint>(oldArray));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(oldBuffer));

    buffers->numvertices = numtriples;
    buffers->numindices = numindices;
    buffers->numdraws = numdraws;
    buffers->draws = a.draws;
    a.draws = nullptr;
    return KEX_GL_OK;
}

int kexFreeBuffers(KEXbuffers *buffers)
{
    if (buffers == nullptr) {
        return KEX_GL_OK;
    }
    int version = kexContextVersion();
    if (version == 0) {
        return KEX_GL_NO_CONTEXT;
    }
    if (version < 30) {
        return KEX_GL_TOO_OLD;
    }
    /* GL ignores the name 0 and names that are not its objects. */
    glDeleteVertexArrays(1, &buffers->vao);
    GLuint names[2] = {buffers->vbo, buffers->ebo};
    glDeleteBuffers(2, names);
    free(buffers->draws);
    memset(buffers, 0, sizeof *buffers);
    buffers->position = buffers->normal = buffers->texcoord = -1;
    return KEX_GL_OK;
}
