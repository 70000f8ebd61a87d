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

/*
 * An operation whose first parameter is the interpreter gets the calling
 * one; it is no script word, so the first script argument is argument 2.
 */
%include "tclinterp.i"

/*
 * The generated init is called by the package's entry.cpp, which owns the
 * exported entries: it stays hidden like every other internal function.
 */
%begin %{
#define SWIGEXPORT
%}

%runtime %{
#include <float.h>
#include <limits.h>
#include <errno.h>
#include <stdint.h>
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

/*
 * An argument naming an object command: ask the object for its pointer.
 * The name is a word of the call, never parsed as a script.
 */
SWIGRUNTIME int
RuvexPointerOfObject(Tcl_Interp *interp, Tcl_Obj *name, void **ptr, swig_type_info *ty, int flags);

/*
 * Checked pointers (packages that define RUVEX_POINTER_CHECKS): every
 * pointer argument but "NULL" must point into a live block of the
 * process's registry (block_registry.h) of a compatible type.  The span
 * is what the argument may reach: its block, or the number arrays of the
 * record it points into.  The failures have codes of their own, turned
 * into messages and error codes {RUVEX POINTER ...} by RuvexError.
 */
#define RUVEX_POINTER_UNKNOWN (-300)
#define RUVEX_POINTER_TYPE (-301)
#define RUVEX_POINTER_RANGE (-302)
#define RUVEX_POINTER_OWNED (-303)
/*
 * A conversion flag: the address is only computed with (ind, convert),
 * so any live block will do, whatever its type; its use is checked later.
 */
#define RUVEX_POINTER_LOCATE 0x1000

typedef struct RuvexSpan {
    uintptr_t lo, hi;     /* the bytes the pointer may reach */
    uintptr_t start;      /* the block's start */
    uintptr_t owner;      /* its owner's start, 0 for the script */
    int known;            /* 0: unknown, taken on trust (ruvexPointerChecks off) */
} RuvexSpan;

#ifdef RUVEX_POINTER_CHECKS
#include "block_registry.h"
#include "block_join.h"

/* Tags of numbers and untyped memory: any of them views any such block. */
SWIGRUNTIME int
RuvexIsNumberTag(const char *tag)
{
    static const char *const numbers[] = {
        "_p_float", "_p_double", "_p_int", "_p_unsigned_int", "_p_short",
        "_p_unsigned_short", "_p_signed_char", "_p_unsigned_char", "_p_char", "_p_void",
        "_p_long_long", "_p_unsigned_long_long", 0
    };
    int i;

    if (tag == 0) {
        return 1;
    }
    for (i = 0; numbers[i]; i++) {
        if (strcmp(tag, numbers[i]) == 0) {
            return 1;
        }
    }
    return 0;
}

/*
 * The block that address (converted for ty; null ty: untyped) points
 * into.  A typed argument needs a block of its own tag (at the start of
 * one of its records), or, for numbers, any block of numbers or the
 * number arrays of a record.
 */
SWIGRUNTIME int
RuvexCheckBlock(Tcl_Interp *interp, void *address, swig_type_info *ty, int flags,
                RuvexSpan *span)
{
    RuvexBlockInfo b;
    uintptr_t a = (uintptr_t) address;
    const char *want = ty ? ty->name : 0;

    if (!ruvexBlockFind(address, &b)) {
        if (ruvexPointerChecksOff(interp)) {
            span->lo = 0;
            span->hi = UINTPTR_MAX;
            span->start = a;
            span->owner = 0;
            span->known = 0;
            return SWIG_OK;
        }
        return RUVEX_POINTER_UNKNOWN;
    }
    span->lo = b.start;
    span->hi = b.start + b.size;
    span->start = b.start;
    span->owner = b.owner;
    span->known = 1;
    if (b.owner) {
        /* A model's part reached by the script: the model looks at itself again. */
        ruvexBlockTouch((const void *) b.owner);
    }
    if (flags & RUVEX_POINTER_LOCATE) {
        return SWIG_OK;
    }
    if (want && strcmp(want, b.tag) == 0) {
        return b.recordSize && (a - b.start) % b.recordSize ? RUVEX_POINTER_TYPE : SWIG_OK;
    }
    if (!RuvexIsNumberTag(want)) {
        return RUVEX_POINTER_TYPE;
    }
    if (!RuvexIsNumberTag(b.tag)) {
        uintptr_t record;
        if (!b.recordSize) {
            return RUVEX_POINTER_TYPE;
        }
        if (b.dataLo == 0 && b.dataHi == b.recordSize) {
            return SWIG_OK;    /* records of numbers alone: the whole block */
        }
        record = b.start + (a - b.start) / b.recordSize * b.recordSize;
        if (a < record + b.dataLo || a >= record + b.dataHi) {
            return RUVEX_POINTER_TYPE;
        }
        span->lo = record + b.dataLo;
        span->hi = record + b.dataHi;
    }
    return SWIG_OK;
}
#else
SWIGRUNTIME int
RuvexCheckBlock(Tcl_Interp *interp, void *address, swig_type_info *ty, int flags,
                RuvexSpan *span)
{
    span->lo = 0;
    span->hi = UINTPTR_MAX;
    span->start = (uintptr_t) address;
    span->owner = 0;
    span->known = 0;
    return SWIG_OK;
}
#endif

/*
 * A pointer argument and the span it may reach; "NULL" gives an empty
 * span.  The address itself may be the end of its block (an ind result
 * one past the last element): how much a command reads or writes there
 * is checked by its own typemaps (%ruvex_extent, the element commands).
 */
SWIGRUNTIME int
RuvexConvertPtrSpan(Tcl_Interp *interp, Tcl_Obj *obj, void **ptr, swig_type_info *ty, int flags,
                    RuvexSpan *span);

SWIGRUNTIME int
RuvexConvertPtr(Tcl_Interp *interp, Tcl_Obj *obj, void **ptr, swig_type_info *ty, int flags)
{
    RuvexSpan span;
    return RuvexConvertPtrSpan(interp, obj, ptr, ty, flags, &span);
}

SWIGRUNTIME int
RuvexConvertPtrSpan(Tcl_Interp *interp, Tcl_Obj *obj, void **ptr, swig_type_info *ty, int flags,
                    RuvexSpan *span)
{
    const char *text, *tag;
    swig_cast_info *cast;
    void *address = 0;
    int newmemory = 0, code;

    span->lo = span->hi = span->start = span->owner = 0;
    span->known = 0;
    if (obj->typePtr == &ruvexPointerType && flags == 0
            && (ty == 0 || obj->internalRep.twoPtrValue.ptr2 == ty)) {
        *ptr = obj->internalRep.twoPtrValue.ptr1;
        code = RuvexCheckBlock(interp, *ptr, ty, flags, span);
        if (code != SWIG_OK) {
            *ptr = 0;
        }
        return code;
    }

    *ptr = 0;
    text = Tcl_GetString(obj);
    if (*text != '_') {
        if (strcmp(text, "NULL") == 0) {
            return (flags & SWIG_POINTER_NO_NULL) ? SWIG_NullReferenceError : SWIG_OK;
        }
        code = RuvexPointerOfObject(interp, obj, ptr, ty, flags & ~RUVEX_POINTER_LOCATE);
        if (SWIG_IsOK(code) && *ptr) {
            code = RuvexCheckBlock(interp, *ptr, ty, flags, span);
            if (code != SWIG_OK) {
                *ptr = 0;
            }
        }
        return code;
    }

    tag = SWIG_UnpackData(text + 1, &address, sizeof(address));
    if (!tag) {
        return SWIG_ERROR;
    }
    if (ty) {
        cast = SWIG_TypeCheck(tag, ty);
        if (!cast) {
            return SWIG_ERROR;
        }
        address = SWIG_TypeCast(cast, address, &newmemory);
    }
    code = RuvexCheckBlock(interp, address, ty, flags, span);
    if (code != SWIG_OK) {
        return code;
    }
    if (flags & SWIG_POINTER_DISOWN) {
        SWIG_Disown(address);
    }
    *ptr = address;
    if (flags == 0) {
        RuvexCachePointer(obj, address, ty);
    }
    return SWIG_OK;
}

/*
 * Elements first .. first+count-1 of the element size, counted from
 * address, within the span; else a RANGE error naming them, for
 * argument argnum of command.
 */
SWIGRUNTIME int
RuvexCheckElements(Tcl_Interp *interp, const void *address, const RuvexSpan *span, size_t size,
                   long long first, long long count, const char *command, int argnum,
                   const char *type)
{
    long long a = (long long) (uintptr_t) address;
    long long lo = a + first * (long long) size;
    long long hi = lo + count * (long long) size;
    long long have = (long long) ((span->hi - span->lo) / size);

    if (!span->known || (lo >= (long long) span->lo && hi <= (long long) span->hi)) {
        return TCL_OK;
    }
    Tcl_ResetResult(interp);
    if (count == 1) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf(
            "element %lld outside the block of %lld in method '%s', argument %d of type '%s'",
            first, have, command, argnum, type));
    } else {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf(
            "elements %lld to %lld outside the block of %lld in method '%s', argument %d of "
            "type '%s'", first, first + count - 1, have, command, argnum, type));
    }
    Tcl_SetErrorCode(interp, "RUVEX", "POINTER", "RANGE", (char *) NULL);
    return TCL_ERROR;
}

