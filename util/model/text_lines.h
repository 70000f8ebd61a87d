/*
 * text_lines.h --
 *
 *	The lines of a text found 64 bytes at a time, with a count of each
 *	line's words and of its bytes that are neither blanks nor digits or
 *	punctuation, which is what a first pass needs to size a face without
 *	reading its numbers.  Internal; C++.
 */

#ifndef RUVEX_TEXT_LINES_H
#define RUVEX_TEXT_LINES_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kexscan {

/* One bit per byte of a 64-byte block. */
struct ByteMasks {
    uint64_t newline; /* '\n' */
    uint64_t blank;   /* isspace() of the C locale */
    uint64_t other;   /* neither blank nor 0x21 .. 0x39 (digits, signs, slashes, ...) */
};

inline ByteMasks classify64(const char *p)
{
    ByteMasks m;
#ifdef __SSE2__
    uint64_t nl = 0, bl = 0, ok = 0;
    for (int k = 0; k < 4; k++) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
        __m128i isNl = _mm_cmpeq_epi8(x, _mm_set1_epi8('\n'));
        __m128i ctl = _mm_sub_epi8(x, _mm_set1_epi8('\t'));
        __m128i isCtlBlank = _mm_cmpeq_epi8(_mm_max_epu8(ctl, _mm_set1_epi8(4)), _mm_set1_epi8(4));
        __m128i isBlank = _mm_or_si128(isCtlBlank, _mm_cmpeq_epi8(x, _mm_set1_epi8(' ')));
        __m128i num = _mm_sub_epi8(x, _mm_set1_epi8(0x21));
        __m128i isOk = _mm_cmpeq_epi8(_mm_max_epu8(num, _mm_set1_epi8(0x18)), _mm_set1_epi8(0x18));
        nl |= uint64_t(uint16_t(_mm_movemask_epi8(isNl))) << (16 * k);
        bl |= uint64_t(uint16_t(_mm_movemask_epi8(isBlank))) << (16 * k);
        ok |= uint64_t(uint16_t(_mm_movemask_epi8(isOk))) << (16 * k);
    }
    m.newline = nl;
    m.blank = bl;
    m.other = ~(bl | ok);
#else
    m.newline = m.blank = m.other = 0;
    for (int i = 0; i < 64; i++) {
        unsigned char c = static_cast<unsigned char>(p[i]);
        bool blank = c == ' ' || (c >= '\t' && c <= '\r');
        m.newline |= uint64_t(c == '\n') << i;
        m.blank |= uint64_t(blank) << i;
        m.other |= uint64_t(!blank && !(c >= 0x21 && c <= 0x39)) << i;
    }
#endif
    return m;
}

/* Bits [from, to) of a 64-bit mask, 0 <= from <= to <= 64. */
inline uint64_t bitRange(unsigned from, unsigned to)
{
    uint64_t upTo = to >= 64 ? ~0ULL : (1ULL << to) - 1;
    return from >= 64 ? 0 : upTo & ~((1ULL << from) - 1);
}

/* Set bits of x (no popcnt instruction in the baseline). */
inline unsigned bitCount(uint64_t x)
{
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<unsigned>((x * 0x0101010101010101ULL) >> 56);
}

/*
 * Calls line(start, lineEnd, words, others) for every line of
 * [begin, end), lineEnd at its '\n' or at end.  For a line whose first
 * byte is counted, words counts the starts of words on the line and
 * others its bytes of the "other" class above; for any other line (and
 * for every line when counted is -1) both are SIZE_MAX.  Stops when line
 * returns false.  Reads only inside [begin, end).
 */
template <int counted, class Line>
inline void forEachLine(const char *begin, const char *end, Line &&line)
{
    const char *start = begin;
    size_t words = 0, others = 0;
    bool counting = counted >= 0 && begin < end && *begin == char(counted);
    uint64_t carry = 1; /* the byte before begin counts as a blank */
    char tail[64];
    for (const char *base = begin; base < end; base += 64) {
        size_t room = static_cast<size_t>(end - base);
        const char *block = base;
        if (room < 64) {
            memset(tail, ' ', sizeof tail);
            memcpy(tail, base, room);
            block = tail;
        }
        ByteMasks m = classify64(block);
        uint64_t starts = 0;
        if (counted >= 0) {
            starts = ~m.blank & ((m.blank << 1) | carry);
            carry = m.blank >> 63;
        }
        uint64_t nl = m.newline;
        unsigned from = 0;
        while (nl != 0) {
            unsigned i = static_cast<unsigned>(__builtin_ctzll(nl));
            if (counting) {
                uint64_t range = bitRange(from, i);
                words += bitCount(starts & range);
                others += bitCount(m.other & range);
            }
            if (!line(start, base + i, counting ? words : SIZE_MAX, counting ? others : SIZE_MAX)) {
                return;
            }
            start = base + i + 1;
            from = i + 1;
            words = others = 0;
            counting = counted >= 0 && start < end && *start == char(counted);
            nl &= nl - 1;
        }
        if (counting) {
            uint64_t range = bitRange(from, 64);
            words += bitCount(starts & range);
            others += bitCount(m.other & range);
        }
    }
    if (start < end) {
        line(start, end, counting ? words : SIZE_MAX, counting ? others : SIZE_MAX);
    }
}

}  // namespace kexscan

#endif /* RUVEX_TEXT_LINES_H */
