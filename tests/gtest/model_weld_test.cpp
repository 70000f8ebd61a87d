// Welding models large enough to be split over the worker pool, against a
// plain form of the rule: every vertex compared, in order, with the kept
// vertices of the cells (of twice epsilon) around it.  Exact copies, near
// neighbours, long chains of neighbours in shuffled order, dense clusters
// and non-finite vertices, in models of a few pieces.

#include "kex.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

std::vector<GLuint> referenceWeld(const std::vector<float> &v, float eps, std::vector<float> &kept)
{
    using Key = std::tuple<long, long, long>;
    struct KeyHash {
        size_t operator()(const Key &k) const
        {
            return size_t(std::get<0>(k)) * 73856093u ^ size_t(std::get<1>(k)) * 19349663u
                ^ size_t(std::get<2>(k)) * 83492791u;
        }
    };
    std::unordered_map<Key, std::vector<GLuint>, KeyHash> cells;
    const size_t n = v.size() / 3;
    std::vector<GLuint> map(n + 1, 0);
    kept.assign(3, 0.0f);
    auto cell = [eps](float c) { return long(floor(double(c) / (2.0 * eps))); };
    for (size_t i = 1; i <= n; i++) {
        const float *p = &v[3 * (i - 1)];
        bool finite = std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
        GLuint found = 0;
        if (finite) {
            long x = cell(p[0]), y = cell(p[1]), z = cell(p[2]);
            for (long dx = -1; dx <= 1; dx++)
                for (long dy = -1; dy <= 1; dy++)
                    for (long dz = -1; dz <= 1; dz++) {
                        auto it = cells.find(Key{x + dx, y + dy, z + dz});
                        if (it == cells.end()) continue;
                        for (GLuint j : it->second) {
                            const float *w = &kept[3 * j];
                            if (fabsf(p[0] - w[0]) < eps && fabsf(p[1] - w[1]) < eps && fabsf(p[2] - w[2]) < eps
                                && (found == 0 || j < found)) {
                                found = j;
                            }
                        }
                    }
        }
        if (found == 0) {
            kept.insert(kept.end(), p, p + 3);
            found = GLuint(kept.size() / 3 - 1);
            if (finite) cells[Key{cell(p[0]), cell(p[1]), cell(p[2])}].push_back(found);
        }
        map[i] = found;
    }
    return map;
}

// A model of the given vertices and one triangle per three of them.
KEXmodel *modelOf(const std::vector<float> &v)
{
    KEXmodel *m = kexNewModel("weld");
    m->numvertices = GLuint(v.size() / 3);
    m->vertices = static_cast<GLfloat *>(calloc(v.size() + 3, sizeof(GLfloat)));
    memcpy(m->vertices + 3, v.data(), v.size() * sizeof(float));
    m->numtriangles = m->numvertices / 3;
    m->triangles = static_cast<KEXtriangle *>(calloc(m->numtriangles, sizeof(KEXtriangle)));
    for (GLuint t = 0; t < m->numtriangles; t++) {
        for (int c = 0; c < 3; c++) m->triangles[t].vindices[c] = 3 * t + c + 1;
    }
    return m;
}

void expectSameAsReference(const std::vector<float> &v, float eps, const char *what)
{
    std::vector<float> kept;
    std::vector<GLuint> map = referenceWeld(v, eps, kept);
    KEXmodel *m = modelOf(v);
    kexWeld(m, eps);
    ASSERT_EQ(m->numvertices + 1, kept.size() / 3) << what;
    EXPECT_EQ(memcmp(m->vertices + 3, kept.data() + 3, 3 * sizeof(float) * m->numvertices), 0) << what;
    size_t wrong = 0;
    for (GLuint t = 0; t < m->numtriangles; t++) {
        for (int c = 0; c < 3; c++) wrong += m->triangles[t].vindices[c] != map[3 * t + c + 1];
    }
    EXPECT_EQ(wrong, 0u) << what;
    kexDeleteModel(m);
}

// The vertices of v in a random order.
std::vector<float> shuffled(const std::vector<float> &v, std::mt19937 &rng)
{
    std::vector<size_t> order(v.size() / 3);
    for (size_t i = 0; i < order.size(); i++) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<float> out(v.size());
    for (size_t i = 0; i < order.size(); i++) memcpy(&out[3 * i], &v[3 * order[i]], 3 * sizeof(float));
    return out;
}

TEST(WeldLarge, ClustersOfCopiesAndNearNeighbours)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coord(-1.0f, 1.0f), near(-1.5f, 1.5f);
    const float eps = 1e-3f;
    std::vector<float> v;
    while (v.size() < 3 * 240000) {
        float p[3] = {coord(rng), coord(rng), coord(rng)};
        int copies = 1 + int(rng() % 4);
        for (int k = 0; k < copies; k++) {
            if (k == 0 || rng() % 2) {
                v.insert(v.end(), p, p + 3);    // an exact copy
            } else {
                for (int a = 0; a < 3; a++) v.push_back(p[a] + near(rng) * eps);
            }
        }
        if (rng() % 5000 == 0) {
            v.insert(v.end(), {NAN, 0.0f, 0.0f});
            v.insert(v.end(), {INFINITY, 1.0f, 0.0f});
        }
    }
    v.resize(v.size() / 9 * 9);
    expectSameAsReference(v, eps, "clusters in order");
    // the same vertices in another order: other vertices are kept
    expectSameAsReference(shuffled(v, rng), eps, "clusters shuffled");
}

TEST(WeldLarge, LongChainsOfNeighbours)
{
    // Points 0.9 epsilon apart along lines: each depends on the one before,
    // across every piece, in order and shuffled.
    std::mt19937 rng(7);
    const float eps = 0.01f;
    std::vector<float> v;
    for (int line = 0; line < 4; line++) {
        for (int i = 0; i < 45000; i++) {
            v.insert(v.end(), {i * 0.9f * eps, line * 3 * eps, 0.0f});
        }
    }
    expectSameAsReference(v, eps, "chains in order");
    expectSameAsReference(shuffled(v, rng), eps, "chains shuffled");
}

TEST(WeldLarge, DenseClusters)
{
    // Far more neighbours per vertex than the neighbour lists allow for.
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> coord(0.0f, 0.08f);
    std::vector<float> v;
    for (int i = 0; i < 3 * 70000; i++) v.push_back(coord(rng));
    expectSameAsReference(v, 0.01f, "dense");
}

}  // namespace