/* bytes bytes at address must lie in the block of the argument's pointer. */
SWIGRUNTIME int
RuvexCheckBytes(Tcl_Interp *interp, const void *address, long long bytes, const char *command,
                int argnum, const char *type)
{
    RuvexSpan span;
    int code;

    if (address == 0 || bytes <= 0) {
        return TCL_OK;
    }
    code = RuvexCheckBlock(interp, (void *) address, 0, 0, &span);
    if (code == SWIG_OK && (!span.known
            || (long long) (span.hi - (uintptr_t) address) >= bytes)) {
        return TCL_OK;
    }
    Tcl_ResetResult(interp);
    Tcl_SetObjResult(interp, Tcl_ObjPrintf(
        "%lld bytes outside the block of %lld in method '%s', argument %d of type '%s'",
        bytes, code == SWIG_OK ? (long long) (span.hi - (uintptr_t) address) : 0LL,
        command, argnum, type));
    Tcl_SetErrorCode(interp, "RUVEX", "POINTER", "RANGE", (char *) NULL);
    return TCL_ERROR;
}

/*
 * bytes bytes from offset bytes after base (a converted argument) within
 * base's block; negative offsets included.
 */
SWIGRUNTIME int
RuvexCheckOffsetBytes(Tcl_Interp *interp, const void *base, long long offset, long long bytes,
                      const char *command, int argnum)
{
    RuvexSpan span;
    long long lo;

    if (base == 0 || bytes <= 0) {
        return TCL_OK;
    }
    if (RuvexCheckBlock(interp, (void *) base, 0, RUVEX_POINTER_LOCATE, &span) != SWIG_OK
            || !span.known) {
        return TCL_OK;    /* checked at conversion; unknown ones are taken on trust */
    }
    lo = (long long) (uintptr_t) base + offset;
    if (lo >= (long long) span.lo && lo + bytes <= (long long) span.hi) {
        return TCL_OK;
    }
    Tcl_ResetResult(interp);
    Tcl_SetObjResult(interp, Tcl_ObjPrintf(
        "bytes %lld to %lld outside the block of %lld in method '%s', argument %d of type '%s'",
        offset, offset + bytes - 1, (long long) (span.hi - span.lo), command, argnum,
        "void *"));
    Tcl_SetErrorCode(interp, "RUVEX", "POINTER", "RANGE", (char *) NULL);
    return TCL_ERROR;
}

