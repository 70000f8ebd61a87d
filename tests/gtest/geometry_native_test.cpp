// Native behaviour the script tests cannot reach: the trackball's
// renormalisation counter under concurrent compositions, and the byte
// forms against the host's own float and integer layouts.
#include "byte_order.h"
#include "trackball.h"
#include "vecmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// (0, 0, 0, 2) composed with the identity: 2, or 0.5 on a renormalising call.
bool composeOnce()
{
    float q1[4] = {0, 0, 0, 2};
    float q2[4] = {0, 0, 0, 1};
    float dest[4];
    ruvexTrackballAddQuats(q1, q2, dest);
    return dest[3] == 0.5f;
}

TEST(TrackballCounter, EveryNinetyEighthCompositionRenormalisesAcrossThreads)
{
    // Line the counter up on a renormalisation first: it is process-wide.
    int guard = 0;
    while (!composeOnce() && ++guard < 98) {
    }
    ASSERT_LT(guard, 98);

    const int threads = 8;
    const int perThread = 98 * 50;
    std::vector<int> renormalised(threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; t++) {
        workers.emplace_back([&renormalised, t] {
            for (int i = 0; i < perThread; i++) {
                renormalised[t] += composeOnce();
            }
        });
    }
    for (std::thread &w : workers) {
        w.join();
    }
    int total = 0;
    for (int n : renormalised) {
        total += n;
    }
    EXPECT_EQ(total, threads * perThread / 98);
}

TEST(TrackballVectors, CrossMayWriteOverEitherInputAndNormalMultipliesByTheReciprocal)
{
    float a[3], b[3];
    vset(a, 1, 2, 3);
    vset(b, -4, 5, 0.5f);
    vcross(a, b, a);
    EXPECT_EQ(a[0], -14.0f);
    EXPECT_EQ(a[1], -12.5f);
    EXPECT_EQ(a[2], 13.0f);
    vset(a, 1, 2, 3);
    vcross(a, b, b);
    EXPECT_EQ(b[0], -14.0f);
    EXPECT_EQ(b[2], 13.0f);

    // (2, 3, 6) has length 7, where v * (1/7) and v / 7 differ in the last bit:
    // the trackball multiplies by the reciprocal, the math library divides.
    float v[3] = {2, 3, 6};
    float w[3] = {2, 3, 6};
    vnormal(v);
    EXPECT_EQ(ruvexVec3fNormalize(w), 1);
    float r = 1.0f / 7.0f;
    EXPECT_EQ(v[1], 3.0f * r);
    EXPECT_EQ(w[1], 3.0f / 7.0f);
    EXPECT_NE(v[1], w[1]);
}

TEST(ByteOrder, FixedFormsAreBigEndianWhateverTheHost)
{
    const float floats[] = {0.0f, -0.0f, 1.0f, -2.5f, 3.14159f, 1e-38f, 3.4e38f, INFINITY};
    for (float x : floats) {
        Int8 buf[4];
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof(bits));
        ruvexFloat32ToByte(x, buf);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(static_cast<std::uint8_t>(buf[i]), (bits >> (24 - 8 * i)) & 0xff) << x;
        }
        float back = ruvexByteToFloat32(buf);
        EXPECT_EQ(std::memcmp(&back, &x, sizeof(x)), 0) << x;
    }
    const double doubles[] = {1.0, -1e300, 5e-324, M_PI};
    for (double x : doubles) {
        Int8 buf[8];
        ruvexFloat64ToByte(x, buf);
        EXPECT_EQ(ruvexByteToFloat64(buf), x);
    }
    std::uint16_t probe = 1;
    unsigned char low;
    std::memcpy(&low, &probe, 1);
    EXPECT_EQ(ruvexIsIntel(), low == 1);
}

TEST(ByteOrder, ShortFloatsOfInfinitiesAndNaNsKeepTheirPatternsTop)
{
    // Scripts cannot pass these, native callers can: no undefined conversion.
    Int8 buf[3];
    ruvexFloat32To3Byte(INFINITY, buf);
    EXPECT_EQ(static_cast<std::uint8_t>(buf[0]), 0x7f);
    EXPECT_EQ(static_cast<std::uint8_t>(buf[1]), 0x80);
    EXPECT_EQ(static_cast<std::uint8_t>(buf[2]), 0x00);
    EXPECT_TRUE(std::isinf(ruvex3ByteToFloat32(buf)));
    ruvexFloat32To2Byte(-INFINITY, buf);
    EXPECT_EQ(ruvex2ByteToFloat32(buf), -INFINITY);
    ruvexFloat32To3Byte(NAN, buf);
    EXPECT_EQ(static_cast<std::uint8_t>(buf[0]) & 0x7f, 0x7f);
    EXPECT_EQ(static_cast<std::uint8_t>(buf[1]) & 0x80, 0x80);
}

TEST(VecMath, InvertOfAGeneralMatrixTimesItselfIsTheIdentity)
{
    float m[16] = {2, 0.5f, -1, 0, 0.25f, 3, 0.5f, 0, -0.5f, 1, 4, 0, 1, -2, 3, 1};
    float inv[16], prod[16];
    ruvexMatfInvert(m, inv);
    ruvexMatfMult(m, inv, prod);
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(prod[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-6f) << i;
    }
}

}  // namespace
