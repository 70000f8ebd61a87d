/*
 * typed_vector.cpp --
 *
 *	The typed-vector functions.  One template per operation; the
 *	element's storage type picks the arithmetic of add and mul:
 *	  floating point  the operand is rounded to S once and the result
 *	                  rounded to S (single precision stays single);
 *	  unsigned 32-bit the operand is truncated and clamped to
 *	                  0 .. 4294967295, the result taken modulo 2^32;
 *	  other integers  the operand is truncated to a signed 32-bit value
 *	                  (saturating), the result keeps the element's low
 *	                  8, 16 or 32 bits.
 */

#include "typed_vector.h"

#include "block_registry.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

namespace {

/* The operand of add and mul for integer storage, computed once per call. */
template <typename S>
std::uint32_t integerOperand(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    if (std::is_same<S, unsigned int>::value) {
        if (value <= 0.0) {
            return 0;
        }
        if (value >= 4294967295.0) {
            return 4294967295u;
        }
        return static_cast<std::uint32_t>(value);
    }
    if (value <= -2147483648.0) {
        return static_cast<std::uint32_t>(INT32_MIN);
    }
    if (value >= 2147483647.0) {
        return static_cast<std::uint32_t>(INT32_MAX);
    }
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
}

/* The type tag of a vector of storage S, as its pointer strings carry it. */
template <typename S> const char *vectorTag();
template <> const char *vectorTag<short>() { return "_p_short"; }
template <> const char *vectorTag<int>() { return "_p_int"; }
template <> const char *vectorTag<unsigned short>() { return "_p_unsigned_short"; }
template <> const char *vectorTag<unsigned int>() { return "_p_unsigned_int"; }
template <> const char *vectorTag<float>() { return "_p_float"; }
template <> const char *vectorTag<double>() { return "_p_double"; }
template <> const char *vectorTag<unsigned char>() { return "_p_unsigned_char"; }
template <> const char *vectorTag<signed char>() { return "_p_signed_char"; }

/*
 * Every vector is recorded in the block registry (when a package has set
 * one up), so that a script's pointer into it can be checked; a vector
 * that cannot be recorded is not made.
 */
template <typename S>
S *vectorNew(int nelements)
{
    if (nelements < 0) {
        return nullptr;
    }
    S *ary = static_cast<S *>(std::calloc(static_cast<std::size_t>(nelements), sizeof(S)));
    if (ary && ruvexBlockAdd(ary, static_cast<std::size_t>(nelements) * sizeof(S),
                             vectorTag<S>(), nullptr) != RUVEX_BLOCK_OK) {
        std::free(ary);
        return nullptr;
    }
    return ary;
}

template <typename S>
void vectorDelete(S *ary)
{
    if (ary) {
        ruvexBlockRemove(ary);
        std::free(ary);
    }
}

template <typename S>
void vectorSet(S *ary, S value, int startIndex, int len)
{
    if (!ary || len <= 0) {
        return;
    }
    S *p = ary + startIndex;
    for (int i = 0; i < len; i++) {
        p[i] = value;
    }
}

/*
 * Integer elements are combined in 32-bit unsigned arithmetic, whose
 * low bits equal the two's-complement result without signed overflow.
 */
template <typename S, bool Multiply>
void vectorCombine(S *ary, double value, int startIndex, int len)
{
    if (!ary || len <= 0) {
        return;
    }
    S *p = ary + startIndex;
    if constexpr (std::is_floating_point<S>::value) {
        const S operand = static_cast<S>(value);
        for (int i = 0; i < len; i++) {
            p[i] = Multiply ? static_cast<S>(p[i] * operand) : static_cast<S>(p[i] + operand);
        }
    } else {
        const std::uint32_t operand = integerOperand<S>(value);
        for (int i = 0; i < len; i++) {
            const std::uint32_t element = static_cast<std::uint32_t>(p[i]);
            p[i] = static_cast<S>(Multiply ? element * operand : element + operand);
        }
    }
}

/* Address arithmetic without dereferencing, so NULL and far offsets are fine. */
template <typename S>
S *vectorInd(S *ary, int incr)
{
    std::uintptr_t address = reinterpret_cast<std::uintptr_t>(ary);
    address += static_cast<std::uintptr_t>(static_cast<std::intptr_t>(incr) *
                                           static_cast<std::intptr_t>(sizeof(S)));
    return reinterpret_cast<S *>(address);
}

}  // namespace

#define RUVEX_TYPED_VECTOR_DEFINE(T, S)                                          \
    S *new_##T(int nelements) { return vectorNew<S>(nelements); }                \
    void delete_##T(S *ary) { vectorDelete<S>(ary); }                            \
    S T##_getitem(S *ary, int index) { return ary ? ary[index] : static_cast<S>(0); }       \
    void T##_setitem(S *ary, int index, S value)                                 \
    {                                                                            \
        if (ary) {                                                               \
            ary[index] = value;                                                  \
        }                                                                        \
    }                                                                            \
    void T##_setvector(S *ary, S value, int startIndex, int len)                 \
    {                                                                            \
        vectorSet<S>(ary, value, startIndex, len);                               \
    }                                                                            \
    void T##_addvector(S *ary, double value, int startIndex, int len)            \
    {                                                                            \
        vectorCombine<S, false>(ary, value, startIndex, len);                    \
    }                                                                            \
    void T##_mulvector(S *ary, double value, int startIndex, int len)            \
    {                                                                            \
        vectorCombine<S, true>(ary, value, startIndex, len);                     \
    }                                                                            \
    S *T##_ind(S *ary, int incr) { return vectorInd<S>(ary, incr); }             \
    S *T##_convert(void *ary) { return static_cast<S *>(ary); }

extern "C" {
RUVEX_TYPED_VECTOR_DEFINE(short, short)
RUVEX_TYPED_VECTOR_DEFINE(int, int)
RUVEX_TYPED_VECTOR_DEFINE(ushort, unsigned short)
RUVEX_TYPED_VECTOR_DEFINE(uint, unsigned int)
RUVEX_TYPED_VECTOR_DEFINE(float, float)
RUVEX_TYPED_VECTOR_DEFINE(double, double)
RUVEX_TYPED_VECTOR_DEFINE(GLenum, unsigned int)
RUVEX_TYPED_VECTOR_DEFINE(GLboolean, unsigned char)
RUVEX_TYPED_VECTOR_DEFINE(GLbitfield, unsigned int)
RUVEX_TYPED_VECTOR_DEFINE(GLbyte, signed char)
RUVEX_TYPED_VECTOR_DEFINE(GLshort, short)
RUVEX_TYPED_VECTOR_DEFINE(GLint, int)
RUVEX_TYPED_VECTOR_DEFINE(GLsizei, int)
RUVEX_TYPED_VECTOR_DEFINE(GLubyte, unsigned char)
RUVEX_TYPED_VECTOR_DEFINE(GLushort, unsigned short)
RUVEX_TYPED_VECTOR_DEFINE(GLuint, unsigned int)
RUVEX_TYPED_VECTOR_DEFINE(GLfloat, float)
RUVEX_TYPED_VECTOR_DEFINE(GLclampf, float)
RUVEX_TYPED_VECTOR_DEFINE(GLdouble, double)
RUVEX_TYPED_VECTOR_DEFINE(GLclampd, double)
}
