/*
 * normals.cpp --
 *
 *	Facet and vertex normals and the two texture-coordinate mappings
 *	(welding is in weld.cpp).  Each operation that makes an array frees
 *	the one it replaces and sets the count and the pointer together.
 *	Indices held by the triangles are checked before they are followed:
 *	a script can set them to anything through the record commands.
 *	The model-sized loops run on the worker pool in pieces fixed by the
 *	model's size, each element computed as on one thread, so the arrays
 *	are the same bits whatever the thread count.
 */

#include "kex.h"
#include "worker_pool.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

/* The vertex at a 1-based index, or null when the index names none. */
inline const GLfloat *vertexAt(const KEXmodel *model, GLuint index)
{
    return model->vertices != nullptr && index >= 1 && index <= model->numvertices
        ? &model->vertices[3 * size_t(index)] : nullptr;
}

/* A facet normal's three floats; the zero placeholder for a bad index. */
inline const GLfloat *facetOf(const KEXmodel *model, const KEXtriangle *t)
{
    GLuint f = t->findex <= model->numfacetnorms ? t->findex : 0;
    return &model->facetnorms[3 * size_t(f)];
}

/* Apply fn(triangle) to each triangle of the groups, in list order. */
template <typename Fn>
void eachGroupTriangle(KEXmodel *model, Fn fn)
{
    for (KEXgroup *group = model->groups; group != nullptr; group = group->next) {
        for (GLuint i = 0; group->triangles != nullptr && i < group->numtriangles; i++) {
            GLuint t = group->triangles[i];
            if (model->triangles != nullptr && t < model->numtriangles) {
                fn(&model->triangles[t]);
            }
        }
    }
}

/* Elements per piece of a parallel pass: large enough that handing out
 * a piece costs nothing beside its work. */
const size_t grain = 16384;

}  // namespace