/*
 * A delete command frees only a block's start that belongs to the
 * script: never a pointer into a block, nor what a model owns.
 */
SWIGRUNTIME int
RuvexCheckDeletable(Tcl_Interp *interp, const void *address, const RuvexSpan *span,
                    const char *command, const char *type)
{
    const char *reason;

    if (address == 0 || !span->known || (span->start == (uintptr_t) address && span->owner == 0)) {
        return TCL_OK;
    }
    reason = span->owner ? "block owned by another, freed with it, "
                         : "pointer inside a block, not at its start, ";
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, reason, "in method '", command, "', argument 1 of type '", type,
                     "'", (char *) NULL);
    Tcl_SetErrorCode(interp, "RUVEX", "POINTER", span->owner ? "OWNED" : "RANGE", (char *) NULL);
    return TCL_ERROR;
}

/* SWIG's argument errors, and ours: the pointer checks' own words and codes. */
SWIGRUNTIME void
RuvexError(Tcl_Interp *interp, int code, const char *message)
{
    const char *reason, *detail;

    switch (code) {
    case RUVEX_POINTER_UNKNOWN:
        reason = "unknown or freed pointer ";
        detail = "UNKNOWN";
        break;
    case RUVEX_POINTER_TYPE:
        reason = "pointer into a block of another type ";
        detail = "TYPE";
        break;
    case RUVEX_POINTER_RANGE:
        reason = "pointer past the end of its block ";
        detail = "RANGE";
        break;
    case RUVEX_POINTER_OWNED:
        reason = "block owned by another, freed with it, ";
        detail = "OWNED";
        break;
    default:
        SWIG_Tcl_SetErrorMsg(interp, SWIG_Tcl_ErrorType(code), message);
        return;
    }
    Tcl_ResetResult(interp);
    Tcl_SetErrorCode(interp, "RUVEX", "POINTER", detail, (char *) NULL);
    Tcl_AppendResult(interp, reason, message, (char *) NULL);
}

