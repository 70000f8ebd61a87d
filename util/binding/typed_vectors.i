/*
 * typed_vectors.i --
 *
 *	The typed-vector commands: nine per element type, twenty element
 *	types, registered in this order.  Shared unchanged by every module
 *	that offers typed vectors.
 */

%{
#include "typed_vector.h"
%}

/*
 * The vector argument of every command keeps the span of its block
 * (span1: the vector is always argument 1), against which the element
 * commands check their index or range, ind its result, and delete that
 * it is given a block's start that belongs to the script.
 */
%define %ruvex_vector_arg(S, FLAGS)
%typemap(in, noblock=1) S *ary (void *argp = 0, int res = 0, RuvexSpan span) {
    res = RuvexConvertPtrSpan(interp, $input, &argp, $descriptor, $disown | FLAGS, &span);
    if (!SWIG_IsOK(res)) {
        %argument_fail(res, "$type", $symname, $argnum);
    }
    $1 = ($ltype) argp;
}
%enddef

%typemap(check, noblock=1) int index {
    if (RuvexCheckElements(interp, arg1, &span1, sizeof(*arg1), $1, 1, "$symname", $argnum,
                           "$type") != TCL_OK) {
        SWIG_fail;
    }
}

%typemap(check, noblock=1) (int startIndex, int len) {
    if ($2 > 0 && RuvexCheckElements(interp, arg1, &span1, sizeof(*arg1), $1, $2, "$symname",
                                     $argnum, "$1_type") != TCL_OK) {
        SWIG_fail;
    }
}

/* ind may reach the end of the block (one past its last element), not beyond. */
%typemap(check, noblock=1) int incr {
    if (arg1 && span1.known && ((long long) (uintptr_t) arg1 + (long long) $1 * (long long) sizeof(*arg1)
                                < (long long) span1.lo
                                || (long long) (uintptr_t) arg1 + (long long) $1 * (long long) sizeof(*arg1)
                                > (long long) span1.hi)) {
        RuvexCheckElements(interp, arg1, &span1, sizeof(*arg1), $1, 1, "$symname", $argnum,
                           "$type");
        SWIG_fail;
    }
}

/*
 * ind and convert only compute an address: any live block will do, up to
 * its end; what is read or written through the result is checked then.
 */
%typemap(in, noblock=1) void *ary (void *argp = 0, int res = 0, RuvexSpan span) {
    res = RuvexConvertPtrSpan(interp, $input, &argp, 0, RUVEX_POINTER_LOCATE, &span);
    if (!SWIG_IsOK(res)) {
        %argument_fail(res, "$type", $symname, $argnum);
    }
    $1 = ($ltype) argp;
}

%define %ruvex_typed_vector(T, S)
S *new_##T(int nelements);
%ruvex_vector_arg(S, 0)
%typemap(check, noblock=1) S *ary {
    if (RuvexCheckDeletable(interp, $1, &span1, "$symname", "$type") != TCL_OK) {
        SWIG_fail;
    }
}
void delete_##T(S *ary);
%clear S *ary;
%ruvex_vector_arg(S, 0)
%ruvex_nonnull(S *ary)
S T##_getitem(S *ary, int index);
void T##_setitem(S *ary, int index, S value);
void T##_setvector(S *ary, S value, int startIndex, int len);
void T##_addvector(S *ary, double value, int startIndex, int len);
void T##_mulvector(S *ary, double value, int startIndex, int len);
%clear S *ary;
%ruvex_vector_arg(S, RUVEX_POINTER_LOCATE)
S *T##_ind(S *ary, int incr);
%clear S *ary;
S *T##_convert(void *ary);
%enddef


%ruvex_typed_vector(short, short)
%ruvex_typed_vector(int, int)
%ruvex_typed_vector(ushort, unsigned short)
%ruvex_typed_vector(uint, unsigned int)
%ruvex_typed_vector(float, float)
%ruvex_typed_vector(double, double)
%ruvex_typed_vector(GLenum, unsigned int)
%ruvex_typed_vector(GLboolean, unsigned char)
%ruvex_typed_vector(GLbitfield, unsigned int)
%ruvex_typed_vector(GLbyte, signed char)
%ruvex_typed_vector(GLshort, short)
%ruvex_typed_vector(GLint, int)
%ruvex_typed_vector(GLsizei, int)
%ruvex_typed_vector(GLubyte, unsigned char)
%ruvex_typed_vector(GLushort, unsigned short)
%ruvex_typed_vector(GLuint, unsigned int)
%ruvex_typed_vector(GLfloat, float)
%ruvex_typed_vector(GLclampf, float)
%ruvex_typed_vector(GLdouble, double)
%ruvex_typed_vector(GLclampd, double)

%clear int index;
%clear int startIndex, int len;
%clear int incr;
%clear void *ary;

%include "vector_lists.i"
