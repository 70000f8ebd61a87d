// Vertex normals and welding against direct forms of their rules: the
// per-vertex lists of triangles, newest first, and the scan of every kept
// vertex.  The library's faster forms must give the same bits.

#include "kex.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <vector>

namespace {

// Vertices count from 1, and slot 0 stays zero. numvertices must be at least 3, or the search for
// three different corners never ends. The caller releases the model with kexDeleteModel.
KEXmodel *randomModel(std::mt19937 &rng, GLuint numvertices, GLuint numtriangles, float spread)
{
    KEXmodel *m = kexNewModel("random");
    std::uniform_real_distribution<float> coord(-spread, spread);
    std::uniform_int_distribution<GLuint> vertex(1, numvertices);
    m->numvertices = numvertices;
    m->vertices = static_cast<GLfloat *>(calloc(3 * (numvertices + 1), sizeof(GLfloat)));
    for (GLuint i = 3; i < 3 * (numvertices + 1); i++) {
        m->vertices[i] = coord(rng);
    }
    m->numtriangles = numtriangles;
    m->triangles = static_cast<KEXtriangle *>(calloc(numtriangles, sizeof(KEXtriangle)));
    for (GLuint t = 0; t < numtriangles; t++) {
        GLuint *v = m->triangles[t].vindices;
        // Drawn again until the corners differ, because the reference finds a triangle's corner by
        // its vertex index and a repeated vertex would make that ambiguous.
        do {
            v[0] = vertex(rng), v[1] = vertex(rng), v[2] = vertex(rng);
        } while (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]);
    }
    return m;
}

// One triangle corner in the list of the vertex it touches. The first pass over a list sets
// averaged, and the second reads it.
struct Node {
    GLuint triangle;
    bool averaged;
    Node *next;
};

// The rule as written: lists built by putting each corner at the head.
void referenceVertexNormals(KEXmodel *m, float angle, std::vector<float> &normals,
                            std::vector<GLuint> &nindices)
{
    // A facet joins the average when its dot product with the reference is strictly above this. At
    // angle 0 the threshold is 1, so even the reference facet can fail the test, and a vertex may
    // have no average.
    float threshold = static_cast<float>(cos(angle * 3.141592653589793 / 180.0));
    std::vector<Node *> lists(m->numvertices + 1, nullptr);
    // Sized once for every corner, since the lists hold pointers into it that growth would
    // invalidate.
    std::vector<Node> pool(3 * m->numtriangles);
    size_t used = 0;
    // Triangles go in by rising number, so the highest heads each list. A vertex used by triangles
    // 2 and 5 gets the list 5, 2, and facet 5 becomes its reference. The order also fixes the
    // order of the float additions, and so the last bits of the sum.
    for (GLuint t = 0; t < m->numtriangles; t++) {
        for (int c = 0; c < 3; c++) {
            Node *n = &pool[used++];
            GLuint v = m->triangles[t].vindices[c];
            *n = Node{t, false, lists[v]};
            lists[v] = n;
        }
    }
    nindices.assign(3 * m->numtriangles, 0);
    // Fills slot 0, so that real normals count from 1 and index 0 means none.
    normals.assign(3, 0.0f);
    // Needs kexFacetNormals to have run on the model, for both facetnorms and findex.
    auto facet = [&](GLuint t) { return &m->facetnorms[3 * m->triangles[t].findex]; };
    for (GLuint i = 1; i <= m->numvertices; i++) {
        if (lists[i] == nullptr) {
            continue;
        }
        const float *ref = facet(lists[i]->triangle);
        float sum[3] = {0, 0, 0};
        bool any = false;
        for (Node *n = lists[i]; n; n = n->next) {
            const float *f = facet(n->triangle);
            float dot = f[0] * ref[0] + f[1] * ref[1] + f[2] * ref[2];
            n->averaged = dot > threshold;
            if (n->averaged) {
                sum[0] += f[0], sum[1] += f[1], sum[2] += f[2];
                any = true;
            }
        }
        // The average is appended before any single facet normals, which sets the numbering the
        // test compares. After the first one the array holds 6 floats, and 6 / 3 - 1 gives index
        // 1.
        GLuint avg = 0;
        if (any) {
            kexNormalize(sum);
            normals.insert(normals.end(), sum, sum + 3);
            avg = static_cast<GLuint>(normals.size() / 3 - 1);
        }
        for (Node *n = lists[i]; n; n = n->next) {
            int c = 0;
            // Ends within three steps, because list i holds only triangles with a corner at vertex
            // i.
            while (m->triangles[n->triangle].vindices[c] != i) {
                c++;
            }
            if (n->averaged) {
                nindices[3 * n->triangle + c] = avg;
            } else {
                // A corner outside the angle gets its own copy of its facet's normal, even if an
                // equal one is already stored.
                const float *f = facet(n->triangle);
                normals.insert(normals.end(), f, f + 3);
                nindices[3 * n->triangle + c] = static_cast<GLuint>(normals.size() / 3 - 1);
            }
        }
    }
}