#undef SWIG_Error
#define SWIG_Error(code, msg) RuvexError(interp, code, msg)

SWIGRUNTIME int
RuvexPointerOfObject(Tcl_Interp *interp, Tcl_Obj *name, void **ptr, swig_type_info *ty, int flags)
{
    Tcl_CmdInfo info;
    Tcl_Obj *words[3];
    Tcl_Obj *answer;
    int code, i;

    if (!interp || !Tcl_GetCommandInfo(interp, Tcl_GetString(name), &info)) {
        return SWIG_ERROR;
    }
    words[0] = name;
    words[1] = Tcl_NewStringObj("cget", -1);
    words[2] = Tcl_NewStringObj("-this", -1);
    for (i = 0; i < 3; i++) {
        Tcl_IncrRefCount(words[i]);
    }
    code = Tcl_EvalObjv(interp, 3, words, TCL_EVAL_GLOBAL);
    for (i = 0; i < 3; i++) {
        Tcl_DecrRefCount(words[i]);
    }
    if (code != TCL_OK) {
        Tcl_ResetResult(interp);
        return SWIG_ERROR;
    }
    answer = Tcl_DuplicateObj(Tcl_GetObjResult(interp));
    Tcl_IncrRefCount(answer);
    Tcl_ResetResult(interp);
    /* Only a pointer string answers; an object naming another is refused. */
    code = *Tcl_GetString(answer) == '_' || strcmp(Tcl_GetString(answer), "NULL") == 0
        ? RuvexConvertPtr(interp, answer, ptr, ty, flags) : SWIG_ERROR;
    Tcl_DecrRefCount(answer);
    return code;
}

/*
 * A model a command hands out is recorded with all it reaches, whatever
 * the command (model_blocks.h), in the package that has models.
 */
#ifdef RUVEX_MODEL_BLOCKS
struct _KEXmodel;
void ruvexModelAdd(struct _KEXmodel *model);
#endif

SWIGRUNTIME void
RuvexRecordResult(void *ptr, swig_type_info *type)
{
#ifdef RUVEX_MODEL_BLOCKS
    if (ptr && type && strcmp(type->name, "_p__KEXmodel") == 0) {
        ruvexModelAdd((struct _KEXmodel *) ptr);
    }
#endif
}

