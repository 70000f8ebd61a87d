/*
 * random.cpp --
 *
 *	The rand48 generator.  The state is kept as three 16-bit words so
 *	that scripts can read and set it field by field; the step works on
 *	the 48-bit value they form.
 */

#include "random.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

const std::uint64_t multiplier = 0x5DEECE66Dull;
const std::uint64_t increment = 0xB;
const std::uint64_t mask48 = (1ull << 48) - 1;

/* 2^-30: scales a 30-bit draw into [0, 1). */
const double unit30 = 1.0 / 1073741824.0;

/* The low 30 bits of one step: bits 16 to 45 of the new state. */
double draw30(randomGen rGen)
{
    return static_cast<double>(ruvexRandomGenStep(rGen) & 0x3FFFFFFFu);
}

}  // namespace

randomGen ruvexNewRandomGen(unsigned int seed)
{
    randomGen rGen = static_cast<randomGen>(std::calloc(1, sizeof(RandomGenStruct)));

    if (rGen == nullptr) {
        return nullptr;
    }
    rGen->r0 = 0x330E;
    rGen->r1 = static_cast<unsigned short>(seed & 0xFFFFu);
    rGen->r2 = static_cast<unsigned short>(seed >> 16);
    return rGen;
}

void ruvexDeleteRandomGen(randomGen rGen)
{
    std::free(rGen);
}

unsigned int ruvexRandomGenStep(randomGen rGen)
{
    std::uint64_t x = static_cast<std::uint64_t>(rGen->r0)
        | static_cast<std::uint64_t>(rGen->r1) << 16
        | static_cast<std::uint64_t>(rGen->r2) << 32;

    x = (multiplier * x + increment) & mask48;
    rGen->r0 = static_cast<unsigned short>(x);
    rGen->r1 = static_cast<unsigned short>(x >> 16);
    rGen->r2 = static_cast<unsigned short>(x >> 32);
    return static_cast<unsigned int>(x >> 16);
}

int ruvexGetRandomInt(randomGen rGen, int rmin, int rmax)
{
    if (rGen == nullptr) {
        return rmin;
    }
    /* The range wraps as 32-bit integers do, as callers of rand48 expect. */
    std::int32_t d = static_cast<std::int32_t>(static_cast<std::uint32_t>(rmax)
                                               - static_cast<std::uint32_t>(rmin));
    double v = rmin + (draw30(rGen) * unit30) * static_cast<double>(d);

    if (!(v > -2147483649.0 && v < 2147483648.0)) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

float ruvexGetRandomFloat(randomGen rGen, float rmin, float rmax)
{
    if (rGen == nullptr) {
        return rmin;
    }
    float d = rmax - rmin;
    double v = rmin + (draw30(rGen) * unit30) * static_cast<double>(d);

    return static_cast<float>(v);
}
