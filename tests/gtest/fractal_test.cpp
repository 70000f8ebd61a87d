// The fractal's escape loop: the AVX2 path gives the scalar path's bits.

#include "fractal_internal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Row {
    std::vector<int> n;
    std::vector<double> zr, zi;
};

Row escape(const std::vector<double> &cr, double ci, int numIter, RuvexFractalPath path)
{
    Row r;
    const std::size_t w = cr.size();
    r.n.assign(w, -1);
    r.zr.assign(w, 0.0);
    r.zi.assign(w, 0.0);
    ruvexFractalEscapeRow(cr.data(), ci, static_cast<int>(w), numIter, r.n.data(), r.zr.data(),
                          r.zi.data(), path);
    return r;
}

void expectSameBits(const Row &a, const Row &b)
{
    ASSERT_EQ(a.n, b.n);
    if (!a.zr.empty()) {
        EXPECT_EQ(std::memcmp(a.zr.data(), b.zr.data(), a.zr.size() * sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(a.zi.data(), b.zi.data(), a.zi.size() * sizeof(double)), 0);
    }
}

// The scalar loop's own contract: z starts at c, the escape test is strict.
TEST(FractalEscape, ScalarReference) {
    Row r = escape({-2.0, 0.0, 1.0, -10.0, 0.25}, -2.0, 50, RUVEX_FRACTAL_SCALAR);
    // (-2,-2): |c|^2 = 8 escapes at once; (0,-2): |c|^2 = 4 does not.
    EXPECT_EQ(r.n[0], 0);
    EXPECT_EQ(r.zr[0], -2.0);
    EXPECT_EQ(r.zi[0], -2.0);
    EXPECT_EQ(r.n[1], 1);
    EXPECT_EQ(r.zr[1], -4.0);
    EXPECT_EQ(r.zi[1], -2.0);
    Row inside = escape({0.0, -1.0, 0.25}, 0.0, 50, RUVEX_FRACTAL_SCALAR);
    EXPECT_EQ(inside.n, (std::vector<int>{50, 50, 50}));
    Row none = escape({5.0, 0.0}, 0.0, 0, RUVEX_FRACTAL_SCALAR);
    EXPECT_EQ(none.n, (std::vector<int>{0, 0}));
}

// Widths around the 16-column block, windows with a mix of fast escapes,
// boundary points and inside points, and small iteration limits.
TEST(FractalEscape, Avx2MatchesScalarBitForBit) {
    if (!ruvexFractalHasAvx2()) {
        GTEST_SKIP() << "no AVX2 on this CPU";
    }
    const int widths[] = {0, 1, 15, 16, 17, 31, 33, 200};
    const int iterations[] = {0, 1, 2, 7, 256};
    const double windows[][3] = {{-0.5, 0.0, 3.0}, {-0.743643, 0.131825, 0.0001},
                                 {0.0, 0.0, 4.0}, {-1.0e3, 0.0, 10.0}};
    for (int width : widths) {
        for (int numIter : iterations) {
            for (const auto &win : windows) {
                std::vector<double> cr(static_cast<std::size_t>(width));
                for (int i = 0; i < width; i++) {
                    cr[i] = (win[0] + win[2] * -0.5) + i * (win[2] / width);
                }
                for (int j = 0; j < 9; j++) {
                    double ci = (win[1] + win[2] * -0.5) + j * (win[2] / 9);
                    SCOPED_TRACE(testing::Message() << "width " << width << " numIter "
                                                    << numIter << " row " << j);
                    expectSameBits(escape(cr, ci, numIter, RUVEX_FRACTAL_AVX2),
                                   escape(cr, ci, numIter, RUVEX_FRACTAL_SCALAR));
                }
            }
        }
    }
}

}  // namespace
