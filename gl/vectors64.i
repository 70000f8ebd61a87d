/*
 * vectors64.i --
 *
 *	Typed vectors of 64-bit integers, which GL's 64-bit queries write
 *	(glGetInteger64v, glGetQueryObjectui64v, glGetBufferParameteri64v):
 *	new_, delete_, _getitem and _setitem as for the other element types.
 *	GLint64 vectors carry "_p_long_long", GLuint64 vectors
 *	"_p_unsigned_long_long"; GLintptr and GLsizeiptr arrays are GLint64
 *	vectors.  Like the others they record no length.
 */

%{
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

static void *
RuvexglNewVector64(int nelements)
{
    return nelements < 0 ? NULL : calloc((size_t) nelements, 8);
}
%}

/*
 * Tcl 8.6 reads integers up to 2**64-1 in size as 64 bits, wrapping those
 * beyond 2**63-1 (-18446744073709551615 reads as 1): a value outside the
 * signed 64-bit range is told by its bignum representation, its sign by
 * its text.
 */
%{
static int
RuvexglAsWide64(Tcl_Obj *obj, int isUnsigned, Tcl_WideInt *value)
{
    const char *text;
    int read = Tcl_GetWideIntFromObj(NULL, obj, value) == TCL_OK;
    int big = obj->typePtr != NULL && strcmp(obj->typePtr->name, "bignum") == 0;

    if (!read && !big) {
        return SWIG_TypeError;
    }
    if (!big) {
        return isUnsigned && *value < 0 ? SWIG_OverflowError : SWIG_OK;
    }
    text = Tcl_GetString(obj);
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') {
        text++;
    }
    /* Beyond the 64-bit signed range: only 2**63 .. 2**64-1 unsigned fits. */
    return read && isUnsigned && *text != '-' ? SWIG_OK : SWIG_OverflowError;
}
%}

%typemap(in, noblock=1) long long (Tcl_WideInt val, int ecode) {
    ecode = RuvexglAsWide64($input, 0, &val);
    if (!SWIG_IsOK(ecode)) {
        %argument_fail(ecode, "$type", $symname, $argnum);
    }
    $1 = ($ltype) val;
}

%typemap(in, noblock=1) unsigned long long (Tcl_WideInt val, int ecode) {
    ecode = RuvexglAsWide64($input, 1, &val);
    if (!SWIG_IsOK(ecode)) {
        %argument_fail(ecode, "$type", $symname, $argnum);
    }
    $1 = ($ltype) val;
}

%define %ruvexgl_vector64(T, S)
%inline %{
S *new_##T(int nelements) { return (S *) RuvexglNewVector64(nelements); }
void delete_##T(S *ary) { free(ary); }
%}
%ruvex_nonnull(S *ary)
%inline %{
S T##_getitem(S *ary, int index) { return ary[index]; }
void T##_setitem(S *ary, int index, S value) { ary[index] = value; }
%}
%clear S *ary;
%enddef

%ruvexgl_vector64(GLint64, long long)
%ruvexgl_vector64(GLuint64, unsigned long long)
