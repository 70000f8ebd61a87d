/*
 * image_bytes.h --
 *
 *	The brightness change every image operation applies to a byte:
 *	b * scale + offset in single precision, truncated toward zero and
 *	saturated to 0 .. 255, so brightening never turns a bright pixel
 *	dark.  The result depends on b alone, so the operations look it up
 *	in a 256-entry table built once per call.  Not part of the public
 *	interface.
 */

#ifndef RUVEX_IMAGE_BYTES_H
#define RUVEX_IMAGE_BYTES_H

#ifdef __cplusplus

#include <cstddef>
#include <cstdint>

namespace ruvex {

inline std::uint8_t scaleByte(std::uint8_t b, float scale, float offset)
{
    float v = static_cast<float>(b) * scale + offset;

    if (!(v > 0.0f)) {          /* negative, -0.5 and NaN alike */
        return 0;
    }
    if (v >= 255.0f) {
        return 255;
    }
    return static_cast<std::uint8_t>(static_cast<int>(v));
}

struct ByteTable {
    std::uint8_t value[256];
    bool identity;
};

inline void buildByteTable(ByteTable &table, float scale, float offset)
{
    table.identity = true;
    for (int b = 0; b < 256; b++) {
        table.value[b] = scaleByte(static_cast<std::uint8_t>(b), scale, offset);
        table.identity = table.identity && table.value[b] == b;
    }
}

/*
 * dst[k] = scaleByte(src[k], scale, offset) for count bytes, src == dst
 * allowed.  Runs eight bytes per float vector with AVX2 where the CPU has
 * it (the same float operations, so the same bytes), the table otherwise.
 */
void scaleBytes(const std::uint8_t *src, std::uint8_t *dst, std::size_t count,
                const ByteTable &table, float scale, float offset);

}  // namespace ruvex

#endif /* __cplusplus */

#endif /* RUVEX_IMAGE_BYTES_H */
