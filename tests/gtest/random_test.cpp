// The generator against the C library's rand48 run from the same state, and
// against states and draws worked out from the recurrence's definition.

#include "random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

void toXsubi(const RandomGenStruct &g, unsigned short xsubi[3])
{
    xsubi[0] = g.r0;
    xsubi[1] = g.r1;
    xsubi[2] = g.r2;
}

// Seeds and arbitrary states, including all-ones words where carries run.
TEST(RandomGen, StepAgreesWithJrand48) {
    const RandomGenStruct states[] = {
        {0x330E, 0, 0}, {0x330E, 1, 0}, {0x330E, 0xFFFF, 0xFFFF},
        {0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0}, {0x1234, 0x5678, 0x9ABC},
    };
    for (const RandomGenStruct &start : states) {
        RandomGenStruct g = start;
        unsigned short xsubi[3];
        toXsubi(g, xsubi);
        for (int i = 0; i < 10000; i++) {
            unsigned int ours = ruvexRandomGenStep(&g);
            unsigned int libc = static_cast<std::uint32_t>(jrand48(xsubi));
            ASSERT_EQ(ours, libc) << "step " << i;
            ASSERT_EQ(g.r0, xsubi[0]);
            ASSERT_EQ(g.r1, xsubi[1]);
            ASSERT_EQ(g.r2, xsubi[2]);
        }
    }
}

// Seeding matches seed48's layout for srand48: x = seed * 2^16 + 0x330E.
// The states and draws below are worked from the definition by hand (exact
// arithmetic): x' = (0x5DEECE66D * x + 0xB) mod 2^48, n = bits 16..45 of x',
// draw = -1000 + n / 2^30 * 3000 truncated toward zero.
TEST(RandomGen, SeedingAndDraws) {
    randomGen g = ruvexNewRandomGen(0x12345678u);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->r0, 0x330E);
    EXPECT_EQ(g->r1, 0x5678);
    EXPECT_EQ(g->r2, 0x1234);

    const std::uint64_t states[] = {
        0xb85403f45101, 0x0fd1bab96378, 0x0290d2ed2a23, 0x2507151a62f2,
        0x65d4c4398d15, 0x12b2869deffc, 0x1a96fb2b9657, 0x403324d52d16,
    };
    // Negative draws truncate toward zero: -258.x gives -258, not -259.
    const int draws[] = {1640, -258, -879, 735, 773, -123, 246, -990};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(ruvexGetRandomInt(g, -1000, 2000), draws[i]) << "draw " << i;
        std::uint64_t x = g->r0 | std::uint64_t(g->r1) << 16 | std::uint64_t(g->r2) << 32;
        EXPECT_EQ(x, states[i]) << "state after draw " << i;
    }
    ruvexDeleteRandomGen(g);
    ruvexDeleteRandomGen(nullptr);
}

TEST(RandomGen, NullGeneratorGivesRmin) {
    EXPECT_EQ(ruvexGetRandomInt(nullptr, 7, 9), 7);
    EXPECT_EQ(ruvexGetRandomFloat(nullptr, 1.5f, 9.0f), 1.5f);
}

}  // namespace
