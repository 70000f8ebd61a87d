/*
 * obj_face.cpp --
 *
 *	Counting the words of a face line, eight bytes at a time: the first
 *	pass of the OBJ reader sizes its arrays by this count where a line
 *	holds only numbers, and the filling pass checks it against readFace.
 */

#include "obj_face.h"

namespace kexobj {

namespace {

/* For the byte-wise count: 1 for a blank, 0 for digits and punctuation,
 * 2 for letters and anything else. */
constexpr unsigned char wordClass(int c)
{
    return (c == ' ' || (c >= '\t' && c <= '\r')) ? 1 : (c > 0x20 && c < 0x3A) ? 0 : 2;
}

struct WordClasses {
    unsigned char kind[256];
    constexpr WordClasses() : kind()
    {
        for (int c = 0; c < 256; c++) {
            kind[c] = wordClass(c);
        }
    }
};
constexpr WordClasses wordClasses;

/* The high bit of each byte of x that is at least k (1 <= k <= 0x80). */
inline uint64_t bytesAtLeast(uint64_t x, unsigned k)
{
    const uint64_t low = 0x7F7F7F7F7F7F7F7FULL, ones = 0x0101010101010101ULL;
    return (((x & low) + (0x80 - k) * ones) | x) & 0x8080808080808080ULL;
}

}  // namespace

bool countNumberWords(const char *p, const char *end, size_t *count)
{
    size_t words = 0;
    uint64_t carry = 0x80; /* what comes before counts as a blank */
    const char *q = p;
    /* Eight bytes at a time while the blanks are plain spaces. */
    for (; q < end; q += 8) {
        uint64_t x = 0;
        size_t n = static_cast<size_t>(end - q);
        memcpy(&x, q, n >= 8 ? 8 : n);
        uint64_t valid = (n >= 8 ? ~0ULL : (1ULL << (8 * n)) - 1) & 0x8080808080808080ULL;
        uint64_t from20 = bytesAtLeast(x, 0x20), from21 = bytesAtLeast(x, 0x21);
        /* Below a space, or a letter and beyond: the byte-wise count. */
        if (((~from20 | bytesAtLeast(x, 0x3A)) & valid) != 0) {
            break;
        }
        uint64_t space = from20 & ~from21 & valid;
        uint64_t starts = valid & ~space & ((space << 8) | carry);
        /* one bit per byte at most: their sum is the count */
        words += static_cast<size_t>(((starts >> 7) * 0x0101010101010101ULL) >> 56);
        carry = (space >> 56) & 0x80;
    }
    if (q >= end) {
        *count = words;
        return true;
    }
    words = 0;
    unsigned previous = 1, seen = 0;
    for (; p < end; p++) {
        unsigned kind = wordClasses.kind[static_cast<unsigned char>(*p)];
        words += previous & ~kind & 1;
        previous = kind & 1;
        seen |= kind;
    }
    *count = words;
    return (seen & 2) == 0;
}

}  // namespace kexobj