void kexFacetNormals(KEXmodel *model)
{
    if (model == nullptr || (model->triangles == nullptr && model->numtriangles != 0)) {
        return;
    }
    GLfloat *normals = static_cast<GLfloat *>(calloc(3 * (size_t(model->numtriangles) + 1), sizeof(GLfloat)));
    if (normals == nullptr) {
        return;
    }
    free(model->facetnorms);
    model->facetnorms = normals;
    model->numfacetnorms = model->numtriangles;

    ruvex::parallelRanges(model->numtriangles, grain, [model, normals](size_t begin, size_t end) {
        for (size_t t = begin; t < end; t++) {
            KEXtriangle *tri = &model->triangles[t];
            GLfloat *n = &normals[3 * (t + 1)];
            tri->findex = GLuint(t + 1);
            const GLfloat *p0 = vertexAt(model, tri->vindices[0]);
            const GLfloat *p1 = vertexAt(model, tri->vindices[1]);
            const GLfloat *p2 = vertexAt(model, tri->vindices[2]);
            if (p0 == nullptr || p1 == nullptr || p2 == nullptr) {
                continue;
            }
            GLfloat u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
            GLfloat w[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
            n[0] = u[1] * w[2] - u[2] * w[1];
            n[1] = u[2] * w[0] - u[0] * w[2];
            n[2] = u[0] * w[1] - u[1] * w[0];
            /* A degenerate triangle keeps the zero normal. */
            kexNormalize(n);
        }
    });
}

namespace {

struct FreeDeleter {
    void operator()(void *p) const { free(p); }
};

/*
 * The corners that use each vertex, as one flat array: vertex i's run is
 * corners[first[i]] up to corners[first[i + 1]] and lists the newest
 * triangle first, the order in which putting each corner at the head of
 * a list would leave them.
 */
struct CornerLists {
    std::unique_ptr<GLuint[], FreeDeleter> first;
    std::unique_ptr<GLuint[], FreeDeleter> corners;
};

/* One step on a counter that other threads may step at the same time
 * (Shared), or that only this thread touches. */
template <bool Shared>
inline GLuint increment(GLuint &c)
{
    return Shared ? __atomic_add_fetch(&c, 1, __ATOMIC_RELAXED) : ++c;
}

template <bool Shared>
inline GLuint decrement(GLuint &c)
{
    return Shared ? __atomic_sub_fetch(&c, 1, __ATOMIC_RELAXED) : --c;
}

/* fn(t, v) for each corner of triangle t that names a vertex v, the
 * triangles in pieces on the worker pool. */
template <typename Fn>
void eachCorner(const KEXmodel *model, Fn fn)
{
    const KEXtriangle *triangles = model->triangles;
    const GLuint numvertices = model->numvertices;
    ruvex::parallelRanges(model->numtriangles, grain, [=](size_t begin, size_t end) {
        /* Copies the stores of fn cannot reach, so nothing is read again
         * after each one. */
        Fn each = fn;
        const KEXtriangle *tri = triangles;
        const GLuint last = numvertices;
        for (size_t t = begin; t < end; t++) {
            for (int c = 0; c < 3; c++) {
                GLuint v = tri[t].vindices[c];
                if (v >= 1 && v <= last) {
                    each(t, v);
                }
            }
        }
    });
}

/*
 * Count each vertex's corners, sum the counts so that first[v] is the
 * end of v's run, and then place the corners, stepping first[v] back to
 * the run's start.  On several threads the corners of a run arrive in
 * any order; sorting each run restores the one order (on one thread they
 * arrive in it).
 */
template <bool Shared>
bool buildCornerLists(const KEXmodel *model, CornerLists &lists)
{
    const GLuint numvertices = model->numvertices;
    lists.first.reset(static_cast<GLuint *>(calloc(size_t(numvertices) + 2, sizeof(GLuint))));
    if (!lists.first) {
        return false;
    }
    GLuint *first = lists.first.get();

    eachCorner(model, [=](size_t, GLuint v) { increment<Shared>(first[v]); });
    for (size_t i = 1; i <= numvertices; i++) {
        first[i] += first[i - 1];
    }
    first[size_t(numvertices) + 1] = first[numvertices];
    lists.corners.reset(static_cast<GLuint *>(malloc((size_t(first[numvertices]) + 1) * sizeof(GLuint))));
    if (!lists.corners) {
        return false;
    }
    GLuint *corners = lists.corners.get();
    eachCorner(model, [=](size_t t, GLuint v) { corners[decrement<Shared>(first[v])] = GLuint(t); });
    if (Shared) {
        ruvex::parallelRanges(numvertices, grain, [=](size_t begin, size_t end) {
            for (size_t i = begin + 1; i <= end; i++) {
                /* newest first; short runs, mostly in order already */
                for (GLuint j = first[i] + 1; j < first[i + 1]; j++) {
                    GLuint t = corners[j], k = j;
                    for (; k > first[i] && corners[k - 1] < t; k--) {
                        corners[k] = corners[k - 1];
                    }
                    corners[k] = t;
                }
            }
        });
    }
    return true;
}

/* Whether facet f joins the shared normal of reference's vertex. */
inline bool averagedWith(const GLfloat *f, const GLfloat *reference, GLfloat threshold)
{
    return f[0] * reference[0] + f[1] * reference[1] + f[2] * reference[2] > threshold;
}

/*
 * Vertex i's normals: the shared one when any facet lies within the
 * threshold of the reference facet (its newest triangle's), and a copy
 * of each other facet.  Returns how many.  With out set, they are stored
 * as normals k, k + 1, ... in out, and the corners of vertex i get their
 * numbers; without, only counted, by the very same steps.
 */
GLuint normalsOfVertex(KEXmodel *model, const CornerLists &lists, GLuint i, GLfloat threshold,
                       GLfloat *out, GLuint k)
{
    const GLuint *corners = lists.corners.get();
    const GLuint begin = lists.first[i], end = lists.first[i + 1];
    const GLuint start = k;
    if (begin == end) {
        return 0;
    }
    const GLfloat *reference = facetOf(model, &model->triangles[corners[begin]]);
    GLfloat sum[3] = {0.0f, 0.0f, 0.0f};
    bool any = false;
    /* Which of the first 64 corners are averaged; later ones, whose bit
     * has shifted out to 0, are compared again below, with the same
     * result. */
    uint64_t averaged = 0, bit = 1;
    for (GLuint j = begin; j < end; j++, bit <<= 1) {
        const GLfloat *f = facetOf(model, &model->triangles[corners[j]]);
        if (averagedWith(f, reference, threshold)) {
            averaged |= bit;
            sum[0] += f[0];
            sum[1] += f[1];
            sum[2] += f[2];
            any = true;
        }
    }
    GLuint shared = 0;
    if (any) {
        if (out != nullptr) {
            kexNormalize(sum);
            memcpy(&out[3 * size_t(k)], sum, sizeof(sum));
        }
        shared = k++;
    }
    bit = 1;
    for (GLuint j = begin; j < end; j++, bit <<= 1) {
        KEXtriangle *tri = &model->triangles[corners[j]];
        GLuint index;
        /* the facet looked up only where it is needed */
        if (bit != 0 ? (averaged & bit) != 0 : averagedWith(facetOf(model, tri), reference, threshold)) {
            index = shared;
        } else if (j > begin && corners[j - 1] == corners[j]) {
            /* The same triangle at another corner: it has its copy. */
            continue;
        } else {
            if (out != nullptr) {
                memcpy(&out[3 * size_t(k)], facetOf(model, tri), 3 * sizeof(GLfloat));
            }
            index = k++;
        }
        if (out == nullptr) {
            continue;
        }
        /* Every corner of the triangle that uses vertex i. */
        for (int c = 0; c < 3; c++) {
            if (tri->vindices[c] == i) {
                tri->nindices[c] = index;
            }
        }
    }
    return k - start;
}

}  // namespace

static void vertexNormals(KEXmodel *model, GLfloat angle)
{
    if (model == nullptr || (model->triangles == nullptr && model->numtriangles != 0)) {
        return;
    }
    if (model->facetnorms == nullptr) {
        kexFacetNormals(model);
        if (model->facetnorms == nullptr) {
            return;
        }
    }
    const GLfloat threshold = static_cast<GLfloat>(cos(angle * 3.141592653589793 / 180.0));
    const GLuint numvertices = model->numvertices;
    CornerLists lists;
    if (!(ruvex::workerCount() > 1 ? buildCornerLists<true>(model, lists)
                                   : buildCornerLists<false>(model, lists))) {
        return;
    }

    /*
     * Normals are numbered in vertex order.  On several threads a first
     * pass counts each piece's normals, so every piece knows the number
     * its first normal takes, and the second stores them; one thread
     * stores them in one pass, in room for as many as there are corners,
     * and shrinks the array after.  Vertices without a triangle are
     * reported from the calling thread, as often as there are of them.
     */
    const size_t pieces = numvertices / grain + 1;
    std::vector<GLuint> firstNormal(pieces + 1, 0);
    size_t unused = 0, total = 0;
    for (GLuint i = 1; i <= numvertices; i++) {
        unused += lists.first[i] == lists.first[i + 1];
    }
    GLfloat *normals;
    if (ruvex::workerCount() == 1) {
        normals = static_cast<GLfloat *>(calloc(3 * (size_t(lists.first[numvertices + 1]) + 1), sizeof(GLfloat)));
        if (normals == nullptr) {
            return;
        }
        GLuint k = 1;
        for (GLuint i = 1; i <= numvertices; i++) {
            k += normalsOfVertex(model, lists, i, threshold, normals, k);
        }
        total = k - 1;
        GLfloat *shrunk = static_cast<GLfloat *>(realloc(normals, 3 * (total + 1) * sizeof(GLfloat)));
        normals = shrunk != nullptr ? shrunk : normals;
    } else {
        ruvex::parallelRanges(numvertices, grain, [&](size_t begin, size_t end) {
            GLuint n = 0;
            for (size_t i = begin + 1; i <= end; i++) {
                n += normalsOfVertex(model, lists, GLuint(i), threshold, nullptr, 0);
            }
            firstNormal[begin / grain + 1] = n;
        });
        firstNormal[0] = 1;
        for (size_t p = 0; p < pieces; p++) {
            total += firstNormal[p + 1];
            firstNormal[p + 1] += firstNormal[p];
        }
        normals = static_cast<GLfloat *>(calloc(3 * (total + 1), sizeof(GLfloat)));
        if (normals == nullptr) {
            return;
        }
        ruvex::parallelRanges(numvertices, grain, [&](size_t begin, size_t end) {
            GLuint k = firstNormal[begin / grain];
            for (size_t i = begin + 1; i <= end; i++) {
                k += normalsOfVertex(model, lists, GLuint(i), threshold, normals, k);
            }
        });
    }
    for (size_t n = 0; n < unused; n++) {
        fprintf(stderr, "kexVertexNormals(): vertex w/o a triangle\n");
    }
    free(model->normals);
    model->normals = normals;
    model->numnormals = GLuint(total);
}

void kexLinearTexture(KEXmodel *model)
{
    if (model == nullptr) {
        return;
    }
    GLfloat *texcoords = static_cast<GLfloat *>(calloc(2 * (size_t(model->numvertices) + 1), sizeof(GLfloat)));
    if (texcoords == nullptr) {
        return;
    }
    free(model->texcoords);
    model->texcoords = texcoords;
    model->numtexcoords = model->numvertices;

    GLfloat dimensions[3] = {0.0f, 0.0f, 0.0f};
    kexDimensions(model, dimensions);
    GLfloat largest = fabsf(dimensions[0]);
    if (fabsf(dimensions[1]) > largest) {
        largest = fabsf(dimensions[1]);
    }
    if (fabsf(dimensions[2]) > largest) {
        largest = fabsf(dimensions[2]);
    }
    /* A model without extent is mapped unscaled rather than by 2 / 0. */
    GLfloat scale = largest > 0.0f ? 2.0f / largest : 1.0f;

    for (GLuint i = 1; model->vertices != nullptr && i <= model->numvertices; i++) {
        const GLfloat *v = &model->vertices[3 * size_t(i)];
        texcoords[2 * size_t(i)] = (scale * v[0] + 1.0f) / 2.0f;
        texcoords[2 * size_t(i) + 1] = (scale * v[2] + 1.0f) / 2.0f;
    }
    eachGroupTriangle(model, [](KEXtriangle *t) {
        for (int c = 0; c < 3; c++) {
            t->tindices[c] = t->vindices[c];
        }
    });
}

void kexSpheremapTexture(KEXmodel *model)
{
    if (model == nullptr) {
        return;
    }
    if (model->normals == nullptr) {
        fprintf(stderr, "kexSpheremapTexture() failed: no normals defined.\n");
        return;
    }
    GLfloat *texcoords = static_cast<GLfloat *>(calloc(2 * (size_t(model->numnormals) + 1), sizeof(GLfloat)));
    if (texcoords == nullptr) {
        return;
    }
    free(model->texcoords);
    model->texcoords = texcoords;
    model->numtexcoords = model->numnormals;

    const GLfloat *normals = model->normals;
    ruvex::parallelRanges(model->numnormals, grain, [=](size_t begin, size_t end) {
        const double pi = 3.14159265;
        for (size_t i = begin + 1; i <= end; i++) {
            const GLfloat *n = &normals[3 * i];
            GLfloat z = n[0], y = n[1], x = n[2];
            GLfloat r = sqrtf(x * x + y * y);
            GLfloat rho = sqrtf(r * r + z * z);
            GLfloat theta, phi;
            if (r == 0.0f) {
                theta = 0.0f;
                phi = 0.0f;
            } else {
                phi = z == 0.0f ? static_cast<GLfloat>(pi / 2.0) : acosf(z / rho);
                theta = y == 0.0f ? static_cast<GLfloat>(pi / 2.0)
                                  : static_cast<GLfloat>(asin(static_cast<double>(y / r)) + pi / 2.0);
            }
            texcoords[2 * i] = static_cast<GLfloat>(theta / pi);
            texcoords[2 * i + 1] = static_cast<GLfloat>(phi / pi);
        }
    });
    eachGroupTriangle(model, [](KEXtriangle *t) {
        for (int c = 0; c < 3; c++) {
            t->tindices[c] = t->nindices[c];
        }
    });
}

/*
 * The working arrays of vertex normals are sized by the model; running
 * out of memory leaves the model as it was and is reported, so no
 * exception reaches a C caller.
 */
void kexVertexNormals(KEXmodel *model, GLfloat angle)
{
    try {
        vertexNormals(model, angle);
    } catch (const std::bad_alloc &) {
        fprintf(stderr, "kexVertexNormals() failed: out of memory.\n");
    }
}
