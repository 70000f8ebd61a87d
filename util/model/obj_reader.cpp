/*
 * obj_reader.cpp --
 *
 *	The Wavefront OBJ and MTL reader.  Two passes over the file: the
 *	first counts every kind of entry and reads the material library, the
 *	second fills arrays allocated once at their final size.
 *
 *	The file is read in large blocks by our own scanner, which keeps the
 *	rules of formatted input that decide what a file means: a word is a
 *	run of non-blank characters, numbers skip blanks and line ends before
 *	them, a float is what "%f" reads and an integer what "%d" reads.  The
 *	scanner always holds the whole current line, so words and numbers
 *	never straddle a block boundary; lines of any length are held whole.
 *
 *	Nothing read from the file is trusted: every face index is resolved
 *	and checked before it is stored, and the second pass never writes
 *	beyond what the first pass counted.
 */

#include "obj_reader.h"

#include <charconv>
#include <new>
#include <stdint.h>
#include <ctype.h>
#include <limits.h>
#include <locale.h>
#include <math.h>
#include <strings.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <system_error>
#include <utility>
#include <unordered_map>
#include <vector>

namespace {

const size_t defaultBlockSize = size_t(1) << 22;

/* isspace() of the C locale. */
inline bool isBlank(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/*
 * "%d" at p in [p, end): an optional sign and decimal digits.  Out of
 * range saturates as strtol does and the store truncates to int, as the
 * C library's scan does.  Returns the characters read, 0 when none.
 */
size_t intIn(const char *p, const char *end, int *value)
{
    const char *q = p;
    bool negative = false;
    if (q < end && (*q == '-' || *q == '+')) {
        negative = *q == '-';
        q++;
    }
    if (q >= end || *q < '0' || *q > '9') {
        return 0;
    }
    /* Eighteen digits cannot overflow; only longer numbers need checks. */
    unsigned long long magnitude = 0;
    const char *fast = end - q > 18 ? q + 18 : end;
    while (q < fast && static_cast<unsigned>(*q - '0') < 10) {
        magnitude = magnitude * 10 + static_cast<unsigned>(*q++ - '0');
    }
    const unsigned long long limit = negative ? 1ULL << 63 : (1ULL << 63) - 1;
    for (; q < end && *q >= '0' && *q <= '9'; q++) {
        unsigned digit = static_cast<unsigned>(*q - '0');
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    long result = negative ? (magnitude == 0 ? 0 : -static_cast<long>(magnitude - 1) - 1)
                           : static_cast<long>(magnitude);
    *value = static_cast<int>(result);
    return static_cast<size_t>(q - p);
}

enum FaceForm { FORM_V, FORM_VT, FORM_VTN, FORM_VN };

struct Ref {
    int v, t, n;
};

/* Scan "%d/%d/%d" (or a prefix of it, by slashes) in a word. */
int scanWord(const char *p, const char *end, int *values, int wanted, bool doubleSlash)
{
    int items = 0;
    for (int k = 0; k < wanted; k++) {
        if (k > 0) {
            int slashes = doubleSlash ? 2 : 1;
            for (int i = 0; i < slashes; i++) {
                if (p >= end || *p != '/') {
                    return items;
                }
                p++;
            }
        }
        size_t used = intIn(p, end, &values[k]);
        if (used == 0) {
            return items;
        }
        p += used;
        items++;
    }
    return items;
}

/* The form of a face from its first reference, and that reference. */
FaceForm classify(const char *word, size_t length, Ref &ref, int &items)
{
    const char *end = word + length;
    int values[3] = {ref.v, ref.t, ref.n};

    for (const char *p = word; p + 1 < end; p++) {
        if (p[0] == '/' && p[1] == '/') {
            int vn[2] = {ref.v, ref.n};
            items = scanWord(word, end, vn, 2, true);
            ref.v = vn[0];
            ref.n = vn[1];
            return FORM_VN;
        }
    }
    int got = scanWord(word, end, values, 3, false);
    if (got == 3) {
        items = 3;
        ref.v = values[0];
        ref.t = values[1];
        ref.n = values[2];
        return FORM_VTN;
    }
    if (got == 2) {
        items = 2;
        ref.v = values[0];
        ref.t = values[1];
        return FORM_VT;
    }
    items = got;
    if (got == 1) {
        ref.v = values[0];
    }
    return FORM_V;
}

/*
 * The digits at p, up to eight of them and not past e, read eight bytes
 * at a time: the scanner's buffer has slack after its end for this.
 * Returns how many there are; their value goes to *value.
 */
inline size_t eightDigits(const char *p, const char *e, uint32_t *value)
{
    uint64_t x;
    memcpy(&x, p, 8);
    x -= 0x3030303030303030ULL;
    /* The high bit of each byte that is not a digit: below '0' wraps,
     * above '9' carries.  Borrows only run past the first non-digit. */
    uint64_t other = (x | (x + 0x7676767676767676ULL)) & 0x8080808080808080ULL;
    size_t n = other != 0 ? static_cast<size_t>(__builtin_ctzll(other)) >> 3 : 8;
    size_t room = static_cast<size_t>(e - p);
    if (n > room) {
        n = room;
    }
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

/* At most nine digits with an optional sign, as an int; null otherwise. */
inline const char *shortInt(const char *p, const char *e, int *value)
{
    bool negative = false;
    if (p < e && (*p == '-' || *p == '+')) {
        negative = *p++ == '-';
    }
    uint32_t v;
    size_t n = eightDigits(p, e, &v);
    if (n == 0) {
        return nullptr;
    }
    p += n;
    if (n == 8 && p < e && static_cast<unsigned>(*p - '0') < 10) {
        v = v * 10 + static_cast<unsigned>(*p++ - '0');
    }
    if (p < e && static_cast<unsigned>(*p - '0') < 10) {
        return nullptr;
    }
    *value = negative ? -static_cast<int>(v) : static_cast<int>(v);
    return p;
}

/* One complete reference of the form ending at a blank or at e. */
inline const char *exactRef(const char *p, const char *e, FaceForm form, Ref &ref)
{
    p = shortInt(p, e, &ref.v);
    if (p != nullptr && form != FORM_V) {
        if (p >= e || *p++ != '/') {
            return nullptr;
        }
        if (form == FORM_VN) {
            if (p >= e || *p++ != '/') {
                return nullptr;
            }
            p = shortInt(p, e, &ref.n);
        } else {
            p = shortInt(p, e, &ref.t);
            if (p != nullptr && form == FORM_VTN) {
                if (p >= e || *p++ != '/') {
                    return nullptr;
                }
                p = shortInt(p, e, &ref.n);
            }
        }
    }
    if (p == nullptr || (p < e && !isBlank(static_cast<unsigned char>(*p)))) {
        return nullptr;
    }
    return p;
}

/*
 * The form and values of a first reference written exactly as one of
 * "v", "v/t", "v/t/n" or "v//n" (short numbers), which classify() would
 * find the same; false for any other word, which classify() then reads.
 */
inline bool plainFirst(const char *p, const char *e, FaceForm &form, Ref &ref)
{
    p = shortInt(p, e, &ref.v);
    if (p == nullptr) {
        return false;
    }
    if (p == e) {
        form = FORM_V;
        return true;
    }
    if (*p++ != '/') {
        return false;
    }
    if (p < e && *p == '/') {
        p = shortInt(p + 1, e, &ref.n);
        form = FORM_VN;
        return p == e;
    }
    p = shortInt(p, e, &ref.t);
    if (p == nullptr) {
        return false;
    }
    if (p == e) {
        form = FORM_VT;
        return true;
    }
    if (*p++ != '/') {
        return false;
    }
    p = shortInt(p, e, &ref.n);
    form = FORM_VTN;
    return p == e;
}

/*
 * A decimal without exponent whose digits fit in 24 bits and that has at
 * most ten after the point: both the digits and the power of ten are
 * exact floats, so one division gives the correctly rounded value, as a
 * full conversion would.  False for anything else.
 */
inline bool shortDecimal(const char *p, const char *q, const char *end, GLfloat *value, const char **after)
{
    static const float powers[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    static const uint32_t scales[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    uint32_t whole, part = 0;
    size_t digits = eightDigits(q, end, &whole), fraction = 0;
    if (digits == 8) {
        return false;
    }
    q += digits;
    if (q < end && *q == '.') {
        q++;
        fraction = eightDigits(q, end, &part);
        if (fraction == 8) {
            return false;
        }
        q += fraction;
    }
    uint64_t mantissa = uint64_t(whole) * scales[fraction] + part;
    if (digits + fraction == 0 || mantissa > (1u << 24)
            || (q < end && (static_cast<unsigned>(*q - '0') < 10 || *q == '.' || *q == 'e' || *q == 'E'
                            || *q == 'x' || *q == 'X'))) {
        /* (an x may make the digits a hexadecimal prefix) */
        return false;
    }
    float v = static_cast<float>(mantissa) / powers[fraction];
    *value = *p == '-' ? -v : v;
    *after = q;
    return true;
}


/* For counting a face's words: 1 for a blank, 0 for digits and
 * punctuation, 2 for letters and anything else. */
struct WordClasses {
    unsigned char kind[256];
    WordClasses()
    {
        for (int c = 0; c < 256; c++) {
            kind[c] = isBlank(static_cast<unsigned char>(c)) ? 1 : (c > 0x20 && c < 0x3A) ? 0 : 2;
        }
    }
};
const WordClasses wordClasses;
const unsigned char *const wordClass = wordClasses.kind;

/* The high bit of each byte of x that is at least k (1 <= k <= 0x80). */
inline uint64_t bytesAtLeast(uint64_t x, unsigned k)
{
    const uint64_t low = 0x7F7F7F7F7F7F7F7FULL, ones = 0x0101010101010101ULL;
    return (((x & low) + (0x80 - k) * ones) | x) & 0x8080808080808080ULL;
}

/*
 * The words in [p, e) when none holds a letter or a control character
 * (only digits, signs, slashes and other punctuation, none of which
 * begins a keyword that does anything); false otherwise.  Eight bytes at
 * a time while the blanks are plain spaces (reading into the scanner's
 * slack), a byte at a time otherwise.
 */
inline bool countNumberWords(const char *p, const char *e, size_t *count)
{
    size_t words = 0;
    uint64_t carry = 0x80; /* the keyword before counts as a blank */
    const char *q = p;
    for (; q < e; q += 8) {
        uint64_t x;
        memcpy(&x, q, 8);
        size_t n = static_cast<size_t>(e - q);
        uint64_t valid = (n >= 8 ? ~0ULL : (1ULL << (8 * n)) - 1) & 0x8080808080808080ULL;
        uint64_t from20 = bytesAtLeast(x, 0x20), from21 = bytesAtLeast(x, 0x21);
        /* Below a space, or a letter and beyond: not for this path. */
        if (((~from20 | bytesAtLeast(x, 0x3A)) & valid) != 0) {
            break;
        }
        uint64_t space = from20 & ~from21 & valid;
        uint64_t starts = valid & ~space & ((space << 8) | carry);
        /* one bit per byte at most: their sum is the count */
        words += static_cast<size_t>(((starts >> 7) * 0x0101010101010101ULL) >> 56);
        carry = (space >> 56) & 0x80;
    }
    if (q >= e) {
        *count = words;
        return true;
    }
    words = 0;
    unsigned previous = 1, seen = 0;
    for (; p < e; p++) {
        unsigned kind = wordClass[static_cast<unsigned char>(*p)];
        words += previous & ~kind & 1;
        previous = kind & 1;
        seen |= kind;
    }
    *count = words;
    return (seen & 2) == 0;
}

/*
 * Reads one file block by block.  Invariant outside a scan: when lineEnd
 * is set and cur <= lineEnd, the buffer holds the current line up to its
 * newline (lineEnd), or up to the end of the file (lineEnd == lim).
 */
class Scanner {
public:
    explicit Scanner(size_t blockSize) : block(blockSize != 0 ? blockSize : 1) {}
    ~Scanner()
    {
        if (fp != nullptr) {
            fclose(fp);
        }
        free(buf);
        if (cLocale != nullptr) {
            freelocale(cLocale);
        }
    }
    Scanner(const Scanner &) = delete;
    Scanner &operator=(const Scanner &) = delete;

    bool open(const char *path)
    {
        fp = fopen(path, "rb");
        if (fp == nullptr) {
            return false;
        }
        cap = block;
        buf = static_cast<char *>(calloc(cap + slack, 1));
        if (buf == nullptr) {
            return false;
        }
        reset();
        return true;
    }

    bool rewind()
    {
        if (fseek(fp, 0, SEEK_SET) != 0) {
            return false;
        }
        clearerr(fp);
        reset();
        return true;
    }

    /* A read error (a directory, a failing device) or memory exhausted. */
    bool failed() const { return broken; }

    /* File offset of the start of the last word. */
    unsigned long long wordOffset() const { return lastWord; }

    /* The next word ("%s"); false at the end of the file. */
    bool word(const char *&start, size_t &length)
    {
        skipBlanks();
        if (cur >= lim) {
            return false;
        }
        start = cur;
        lastWord = base + static_cast<unsigned long long>(cur - buf);
        while (cur < lim && !isBlank(static_cast<unsigned char>(*cur))) {
            cur++;
        }
        length = static_cast<size_t>(cur - start);
        return true;
    }

    /* The rest of the current line, its newline included if it has one. */
    void restOfLine(const char *&start, size_t &length)
    {
        holdLine();
        const char *end = lineEnd < lim ? lineEnd + 1 : lim;
        start = cur;
        length = static_cast<size_t>(end - cur);
        cur = const_cast<char *>(end);
    }

    void skipLine()
    {
        const char *start;
        size_t length;
        restOfLine(start, length);
    }

    /* The first word of the rest of the line; the whole rest is consumed. */
    std::string firstWordOfLine()
    {
        const char *start;
        size_t length;
        restOfLine(start, length);
        const char *end = start + length;
        while (start < end && isBlank(static_cast<unsigned char>(*start))) {
            start++;
        }
        const char *stop = start;
        while (stop < end && !isBlank(static_cast<unsigned char>(*stop))) {
            stop++;
        }
        return std::string(start, stop);
    }

    /* "%f": 1 when a number was read into *value, else 0. */
    int scanFloat(GLfloat *value)
    {
        skipBlanks();
        const char *p = cur;
        const char *end = lineEnd < lim ? lineEnd : lim;
        if (p >= end) {
            return 0;
        }
        /* Plain decimals take the fast, correctly rounded path; a leading
         * '+', hexadecimal, inf/nan and out-of-range values take strtof's. */
        const char *digits = *p == '-' || *p == '+' ? p + 1 : p;
        bool plain = *p != '+' && digits < end && ((*digits >= '0' && *digits <= '9') || *digits == '.')
            && !(digits[0] == '0' && digits + 1 < end && (digits[1] == 'x' || digits[1] == 'X'));
        if (plain) {
            const char *after;
            if (shortDecimal(p, digits, end, value, &after)) {
                cur = const_cast<char *>(after);
                return 1;
            }
            float v;
            std::from_chars_result r = std::from_chars(p, end, v);
            if (r.ec == std::errc()) {
                *value = v;
                cur = const_cast<char *>(r.ptr);
                return 1;
            }
            if (r.ec == std::errc::invalid_argument) {
                return 0;
            }
        }
        /* The scan reads nan without a payload, and infinity whole or
         * not at all once it goes past inf. */
        if (end - digits >= 3 && strncasecmp(digits, "nan", 3) == 0) {
            *value = *p == '-' ? -NAN : NAN;
            cur = const_cast<char *>(digits + 3);
            return 1;
        }
        if (end - digits >= 4 && strncasecmp(digits, "infi", 4) == 0
                && !(end - digits >= 8 && strncasecmp(digits, "infinity", 8) == 0)) {
            return 0;
        }
        const char *stop = p;
        while (stop < end && !isBlank(static_cast<unsigned char>(*stop))) {
            stop++;
        }
        std::string token(p, stop);
        if (cLocale == nullptr) {
            cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
            if (cLocale == nullptr) {
                return 0;
            }
        }
        const char *hex = token.c_str() + (token[0] == '-' || token[0] == '+');
        if (hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X') && !isxdigit(static_cast<unsigned char>(hex[2]))
                && !(hex[2] == '.' && isxdigit(static_cast<unsigned char>(hex[3])))) {
            return 0;
        }
        char *after;
        float v = strtof_l(token.c_str(), &after, cLocale);
        if (after == token.c_str()) {
            return 0;
        }
        *value = v;
        cur += after - token.c_str();
        return 1;
    }

    /* "%d": 1 when an integer was read into *value, else 0. */
    int scanInt(int *value)
    {
        skipBlanks();
        const char *end = lineEnd < lim ? lineEnd : lim;
        size_t used = intIn(cur, end, value);
        cur += used;
        return used != 0;
    }

    /* Whether a scan of numbers that reached the end of this line would
     * stop there: the next line starts with a character no number starts
     * with (or there is none).  Needs holdLine() first. */
    bool nextLineStopsNumbers() const
    {
        if (lineEnd >= lim) {
            return true;
        }
        const char *after = lineEnd + 1;
        if (after >= lim) {
            return eof;
        }
        unsigned char c = static_cast<unsigned char>(*after);
        return !(isBlank(c) || (c >= '0' && c <= '9') || c == '+' || c == '-');
    }

    /*
     * The face on the rest of this line when it is plain: after the first
     * reference, only complete references of its form, and after the line
     * a character at which a further scan would stop.  The references go
     * to refs.  False, consuming nothing, for anything else: the caller
     * then scans the face the general way.
     */
    bool plainFace(std::vector<Ref> &refs, FaceForm &form)
    {
        holdLine();
        if (!nextLineStopsNumbers()) {
            return false;
        }
        const char *p = cur;
        const char *e = lineEnd < lim ? lineEnd : lim;
        while (p < e && isBlank(static_cast<unsigned char>(*p))) {
            p++;
        }
        const char *word = p;
        while (p < e && !isBlank(static_cast<unsigned char>(*p))) {
            p++;
        }
        if (p == word) {
            return false;
        }
        Ref ref = {0, 0, 0};
        if (!plainFirst(word, p, form, ref)) {
            int items = 0;
            ref = Ref{0, 0, 0};
            form = classify(word, static_cast<size_t>(p - word), ref, items);
            if (items == 0) {
                return false;
            }
        }
        refs.clear();
        refs.push_back(ref);
        for (;;) {
            while (p < e && isBlank(static_cast<unsigned char>(*p))) {
                p++;
            }
            if (p >= e) {
                break;
            }
            p = exactRef(p, e, form, ref);
            if (p == nullptr) {
                return false;
            }
            refs.push_back(ref);
        }
        if (refs.size() < 3) {
            return false;
        }
        lastWord = base + static_cast<unsigned long long>(word - buf);
        cur = const_cast<char *>(e);
        return true;
    }

    /*
     * count short decimals on the rest of this line, read as scanFloat
     * would read them.  False, consuming nothing, when any is missing or
     * needs the full conversion; out may then be partly written.
     */
    bool plainFloats(GLfloat *out, int count)
    {
        holdLine();
        const char *p = cur;
        const char *e = lineEnd < lim ? lineEnd : lim;
        for (int k = 0; k < count; k++) {
            while (p < e && isBlank(static_cast<unsigned char>(*p))) {
                p++;
            }
            if (p >= e) {
                return false;
            }
            const char *digits = *p == '-' ? p + 1 : p;
            if (!shortDecimal(p, digits, e, &out[k], &p)) {
                return false;
            }
        }
        cur = const_cast<char *>(p);
        return true;
    }

    /*
     * The number of words on the rest of this line when there are at
     * least three, none holds a letter, and the next line cannot continue
     * the face: a face's reference count as the second pass will most
     * likely find it.  Where the second pass reads the words otherwise,
     * the rest of the line is still only skipped, never taken for a
     * keyword, so the guess hides nothing but the count, which the second
     * pass checks.  False, consuming nothing, otherwise.
     */
    bool plainFaceWords(size_t *count)
    {
        holdLine();
        if (!nextLineStopsNumbers()) {
            return false;
        }
        const char *e = lineEnd < lim ? lineEnd : lim;
        size_t words = 0;
        if (!countNumberWords(cur, e, &words) || words < 3) {
            return false;
        }
        cur = const_cast<char *>(e);
        *count = words;
        return true;
    }

    /* A literal character of a format, matched without skipping blanks. */
    bool literal(char c)
    {
        if (cur < lim && *cur == c) {
            cur++;
            return true;
        }
        return false;
    }

private:
    void reset()
    {
        cur = lim = buf;
        lineEnd = nullptr;
        eof = false;
        base = 0;
    }

    /* Keep [cur, lim), read more after it; false when nothing more came. */
    bool fill()
    {
        if (eof || broken) {
            return false;
        }
        size_t keep = static_cast<size_t>(lim - cur);
        if (cur != buf) {
            memmove(buf, cur, keep);
            base += static_cast<unsigned long long>(cur - buf);
        }
        if (cap - keep < block) {
            /* A line longer than the buffer: hold it whole. */
            size_t wanted = cap * 2 > keep + block ? cap * 2 : keep + block;
            char *grown = static_cast<char *>(realloc(buf, wanted + slack));
            if (grown == nullptr) {
                broken = true;
                eof = true;
                cur = buf;
                lim = buf + keep;
                lineEnd = nullptr;
                return false;
            }
            memset(grown + cap + slack, 0, wanted - cap);
            buf = grown;
            cap = wanted;
        }
        cur = buf;
        lim = buf + keep;
        lineEnd = nullptr;
        size_t room = cap - keep;
        size_t got = fread(lim, 1, room, fp);
        lim += got;
        if (got < room) {
            eof = true;
            if (ferror(fp)) {
                broken = true;
            }
        }
        return got != 0;
    }

    void findLineEnd()
    {
        size_t scanned = 0;
        for (;;) {
            size_t left = static_cast<size_t>(lim - cur) - scanned;
            char *nl = left != 0 ? static_cast<char *>(memchr(cur + scanned, '\n', left)) : nullptr;
            if (nl != nullptr) {
                lineEnd = nl;
                return;
            }
            scanned = static_cast<size_t>(lim - cur);
            if (!fill()) {
                lineEnd = lim;
                return;
            }
        }
    }

    void holdLine()
    {
        if (lineEnd == nullptr || cur > lineEnd) {
            findLineEnd();
        }
    }

    void skipBlanks()
    {
        for (;;) {
            while (cur < lim && isBlank(static_cast<unsigned char>(*cur))) {
                cur++;
            }
            if (cur < lim || !fill()) {
                break;
            }
        }
        holdLine();
    }

    /* Bytes after the buffer that eight-byte reads may touch. */
    static const size_t slack = 8;

    FILE *fp = nullptr;
    char *buf = nullptr;
    size_t cap = 0;
    size_t block;
    char *cur = nullptr;
    char *lim = nullptr;
    char *lineEnd = nullptr;
    bool eof = false;
    bool broken = false;
    unsigned long long base = 0;
    unsigned long long lastWord = 0;
    locale_t cLocale = nullptr;
};

/* Line number (1-based) of a file offset, for messages only. */
unsigned long lineOf(const char *path, unsigned long long offset)
{
    FILE *fp = fopen(path, "rb");
    unsigned long line = 1;
    char chunk[65536];

    if (fp == nullptr) {
        return 0;
    }
    while (offset > 0) {
        size_t want = offset < sizeof(chunk) ? static_cast<size_t>(offset) : sizeof(chunk);
        size_t got = fread(chunk, 1, want, fp);
        if (got == 0) {
            break;
        }
        for (size_t i = 0; i < got; i++) {
            line += chunk[i] == '\n';
        }
        offset -= got;
    }
    fclose(fp);
    return line;
}

/* The group name of a g line: the rest of the line without its line end. */
std::string groupName(Scanner &s)
{
    const char *start;
    size_t length;
    s.restOfLine(start, length);
    if (length > 0 && start[length - 1] == '\n') {
        length--;
    }
    if (length > 0 && start[length - 1] == '\r') {
        length--;
    }
    return std::string(start, length);
}

/* The second character of a keyword, as a C string would have it. */
inline char secondOf(const char *word, size_t length)
{
    return length > 1 ? word[1] : '\0';
}

struct ModelGuard {
    KEXmodel *model;
    ~ModelGuard() { kexDeleteModel(model); }
    KEXmodel *release()
    {
        KEXmodel *m = model;
        model = nullptr;
        return m;
    }
};

/*
 * The messages of one read, written when the read is over: a read whose
 * first pass guessed wrong is done again, and only the messages of the
 * read that stands are written.
 */
class Messages {
public:
    void add(FILE *stream, const char *format, ...) __attribute__((format(printf, 3, 4)))
    {
        va_list args;
        va_start(args, format);
        va_list again;
        va_copy(again, args);
        int length = vsnprintf(nullptr, 0, format, args);
        va_end(args);
        std::string text(length > 0 ? size_t(length) : 0, '\0');
        if (length > 0) {
            vsnprintf(&text[0], text.size() + 1, format, again);
        }
        va_end(again);
        entries.emplace_back(stream, std::move(text));
    }

    void clear() { entries.clear(); }

    void write() const
    {
        for (const auto &e : entries) {
            fputs(e.second.c_str(), e.first);
        }
    }

private:
    std::vector<std::pair<FILE *, std::string>> entries;
};

void freeMaterials(KEXmodel *model)
{
    if (model->materials != nullptr) {
        for (GLuint i = 0; i < model->nummaterials; i++) {
            free(model->materials[i].name);
        }
        free(model->materials);
    }
    model->materials = nullptr;
    model->nummaterials = 0;
}

char *copyOf(const std::string &text)
{
    char *copy = static_cast<char *>(malloc(text.size() + 1));
    if (copy != nullptr) {
        memcpy(copy, text.c_str(), text.size() + 1);
    }
    return copy;
}

void setMaterialDefaults(KEXmaterial *m)
{
    const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const GLfloat specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    memcpy(m->diffuse, diffuse, sizeof(diffuse));
    memcpy(m->ambient, ambient, sizeof(ambient));
    memcpy(m->specular, specular, sizeof(specular));
    m->shininess = 65.0f;
}

/*
 * The material library named on an m line, found next to the model.  A
 * library that cannot be read leaves the model without materials.
 */
void readMTL(KEXmodel *model, const std::string &name, size_t blockSize, Messages &messages)
{
    free(model->mtllibname);
    model->mtllibname = copyOf(name);
    freeMaterials(model);

    char *dir = kexDirName(model->pathname);
    std::string path = std::string(dir != nullptr ? dir : "") + name;
    free(dir);

    Scanner s(blockSize);
    bool readable = s.open(path.c_str());
    const char *w;
    size_t n;
    GLuint count = 1;
    while (readable && s.word(w, n)) {
        if (w[0] == 'n' && count < 0xffffffffu) {
            count++;
        }
        s.skipLine();
    }
    if (!readable || s.failed() || !s.rewind()) {
        messages.add(stderr, "kexReadMTL() failed: can't open material file \"%s\".\n", path.c_str());
        return;
    }

    KEXmaterial *materials = static_cast<KEXmaterial *>(calloc(count, sizeof(KEXmaterial)));
    if (materials == nullptr) {
        messages.add(stderr, "kexReadMTL() failed: out of memory reading \"%s\".\n", path.c_str());
        return;
    }
    for (GLuint i = 0; i < count; i++) {
        setMaterialDefaults(&materials[i]);
    }
    materials[0].name = copyOf("default");
    model->materials = materials;
    model->nummaterials = count;

    GLuint current = 0, last = 0;
    while (s.word(w, n)) {
        KEXmaterial *m = &materials[current];
        GLfloat value;
        switch (w[0]) {
        case 'n':
            if (last + 1 >= count) {
                /* Numbers run on into this line: it was not counted. */
                s.skipLine();
                break;
            }
            current = ++last;
            free(materials[current].name);
            materials[current].name = copyOf(s.firstWordOfLine());
            break;
        case 'N':
            if (s.scanFloat(&value)) {
                m->shininess = value;
                m->shininess = static_cast<GLfloat>(m->shininess / 1000.0);
                m->shininess = static_cast<GLfloat>(m->shininess * 128.0);
            }
            break;
        case 'K': {
            GLfloat *colour = nullptr;
            switch (secondOf(w, n)) {
            case 'd': colour = m->diffuse; break;
            case 's': colour = m->specular; break;
            case 'a': colour = m->ambient; break;
            default: break;
            }
            if (colour == nullptr) {
                s.skipLine();
            } else if (s.scanFloat(&colour[0]) && s.scanFloat(&colour[1])) {
                s.scanFloat(&colour[2]);
            }
            break;
        }
        default:
            s.skipLine();
            break;
        }
    }
}

/* One further reference scanned from the file in the face's form. */
int scanRef(Scanner &s, FaceForm form, Ref &ref)
{
    if (!s.scanInt(&ref.v)) {
        return 0;
    }
    switch (form) {
    case FORM_V:
        return 1;
    case FORM_VT:
        if (!s.literal('/') || !s.scanInt(&ref.t)) {
            return 1;
        }
        return 2;
    case FORM_VTN:
        if (!s.literal('/') || !s.scanInt(&ref.t)) {
            return 1;
        }
        if (!s.literal('/') || !s.scanInt(&ref.n)) {
            return 2;
        }
        return 3;
    case FORM_VN:
        if (!s.literal('/') || !s.literal('/') || !s.scanInt(&ref.n)) {
            return 1;
        }
        return 2;
    }
    return 0;
}

/* An index as written, resolved against the entries read so far. */
bool resolve(int written, GLuint readSoFar, GLuint total, GLuint *index)
{
    long long i = written;
    if (i < 0) {
        i += static_cast<long long>(readSoFar) + 1;
    }
    if (i <= 0 || i > static_cast<long long>(total)) {
        return false;
    }
    *index = static_cast<GLuint>(i);
    return true;
}

class Reader {
public:
    /* exact: count every face as the second pass will read it; else
     * count plain-looking face lines by their words, a guess that the
     * second pass checks. */
    Reader(const char *filename, size_t blockSize, bool exact, bool fastPaths, Messages &sink)
        : path(filename), block(blockSize), exactFaces(exact), fast(fastPaths), messages(sink), s(blockSize) {}

    /* Whether a face count was guessed: a failed read must then be redone. */
    bool guessed() const { return guesses; }

    KEXmodel *read()
    {
        if (!s.open(path)) {
            messages.add(stderr, "kexReadOBJ() failed: can't open data file \"%s\".\n", path);
            return nullptr;
        }
        ModelGuard guard{kexNewModel(path)};
        model = guard.model;
        if (model == nullptr || !firstPass() || !allocate() || !secondPass()) {
            return nullptr;
        }
        return guard.release();
    }

private:
    bool firstPass()
    {
        KEXgroup *group = kexAddGroup(model, const_cast<char *>("default"));
        unsigned long long vertices = 0, normals = 0, texcoords = 0, triangles = 0;
        const char *w;
        size_t n;

        if (group == nullptr) {
            return outOfMemory();
        }
        while (s.word(w, n)) {
            switch (w[0]) {
            case 'v':
                switch (secondOf(w, n)) {
                case '\0': vertices++; break;
                case 'n': normals++; break;
                case 't': texcoords++; break;
                default: return unknownToken(w, n);
                }
                s.skipLine();
                break;
            case 'f': {
                unsigned long long offset = s.wordOffset();
                size_t count = 0;
                if (fast && !exactFaces && s.plainFaceWords(&count)) {
                    guesses = true;
                } else {
                    FaceForm form;
                    gatherFace(form);
                    count = refs.size();
                    if (count < 3) {
                        return fail(offset, "face with fewer than three vertices");
                    }
                }
                if (count - 2 > 0xfffffff0u - triangles) {
                    return fail(offset, "too many triangles");
                }
                triangles += count - 2;
                group->numtriangles += static_cast<GLuint>(count - 2);
                if (triangles > 0xfffffff0u) {
                    return fail(offset, "too many triangles");
                }
                break;
            }
            case 'g': {
                std::string name = groupName(s);
                group = kexAddGroup(model, const_cast<char *>(name.c_str()));
                if (group == nullptr) {
                    return outOfMemory();
                }
                break;
            }
            case 'm':
                readMTL(model, s.firstWordOfLine(), block, messages);
                break;
            default:
                s.skipLine();
                break;
            }
        }
        if (s.failed()) {
            return cannotRead();
        }
        if (vertices > 0xfffffff0u || normals > 0xfffffff0u || texcoords > 0xfffffff0u) {
            return fail(s.wordOffset(), "too many entries");
        }
        model->numvertices = static_cast<GLuint>(vertices);
        model->numnormals = static_cast<GLuint>(normals);
        model->numtexcoords = static_cast<GLuint>(texcoords);
        model->numtriangles = static_cast<GLuint>(triangles);
        return true;
    }

    /* All references of a face, in the form of its first. */
    void gatherFace(FaceForm &form)
    {
        if (fast && s.plainFace(refs, form)) {
            return;
        }
        const char *w;
        size_t n;
        Ref ref = {0, 0, 0};
        int items = 0;
        refs.clear();
        if (!s.word(w, n)) {
            return;
        }
        form = classify(w, n, ref, items);
        if (items == 0) {
            return;
        }
        refs.push_back(ref);
        if (!scanRef(s, form, ref)) {
            return;
        }
        refs.push_back(ref);
        if (!scanRef(s, form, ref)) {
            return;
        }
        refs.push_back(ref);
        while (scanRef(s, form, ref) > 0) {
            refs.push_back(ref);
        }
    }

    bool allocate()
    {
        model->vertices = static_cast<GLfloat *>(calloc(3 * (size_t(model->numvertices) + 1), sizeof(GLfloat)));
        if (model->numnormals != 0) {
            model->normals = static_cast<GLfloat *>(calloc(3 * (size_t(model->numnormals) + 1), sizeof(GLfloat)));
        }
        if (model->numtexcoords != 0) {
            model->texcoords = static_cast<GLfloat *>(calloc(2 * (size_t(model->numtexcoords) + 1), sizeof(GLfloat)));
        }
        if (model->numtriangles != 0) {
            model->triangles = static_cast<KEXtriangle *>(calloc(model->numtriangles, sizeof(KEXtriangle)));
        }
        if (model->vertices == nullptr || (model->numnormals != 0 && model->normals == nullptr)
                || (model->numtexcoords != 0 && model->texcoords == nullptr)
                || (model->numtriangles != 0 && model->triangles == nullptr)) {
            return outOfMemory();
        }
        for (KEXgroup *g = model->groups; g != nullptr; g = g->next) {
            capacity[g] = g->numtriangles;
            if (g->numtriangles != 0) {
                g->triangles = static_cast<GLuint *>(calloc(g->numtriangles, sizeof(GLuint)));
                if (g->triangles == nullptr) {
                    return outOfMemory();
                }
            }
            g->numtriangles = 0;
        }
        if (!s.rewind()) {
            return cannotRead();
        }
        return true;
    }

    bool secondPass()
    {
        group = kexFindGroup(model, const_cast<char *>("default"));
        room = capacity[group];
        GLuint material = 0;
        const char *w;
        size_t n;

        while (s.word(w, n)) {
            switch (w[0]) {
            case 'v': {
                bool placed;
                switch (secondOf(w, n)) {
                case '\0':
                    placed = readEntry(model->vertices, vertices, model->numvertices, 3);
                    break;
                case 'n':
                    placed = readEntry(model->normals, normals, model->numnormals, 3);
                    break;
                case 't':
                    placed = readEntry(model->texcoords, texcoords, model->numtexcoords, 2);
                    break;
                default:
                    return unknownToken(w, n);
                }
                if (!placed) {
                    return runOn();
                }
                break;
            }
            case 'f':
                if (!fillFace()) {
                    return false;
                }
                break;
            case 'g': {
                std::string name = groupName(s);
                KEXgroup *found = group != nullptr && strcmp(group->name, name.c_str()) == 0
                    ? group : kexFindGroup(model, const_cast<char *>(name.c_str()));
                if (found == nullptr) {
                    return runOn();
                }
                group = found;
                room = capacity[group];
                group->material = material;
                break;
            }
            case 'u':
                material = findMaterial(s.firstWordOfLine());
                group->material = material;
                break;
            default:
                s.skipLine();
                break;
            }
        }
        if (s.failed()) {
            return cannotRead();
        }
        if (vertices != model->numvertices || normals != model->numnormals
                || texcoords != model->numtexcoords || triangle != model->numtriangles) {
            return runOn();
        }
        for (const KEXgroup *g = model->groups; g != nullptr; g = g->next) {
            if (g->numtriangles != capacity[g]) {
                return runOn();
            }
        }
        return true;
    }

    GLuint findMaterial(const std::string &name)
    {
        for (GLuint i = 0; i < model->nummaterials; i++) {
            const char *have = model->materials[i].name;
            if (have != nullptr && strcmp(have, name.c_str()) == 0) {
                return i;
            }
        }
        messages.add(stdout, "kexFindMaterial():  can't find material \"%s\".\n", name.c_str());
        return 0;
    }

    /* Store one corner, every index resolved and checked. */
    bool corner(const Ref &ref, FaceForm form, GLuint out[3], unsigned long long offset)
    {
        if (!resolve(ref.v, vertices, model->numvertices, &out[0])) {
            return badIndex(offset, "vertex", ref.v);
        }
        if (form == FORM_VT || form == FORM_VTN) {
            if (!resolve(ref.t, texcoords, model->numtexcoords, &out[1])) {
                return badIndex(offset, "texture coordinate", ref.t);
            }
        }
        if (form == FORM_VN || form == FORM_VTN) {
            if (!resolve(ref.n, normals, model->numnormals, &out[2])) {
                return badIndex(offset, "normal", ref.n);
            }
        }
        return true;
    }

    bool addTriangle(const GLuint c0[3], const GLuint c1[3], const GLuint c2[3], FaceForm form)
    {
        if (triangle == model->numtriangles || group->numtriangles == room) {
            return runOn();
        }
        KEXtriangle *t = &model->triangles[triangle];
        const GLuint *corners[3] = {c0, c1, c2};
        for (int c = 0; c < 3; c++) {
            t->vindices[c] = corners[c][0];
            if (form == FORM_VT || form == FORM_VTN) {
                t->tindices[c] = corners[c][1];
            }
            if (form == FORM_VN || form == FORM_VTN) {
                t->nindices[c] = corners[c][2];
            }
        }
        group->triangles[group->numtriangles++] = triangle++;
        return true;
    }

    bool fillFace()
    {
        unsigned long long offset = s.wordOffset();
        FaceForm form = FORM_V;
        GLuint c0[3] = {0, 0, 0}, c1[3] = {0, 0, 0}, c2[3] = {0, 0, 0};

        gatherFace(form);
        if (refs.size() < 3) {
            return fail(offset, "face with fewer than three vertices");
        }
        if (!corner(refs[0], form, c0, offset) || !corner(refs[1], form, c1, offset)) {
            return false;
        }
        for (size_t r = 2; r < refs.size(); r++) {
            if (r > 2) {
                memcpy(c1, c2, sizeof(c1));
            }
            if (!corner(refs[r], form, c2, offset) || !addTriangle(c0, c1, c2, form)) {
                return false;
            }
        }
        return true;
    }

    bool badIndex(unsigned long long offset, const char *kind, int written)
    {
        messages.add(stderr, "kexReadOBJ() failed: \"%s\", line %lu: %s index %d out of range.\n", path,
                lineOf(path, offset), kind, written);
        return false;
    }

    bool fail(unsigned long long offset, const char *what)
    {
        messages.add(stderr, "kexReadOBJ() failed: \"%s\", line %lu: %s.\n", path, lineOf(path, offset), what);
        return false;
    }

    /* The second pass met more than the first counted: a line's numbers
     * ran on into the next line and swallowed part of it. */
    /*
     * The next entry of an array of count + 1 entries of width numbers:
     * the fast form, or number by number until one does not scan (the
     * rest keep their zeros).  False when the first pass counted no room.
     */
    bool readEntry(GLfloat *array, GLuint &filled, GLuint count, int width)
    {
        if (filled == count) {
            return false;
        }
        GLfloat *entry = &array[size_t(width) * ++filled];
        if (!(fast && s.plainFloats(entry, width))) {
            for (int i = 0; i < width && s.scanFloat(&entry[i]); i++) {
            }
        }
        return true;
    }

    bool runOn()
    {
        return fail(s.wordOffset(), "numbers run on from the line before");
    }

    bool unknownToken(const char *w, size_t n)
    {
        messages.add(stdout, "kexFirstPass(): Unknown token \"%.*s\".\n", static_cast<int>(n), w);
        return false;
    }

    bool cannotRead()
    {
        messages.add(stderr, "kexReadOBJ() failed: can't open data file \"%s\".\n", path);
        return false;
    }

    bool outOfMemory()
    {
        messages.add(stderr, "kexReadOBJ() failed: out of memory reading \"%s\".\n", path);
        return false;
    }

    const char *path;
    size_t block;
    bool exactFaces;
    bool fast; /* plain lines read in one step; off only to test them */
    bool guesses = false;
    Messages &messages;
    Scanner s;
    KEXmodel *model = nullptr;
    std::unordered_map<const KEXgroup *, GLuint> capacity;
    KEXgroup *group = nullptr;
    GLuint room = 0;
    GLuint vertices = 0, normals = 0, texcoords = 0, triangle = 0;
    std::vector<Ref> refs; /* the current face's references, reused */
};

}  // namespace

static KEXmodel *readOBJ(const char *filename, size_t blockSize, int fastPaths)
{
    Messages messages;
    KEXmodel *model;
    {
        Reader guessing(filename, blockSize, false, fastPaths != 0, messages);
        model = guessing.read();
        if (model == nullptr && guessing.guessed()) {
            messages.clear();
        } else {
            messages.write();
            return model;
        }
    }
    Reader exact(filename, blockSize, true, fastPaths != 0, messages);
    model = exact.read();
    messages.write();
    return model;
}

/* The reader's work is sized by the file: out of memory is a failed read. */
KEXmodel *kexReadOBJScan(const char *filename, size_t blockSize, int fastPaths)
{
    if (filename == nullptr) {
        return nullptr;
    }
    try {
        return readOBJ(filename, blockSize, fastPaths);
    } catch (const std::bad_alloc &) {
        fprintf(stderr, "kexReadOBJ() failed: out of memory reading \"%s\".\n", filename);
        return nullptr;
    }
}

KEXmodel *kexReadOBJBlocks(const char *filename, size_t blockSize)
{
    return kexReadOBJScan(filename, blockSize, 1);
}

KEXmodel *kexReadOBJ(char *filename)
{
    return kexReadOBJBlocks(filename, defaultBlockSize);
}
