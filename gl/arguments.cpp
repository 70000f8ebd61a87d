/*
 * arguments.cpp --
 *
 *	The out-of-line half of commands.h: argument errors, the scalar and
 *	pointer conversions, strings and lists of strings, the growing buffer
 *	of string outputs, and the registration of the generated commands and
 *	enumerants.
 */

#include <GL/gl.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "commands.h"

/*
 * Integers and doubles that already hold their number are read without a
 * call into Tcl; anything else goes through the general reader.
 */
static const Tcl_ObjType *rgIntType;
static const Tcl_ObjType *rgDoubleType;

int
RgArgCountError(Tcl_Interp *interp, int objc, const char *usage, int letters)
{
    char number[32];
    const char *colon = strchr(usage, ':');

    if (objc - 1 < letters) {
        Tcl_SetResult(interp, (char *) "Wrong number of arguments ", TCL_STATIC);
        snprintf(number, sizeof(number), "%d", objc);
    } else {
        Tcl_SetResult(interp, (char *) "Wrong # args.", TCL_STATIC);
        snprintf(number, sizeof(number), "%d", letters + 1);
    }
    Tcl_AppendResult(interp, colon ? colon : "", " argument ", number, (char *) NULL);
    Tcl_SetErrorCode(interp, "TCL", "WRONGARGS", (char *) NULL);
    return TCL_ERROR;
}

static int
ArgErrorText(Tcl_Interp *interp, const char *errorClass, const char *what, const char *command,
             int argnum, const char *type)
{
    char number[32];

    snprintf(number, sizeof(number), "%d", argnum);
    Tcl_ResetResult(interp);
    Tcl_SetErrorCode(interp, "SWIG", errorClass, (char *) NULL);
    Tcl_AppendResult(interp, errorClass, " ", what, "in method '", command, "', argument ",
                     number, " of type '", type, "'", (char *) NULL);
    return TCL_ERROR;
}

int
RgArgError(Tcl_Interp *interp, const char *errorClass, const char *command, int argnum,
           const char *type)
{
    return ArgErrorText(interp, errorClass, "", command, argnum, type);
}

int
RgNullError(Tcl_Interp *interp, const char *command, int argnum, const char *type)
{
    return ArgErrorText(interp, "ValueError", "invalid null reference ", command, argnum, type);
}

static inline int
RgGetWide(Tcl_Obj *obj, Tcl_WideInt *wide)
{
    if (obj->typePtr == rgIntType && rgIntType) {
        *wide = (Tcl_WideInt) obj->internalRep.longValue;
        return TCL_OK;
    }
    return Tcl_GetWideIntFromObj(NULL, obj, wide);
}

static inline int
RgGetDouble(Tcl_Obj *obj, double *value)
{
    if (obj->typePtr == rgDoubleType && rgDoubleType) {
        *value = obj->internalRep.doubleValue;
        return TCL_OK;
    }
    return Tcl_GetDoubleFromObj(NULL, obj, value);
}

static int RgUnsignedSlow(Tcl_Interp *interp, Tcl_Obj *obj, uint64_t hi, uint64_t *out,
                          const char *command, int argnum, const char *type);

int
RgInt(Tcl_Interp *interp, Tcl_Obj *obj, int32_t *out, const char *command, int argnum,
      const char *type)
{
    Tcl_WideInt wide;

    if (RgGetWide(obj, &wide) != TCL_OK || wide < INT32_MIN || wide > INT32_MAX) {
        return RgArgError(interp, "TypeError", command, argnum, type);
    }
    *out = (int32_t) wide;
    return TCL_OK;
}

int
RgUnsigned(Tcl_Interp *interp, Tcl_Obj *obj, uint64_t hi, uint64_t *out, const char *command,
           int argnum, const char *type)
{
    if (obj->typePtr == rgIntType && rgIntType && obj->internalRep.longValue >= 0
            && (uint64_t) obj->internalRep.longValue <= hi) {
        *out = (uint64_t) obj->internalRep.longValue;
        return TCL_OK;
    }
    return RgUnsignedSlow(interp, obj, hi, out, command, argnum, type);
}

