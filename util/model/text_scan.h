/*
 * text_scan.h --
 *
 *	Formatted scanning over text in memory, shared by the OBJ, MTL and
 *	SAB readers.  Internal to the model library; C++.
 *
 *	The rules are those of the C library's formatted input in the C
 *	locale, because they decide what a file means: a word is a run of
 *	non-blank characters ("%s"), a number skips the blanks and line ends
 *	before it, a float is what "%f" reads and an integer what "%d" reads.
 *	Every routine reads only inside the range it is given.
 */

#ifndef RUVEX_TEXT_SCAN_H
#define RUVEX_TEXT_SCAN_H

#include "kex.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

namespace kexscan {

/* isspace() of the C locale. */
inline bool isBlank(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline const char *skipBlanks(const char *p, const char *end)
{
    while (p < end && isBlank(static_cast<unsigned char>(*p))) {
        p++;
    }
    return p;
}

inline const char *skipWord(const char *p, const char *end)
{
    while (p < end && !isBlank(static_cast<unsigned char>(*p))) {
        p++;
    }
    return p;
}

/*
 * The digits at p, up to eight of them and not past end, read eight
 * bytes at a time.  Returns how many there are; their value goes to
 * *value (0 when there are none).
 */
inline size_t eightDigits(const char *p, const char *end, uint32_t *value)
{
    uint64_t x;
    size_t room = static_cast<size_t>(end - p);
    if (room >= 8) {
        memcpy(&x, p, 8);
    } else {
        /* blanks past end; byte by byte, cheaper than a call to memcpy */
        x = 0x2020202020202020ULL;
        for (size_t i = 0; i < room; i++) {
            x ^= uint64_t(static_cast<unsigned char>(p[i]) ^ 0x20u) << (8 * i);
        }
    }
    x -= 0x3030303030303030ULL;
    /* The high bit of each byte that is not a digit: below '0' wraps,
     * above '9' carries.  Borrows only run past the first non-digit. */
    uint64_t other = (x | (x + 0x7676767676767676ULL)) & 0x8080808080808080ULL;
    size_t n = other != 0 ? static_cast<size_t>(__builtin_ctzll(other)) >> 3 : 8;
    if (n == 0) {
        *value = 0;
        return 0;
    }
    x <<= 8 * (8 - n);
    x = (x & 0x0F0F0F0F0F0F0F0FULL) * 2561 >> 8;
    x = (x & 0x00FF00FF00FF00FFULL) * 6553601 >> 16;
    x = (x & 0x0000FFFF0000FFFFULL) * 42949672960001ULL >> 32;
    *value = static_cast<uint32_t>(x);
    return n;
}

/*
 * "%d" at p, blanks not skipped: an optional sign and decimal digits,
 * saturated to a long as strtol does.  Returns the characters read, 0
 * when there is no number.
 */
size_t scanLong(const char *p, const char *end, long *value);

/*
 * "%d" as the C library stores it: scanLong truncated to an int.  Up to
 * seven digits take a fast path (eight at a time); longer numbers, which
 * may need saturating, go to scanLong.  Returns the characters read, 0
 * for none.
 */
inline size_t scanInt(const char *p, const char *end, int *value)
{
    const char *q = p;
    bool negative = false;
    if (q < end && (*q == '-' || *q == '+')) {
        negative = *q++ == '-';
    }
    uint32_t v;
    size_t digits = eightDigits(q, end, &v);
    if (digits != 0 && digits < 8) {
        *value = negative ? -static_cast<int>(v) : static_cast<int>(v);
        return static_cast<size_t>(q + digits - p);
    }
    long wide;
    size_t used = scanLong(p, end, &wide);
    if (used != 0) {
        *value = static_cast<int>(wide);
    }
    return used;
}

/* scanFloat for what the fast path leaves. */
size_t scanFloatFully(const char *p, const char *end, GLfloat *value);

/*
 * "%f" at p, blanks not skipped: bit for bit what the C library's scan
 * stores, in the C locale.  Returns the characters read, 0 when the
 * scan fails (nothing is stored then).
 *
 * A decimal without exponent of at most seven digits before and seven
 * after the point whose digits fit in 24 bits is converted here: digits
 * and power of ten are exact floats, so one division rounds correctly,
 * as a full conversion would.  Everything else goes to scanFloatFully.
 */
/* (always inlined: the readers' loops read most of their numbers here) */
__attribute__((always_inline)) inline size_t scanFloat(const char *p, const char *end, GLfloat *value)
{
    static const float powers[8] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
    static const uint32_t scales[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    const char *q = p < end && *p == '-' ? p + 1 : p;
    uint32_t whole, part = 0;
    size_t digits = eightDigits(q, end, &whole), fraction = 0;
    q += digits;
    if (digits < 8 && q < end && *q == '.') {
        fraction = eightDigits(q + 1, end, &part);
        q += 1 + fraction;
    }
    uint64_t mantissa = uint64_t(whole) * scales[fraction & 7] + part;
    if (digits >= 8 || fraction >= 8 || digits + fraction == 0 || mantissa > (1u << 24)
            || (q < end && (static_cast<unsigned>(*q - '0') < 10 || *q == '.' || *q == 'e' || *q == 'E'
                            || *q == 'x' || *q == 'X'))) {
        /* (an x may make the digits a hexadecimal prefix) */
        return scanFloatFully(p, end, value);
    }
    float v = static_cast<float>(mantissa) / powers[fraction];
    *value = *p == '-' ? -v : v;
    return static_cast<size_t>(q - p);
}

/* Whether a "%f" scan could read something starting with c. */
inline bool mayStartFloat(unsigned char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'i' || c == 'I' || c == 'n'
        || c == 'N';
}

/* Whether a "%d" scan could read something starting with c. */
inline bool mayStartInt(unsigned char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-';
}

/* Line number (1-based) of text + offset. */
unsigned long lineOf(const char *text, size_t offset);

/*
 * Words, lines and numbers read in sequence from [begin, end), as the
 * formatted input of a file stream reads them.
 */
class Scanner {
public:
    Scanner(const char *begin, const char *end) : start(begin), cur(begin), lim(end) {}

    /* The next word; false at the end of the text. */
    bool word(const char *&w, size_t &length)
    {
        cur = skipBlanks(cur, lim);
        if (cur >= lim) {
            return false;
        }
        w = cur;
        lastWord = cur;
        cur = skipWord(cur, lim);
        length = static_cast<size_t>(cur - w);
        return true;
    }

    /* Offset of the start of the last word in the text. */
    size_t wordOffset() const { return lastWord != nullptr ? static_cast<size_t>(lastWord - start) : 0; }

    /* A word read by other means than word() (a face's first reference). */
    void noteWord(const char *w) { lastWord = w; }

    /* The rest of the current line, its newline included if it has one. */
    void restOfLine(const char *&line, size_t &length)
    {
        const char *nl = static_cast<const char *>(memchr(cur, '\n', static_cast<size_t>(lim - cur)));
        const char *stop = nl != nullptr ? nl + 1 : lim;
        line = cur;
        length = static_cast<size_t>(stop - cur);
        cur = stop;
    }

    void skipLine()
    {
        const char *line;
        size_t length;
        restOfLine(line, length);
    }

    /* The first word of the rest of the line; the whole rest is consumed. */
    std::string firstWordOfLine()
    {
        const char *line;
        size_t length;
        restOfLine(line, length);
        const char *w = skipBlanks(line, line + length);
        return std::string(w, skipWord(w, line + length));
    }

    /* "%f", blanks skipped: 1 when a number was read into *value. */
    int scanFloat(GLfloat *value)
    {
        cur = skipBlanks(cur, lim);
        size_t used = kexscan::scanFloat(cur, lim, value);
        cur += used;
        return used != 0;
    }

    /* "%d", blanks skipped, stored as the C library stores it. */
    int scanInt(int *value)
    {
        cur = skipBlanks(cur, lim);
        size_t used = kexscan::scanInt(cur, lim, value);
        cur += used;
        return used != 0;
    }

    /* "%d", blanks skipped; a number outside the int range does not scan. */
    bool scanIntInRange(int *value)
    {
        const char *p = skipBlanks(cur, lim);
        long wide;
        size_t used = scanLong(p, lim, &wide);
        if (used == 0 || wide < INT32_MIN || wide > INT32_MAX) {
            return false;
        }
        cur = p + used;
        *value = static_cast<int>(wide);
        return true;
    }

    const char *position() const { return cur; }
    void moveTo(const char *p) { cur = p; }
    const char *end() const { return lim; }
    void rewind() { cur = start; }

private:
    const char *start;
    const char *cur;
    const char *lim;
    const char *lastWord = nullptr;
};

}  // namespace kexscan

#endif /* RUVEX_TEXT_SCAN_H */
