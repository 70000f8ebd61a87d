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
 * Tcl reads integers up to 2**64-1 as 64 bits, those above 2**63-1
 * wrapped to negative: told apart from negative ones by their text.
 */
%{
static int
RuvexglAsWide64(Tcl_Obj *obj, int isUnsigned, Tcl_WideInt *value)
{
    const char *text;

    text = Tcl_GetString(obj);
    while (*text == ' ' || *text == '\t') {
        text++;
    }
    if (Tcl_GetWideIntFromObj(NULL, obj, value) != TCL_OK) {
        /* An integer too large for 64 bits is out of range, not of type. */
        return Tcl_GetDoubleFromObj(NULL, obj, &(double){0}) == TCL_OK
            && strpbrk(text, ".eEnN") == NULL ? SWIG_OverflowError : SWIG_TypeError;
    }
    if (isUnsigned ? *value < 0 && *text == '-' : *value < 0 && *text != '-') {
        return SWIG_OverflowError;
    }
    return SWIG_OK;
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
