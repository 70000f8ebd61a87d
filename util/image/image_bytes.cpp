/*
 * image_bytes.cpp --
 *
 *	The brightness change over a run of bytes.  The vector path does
 *	per byte what scaleByte does: convert to float, multiply, add (not
 *	fused), clamp to 0 .. 255 (NaN to 0), truncate.
 */

#include "image_bytes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define RUVEX_HAVE_X86 1
#endif

namespace ruvex {

namespace {

void scaleBytesTable(const std::uint8_t *src, std::uint8_t *dst, std::size_t count,
                     const ByteTable &table)
{
    for (std::size_t k = 0; k < count; k++) {
        dst[k] = table.value[src[k]];
    }
}

#ifdef RUVEX_HAVE_X86

__attribute__((target("avx2")))
__m256i scale8(const std::uint8_t *src, __m256 scale, __m256 offset)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 top = _mm256_set1_ps(255.0f);
    __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(src));
    __m256 v = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes));

    v = _mm256_add_ps(_mm256_mul_ps(v, scale), offset);
    /* max returns its second operand for NaN: NaN becomes 0, as above */
    v = _mm256_min_ps(_mm256_max_ps(v, zero), top);
    return _mm256_cvttps_epi32(v);
}

__attribute__((target("avx2")))
void scaleBytesAvx2(const std::uint8_t *src, std::uint8_t *dst, std::size_t count,
                    const ByteTable &table, float scale, float offset)
{
    const __m256 s = _mm256_set1_ps(scale);
    const __m256 o = _mm256_set1_ps(offset);
    /* packs interleave 128-bit lanes; this puts the 32 bytes back in order */
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    std::size_t k = 0;

    for (; k + 32 <= count; k += 32) {
        __m256i a = scale8(src + k, s, o);
        __m256i b = scale8(src + k + 8, s, o);
        __m256i c = scale8(src + k + 16, s, o);
        __m256i d = scale8(src + k + 24, s, o);
        __m256i ab = _mm256_packus_epi32(a, b);
        __m256i cd = _mm256_packus_epi32(c, d);
        __m256i abcd = _mm256_packus_epi16(ab, cd);
        abcd = _mm256_permutevar8x32_epi32(abcd, order);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + k), abcd);
    }
    _mm256_zeroupper();
    scaleBytesTable(src + k, dst + k, count - k, table);
}

#endif /* RUVEX_HAVE_X86 */

}  // namespace

void scaleBytes(const std::uint8_t *src, std::uint8_t *dst, std::size_t count,
                const ByteTable &table, float scale, float offset)
{
#ifdef RUVEX_HAVE_X86
    if (__builtin_cpu_supports("avx2")) {
        scaleBytesAvx2(src, dst, count, table, scale, offset);
        return;
    }
#endif
    scaleBytesTable(src, dst, count, table);
}

}  // namespace ruvex
