/*
 * vectors64.i --
 *
 *	Typed vectors GL needs beyond ruvexutil's: of 64-bit integers, which
 *	GL's 64-bit queries write (glGetInteger64v, glGetQueryObjectui64v,
 *	glGetBufferParameteri64v), and of GLchar, which the commands with a
 *	'GLchar *' output write text into (glGetDebugMessageLog).  new_,
 *	delete_, _getitem and _setitem as for the other element types, and
 *	GLchar_text for the text of a GLchar vector.  GLint64 vectors carry
 *	"_p_long_long", GLuint64 vectors "_p_unsigned_long_long", GLchar
 *	vectors "_p_char"; GLintptr and GLsizeiptr arrays are GLint64
 *	vectors.  Like the others each is a block of the registry, so that
 *	every index and every GL command is checked against its length.
 */

%{
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

/* A zero-filled vector recorded in the block registry; none if it cannot be. */
static void *
RuvexglNewVector(int nelements, size_t size, const char *tag)
{
    void *ary;

    if (nelements < 0) {
        return NULL;
    }
    ary = calloc((size_t) nelements, size);
    if (ary && ruvexBlockAdd(ary, (size_t) nelements * size, tag, NULL) != RUVEX_BLOCK_OK) {
        free(ary);
        return NULL;
    }
    return ary;
}

static void
RuvexglDeleteVector(void *ary)
{
    if (ary) {
        ruvexBlockRemove(ary);
        free(ary);
    }
}
%}

/*
 * The vector argument keeps the span of its block (span1), against which
 * the index is checked and delete is given a block's start the script
 * owns.
 */
%define %ruvexgl_vector_arg(S)
%typemap(in, noblock=1) S *ary (void *argp = 0, int res = 0, RuvexSpan span) {
    res = RuvexConvertPtrSpan(interp, $input, &argp, $descriptor, 0, &span);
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

%define %ruvexgl_vector(T, S, TAG)
%inline %{
S *new_##T(int nelements) { return (S *) RuvexglNewVector(nelements, sizeof(S), TAG); }
%}
%ruvexgl_vector_arg(S)
%typemap(check, noblock=1) S *ary {
    if (RuvexCheckDeletable(interp, $1, &span1, "$symname", "$type") != TCL_OK) {
        SWIG_fail;
    }
}
%inline %{
void delete_##T(S *ary) { RuvexglDeleteVector(ary); }
%}
%clear S *ary;
%ruvexgl_vector_arg(S)
%ruvex_nonnull(S *ary)
%inline %{
S T##_getitem(S *ary, int index) { return ary[index]; }
void T##_setitem(S *ary, int index, S value) { ary[index] = value; }
%}
%clear S *ary;
%enddef

%ruvexgl_vector(GLint64, long long, "_p_long_long")
%ruvexgl_vector(GLuint64, unsigned long long, "_p_unsigned_long_long")

/*
 * GLchar elements are the characters' codes, -128 to 127 (char is signed
 * here); GLchar_text gives the text up to the first zero, or the whole
 * vector where it has none.
 */
%typemap(in, noblock=1) char value (long val, int ecode) {
    ecode = RuvexAsSignedRange($input, SCHAR_MIN, SCHAR_MAX, &val);
    if (!SWIG_IsOK(ecode)) {
        %argument_fail(ecode, "$type", $symname, $argnum);
    }
    $1 = (char) val;
}
%typemap(out, noblock=1) char {
    Tcl_SetObjResult(interp, Tcl_NewIntObj((int) $1));
}
%typemap(out, noblock=1) char *new_GLchar {
    Tcl_SetObjResult(interp, SWIG_NewPointerObj($1, $1_descriptor, 0));
}
%ruvexgl_vector(GLchar, char, "_p_char")

/* The text's bytes reach at most to the end of the vector's block. */
%ruvexgl_vector_arg(char)
%ruvex_nonnull(char *ary)
%typemap(in, numinputs=0, noblock=1) Tcl_Interp *textInterp {
    $1 = interp;
}
%typemap(in, numinputs=0, noblock=1) size_t available "";
%typemap(check, noblock=1) size_t available {
    $1 = span2.known ? (size_t) (span2.hi - (uintptr_t) arg2) : strlen(arg2);
}
%inline %{
void GLchar_text(Tcl_Interp *textInterp, char *ary, size_t available) {
    Tcl_SetObjResult(textInterp, Tcl_NewStringObj(ary, (int) strnlen(ary, available)));
}
%}
%clear char *ary;
%clear Tcl_Interp *textInterp;
%clear size_t available;
%clear int index;
