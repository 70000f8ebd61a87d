/*
 * byte_order.cpp --
 *
 *	Big-endian forms built with shifts, so the host's order never
 *	matters; floats travel as their bit patterns.
 */

#include "byte_order.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Writes the low nbytes bytes of value, highest first, and drops any bits above them. With nbytes
// 2 the shifts are 8 then 0, so 0x0102 is stored as 1, 2. nbytes may be at most 8, the width of
// value.
void putBig(std::uint64_t value, int nbytes, Int8 *buf)
{
    for (int i = 0; i < nbytes; i++) {
        buf[i] = static_cast<Int8>(static_cast<std::uint8_t>(value >> (8 * (nbytes - 1 - i))));
    }
}

std::uint64_t getBig(const Int8 *buf, int nbytes)
{
    std::uint64_t value = 0;

    for (int i = 0; i < nbytes; i++) {
        // Int8 is signed, so the cast to unsigned comes first: a byte of 0xFF would otherwise
        // extend to all ones and overwrite the higher bytes already gathered.
        value = (value << 8) | static_cast<std::uint8_t>(buf[i]);
    }
    return value;
}

/*
 * The top nbytes (2 or 3) of the single-precision pattern of x, built
 * from its parts so values too small for the biased exponent give zero.
 */
void putShortFloat(Float32 x, int nbytes, Int8 *buf)
{
    int p;

    /* Infinities and NaNs have no parts to split: keep their pattern's top. */
    if (!std::isfinite(x)) {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof(bits));
        // Shifts by 16 for the 2-byte form and by 8 for the 3-byte form, leaving just the bytes to
        // be kept.
        putBig(bits >> (32 - 8 * nbytes), nbytes, buf);
        return;
    }
    // frexp gives a magnitude of m in [0.5, 1), while the IEEE form wants a mantissa in [1, 2).
    // Doubling m takes one from p, so the biased exponent is p - 1 + 127. For 1.0, m is 0.5, p is
    // 1 and e is 127.
    double m = std::frexp(static_cast<double>(x), &p);
    int e = p + 126;

    // Zero of either sign ends here too, as all-zero bytes.
    if (m == 0.0 || e < 0) {
        putBig(0, nbytes, buf);
        return;
    }
    // A float has at most 24 significant bits, so this product is a whole number and the cast
    // loses nothing. Its bit 23 is the implicit leading 1, which the % 128 below removes.
    std::uint32_t mant = static_cast<std::uint32_t>(std::fabs(m) * 16777216.0);
    std::uint32_t s = m < 0.0 ? 1 : 0;
    std::uint8_t bytes[3];

    // The exponent straddles two bytes: its upper seven bits follow the sign, its lowest bit tops
    // the next byte. For -1.5, e is 127 and mant is 12582912, giving 0xBF, 0xC0, 0x00.
    bytes[0] = static_cast<std::uint8_t>(s * 128 + (e % 256) / 2);
    bytes[1] = static_cast<std::uint8_t>((e % 2) * 128 + ((mant / 65536) % 128));
    bytes[2] = static_cast<std::uint8_t>((mant / 256) % 256);
    for (int i = 0; i < nbytes; i++) {
        buf[i] = static_cast<Int8>(bytes[i]);
    }
}

Float32 getShortFloat(const Int8 *buf, int nbytes)
{
    std::uint32_t b0 = static_cast<std::uint8_t>(buf[0]);
    std::uint32_t b1 = static_cast<std::uint8_t>(buf[1]);
    std::uint32_t b2 = nbytes == 3 ? static_cast<std::uint8_t>(buf[2]) : 0;
    std::uint32_t s = b0 >> 7;
    int e = static_cast<int>((b0 % 128) * 2 + (b1 >> 7));
    // Rebuilds the 23-bit mantissa field, with zeros for the bits the short form does not carry.
    std::uint32_t f = (b1 % 128) * 65536 + b2 * 256;

    if (f == 0 && e == 0) {
        return 0.0f;
    }
    /* 2^128 or more: no single-precision value, so infinity. */
    if (e == 255) {
        return s ? -HUGE_VALF : HUGE_VALF;
    }
    // Bytes 0xBF, 0xC0 give e = 127 and f = 4194304, which is half of 2^23, so the value is 1.5
    // before the sign is applied.
    double value = (1.0 + f * 0x1p-23) * std::ldexp(1.0, e - 127);
    return static_cast<Float32>(s ? -value : value);
}

}  // namespace