SWIGRUNTIME Tcl_Obj *
RuvexNewPointerObj(void *ptr, swig_type_info *type, int flags)
{
    Tcl_Obj *obj = SWIG_Tcl_NewPointerObj(ptr, type, flags);

    RuvexRecordResult(ptr, type);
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

/*
 * Object commands of wrapped records.  SWIG's method command is kept;
 * ours refuses a configure whose last attribute has no value before any
 * setter runs (SWIG would read past the words).  Every object command
 * made through a class command or a record result is switched to it.
 */
SWIGRUNTIME int
RuvexMethodCommand(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *CONST objv[])
{
    int code;

    if (objc > 4 && objc % 2 == 1 && strcmp(Tcl_GetString(objv[1]), "configure") == 0) {
        Tcl_SetResult(interp, (char *) "wrong # args.", TCL_STATIC);
        Tcl_SetErrorCode(interp, "TCL", "WRONGARGS", (char *) NULL);
        return TCL_ERROR;
    }
    code = SWIG_Tcl_MethodCommand(clientData, interp, objc, objv);
    if (code == TCL_ERROR && strcmp(Tcl_GetStringResult(interp), "wrong # args.") == 0) {
        Tcl_SetErrorCode(interp, "TCL", "WRONGARGS", (char *) NULL);
    }
    return code;
}

SWIGRUNTIME void
RuvexAdoptObjectCommand(Tcl_Interp *interp, const char *name)
{
    Tcl_CmdInfo info;

    if (Tcl_GetCommandInfo(interp, name, &info)
            && info.objProc == (Tcl_ObjCmdProc *) SWIG_Tcl_MethodCommand) {
        info.objProc = (Tcl_ObjCmdProc *) RuvexMethodCommand;
        Tcl_SetCommandInfo(interp, name, &info);
    }
}

/*
 * SWIG refuses a -this value that is no pointer of the class with an
 * empty result: say what was wrong.
 */
SWIGRUNTIME void
RuvexThisRefused(Tcl_Interp *interp, swig_class *classptr, int objc, Tcl_Obj *CONST objv[])
{
    int i;

    if (!classptr || *Tcl_GetStringResult(interp) != 0) {
        return;
    }
    for (i = 1; i + 1 < objc && i <= 2; i++) {
        if (strcmp(Tcl_GetString(objv[i]), "-this") == 0) {
            Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s -this: \"%s\" is not a pointer of type '%s *'",
                                                   classptr->name, Tcl_GetString(objv[i + 1]),
                                                   classptr->name));
            Tcl_SetErrorCode(interp, "RUVEX", "RECORD", "THIS", (char *) NULL);
            return;
        }
    }
}

SWIGRUNTIME int
RuvexObjectConstructor(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *CONST objv[])
{
    const char *first = objc > 1 ? Tcl_GetString(objv[1]) : 0;
    const char *name;
    int code;

    code = SWIG_Tcl_ObjectConstructor(clientData, interp, objc, objv);
    if (code != TCL_OK) {
        RuvexThisRefused(interp, (swig_class *) clientData, objc, objv);
        return code;
    }
    /* The name the command was given, by the forms the constructor takes. */
    if (first && strcmp(first, "-this") == 0) {
        name = Tcl_GetString(objv[2]);
    } else if (first && strcmp(first, "-args") != 0) {
        name = first;
    } else {
        name = Tcl_GetStringResult(interp);
    }
    RuvexAdoptObjectCommand(interp, name);
    return TCL_OK;
}

SWIGRUNTIME Tcl_Obj *
RuvexNewInstanceObj(Tcl_Interp *interp, void *thisvalue, swig_type_info *type, int flags)
{
    Tcl_Obj *obj;

    RuvexRecordResult(thisvalue, type);
    obj = SWIG_Tcl_NewInstanceObj(interp, thisvalue, type, flags);

    if (thisvalue && interp) {
        RuvexAdoptObjectCommand(interp, Tcl_GetString(obj));
    }
    return obj;
}

#undef SWIG_ObjectConstructor
#define SWIG_ObjectConstructor RuvexObjectConstructor
#undef SWIG_NewInstanceObj
#define SWIG_NewInstanceObj(thisvalue, type, flags) RuvexNewInstanceObj(interp, thisvalue, type, flags)

/* Whether a self argument belongs to a getter, which refuses a null record. */
SWIGRUNTIME int
RuvexIsGetter(const char *command)
{
    size_t n = strlen(command);
    return n > 4 && strcmp(command + n - 4, "_get") == 0;
}