int
RgUint(Tcl_Interp *interp, Tcl_Obj *obj, uint32_t *out, const char *command, int argnum,
       const char *type)
{
    uint64_t value;

    if (RgUnsigned(interp, obj, UINT32_MAX, &value, command, argnum, type) != TCL_OK) {
        return TCL_ERROR;
    }
    *out = (uint32_t) value;
    return TCL_OK;
}

int
RgFloat(Tcl_Interp *interp, Tcl_Obj *obj, float *out, const char *command, int argnum,
        const char *type)
{
    double d;

    if (RgGetDouble(obj, &d) != TCL_OK) {
        return RgArgError(interp, "TypeError", command, argnum, type);
    }
    if (!(d >= -3.40282346638528859812e+38 && d <= 3.40282346638528859812e+38)) {
        return RgArgError(interp, "OverflowError", command, argnum, type);
    }
    *out = (float) d;
    return TCL_OK;
}

int
RgDouble(Tcl_Interp *interp, Tcl_Obj *obj, double *out, const char *command, int argnum,
         const char *type)
{
    if (RgGetDouble(obj, out) != TCL_OK) {
        return RgArgError(interp, "TypeError", command, argnum, type);
    }
    return TCL_OK;
}

int
RgPointer(Tcl_Interp *interp, Tcl_Obj *obj, void **out, int tag, RgNull null,
          const char *command, int argnum, const char *type)
{
    if (RuvexglConvertPointer(interp, obj, out, tag) != 0) {
        return RgArgError(interp, "TypeError", command, argnum, type);
    }
    if (!*out && null == RG_NULL_REFUSED) {
        return RgNullError(interp, command, argnum, type);
    }
    return TCL_OK;
}

int
RgSigned(Tcl_Interp *interp, Tcl_Obj *obj, long lo, long hi, long *out, const char *command,
         int argnum, const char *type)
{
    Tcl_WideInt wide;

    if (RgGetWide(obj, &wide) != TCL_OK) {
        return RgArgError(interp, "TypeError", command, argnum, type);
    }
    if (wide < lo || wide > hi) {
        return RgArgError(interp, "OverflowError", command, argnum, type);
    }
    *out = (long) wide;
    return TCL_OK;
}

static int
RgUnsignedSlow(Tcl_Interp *interp, Tcl_Obj *obj, uint64_t hi, uint64_t *out,
               const char *command, int argnum, const char *type)
{
    Tcl_WideInt wide;
    unsigned long long parsed;
    const char *text;
    char *end;

    if (RgGetWide(obj, &wide) == TCL_OK) {
        /* Tcl reads integers up to 2**64-1 as 64 bits, the large ones wrapped. */
        if (wide < 0 && hi == UINT64_MAX) {
            text = Tcl_GetString(obj);
            while (*text == ' ' || *text == '\t') text++;
            if (*text != '-') {
                *out = (uint64_t) wide;
                return TCL_OK;
            }
        }
        if (wide < 0 || (uint64_t) wide > hi) {
            return RgArgError(interp, "OverflowError", command, argnum, type);
        }
        *out = (uint64_t) wide;
        return TCL_OK;
    }
    text = Tcl_GetString(obj);
    /* Not an integer; strtoull would negate a leading minus. */
    if (*text == 0 || *text == '-') {
        return RgArgError(interp, "TypeError", command, argnum, type);
    }
    errno = 0;
    parsed = strtoull(text, &end, 0);
    if (*end != 0) {
        return RgArgError(interp, "TypeError", command, argnum, type);
    }
    if (errno == ERANGE || parsed > hi) {
        return RgArgError(interp, "OverflowError", command, argnum, type);
    }
    *out = (uint64_t) parsed;
    return TCL_OK;
}

