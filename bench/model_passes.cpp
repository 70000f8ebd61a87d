// The model-sized passes on a 2M-triangle model, run by hand:
//   build/bench/bench_model_passes          (all cores)
//   RUVEX_THREADS=1 build/bench/bench_model_passes
//   build/bench/bench_model_passes Weld     (only the passes so named)
//
// The model is a jittered height field of 1001 x 1001 vertices (2M
// triangles in four groups), built in memory; the weld also runs on the
// same surface as a triangle soup (every triangle its own three vertices,
// 6M positions), the form a weld is usually given.  Each pass is timed
// best of five on a fresh copy where it changes the model, and the
// arrays it produces are hashed, so runs with different thread counts
// can be compared bit for bit.

#include "kex.h"
#include "worker_pool.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace {

double now()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

template <typename T>
T *copyArray(const T *from, size_t count)
{
    if (from == nullptr) return nullptr;
    T *to = static_cast<T *>(calloc(count, sizeof(T)));
    memcpy(to, from, count * sizeof(T));
    return to;
}

void addGroup(KEXmodel *m, const char *name, GLuint first, GLuint end)
{
    KEXgroup *g = kexAddGroup(m, const_cast<char *>(name));
    g->numtriangles = end - first;
    g->triangles = static_cast<GLuint *>(calloc(end - first, sizeof(GLuint)));
    for (GLuint t = first; t < end; t++) g->triangles[t - first] = t;
}

// A grid of side n, (n - 1)^2 * 2 triangles; soup gives every triangle
// its own three vertices.
KEXmodel *gridModel(int n, bool soup)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> jitter(-0.001f, 0.001f);
    std::vector<float> grid(3 * size_t(n) * n);
    for (int j = 0; j < n; j++) {
        for (int i = 0; i < n; i++) {
            float *p = &grid[3 * (size_t(j) * n + i)];
            p[0] = i * 0.01f - 5.0f + jitter(rng);
            p[1] = sinf(i * 0.05f) * cosf(j * 0.03f);
            p[2] = j * 0.01f - 3.0f;
        }
    }
    KEXmodel *m = kexNewModel("grid");
    GLuint numtriangles = GLuint(n - 1) * GLuint(n - 1) * 2;
    m->numtriangles = numtriangles;
    m->triangles = static_cast<KEXtriangle *>(calloc(numtriangles, sizeof(KEXtriangle)));
    m->numvertices = soup ? 3 * numtriangles : GLuint(n) * GLuint(n);
    m->vertices = static_cast<GLfloat *>(calloc(3 * (size_t(m->numvertices) + 1), sizeof(GLfloat)));
    if (!soup) memcpy(m->vertices + 3, grid.data(), grid.size() * sizeof(float));
    GLuint t = 0;
    for (int j = 0; j + 1 < n; j++) {
        for (int i = 0; i + 1 < n; i++) {
            GLuint a = GLuint(j) * n + i + 1, b = a + 1, c = a + n, d = c + 1;
            GLuint corners[2][3] = {{a, b, d}, {a, d, c}};
            for (auto &tri : corners) {
                for (int k = 0; k < 3; k++) {
                    GLuint v = tri[k];
                    if (soup) {
                        GLuint s = 3 * t + k + 1;
                        memcpy(&m->vertices[3 * size_t(s)], &grid[3 * size_t(v - 1)], 3 * sizeof(float));
                        v = s;
                    }
                    m->triangles[t].vindices[k] = v;
                }
                t++;
            }
        }
    }
    addGroup(m, "default", 0, numtriangles / 4);
    addGroup(m, "a", numtriangles / 4, numtriangles / 2);
    addGroup(m, "b", numtriangles / 2, numtriangles / 4 * 3);
    addGroup(m, "c", numtriangles / 4 * 3, numtriangles);
    return m;
}

// A copy of the arrays a pass reads or changes (groups are shared: no
// pass changes them, and the copy is freed without them).
KEXmodel *copyModel(const KEXmodel *from)
{
    KEXmodel *m = static_cast<KEXmodel *>(calloc(1, sizeof(KEXmodel)));
    *m = *from;
    m->pathname = nullptr;
    m->mtllibname = nullptr;
    m->materials = nullptr;
    m->nummaterials = 0;
    m->vertices = copyArray(from->vertices, 3 * (size_t(from->numvertices) + 1));
    m->normals = copyArray(from->normals, 3 * (size_t(from->numnormals) + 1));
    m->texcoords = copyArray(from->texcoords, 2 * (size_t(from->numtexcoords) + 1));
    m->facetnorms = copyArray(from->facetnorms, 3 * (size_t(from->numfacetnorms) + 1));
    m->triangles = copyArray(from->triangles, from->numtriangles);
    return m;
}