SWIGRUNTIME int
RuvexIsSetter(const char *command)
{
    size_t n = strlen(command);
    return n > 4 && strcmp(command + n - 4, "_set") == 0;
}

SWIGRUNTIME int
RuvexArgCountError(Tcl_Interp *interp, int objc, const char *usage, int letters);

/* Usage texts with optional arguments ("|") or a variable tail (";"). */
SWIGRUNTIME int
RuvexGetArgsSlow(Tcl_Interp *interp, int objc, const char *fmt)
{
    const char *c;
    int required = 0, letters = 0, optional = 0;

    for (c = fmt; *c && *c != ':' && *c != ';'; c++) {
        if (*c == '|') {
            optional = 1;
            continue;
        }
        letters++;
        if (!optional) {
            required++;
        }
    }
    if (objc - 1 < required) {
        return RuvexArgCountError(interp, objc, *c ? c : "", required);
    }
    if (*c != ';' && objc - 1 > letters) {
        return RuvexArgCountError(interp, objc, *c ? c : "", letters);
    }
    return TCL_OK;
}

/* "Wrong number of arguments " or "Wrong # args.", the usage, the number. */
SWIGRUNTIME int
RuvexArgCountError(Tcl_Interp *interp, int objc, const char *usage, int letters)
{
    char number[32];

    if (objc - 1 < letters) {
        Tcl_SetResult(interp, (char *) "Wrong number of arguments ", TCL_STATIC);
        sprintf(number, "%d", objc);
    } else {
        Tcl_SetResult(interp, (char *) "Wrong # args.", TCL_STATIC);
        sprintf(number, "%d", letters + 1);
    }
    Tcl_AppendResult(interp, usage, " argument ", number, NULL);
    Tcl_SetErrorCode(interp, "TCL", "WRONGARGS", (char *) NULL);
    return TCL_ERROR;
}

/*
 * The argument-count check of every command, against its usage text
 * ("oo:name ary index ").  SWIG's own walks a variable argument list per
 * call; ours counts the letters and gives the same messages.  (Our
 * wrappers fetch their arguments from objv themselves.)
 */
SWIGINTERNINLINE int
RuvexGetArgs(Tcl_Interp *interp, int objc, const char *fmt)
{
    const char *c = fmt;

    while (*c == 'o') {
        c++;
    }
    if (*c == ':' && objc - 1 == (int) (c - fmt)) {
        return TCL_OK;
    }
    return RuvexGetArgsSlow(interp, objc, fmt);
}

#undef SWIG_GetArgs
#define SWIG_GetArgs(interp, objc, objv, fmt, ...) RuvexGetArgs(interp, objc, fmt)

/* Scalar conversions: SWIG result codes, so SWIG's messages name the class. */

/*
 * Integer and double values that already hold their number are read
 * directly, without a call into Tcl per argument.
 */
static const Tcl_ObjType *ruvexIntType;
static const Tcl_ObjType *ruvexDoubleType;

SWIGRUNTIME void
RuvexLookUpNumberTypes(void)
{
    if (!ruvexIntType) {
        ruvexDoubleType = Tcl_GetObjType("double");
        ruvexIntType = Tcl_GetObjType("int");
    }
}

/*
 * TCL_OK, TCL_ERROR for a value that is no integer, or RUVEX_WIDE_RANGE
 * for an integer beyond 64 bits: Tcl reads text up to +-(2**64-1) and
 * wraps it ("-18446744073709551615" as 1), which no range check on the
 * result can see; such a value keeps a bignum representation (a type
 * Tcl does not register, so it is known by its name).
 */
#define RUVEX_WIDE_RANGE 2

SWIGRUNTIME int
RuvexGetWide(Tcl_Obj *obj, Tcl_WideInt *wide)
{
    RuvexLookUpNumberTypes();
    if (ruvexIntType && obj->typePtr == ruvexIntType) {
        *wide = (Tcl_WideInt) obj->internalRep.longValue;
        return TCL_OK;
    }
    if (Tcl_GetWideIntFromObj(NULL, obj, wide) != TCL_OK) {
        return TCL_ERROR;
    }
    return obj->typePtr && strcmp(obj->typePtr->name, "bignum") == 0 ? RUVEX_WIDE_RANGE : TCL_OK;
}

