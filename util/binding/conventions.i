/*
 * conventions.i --
 *
 *	How every generated command of our packages meets a script, where
 *	SWIG's Tcl runtime would do otherwise:
 *	  - the shared type registry lives in the global variable
 *	    "swig_runtime_data_type_pointer2";
 *	  - pointer arguments keep their parsed address in the value's
 *	    internal representation, so a vector used in a loop is parsed
 *	    once; malformed address digits are refused for every pointer
 *	    type, untyped ones included;
 *	  - scalar arguments convert with our ranges and error classes.
 *
 *	Included first by every module; it declares no command.
 */

%runtime %{
#include <float.h>
#include <limits.h>
#include <errno.h>
#include <stdlib.h>

#define RUVEX_REGISTRY_VARIABLE "swig_runtime_data_type_pointer2"

SWIGRUNTIME swig_module_info *
RuvexGetModule(Tcl_Interp *interp)
{
    const char *data;
    swig_module_info *module = 0;

    data = Tcl_GetVar(interp, RUVEX_REGISTRY_VARIABLE, TCL_GLOBAL_ONLY);
    if (data && !SWIG_UnpackData(data, &module, sizeof(module))) {
        module = 0;
    }
    return module;
}

SWIGRUNTIME void
RuvexSetModule(Tcl_Interp *interp, swig_module_info *module)
{
    char buf[2 * sizeof(module) + 1];
    char *end;

    end = SWIG_PackData(buf, &module, sizeof(module));
    *end = 0;
    Tcl_SetVar(interp, RUVEX_REGISTRY_VARIABLE, buf, TCL_GLOBAL_ONLY);
}

#undef SWIG_GetModule
#define SWIG_GetModule(clientdata) RuvexGetModule((Tcl_Interp *) (clientdata))
#undef SWIG_SetModule
#define SWIG_SetModule(clientdata, pointer) RuvexSetModule((Tcl_Interp *) (clientdata), pointer)

/*
 * A pointer string's parsed form: ptr1 is the address, ptr2 the type it
 * was checked against (null when it was only checked to be well formed).
 * The string stays authoritative; any other use of the value replaces
 * this representation as usual.
 */
static void
RuvexDupPointerRep(Tcl_Obj *src, Tcl_Obj *dup);

static const Tcl_ObjType ruvexPointerType = {
    "ruvexPointer", NULL, RuvexDupPointerRep, NULL, NULL
};

static void
RuvexDupPointerRep(Tcl_Obj *src, Tcl_Obj *dup)
{
    dup->internalRep.twoPtrValue = src->internalRep.twoPtrValue;
    dup->typePtr = &ruvexPointerType;
}

static void
RuvexCachePointer(Tcl_Obj *obj, void *address, swig_type_info *ty)
{
    if (obj->typePtr && obj->typePtr->freeIntRepProc) {
        obj->typePtr->freeIntRepProc(obj);
    }
    obj->internalRep.twoPtrValue.ptr1 = address;
    obj->internalRep.twoPtrValue.ptr2 = ty;
    obj->typePtr = &ruvexPointerType;
}

SWIGRUNTIME int
RuvexConvertPtr(Tcl_Interp *interp, Tcl_Obj *obj, void **ptr, swig_type_info *ty, int flags)
{
    const char *text, *tag;
    swig_cast_info *cast = 0;
    void *address = 0;

    if (obj->typePtr == &ruvexPointerType && flags == 0
            && (ty == 0 || obj->internalRep.twoPtrValue.ptr2 == ty)) {
        *ptr = obj->internalRep.twoPtrValue.ptr1;
        return SWIG_OK;
    }

    text = Tcl_GetString(obj);
    if (*text != '_' || (flags & (SWIG_POINTER_RELEASE | SWIG_POINTER_CLEAR))) {
        /* "NULL", an object command's name, or a request only SWIG knows. */
        return SWIG_Tcl_ConvertPtrFromString(interp, text, ptr, ty, flags);
    }

    *ptr = 0;
    tag = SWIG_UnpackData(text + 1, &address, sizeof(address));
    if (!tag) {
        return SWIG_ERROR;
    }
    if (ty) {
        cast = SWIG_TypeCheck(tag, ty);
        if (!cast) {
            return SWIG_ERROR;
        }
        if (flags & SWIG_POINTER_DISOWN) {
            SWIG_Disown(address);
        }
        {
            int newmemory = 0;
            address = SWIG_TypeCast(cast, address, &newmemory);
        }
    }
    *ptr = address;
    if (flags == 0) {
        RuvexCachePointer(obj, address, ty);
    }
    return SWIG_OK;
}

SWIGRUNTIME Tcl_Obj *
RuvexNewPointerObj(void *ptr, swig_type_info *type, int flags)
{
    Tcl_Obj *obj = SWIG_Tcl_NewPointerObj(ptr, type, flags);

    if (ptr) {
        RuvexCachePointer(obj, ptr, type);
    }
    return obj;
}

#undef SWIG_ConvertPtr
#define SWIG_ConvertPtr(oc, ptr, ty, flags) RuvexConvertPtr(interp, oc, ptr, ty, flags)
#undef SWIG_ConvertInstance
#define SWIG_ConvertInstance(oc, ptr, ty, flags) RuvexConvertPtr(interp, oc, ptr, ty, flags)
#undef SWIG_NewPointerObj
#define SWIG_NewPointerObj(ptr, type, flags) RuvexNewPointerObj(ptr, type, flags)

/* Scalar conversions: SWIG result codes, so SWIG's messages name the class. */

SWIGRUNTIME int
RuvexAsInt(Tcl_Obj *obj, int *value)
{
    Tcl_WideInt wide;

    if (Tcl_GetWideIntFromObj(NULL, obj, &wide) != TCL_OK
            || wide < INT_MIN || wide > INT_MAX) {
        return SWIG_TypeError;
    }
    *value = (int) wide;
    return SWIG_OK;
}

SWIGRUNTIME int
RuvexAsSignedRange(Tcl_Obj *obj, long lo, long hi, long *value)
{
    Tcl_WideInt wide;

    if (Tcl_GetWideIntFromObj(NULL, obj, &wide) != TCL_OK) {
        return SWIG_TypeError;
    }
    if (wide < lo || wide > hi) {
        return SWIG_OverflowError;
    }
    *value = (long) wide;
    return SWIG_OK;
}

/*
 * Unsigned arguments take the whole range up to hi: an integer Tcl can
 * read must not be negative; other text is read as unsigned with an
 * automatic base and must be consumed entirely.
 */
SWIGRUNTIME int
RuvexAsUnsigned(Tcl_Obj *obj, unsigned long hi, unsigned long *value)
{
    Tcl_WideInt wide;
    unsigned long long parsed;
    const char *text;
    char *end;

    if (Tcl_GetWideIntFromObj(NULL, obj, &wide) == TCL_OK) {
        if (wide < 0 || (unsigned long long) wide > hi) {
            return SWIG_OverflowError;
        }
        *value = (unsigned long) wide;
        return SWIG_OK;
    }
    text = Tcl_GetString(obj);
    if (*text == 0) {
        return SWIG_TypeError;
    }
    errno = 0;
    parsed = strtoull(text, &end, 0);
    if (*end != 0) {
        return SWIG_TypeError;
    }
    if (errno == ERANGE || parsed > hi) {
        return SWIG_OverflowError;
    }
    *value = (unsigned long) parsed;
    return SWIG_OK;
}

SWIGRUNTIME int
RuvexAsDouble(Tcl_Obj *obj, double *value)
{
    return Tcl_GetDoubleFromObj(NULL, obj, value) == TCL_OK ? SWIG_OK : SWIG_TypeError;
}

SWIGRUNTIME int
RuvexAsFloat(Tcl_Obj *obj, float *value)
{
    double d;

    if (Tcl_GetDoubleFromObj(NULL, obj, &d) != TCL_OK) {
        return SWIG_TypeError;
    }
    if (!(d >= -FLT_MAX && d <= FLT_MAX)) {
        return SWIG_OverflowError;
    }
    *value = (float) d;
    return SWIG_OK;
}
%}

