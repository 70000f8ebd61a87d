// The generator against the C library's rand48 run from the same state.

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
TEST(RandomGen, SeedingAndDraws) {
    randomGen g = ruvexNewRandomGen(0x12345678u);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->r0, 0x330E);
    EXPECT_EQ(g->r1, 0x5678);
    EXPECT_EQ(g->r2, 0x1234);

    unsigned short xsubi[3];
    toXsubi(*g, xsubi);
    for (int i = 0; i < 1000; i++) {
        double n = static_cast<std::uint32_t>(jrand48(xsubi)) & 0x3FFFFFFFu;
        int expected = static_cast<int>(-1000 + n / 1073741824.0 * 3000.0);
        ASSERT_EQ(ruvexGetRandomInt(g, -1000, 2000), expected);
    }
    ruvexDeleteRandomGen(g);
    ruvexDeleteRandomGen(nullptr);
}

TEST(RandomGen, NullGeneratorGivesRmin) {
    EXPECT_EQ(ruvexGetRandomInt(nullptr, 7, 9), 7);
    EXPECT_EQ(ruvexGetRandomFloat(nullptr, 1.5f, 9.0f), 1.5f);
}

}  // namespace