SWIGRUNTIME int
RuvexGetDouble(Tcl_Obj *obj, double *value)
{
    /* Not a Number is refused as Tcl refuses it, whatever the value holds. */
    if (ruvexDoubleType && obj->typePtr == ruvexDoubleType
            && obj->internalRep.doubleValue == obj->internalRep.doubleValue) {
        *value = obj->internalRep.doubleValue;
        return TCL_OK;
    }
    return Tcl_GetDoubleFromObj(NULL, obj, value);
}

SWIGRUNTIME int
RuvexAsInt(Tcl_Obj *obj, int *value)
{
    Tcl_WideInt wide;

    if (RuvexGetWide(obj, &wide) != TCL_OK || wide < INT_MIN || wide > INT_MAX) {
        return SWIG_TypeError;
    }
    *value = (int) wide;
    return SWIG_OK;
}

SWIGRUNTIME int
RuvexAsSignedRange(Tcl_Obj *obj, long lo, long hi, long *value)
{
    Tcl_WideInt wide;
    int code = RuvexGetWide(obj, &wide);

    if (code == TCL_ERROR) {
        return SWIG_TypeError;
    }
    if (code == RUVEX_WIDE_RANGE || wide < lo || wide > hi) {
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
    int code;
    unsigned long long parsed;
    const char *text;
    char *end;

    code = RuvexGetWide(obj, &wide);
    if (code == RUVEX_WIDE_RANGE) {
        return SWIG_OverflowError;
    }
    if (code == TCL_OK) {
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
    return RuvexGetDouble(obj, value) == TCL_OK ? SWIG_OK : SWIG_TypeError;
}

SWIGRUNTIME int
RuvexAsFloat(Tcl_Obj *obj, float *value)
{
    double d;

    if (RuvexGetDouble(obj, &d) != TCL_OK) {
        return SWIG_TypeError;
    }
    if (!(d >= -FLT_MAX && d <= FLT_MAX)) {
        return SWIG_OverflowError;
    }
    *value = (float) d;
    return SWIG_OK;
}

/*
 * A file name holding a NUL character: Tcl keeps the character as the
 * two bytes C0 80, so fopen would open a file of another name.
 */
SWIGRUNTIME int
RuvexCheckFileName(Tcl_Interp *interp, const char *command, const char *name, const char *area)
{
    if (name == 0 || strstr(name, "\xC0\x80") == 0) {
        return TCL_OK;
    }
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s() failed: the file name contains a NUL character.",
                                           command));
    Tcl_SetErrorCode(interp, "RUVEX", area, "FILENAME", (char *) NULL);
    return TCL_ERROR;
}
%}

/*
 * %ruvex_file_name(PARAM, AREA): the file-name parameter of a reader or
 * writer refuses a name holding a NUL character (error code
 * {RUVEX AREA FILENAME}).
 */
%define %ruvex_file_name(PARAM, AREA)
%typemap(check, noblock=1) PARAM {
    if (RuvexCheckFileName(interp, "$symname", $1, AREA) != TCL_OK) {
        SWIG_fail;
    }
}
%enddef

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

/*
 * %ruvex_extent(PARAM, COUNT): the argument is read or written as COUNT
 * elements: "NULL" is refused, and so is a block too short for them
 * ({RUVEX POINTER RANGE}).  %ruvex_extent_or_null lets "NULL" through.
 */
%define %ruvex_extent(PARAM, COUNT)
%typemap(check, noblock=1) PARAM {
    if (!$1) {
        %argument_nullref("$type", $symname, $argnum);
    }
    if (RuvexCheckBytes(interp, $1, (long long) (COUNT) * (long long) sizeof(*$1), "$symname",
                        $argnum, "$type") != TCL_OK) {
        SWIG_fail;
    }
}
%enddef
%define %ruvex_extent_or_null(PARAM, COUNT)
%typemap(check, noblock=1) PARAM {
    if (RuvexCheckBytes(interp, $1, (long long) (COUNT) * (long long) sizeof(*$1), "$symname",
                        $argnum, "$type") != TCL_OK) {
        SWIG_fail;
    }
}
%enddef