int
RgInt64(Tcl_Interp *interp, Tcl_Obj *obj, int64_t *out, const char *command, int argnum,
        const char *type)
{
    Tcl_WideInt wide;
    const char *text;

    if (RgGetWide(obj, &wide) != TCL_OK) {
        return RgArgError(interp, "TypeError", command, argnum, type);
    }
    /* Tcl reads integers up to 2**64-1 as 64 bits, the large ones wrapped. */
    if (wide < 0) {
        text = Tcl_GetString(obj);
        while (*text == ' ' || *text == '\t') text++;
        if (*text != '-') {
            return RgArgError(interp, "OverflowError", command, argnum, type);
        }
    }
    *out = (int64_t) wide;
    return TCL_OK;
}

int
RuvexglBufferBound(unsigned int binding)
{
    GLint bound = 0;

    glGetIntegerv((GLenum) binding, &bound);
    return bound != 0;
}

int
RuvexglOffsetArgument(Tcl_Obj *obj, void **ptr)
{
    Tcl_WideInt wide;
    const char *text;

    if (RgGetWide(obj, &wide) != TCL_OK) {
        return 0;
    }
    if (wide < 0) {
        /* Tcl reads integers up to 2**64-1 as 64 bits, the large ones wrapped. */
        text = Tcl_GetString(obj);
        while (*text == ' ' || *text == '\t') text++;
        *ptr = nullptr;
        return *text == '-' ? RG_OFFSET_NEGATIVE : RG_OFFSET_TOO_LARGE;
    }
    *ptr = (void *) (uintptr_t) wide;
    return RG_OFFSET;
}

/* The target whose binding is asked, as a script binds it. */
static const char *
BindingTarget(unsigned int binding)
{
    switch (binding) {
    case 0x8894: return "GL_ARRAY_BUFFER";
    case 0x8895: return "GL_ELEMENT_ARRAY_BUFFER";
    case 0x8F43: return "GL_DRAW_INDIRECT_BUFFER";
    case 0x88EF: return "GL_PIXEL_UNPACK_BUFFER";
    case 0x88ED: return "GL_PIXEL_PACK_BUFFER";
    default: return "its buffer target";
    }
}

int
RuvexglOffsetCheck(Tcl_Interp *interp, int state, const void *ptr, unsigned int binding,
                   const char *command, int argnum, const char *type)
{
    char number[32];
    char offset[32];

    if (state == RG_OFFSET_NEGATIVE) {
        return ArgErrorText(interp, "ValueError", "negative offset ", command, argnum, type);
    }
    if (state == RG_OFFSET_TOO_LARGE) {
        return RgArgError(interp, "OverflowError", command, argnum, type);
    }
    if (RuvexglBufferBound(binding)) {
        return TCL_OK;
    }
    snprintf(number, sizeof(number), "%d", argnum);
    snprintf(offset, sizeof(offset), "%llu", (unsigned long long) (uintptr_t) ptr);
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, command, ": argument ", number, " is the offset ", offset,
                     " into ", BindingTarget(binding), ", but no buffer is bound to it",
                     (char *) NULL);
    Tcl_SetErrorCode(interp, "RUVEX", "GL", "NOBUFFER", command, (char *) NULL);
    return TCL_ERROR;
}

int
RgOffsetPointer(Tcl_Interp *interp, Tcl_Obj *obj, void **out, int tag, unsigned int binding,
                const char *command, int argnum, const char *type)
{
    int state = RuvexglOffsetArgument(obj, out);

    if (state != 0) {
        return RuvexglOffsetCheck(interp, state, *out, binding, command, argnum, type);
    }
    if (RuvexglConvertPointer(interp, obj, out, tag) != 0) {
        return RgArgError(interp, "TypeError", command, argnum, type);
    }
    if (!*out && !RuvexglBufferBound(binding)) {
        return RgNullError(interp, command, argnum, type);
    }
    return TCL_OK;
}

int
RgStringLength(Tcl_Interp *interp, int64_t length, int available, const char *command,
               int argnum, const char *type)
{
    if (length > available) {
        return ArgErrorText(interp, "ValueError", "length beyond the string ", command, argnum,
                            type);
    }
    return TCL_OK;
}

RgStringList::~RgStringList()
{
    free(strings);
    free(lengths);
    if (held) {
        Tcl_DecrRefCount(held);
    }
}