int ruvexIsIntel(void)
{
    unsigned char bytes[2] = {1, 2};
    std::uint16_t value;

    std::memcpy(&value, bytes, sizeof(value));
    // The bytes 1, 2 in memory read as 0x0201 when the low byte comes first and as 0x0102 when the
    // high byte does.
    return value == 0x0201;
}

void ruvexInt8ToByte(Int8 x, Int8 buf[1])
{
    putBig(static_cast<std::uint8_t>(x), 1, buf);
}

void ruvexUInt8ToByte(UInt8 x, Int8 buf[1])
{
    putBig(x, 1, buf);
}

void ruvexInt16ToByte(Int16 x, Int8 buf[2])
{
    putBig(static_cast<std::uint16_t>(x), 2, buf);
}

void ruvexUInt16ToByte(UInt16 x, Int8 buf[2])
{
    putBig(x, 2, buf);
}

void ruvexInt32ToByte(Int32 x, Int8 buf[4])
{
    putBig(static_cast<std::uint32_t>(x), 4, buf);
}

void ruvexUInt32ToByte(UInt32 x, Int8 buf[4])
{
    putBig(x, 4, buf);
}

void ruvexFloat32ToByte(Float32 x, Int8 buf[4])
{
    std::uint32_t bits;

    // Copies the bit pattern; a cast would convert the number instead. 1.0 becomes 0x3F800000.
    std::memcpy(&bits, &x, sizeof(bits));
    putBig(bits, 4, buf);
}

void ruvexFloat32To3Byte(Float32 x, Int8 buf[3])
{
    putShortFloat(x, 3, buf);
}

void ruvexFloat32To2Byte(Float32 x, Int8 buf[2])
{
    putShortFloat(x, 2, buf);
}

void ruvexFloat64ToByte(Float64 x, Int8 buf[8])
{
    std::uint64_t bits;

    std::memcpy(&bits, &x, sizeof(bits));
    putBig(bits, 8, buf);
}

Int8 ruvexByteToInt8(const Int8 buf[1])
{
    return buf[0];
}

UInt8 ruvexByteToUInt8(const Int8 buf[1])
{
    return static_cast<UInt8>(buf[0]);
}

Int16 ruvexByteToInt16(const Int8 buf[2])
{
    // Narrowing to 16 unsigned bits first lets the top bit act as the sign: 0xFF, 0xFE is 65534
    // and comes out as -2.
    return static_cast<Int16>(static_cast<std::uint16_t>(getBig(buf, 2)));
}

UInt16 ruvexByteToUInt16(const Int8 buf[2])
{
    return static_cast<UInt16>(getBig(buf, 2));
}

Int32 ruvexByteToInt32(const Int8 buf[4])
{
    return static_cast<Int32>(static_cast<std::uint32_t>(getBig(buf, 4)));
}

UInt32 ruvexByteToUInt32(const Int8 buf[4])
{
    return static_cast<UInt32>(getBig(buf, 4));
}

Float32 ruvexByteToFloat32(const Int8 buf[4])
{
    std::uint32_t bits = static_cast<std::uint32_t>(getBig(buf, 4));
    Float32 x;

    // The pattern is copied back whole, so subnormal values survive here, while the short forms
    // read exponent 0 differently.
    std::memcpy(&x, &bits, sizeof(x));
    return x;
}

Float32 ruvex3ByteToFloat32(const Int8 buf[3])
{
    return getShortFloat(buf, 3);
}

Float32 ruvex2ByteToFloat32(const Int8 buf[2])
{
    return getShortFloat(buf, 2);
}

Float64 ruvexByteToFloat64(const Int8 buf[8])
{
    std::uint64_t bits = getBig(buf, 8);
    Float64 x;

    std::memcpy(&x, &bits, sizeof(x));
    return x;
}