/*
 * The scalar argument typemaps.  "$type" is the declared type, so a
 * 'GLuint' parameter is named 'GLuint' in its message.
 */
%typemap(in, noblock=1) int (int val, int ecode) {
    ecode = RuvexAsInt($input, &val);
    if (!SWIG_IsOK(ecode)) {
        %argument_fail(ecode, "$type", $symname, $argnum);
    }
    $1 = ($ltype) val;
}

%define %ruvex_signed_in(TYPE, LO, HI)
%typemap(in, noblock=1) TYPE (long val, int ecode) {
    ecode = RuvexAsSignedRange($input, LO, HI, &val);
    if (!SWIG_IsOK(ecode)) {
        %argument_fail(ecode, "$type", $symname, $argnum);
    }
    $1 = ($ltype) val;
}
%enddef
%ruvex_signed_in(short, SHRT_MIN, SHRT_MAX)
%ruvex_signed_in(signed char, SCHAR_MIN, SCHAR_MAX)

%define %ruvex_unsigned_in(TYPE, HI)
%typemap(in, noblock=1) TYPE (unsigned long val, int ecode) {
    ecode = RuvexAsUnsigned($input, HI, &val);
    if (!SWIG_IsOK(ecode)) {
        %argument_fail(ecode, "$type", $symname, $argnum);
    }
    $1 = ($ltype) val;
}
%enddef
%ruvex_unsigned_in(unsigned int, UINT_MAX)
%ruvex_unsigned_in(unsigned short, USHRT_MAX)
%ruvex_unsigned_in(unsigned char, UCHAR_MAX)

%typemap(in, noblock=1) double (double val, int ecode) {
    ecode = RuvexAsDouble($input, &val);
    if (!SWIG_IsOK(ecode)) {
        %argument_fail(ecode, "$type", $symname, $argnum);
    }
    $1 = ($ltype) val;
}

%typemap(in, noblock=1) float (float val, int ecode) {
    ecode = RuvexAsFloat($input, &val);
    if (!SWIG_IsOK(ecode)) {
        %argument_fail(ecode, "$type", $symname, $argnum);
    }
    $1 = ($ltype) val;
}

/*
 * An element command given "NULL" for its vector fails instead of
 * reading or writing through the null pointer.
 */
%define %ruvex_nonnull(PARAM)
%typemap(check, noblock=1) PARAM {
    if (!$1) {
        %argument_nullref("$type", $symname, $argnum);
    }
}
%enddef