TEST(VertexNormals, SameAsTheListRule)
{
    std::mt19937 rng(7);
    /* vertices and triangles; the last gives each vertex about 90
     * corners, past the 64 whose choice is remembered */
    const GLuint sizes[][2] = {{3, 6}, {10, 20}, {200, 400}, {5, 150}};
    for (float angle : {0.0f, 30.0f, 90.0f, 150.0f, 180.0f}) {
        for (const auto &s : sizes) {
            GLuint size = s[0];
            KEXmodel *m = randomModel(rng, size, s[1], 1.0f);
            kexFacetNormals(m);
            std::vector<float> want;
            std::vector<GLuint> wantIndices;
            // The reference only reads the model, so it can run first and leave the library the
            // same input.
            referenceVertexNormals(m, angle, want, wantIndices);
            testing::internal::CaptureStderr();
            kexVertexNormals(m, angle);
            testing::internal::GetCapturedStderr();
            // Stops the test here on a mismatch, as the comparison below would otherwise read past
            // the shorter array. The 1 is for slot 0.
            ASSERT_EQ(m->numnormals + 1, want.size() / 3) << angle << " " << size;
            EXPECT_EQ(memcmp(m->normals + 3, want.data() + 3, 3 * m->numnormals * sizeof(float)), 0);
            for (GLuint t = 0; t < m->numtriangles; t++) {
                for (int c = 0; c < 3; c++) {
                    EXPECT_EQ(m->triangles[t].nindices[c], wantIndices[3 * t + c]) << t << " " << c;
                }
            }
            kexDeleteModel(m);
        }
    }
}

// Every vertex against every kept vertex, in order.
std::vector<GLuint> referenceWeld(const KEXmodel *m, float eps, std::vector<float> &kept)
{
    // Maps each old vertex index to its index among the kept ones.
    std::vector<GLuint> map(m->numvertices + 1, 0);
    kept.assign(3, 0.0f);
    // A vertex is compared with kept ones only, and the first match wins. With eps 1 and points at
    // x = 0, 0.9 and 1.8, the second merges into the first, but the third is kept, being 1.8 away
    // from the only kept point.
    for (GLuint i = 1; i <= m->numvertices; i++) {
        const float *v = &m->vertices[3 * i];
        GLuint found = 0;
        for (GLuint j = 1; j < kept.size() / 3; j++) {
            const float *w = &kept[3 * j];
            // Each axis is tested by itself and strictly, so a difference of exactly eps does not
            // merge. A NaN difference fails the test too.
            if (fabsf(v[0] - w[0]) < eps && fabsf(v[1] - w[1]) < eps && fabsf(v[2] - w[2]) < eps) {
                found = j;
                break;
            }
        }
        if (found == 0) {
            kept.insert(kept.end(), v, v + 3);
            found = static_cast<GLuint>(kept.size() / 3 - 1);
        }
        map[i] = found;
    }
    return map;
}

TEST(Weld, SameAsScanningEveryKeptVertex)
{
    std::mt19937 rng(11);
    struct Case {
        float eps, spread;
        GLuint vertices;
    };
    // Spreads of a few epsilons make chains of near neighbours across
    // cells; duplicates come from the small vertex pools below.
    for (Case c : {Case{0.5f, 2.0f, 300}, Case{0.1f, 0.3f, 500}, Case{1e-3f, 5e-3f, 400},
                   Case{0.25f, 100.0f, 300}, Case{3.0f, 1.0f, 50}, Case{1e-30f, 1e-29f, 100}}) {
        KEXmodel *m = randomModel(rng, c.vertices, c.vertices, c.spread);
        // Exact copies and points just inside and outside epsilon.
        for (GLuint i = 2; i <= c.vertices; i += 3) {
            memcpy(&m->vertices[3 * i], &m->vertices[3 * (i - 1)], 3 * sizeof(float));
        }
        for (GLuint i = 3; i <= c.vertices; i += 7) {
            // Odd i lands just under eps from vertex i - 2 along x, even i just over: vertex 3 is
            // 0.999 eps from vertex 1, and vertex 10 is 1.001 eps from vertex 8.
            m->vertices[3 * i] = m->vertices[3 * (i - 2)] + c.eps * (i % 2 ? 0.999f : 1.001f);
            m->vertices[3 * i + 1] = m->vertices[3 * (i - 2) + 1];
            m->vertices[3 * i + 2] = -m->vertices[3 * (i - 2) + 2];
        }
        std::vector<float> kept;
        std::vector<GLuint> map = referenceWeld(m, c.eps, kept);
        // Saved first, because welding renumbers the triangles' vertex indices in place.
        std::vector<GLuint> before(3 * m->numtriangles);
        for (GLuint t = 0; t < m->numtriangles; t++) {
            memcpy(&before[3 * t], m->triangles[t].vindices, 3 * sizeof(GLuint));
        }
        kexWeld(m, c.eps);
        ASSERT_EQ(m->numvertices + 1, kept.size() / 3) << c.eps;
        EXPECT_EQ(memcmp(m->vertices + 3, kept.data() + 3, 3 * m->numvertices * sizeof(float)), 0);
        for (GLuint t = 0; t < m->numtriangles; t++) {
            for (int k = 0; k < 3; k++) {
                // Each corner must point where the reference sent the vertex it had before the
                // weld.
                EXPECT_EQ(m->triangles[t].vindices[k], map[before[3 * t + k]]);
            }
        }
        kexDeleteModel(m);
    }
}

TEST(Weld, NonFiniteVerticesAreKeptAndNeverMerged)
{
    KEXmodel *m = kexNewModel("x");
    // Six vertices: the origin, two with NaN, two with infinity, and the origin again. Infinity
    // minus infinity is NaN, so even the equal infinite pair never compares as near.
    const float values[] = {0, 0, 0, NAN, 0, 0, NAN, 0, 0, INFINITY, 0, 0, INFINITY, 0, 0, 0, 0, 0};
    m->numvertices = 6;
    m->vertices = static_cast<GLfloat *>(calloc(3 * 7, sizeof(GLfloat)));
    memcpy(m->vertices + 3, values, sizeof(values));
    kexWeld(m, 1.0f);
    // Only the second origin merges, which leaves five of the six.
    EXPECT_EQ(m->numvertices, 5u);
    kexDeleteModel(m);
}

}  // namespace