int
RgStrings(Tcl_Interp *interp, Tcl_Obj *obj, RgStringList *list, const char *command,
          int argnum, const char *type)
{
    Tcl_Obj **elements;
    int count;

    list->held = Tcl_DuplicateObj(obj);
    Tcl_IncrRefCount(list->held);
    if (Tcl_ListObjGetElements(NULL, list->held, &count, &elements) != TCL_OK) {
        return RgArgError(interp, "TypeError", command, argnum, type);
    }
    list->strings = (const char **) calloc((size_t) count + 1, sizeof(*list->strings));
    list->lengths = (int *) calloc((size_t) count + 1, sizeof(*list->lengths));
    if (!list->strings || !list->lengths) {
        return RgArgError(interp, "MemoryError", command, argnum, type);
    }
    for (int i = 0; i < count; i++) {
        list->strings[i] = Tcl_GetStringFromObj(elements[i], &list->lengths[i]);
    }
    list->count = count;
    return TCL_OK;
}

int
RgListCount(Tcl_Interp *interp, int64_t count, const RgStringList *list, const char *command,
            int argnum, const char *type)
{
    if (count > list->count) {
        return ArgErrorText(interp, "ValueError", "count beyond the list ", command, argnum,
                            type);
    }
    return TCL_OK;
}

int
RgListLengths(Tcl_Interp *interp, const void *lengths, int64_t count, const RgStringList *list,
              const char *command, int argnum, const char *type)
{
    const int32_t *given = (const int32_t *) lengths;

    for (int64_t i = 0; given && i < count && i < list->count; i++) {
        if (given[i] > list->lengths[i]) {
            return ArgErrorText(interp, "ValueError", "length beyond the string ", command,
                                argnum, type);
        }
    }
    return TCL_OK;
}

RgTextBuffer::RgTextBuffer() : text((char *) calloc(1024, 1)), size(text ? 1024 : 0), length(-1)
{
}

RgTextBuffer::~RgTextBuffer()
{
    free(text);
}

bool
RgTextBuffer::done()
{
    int32_t written = text ? (int32_t) strnlen(text, (size_t) size) : 0;

    if (length < 0 || length > written) {
        length = written;
    }
    return length < size - 1;
}

bool
RgTextBuffer::grow()
{
    /* Text of a quarter gigabyte is cut there rather than grown further. */
    if (!text || size >= (1 << 28)) {
        return false;
    }
    char *bigger = (char *) calloc((size_t) size * 4, 1);
    if (!bigger) {
        return false;
    }
    free(text);
    text = bigger;
    size *= 4;
    length = -1;
    return true;
}

Tcl_Obj *
RgTextBuffer::result() const
{
    return Tcl_NewStringObj(text ? text : "", text ? length : 0);
}

Tcl_Obj *
RgUnsigned64Obj(uint64_t value)
{
    char digits[32];

    if (value <= (uint64_t) INT64_MAX) {
        return Tcl_NewWideIntObj((Tcl_WideInt) value);
    }
    snprintf(digits, sizeof(digits), "%llu", (unsigned long long) value);
    return Tcl_NewStringObj(digits, -1);
}

int
RgRegisterAll(Tcl_Interp *interp)
{
    if (!rgIntType) {
        rgIntType = Tcl_GetObjType("int");
        rgDoubleType = Tcl_GetObjType("double");
    }
    for (int t = 0; t < rgCommandTableCount; t++) {
        const RgCommandEntry *table = rgCommandTables[t];
        for (int i = 0; i < rgCommandTableSizes[t]; i++) {
            Tcl_CreateObjCommand(interp, table[i].name, table[i].proc,
                                 (ClientData) table[i].data, NULL);
        }
    }
    for (int i = 0; i < rgEnumerantCount; i++) {
        const RgEnumerant &e = rgEnumerants[i];
        Tcl_Obj *value = e.isUnsigned64 ? RgUnsigned64Obj((uint64_t) e.value)
                                        : Tcl_NewWideIntObj((Tcl_WideInt) e.value);
        if (!Tcl_SetVar2Ex(interp, e.name, NULL, value, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG)) {
            return TCL_ERROR;
        }
    }
    return TCL_OK;
}