/*
 * %ruvex_record(CTYPE, "Name *"): put before a record's declaration.  The
 * self argument of its accessors is named in messages by the record's
 * type name rather than its struct tag.  Getters, and the setters of
 * string and array fields, refuse a "NULL" record with ValueError rather
 * than touch memory through it; scalar and pointer setters given "NULL"
 * succeed and change nothing, as SWIG's own setters do.  (SWIG names the
 * record argument of every accessor arg1.)
 */
%define %ruvex_record(CTYPE, DECLARED)
%typemap(in, noblock=1) CTYPE *self (void *argp = 0, int res = 0) {
    res = SWIG_ConvertPtr($input, &argp, $descriptor, $disown | 0);
    if (!SWIG_IsOK(res)) {
        %argument_fail(res, DECLARED, $symname, $argnum);
    }
    $1 = ($ltype) argp;
    if (!$1 && RuvexIsGetter("$symname")) {
        %argument_nullref(DECLARED, $symname, 1);
    }
    if (strncmp("$symname", "delete_", 7) == 0
            && ruvexCheckRecordDelete(interp, $1, "$symname", DECLARED) != TCL_OK) {
        SWIG_fail;
    }
    if (RuvexIsSetter("$symname")) {
        ruvexBlockTouch($1);
    }
}

/*
 * A pointer field takes "NULL" or a block of the script's, which then
 * belongs to the record (model_blocks.h).
 */
%typemap(memberin, noblock=1) SWIGTYPE * {
    if (arg1 && ruvexStorePointerField(interp, (void *) arg1, (void **) &$1, (void *) $input,
                                       "$symname", "$type") != TCL_OK) {
        SWIG_fail;
    }
}

%typemap(memberin, noblock=1) char * {
    if (!arg1) {
        %argument_nullref(DECLARED, $symname, 1);
    }
    free((char *) $1);
    if ($input) {
        size_t size = strlen((const char *) $input) + 1;
        $1 = (char *) malloc(size);
        if ($1) {
            memcpy($1, $input, size);
        }
    } else {
        $1 = 0;
    }
}

%typemap(memberin) SWIGTYPE [ANY] {
    if (!$input) {
        %variable_nullref("$type", "$name");
    }
    if (!arg1) {
        %argument_nullref(DECLARED, $symname, 1);
    }
    if (RuvexCheckBytes(interp, $input, (long long) $1_dim0 * (long long) sizeof($1_basetype),
                        "$symname", 2, "$type") != TCL_OK) {
        SWIG_fail;
    }
    {
        size_t ii = 0;
        for (; ii < (size_t) $1_dim0; ++ii) *($1_basetype *) &$1[ii] = *(($1_basetype *) $input + ii);
    }
}
%enddef

/*
 * A record's new and delete commands, and its class command's, record
 * and forget it in the block registry; delete frees only a record of the
 * script's (model_blocks.h).  A model made so is a model like one read.
 */
%define %ruvex_record_life(NAME, STRUCT, TAG)
%extend NAME {
    NAME() {
        struct STRUCT *self = (struct STRUCT *) calloc(1, sizeof(struct STRUCT));
        ruvexRecordAdd(self, sizeof(struct STRUCT), TAG);
        return self;
    }
    ~NAME() {
        if (ruvexRecordForget($self)) {
            free($self);
        }
    }
}
%enddef

/* A library function that makes or frees a record does the same. */
%define %ruvex_record_maker(FUNCTION, STRUCT, TAG)
%exception FUNCTION {
    $action
    ruvexRecordAdd(result, sizeof(struct STRUCT), TAG);
}
%enddef
%define %ruvex_record_deleter(FUNCTION, DECLARED)
%exception FUNCTION {
    if (ruvexCheckRecordDelete(interp, arg1, "$symname", DECLARED) != TCL_OK) {
        SWIG_fail;
    }
    ruvexRecordForget(arg1);
    $action
}
%enddef
