/*
 * text_scan.cpp --
 *
 *	The number routines of the shared scanner that the inline fast paths
 *	leave: long integers, and floats that are not short plain decimals.
 *	A leading '+', hexadecimal, infinities and NaN go to the C library,
 *	with the few points where the scan and strtof part ways handled
 *	first; other decimals to from_chars, which rounds as it does.
 */

#include "text_scan.h"

#include <charconv>
#include <ctype.h>
#include <locale.h>
#include <math.h>
#include <stdlib.h>
#include <strings.h>
#include <system_error>

namespace kexscan {

namespace {

/* The C locale for strtof_l; made once, kept for the process. */
locale_t cLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

}  // namespace

size_t scanLong(const char *p, const char *end, long *value)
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
    *value = negative ? (magnitude == 0 ? 0 : -static_cast<long>(magnitude - 1) - 1) : static_cast<long>(magnitude);
    return static_cast<size_t>(q - p);
}

size_t scanFloatFully(const char *p, const char *end, GLfloat *value)
{
    if (p >= end) {
        return 0;
    }
    const char *digits = *p == '-' || *p == '+' ? p + 1 : p;
    bool plain = *p != '+' && digits < end && ((*digits >= '0' && *digits <= '9') || *digits == '.')
        && !(digits[0] == '0' && digits + 1 < end && (digits[1] == 'x' || digits[1] == 'X'));
    if (plain) {
        float v;
        std::from_chars_result r = std::from_chars(p, end, v);
        if (r.ec == std::errc()) {
            *value = v;
            return static_cast<size_t>(r.ptr - p);
        }
        if (r.ec == std::errc::invalid_argument) {
            return 0;
        }
    }
    /* The scan reads nan without a payload, and infinity whole or not at
     * all once it goes past inf. */
    if (end - digits >= 3 && strncasecmp(digits, "nan", 3) == 0) {
        *value = *p == '-' ? -NAN : NAN;
        return static_cast<size_t>(digits + 3 - p);
    }
    if (end - digits >= 4 && strncasecmp(digits, "infi", 4) == 0
            && !(end - digits >= 8 && strncasecmp(digits, "infinity", 8) == 0)) {
        return 0;
    }
    std::string token(p, skipWord(p, end));
    if (cLocale() == nullptr) {
        return 0;
    }
    const char *hex = token.c_str() + (token[0] == '-' || token[0] == '+');
    if (hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X') && !isxdigit(static_cast<unsigned char>(hex[2]))
            && !(hex[2] == '.' && isxdigit(static_cast<unsigned char>(hex[3])))) {
        return 0;
    }
    char *after;
    float v = strtof_l(token.c_str(), &after, cLocale());
    if (after == token.c_str()) {
        return 0;
    }
    *value = v;
    return static_cast<size_t>(after - token.c_str());
}

unsigned long lineOf(const char *text, size_t offset)
{
    unsigned long line = 1;
    const char *p = text, *end = text + offset;
    while ((p = static_cast<const char *>(memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
        line++;
        p++;
    }
    return line;
}

}  // namespace kexscan
