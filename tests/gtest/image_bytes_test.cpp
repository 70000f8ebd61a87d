// The brightness change over runs of bytes: the vector path gives the
// scalar conversion's bytes, and the conversion saturates.

#include "image_bytes.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace {

// Pins down the scalar conversion that the run test below takes as its reference.
TEST(ImageBytes, ScaleByteSaturatesAndTruncates) {
    struct Case {
        int b;
        float scale, offset;
        int expected;
    };
    // 255 x 0.5 is 127.5 and gives 127, so the fraction is dropped, not rounded. 5 - 10 is below
    // zero and gives 0. The FLT_MAX rows go far past a byte's range, and past float's, and must
    // still end at 255 or 0.
    const Case cases[] = {
        {200, 2.0f, 0.0f, 255}, {255, 0.5f, 0.0f, 127}, {5, 1.0f, -10.0f, 0},
        {0, 1.0f, 300.0f, 255}, {10, -0.05f, 0.0f, 0},  {128, -1.0f, 255.0f, 127},
        {1, 254.9f, 0.0f, 254}, {255, FLT_MAX, 0.0f, 255}, {255, -FLT_MAX, 0.0f, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ruvex::scaleByte(static_cast<std::uint8_t>(c.b), c.scale, c.offset), c.expected)
            << c.b << " x " << c.scale << " + " << c.offset;
    }
}

// Every byte value, lengths around the 32-byte block, in place and not.
TEST(ImageBytes, RunMatchesScaleByte) {
    const float pairs[][2] = {{1.0f, 0.0f},  {0.5f, 10.0f},  {2.0f, -3.0f},   {-1.0f, 255.0f},
                              {0.3f, 0.49f}, {1.7f, -0.7f},  {FLT_MAX, -FLT_MAX}, {1e-30f, 0.5f},
                              {0.999f, 0.0f}, {-0.0f, -0.0f}};
    const std::size_t lengths[] = {0, 1, 31, 32, 33, 64, 255, 256, 1000};
    for (const auto &p : pairs) {
        // One table serves every length, since it depends only on the scale and offset.
        ruvex::ByteTable table;
        ruvex::buildByteTable(table, p[0], p[1]);
        for (std::size_t len : lengths) {
            // The extra byte is a guard for the check after the loop, and keeps the buffers
            // non-empty at length 0.
            std::vector<std::uint8_t> src(len + 1), dst(len + 1, 0xAA);
            for (std::size_t k = 0; k < len; k++) {
                // 7 is odd, so 256 successive steps modulo 256 meet every byte value once.
                src[k] = static_cast<std::uint8_t>(k * 7 + len);
            }
            std::vector<std::uint8_t> inPlace = src;
            ruvex::scaleBytes(src.data(), dst.data(), len, table, p[0], p[1]);
            ruvex::scaleBytes(inPlace.data(), inPlace.data(), len, table, p[0], p[1]);
            for (std::size_t k = 0; k < len; k++) {
                // Taken from src, because the in-place run has overwritten its own input.
                std::uint8_t expected = ruvex::scaleByte(src[k], p[0], p[1]);
                ASSERT_EQ(dst[k], expected) << "len " << len << " k " << k;
                ASSERT_EQ(inPlace[k], expected);
            }
            EXPECT_EQ(dst[len], 0xAA) << "wrote past the run";
        }
    }
}

}  // namespace