void freeCopy(KEXmodel *m)
{
    m->groups = nullptr;
    kexDeleteModel(m);
}

uint64_t fnv(uint64_t h, const void *data, size_t bytes)
{
    const unsigned char *p = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < bytes; i++) h = (h ^ p[i]) * 0x100000001b3ULL;
    return h;
}

// Every array of the model, so a changed bit anywhere shows.
uint64_t modelHash(const KEXmodel *m)
{
    uint64_t h = 0xcbf29ce484222325ULL;
    GLuint counts[5] = {m->numvertices, m->numnormals, m->numtexcoords, m->numfacetnorms, m->numtriangles};
    h = fnv(h, counts, sizeof(counts));
    if (m->vertices) h = fnv(h, m->vertices, 3 * (size_t(m->numvertices) + 1) * sizeof(GLfloat));
    if (m->normals) h = fnv(h, m->normals, 3 * (size_t(m->numnormals) + 1) * sizeof(GLfloat));
    if (m->texcoords) h = fnv(h, m->texcoords, 2 * (size_t(m->numtexcoords) + 1) * sizeof(GLfloat));
    if (m->facetnorms) h = fnv(h, m->facetnorms, 3 * (size_t(m->numfacetnorms) + 1) * sizeof(GLfloat));
    if (m->triangles) h = fnv(h, m->triangles, size_t(m->numtriangles) * sizeof(KEXtriangle));
    return h;
}

const int runs = 5;
const char *only = nullptr;

// Best of runs of pass on a fresh copy of base; the hash of the last result.
void timePass(const char *name, const KEXmodel *base, const std::function<void(KEXmodel *)> &pass)
{
    if (only != nullptr && strstr(name, only) == nullptr) return;
    double best = 1e30;
    uint64_t hash = 0;
    for (int r = 0; r < runs; r++) {
        KEXmodel *m = copyModel(base);
        double t0 = now();
        pass(m);
        double t1 = now();
        best = std::min(best, t1 - t0);
        hash = modelHash(m);
        freeCopy(m);
    }
    printf("%-40s %10.1f   %016llx\n", name, best * 1e3, static_cast<unsigned long long>(hash));
}

}  // namespace

int main(int argc, char **argv)
{
    only = argc > 1 ? argv[1] : nullptr;
    printf("model passes, 1001 x 1001 grid, 2M triangles, %u thread%s, best of %d\n\n",
           ruvex::workerCount(), ruvex::workerCount() == 1 ? "" : "s", runs);
    KEXmodel *grid = gridModel(1001, false);
    printf("%-40s %10s   %s\n", "pass", "ms", "hash of the model after it");

    timePass("kexDimensions", grid, [](KEXmodel *m) {
        GLfloat d[3];
        kexDimensions(m, d);
        m->position[0] = d[0], m->position[1] = d[1], m->position[2] = d[2];
    });
    timePass("kexUnitize", grid, [](KEXmodel *m) { kexUnitize(m); });
    timePass("kexFacetNormals", grid, [](KEXmodel *m) { kexFacetNormals(m); });
    KEXmodel *faceted = copyModel(grid);
    kexFacetNormals(faceted);
    timePass("kexVertexNormals 90", faceted, [](KEXmodel *m) { kexVertexNormals(m, 90.0f); });
    timePass("kexVertexNormals 0.5 (most facets apart)", faceted, [](KEXmodel *m) { kexVertexNormals(m, 0.5f); });
    KEXmodel *smooth = copyModel(faceted);
    kexVertexNormals(smooth, 90.0f);
    timePass("kexLinearTexture", grid, [](KEXmodel *m) { kexLinearTexture(m); });
    timePass("kexSpheremapTexture", smooth, [](KEXmodel *m) { kexSpheremapTexture(m); });
    timePass("kexWeld 0.001, 1M vertices (grid)", grid, [](KEXmodel *m) { kexWeld(m, 0.001f); });
    KEXmodel *soup = gridModel(1001, true);
    timePass("kexWeld 0.001, 6M vertices (soup)", soup, [](KEXmodel *m) { kexWeld(m, 0.001f); });
    timePass("kexWeld 0.02, 6M vertices (soup)", soup, [](KEXmodel *m) { kexWeld(m, 0.02f); });

    freeCopy(faceted);
    freeCopy(smooth);
    kexDeleteModel(grid);
    kexDeleteModel(soup);
    return 0;
}
