/*
 * arguments.cpp --
 *
 *	The out-of-line half of commands.h: argument errors, the scalar and
 *	pointer conversions, strings and lists of strings, the growing buffer
 *	of string outputs, and the registration of the generated commands and
 *	enumerants.
 */

#include <GL/gl.h>
#include <dlfcn.h>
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
// Both cached types stay null until RgRegisterAll looks them up. A plain string object has a null
// typePtr as well, so each comparison also tests the cached pointer; without that test a string
// would be read as a number.
static const Tcl_ObjType *rgDoubleType;
static const Tcl_ObjType *rgBignumType;	/* unregistered in 8.6: known once seen */

// Expects a count already known to be wrong: an equal count would be reported as too many. The
// message names the position of the first missing or first surplus argument, not counting the
// command word. With letters 3, two arguments (objc 3) give "argument 3" and five (objc 6) give
// "argument 4". Of usage only the part from its first colon is shown.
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

// Builds the text shared by the argument errors, such as "ValueError negative count in method 'x',
// argument 2 of type 'y'". The word "in" follows what directly, so what must be empty or end in a
// space.
static int
ArgErrorText(Tcl_Interp *interp, const char *errorClass, const char *what, const char *command,
             int argnum, const char *type)
{
    char number[32];

    snprintf(number, sizeof(number), "%d", argnum);
    // The reset has to come first because it also clears the error code set on the next line.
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

/*
 * What an integer argument holds.  Tcl 8.6 reads text up to 2**64-1 in
 * size as a 64-bit integer, wrapping what lies beyond 2**63-1 (so
 * -18446744073709551615 reads as 1): a value outside the 64-bit signed
 * range is told by its bignum representation, never by the wrapped one.
 */
enum RgIntegerRead {
    RG_NOT_INTEGER,
    RG_INTEGER,		/* *wide is the value */
    RG_ABOVE_INT64,	/* from 2**63 to 2**64-1: *wide holds its 64 bits */
    RG_TOO_HIGH,	/* 2**64 or more */
    RG_TOO_LOW		/* below -2**63 */
};

// Sorts the object into one of the RgIntegerRead cases; *wide is meaningful only for RG_INTEGER
// and RG_ABOVE_INT64. Reading may change the object's internal representation from text to integer
// or bignum, so typePtr has to be looked at after the call into Tcl.
static RgIntegerRead
RgReadInteger(Tcl_Obj *obj, Tcl_WideInt *wide)
{
    if (obj->typePtr == rgIntType && rgIntType) {
        *wide = (Tcl_WideInt) obj->internalRep.longValue;
        return RG_INTEGER;
    }
    // Success is only remembered here, not returned, because Tcl also reports success for a value
    // it has wrapped.
    bool read = Tcl_GetWideIntFromObj(NULL, obj, wide) == TCL_OK;
    // The type is recognised by name the first time an object carries it, and by pointer from then
    // on.
    if (!rgBignumType && obj->typePtr && strcmp(obj->typePtr->name, "bignum") == 0) {
        rgBignumType = obj->typePtr;
    }
    if (!rgBignumType || obj->typePtr != rgBignumType) {
        return read ? RG_INTEGER : RG_NOT_INTEGER;
    }
    // The sign has to come from the text, since a wrapped number has lost it. Blanks before the
    // number belong to the text and are skipped first.
    const char *text = Tcl_GetString(obj);
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') {
        text++;
    }
    if (*text == '-') {
        return RG_TOO_LOW;
    }
    // Both remaining cases are positive. 2**64-1 is read with success and leaves -1 in *wide,
    // whose bits are the value; 2**64 makes the read fail.
    return read ? RG_ABOVE_INT64 : RG_TOO_HIGH;
}

static inline int
RgGetDouble(Tcl_Obj *obj, double *value)
{
    /* Not a Number is refused as Tcl refuses it, whatever the value holds. */
    if (obj->typePtr == rgDoubleType && rgDoubleType
            && obj->internalRep.doubleValue == obj->internalRep.doubleValue) {
        *value = obj->internalRep.doubleValue;
        return TCL_OK;
    }
    // The null interpreter keeps Tcl's own message out of the result; the callers write theirs
    // with the command and argument number. Integers and text reach this line too.
    return Tcl_GetDoubleFromObj(NULL, obj, value);
}

static int RgUnsignedSlow(Tcl_Interp *interp, Tcl_Obj *obj, uint64_t hi, uint64_t *out,
                          const char *command, int argnum, const char *type);

// A number outside 32 bits is a TypeError here, just like text that is no number: 2147483648 is
// refused the same way as "abc". RgSigned tells the two apart.
int
RgInt(Tcl_Interp *interp, Tcl_Obj *obj, int32_t *out, const char *command, int argnum,
      const char *type)
{
    Tcl_WideInt wide;

    if (RgReadInteger(obj, &wide) != RG_INTEGER || wide < INT32_MIN || wide > INT32_MAX) {
        return RgArgError(interp, "TypeError", command, argnum, type);
    }
    *out = (int32_t) wide;
    return TCL_OK;
}

// Accepts 0 to hi inclusive. The short path only ever succeeds; a negative or too large integer
// also goes to RgUnsignedSlow, which chooses the error.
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
    double d = 0;

    if (RgGetDouble(obj, &d) != TCL_OK) {
        return RgArgError(interp, "TypeError", command, argnum, type);
    }
    // The bounds are the largest finite float, so the cast below cannot overflow. Infinities are
    // refused here as well, whereas RgDouble lets them through. The negated form would also catch
    // a value that compares false with everything.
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

// Converts a pointer argument and reports through available how many bytes the converter knows to
// lie behind it. A conversion failure takes its message from the converter's code; null is looked
// at only after a successful conversion, and only refused if the caller asked for that.
int
RgPointerSpan(Tcl_Interp *interp, Tcl_Obj *obj, void **out, int64_t *available, int tag,
              RgNull null, const char *command, int argnum, const char *type)
{
    int code = RuvexglConvertPointer(interp, obj, out, tag, available);

    if (code != 0) {
        return RuvexglPointerError(interp, code, command, argnum, type);
    }
    if (!*out && null == RG_NULL_REFUSED) {
        return RgNullError(interp, command, argnum, type);
    }
    return TCL_OK;
}

int
RgPointer(Tcl_Interp *interp, Tcl_Obj *obj, void **out, int tag, RgNull null,
          const char *command, int argnum, const char *type)
{
    int64_t available;

    return RgPointerSpan(interp, obj, out, &available, tag, null, command, argnum, type);
}

// Checks that count elements of size bytes fit in the block. A null pointer, a negative available
// (extent unknown) and a negative count (need unknown) all pass, so a caller that must refuse
// these has to do so itself.
int
RgBlockHolds(Tcl_Interp *interp, const void *ptr, int64_t available, int64_t count,
             int64_t size, const char *command, int argnum, const char *type)
{
    int64_t bytes;

    if (!ptr || available < 0 || count < 0) {
        return TCL_OK;
    }
    // A product too large for 64 bits counts as not fitting. Five elements of 4 bytes in a block
    // of 16 need 20, and the error reads "elements 0 to 4 outside the block of 4". A size of 0
    // makes the product 0 and returns here, so the division below does not meet it.
    if (!__builtin_mul_overflow(count, size, &bytes) && bytes <= available) {
        return TCL_OK;
    }
    Tcl_ResetResult(interp);
    if (size == 1) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf(
            "%lld bytes outside the block of %lld in method '%s', argument %d of type '%s'",
            (long long) count, (long long) available, command, argnum, type));
    } else {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf(
            "elements 0 to %lld outside the block of %lld in method '%s', argument %d of "
            "type '%s'", (long long) count - 1, (long long) (available / size), command, argnum,
            type));
    }
    Tcl_SetErrorCode(interp, "RUVEX", "POINTER", "RANGE", (char *) NULL);
    return TCL_ERROR;
}

/* Bytes per pixel of a format and type; 0 where the table does not know them. */
static int64_t
PixelBytes(uint32_t format, uint32_t type)
{
    int64_t components;

    switch (format) {
    case 0x1903: case 0x1904: case 0x1905: case 0x1906:	/* red, green, blue, alpha */
    case 0x1909: case 0x1902: case 0x1901: case 0x1900:	/* luminance, depth, stencil, index */
    case 0x8D94: case 0x8D95: case 0x8D96: case 0x8D97:	/* the _INTEGER ones */
        components = 1;
        break;
    case 0x190A: case 0x8227: case 0x8228:	/* luminance alpha, RG, RG_INTEGER */
        components = 2;
        break;
    case 0x1907: case 0x80E0: case 0x8D98: case 0x8D9A:	/* RGB, BGR, and _INTEGER */
        components = 3;
        break;
    case 0x1908: case 0x80E1: case 0x8D99: case 0x8D9B:	/* RGBA, BGRA, and _INTEGER */
        components = 4;
        break;
    case 0x84F9:				/* depth stencil: packed types only */
        // Zero components turn the per-component types below into 0, meaning unknown, while the
        // packed types still give their fixed size.
        components = 0;
        break;
    default:
        return 0;
    }
    // Plain types multiply by the component count: RGB as float is 3 * 4 = 12 bytes. Packed types
    // hold the whole pixel in one unit, so their size does not depend on the format, except that
    // an unknown format has already returned 0.
    switch (type) {
    case 0x1400: case 0x1401:			/* byte, unsigned byte */
        return components;
    case 0x1402: case 0x1403: case 0x140B:	/* short, unsigned short, half float */
        return 2 * components;
    case 0x1404: case 0x1405: case 0x1406:	/* int, unsigned int, float */
        return 4 * components;
    case 0x8032: case 0x8362:			/* 3_3_2 and its reverse */
        return 1;
    case 0x8363: case 0x8364: case 0x8033: case 0x8365: case 0x8034: case 0x8366:
        return 2;				/* 5_6_5, 4_4_4_4, 5_5_5_1 and reverses */
    case 0x8035: case 0x8367: case 0x8036: case 0x8368:	/* 8_8_8_8, 10_10_10_2, reverses */
    case 0x84FA: case 0x8C3B: case 0x8C3E:	/* 24_8, 10F_11F_11F, 5_9_9_9 */
        return 4;
    case 0x8DAD:				/* float 32, unsigned int 24_8 */
        return 8;
    default:
        return 0;
    }
}

/*
 * glGetIntegerv, as Mesa's dispatch offers it: the pixel state read for a
 * check is then none of the script's calls in a trace.  libGL's (traced)
 * where Mesa's dispatch is not loaded.
 */
typedef void (*GetIntegervProc)(GLenum, GLint *);

// Looks a GL function up in Mesa's dispatch first and then among the symbols already loaded in the
// process. The result is null if neither has it, so callers need a fallback.
void *
RgUntraced(const char *name)
{
    typedef void *(*ProcAddressProc)(const char *);
    static ProcAddressProc find;
    static bool looked;
    void *fn = nullptr;

    // The search for the library happens once and a miss is remembered too, so a dispatch library
    // loaded after the first call goes unnoticed. RTLD_NOLOAD only finds a library that is already
    // in the process. The handle is not closed, which keeps the function pointer valid.
    if (!looked) {
        void *library = dlopen("libglapi.so.0", RTLD_LAZY | RTLD_NOLOAD);
        find = library ? (ProcAddressProc) dlsym(library, "_glapi_get_proc_address") : nullptr;
        looked = true;
    }
    fn = find ? find(name) : nullptr;
    return fn ? fn : dlsym(RTLD_DEFAULT, name);
}

static GetIntegervProc
StateReader()
{
    static GetIntegervProc reader;

    // The reader is resolved on first use and kept for the life of the process; the linked
    // glGetIntegerv guarantees that it is not null.
    if (!reader) {
        reader = (GetIntegervProc) RgUntraced("glGetIntegerv");
        if (!reader) {
            reader = glGetIntegerv;
        }
    }
    return reader;
}

// Room is given for one GLint, so pname must be a state with a single value; a longer one would be
// written past the variable. The variable starts at 0, which is what comes back if GL rejects
// pname and writes nothing.
int64_t
RgStateInteger(uint32_t pname)
{
    GLint value = 0;

    StateReader()(pname, &value);
    return value;
}

// Turns the table's 0 for unknown into -1, the value that the size checks in this file let pass as
// "not known".
int64_t
RgPixelBytes(uint32_t format, uint32_t type)
{
    int64_t bytes = PixelBytes(format, type);

    return bytes > 0 ? bytes : -1;
}

// Gives the bytes from the start of client memory to the end of the last pixel GL touches under
// the current pixel store state. Returns -1 when the format and type are unknown or a dimension is
// negative, and 0 for an empty image. The state is read from GL on each call, so a context must be
// current.
int64_t
RgImageBytes(uint32_t format, uint32_t type, int64_t width, int64_t height, int64_t depth,
             int pack)
{
    /* GL_{UN,}PACK_ROW_LENGTH, SKIP_ROWS, SKIP_PIXELS, ALIGNMENT, IMAGE_HEIGHT, SKIP_IMAGES */
    static const GLenum packNames[] = {0x0D02, 0x0D03, 0x0D04, 0x0D05, 0x806C, 0x806B};
    static const GLenum unpackNames[] = {0x0CF2, 0x0CF3, 0x0CF4, 0x0CF5, 0x806E, 0x806D};
    const GLenum *names = pack ? packNames : unpackNames;
    // These are GL's initial values; they stand if a query writes nothing.
    GLint state[6] = {0, 0, 0, 4, 0, 0};
    bool bitmap = type == 0x1A00 && (format == 0x1900 || format == 0x1901);	/* GL_BITMAP */
    // The 1 for a bitmap only gets it past the unknown test below; its real size is worked out in
    // bits further down.
    int64_t pixel = bitmap ? 1 : PixelBytes(format, type);

    if (pixel == 0 || width < 0 || height < 0 || depth < 0) {
        return -1;
    }
    // An empty image touches no memory, so the skip values must not add to it; hence the return
    // before they are read.
    if (width == 0 || height == 0 || depth == 0) {
        return 0;
    }
    GetIntegervProc get = StateReader();
    for (int i = 0; i < 6; i++) {
        get(names[i], &state[i]);
    }
    // A row length of 0 means that rows are as wide as the image; the image height below follows
    // the same rule. The alignment is kept at 1 or more because it is used as a divisor.
    int64_t rowPixels = state[0] > 0 ? state[0] : width;
    int64_t alignment = state[3] > 0 ? state[3] : 1;
    // Ten pixels by three rows at alignment 4: a row takes 2 bytes, padded to 4, and the total is
    // 4 * 2 + 2 = 10 bytes.
    if (bitmap) {
        /* Eight pixels to a byte; the last row up to its last pixel's byte. */
        int64_t row = ((rowPixels + 7) / 8 + alignment - 1) / alignment * alignment;
        return RgSizePlus(RgSizeTimes(row, state[1] + height - 1), (state[2] + width + 7) / 8);
    }
    // The row is rounded up to the alignment: five RGB pixels of unsigned bytes take 15 bytes and
    // step by 16.
    int64_t row = RgSizePlus(RgSizeTimes(rowPixels, pixel), alignment - 1) / alignment * alignment;
    int64_t imageRows = state[4] > 0 ? state[4] : height;
    // Skipped images and all but the last image count in full, then the rows before the last one,
    // then the pixels of the last row. For 5 by 2 RGB bytes at alignment 4 and depth 1 that is 32
    // * 0 + 16 * 1 + 3 * 5 = 31, one byte less than two padded rows.
    int64_t image = RgSizeTimes(row, imageRows);
    /* The last row needs only its own pixels, not the padding after them. */
    return RgSizePlus(RgSizePlus(RgSizeTimes(image, state[5] + depth - 1),
                             RgSizeTimes(row, state[1] + height - 1)),
                    RgSizeTimes(pixel, state[2] + width));
}

// Accepts lo to hi inclusive. Anything that is not an integer is a TypeError, an integer outside
// the range an OverflowError, including those too large for 64 bits.
int
RgSigned(Tcl_Interp *interp, Tcl_Obj *obj, long lo, long hi, long *out, const char *command,
         int argnum, const char *type)
{
    Tcl_WideInt wide;

    RgIntegerRead read = RgReadInteger(obj, &wide);
    if (read == RG_NOT_INTEGER) {
        return RgArgError(interp, "TypeError", command, argnum, type);
    }
    if (read != RG_INTEGER || wide < lo || wide > hi) {
        return RgArgError(interp, "OverflowError", command, argnum, type);
    }
    *out = (long) wide;
    return TCL_OK;
}

// Takes every object the short path of RgUnsigned did not settle, and leaves *out alone unless it
// succeeds.
static int
RgUnsignedSlow(Tcl_Interp *interp, Tcl_Obj *obj, uint64_t hi, uint64_t *out,
               const char *command, int argnum, const char *type)
{
    Tcl_WideInt wide;
    unsigned long long parsed;
    const char *text;
    char *end;

    switch (RgReadInteger(obj, &wide)) {
    case RG_INTEGER:
        if (wide < 0 || (uint64_t) wide > hi) {
            return RgArgError(interp, "OverflowError", command, argnum, type);
        }
        *out = (uint64_t) wide;
        return TCL_OK;
    case RG_ABOVE_INT64:
        // Such a value is at least 2**63, so it is accepted only when the caller allows the full
        // 64 bits. The cast below restores it from its bits: -1 becomes 2**64-1.
        if (hi != UINT64_MAX) {
            return RgArgError(interp, "OverflowError", command, argnum, type);
        }
        *out = (uint64_t) wide;
        return TCL_OK;
    case RG_TOO_HIGH:
    case RG_TOO_LOW:
        return RgArgError(interp, "OverflowError", command, argnum, type);
    case RG_NOT_INTEGER:
        break;
    }
    text = Tcl_GetString(obj);
    /* Not an integer; strtoull would negate a leading minus. */
    if (*text == 0 || *text == '-') {
        return RgArgError(interp, "TypeError", command, argnum, type);
    }
    // strtoull sets errno on overflow but does not clear it on success, so an older ERANGE would
    // be mistaken for one of its own. The whole text has to be consumed: "1.5" stops at the point
    // and is a TypeError. Empty text was refused above because it would end at its terminator and
    // pass as 0.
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

    switch (RgReadInteger(obj, &wide)) {
    case RG_NOT_INTEGER:
        return RgArgError(interp, "TypeError", command, argnum, type);
    case RG_INTEGER:
        break;
    // Covers values from 2**63 up and those below -2**63; here the wrapped bits in wide are of no
    // use.
    default:
        return RgArgError(interp, "OverflowError", command, argnum, type);
    }
    *out = (int64_t) wide;
    return TCL_OK;
}

// The argument is the name of a binding query, such as 0x8894, not the buffer target. Buffer name
// 0 means that nothing is bound.
int
RuvexglBufferBound(unsigned int binding)
{
    GLint bound = 0;

    glGetIntegerv((GLenum) binding, &bound);
    return bound != 0;
}

// Decides whether an argument is a byte offset rather than pointer text. A return of 0 means "not
// an integer" and leaves *ptr untouched, so the caller goes on to read it as a pointer. In every
// other case *ptr is set, to null where the offset cannot be used. The integer 0 is a valid
// offset, although it too yields a null *ptr, so callers must go by the return value.
int
RuvexglOffsetArgument(Tcl_Obj *obj, void **ptr)
{
    Tcl_WideInt wide;

    switch (RgReadInteger(obj, &wide)) {
    case RG_NOT_INTEGER:
        return 0;
    case RG_INTEGER:
        if (wide < 0) {
            *ptr = nullptr;
            return RG_OFFSET_NEGATIVE;
        }
        break;
    case RG_TOO_LOW:
        *ptr = nullptr;
        return RG_OFFSET_NEGATIVE;
    default:
        *ptr = nullptr;
        return RG_OFFSET_TOO_LARGE;
    }
    *ptr = (void *) (uintptr_t) wide;
    return RG_OFFSET;
}

/* The target whose binding is asked, as a script binds it. */
static const char *
BindingTarget(unsigned int binding)
{
    // The cases are binding queries and the results their targets. The name is used only in an
    // error message, and the default is worded to fit the same sentence.
    switch (binding) {
    case 0x8894: return "GL_ARRAY_BUFFER";
    case 0x8895: return "GL_ELEMENT_ARRAY_BUFFER";
    case 0x8F43: return "GL_DRAW_INDIRECT_BUFFER";
    case 0x88EF: return "GL_PIXEL_UNPACK_BUFFER";
    case 0x88ED: return "GL_PIXEL_PACK_BUFFER";
    default: return "its buffer target";
    }
}

// Finishes what RuvexglOffsetArgument began: state is its nonzero result and ptr the offset it
// stored. The two bad states are reported before GL is asked anything.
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
    // An offset has meaning only while a buffer is bound; without one GL would take the number as
    // an address in the process's memory. This applies to offset 0 as well.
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

// Tries the argument as an offset first and as a pointer only if it is not an integer. For an
// offset available stays -1, since the extent behind it is not known here, and RgBlockHolds then
// lets it pass.
int
RgOffsetPointer(Tcl_Interp *interp, Tcl_Obj *obj, void **out, int64_t *available, int tag,
                unsigned int binding, const char *command, int argnum, const char *type)
{
    int state = RuvexglOffsetArgument(obj, out);

    *available = -1;
    if (state != 0) {
        return RuvexglOffsetCheck(interp, state, *out, binding, command, argnum, type);
    }
    int code = RuvexglConvertPointer(interp, obj, out, tag, available);
    if (code != 0) {
        return RuvexglPointerError(interp, code, command, argnum, type);
    }
    // A null pointer is accepted while a buffer is bound, because GL then reads it as offset 0.
    if (!*out && !RuvexglBufferBound(binding)) {
        return RgNullError(interp, command, argnum, type);
    }
    return TCL_OK;
}

// Only a length beyond the string's own is refused; equal, shorter and negative lengths pass.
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

int
RuvexglStrideError(Tcl_Interp *interp, const char *command, int argnum, const char *type)
{
    return ArgErrorText(interp, "ValueError", "negative stride ", command, argnum,
                        type);
}

int
RgNegativeCountError(Tcl_Interp *interp, const char *command, int argnum, const char *type)
{
    return ArgErrorText(interp, "ValueError", "negative count ", command, argnum, type);
}

// Gives how many values belong to a pname. The -1 at the end means "not listed here", which
// includes pnames with a single value, so it must not be used as a size; RgBlockHolds and
// RgListHolds skip their check on it.
int64_t
RgPnameCount(uint32_t pname)
{
    switch (pname) {
    case 0x0BA6: case 0x0BA7: case 0x0BA8: case 0x80B1:	/* the matrices */
    case 0x84E3: case 0x84E4: case 0x84E5: case 0x84E6:	/* transposed */
        return 16;
    case 0x1200: case 0x1201: case 0x1202: case 0x1203:	/* light colours, position */
    case 0x1600: case 0x1602:			/* emission, ambient and diffuse */
    case 0x0B53: case 0x0B66: case 0x2201:	/* light model ambient, fog, env colour */
    case 0x1004: case 0x2501: case 0x2502:	/* border colour, object and eye planes */
    case 0x8E46:				/* texture swizzle RGBA */
    case 0x0BA2: case 0x0C10: case 0x0C22: case 0x0C23:	/* viewport, scissor, clear, mask */
    case 0x0B00: case 0x0B03: case 0x0B04: case 0x0B06: case 0x0B07:	/* current ... */
    case 0x8459: case 0x0B80: case 0x8005: case 0x0DD2:	/* secondary, accum, blend, grid */
        return 4;
    case 0x1204: case 0x1603: case 0x8129: case 0x0B02:	/* spot, indexes, attenuation, normal */
        return 3;
    case 0x0B70: case 0x0D3A: case 0x0B40: case 0x0B22: case 0x0B12:	/* ranges, mode */
    case 0x846E: case 0x846D: case 0x0DD0: case 0x0DD3: case 0x825D:
        return 2;
    case 0x8641: case 0x88B7:			/* current program matrix, transposed */
        return 16;
    case 0x92BE:				/* primitive bounding box */
        return 8;
    case 0x9597: case 0x9598:			/* device and driver UUIDs (bytes) */
        return 16;
    case 0x9599:				/* device LUID (bytes) */
        return 8;
    case 0x8626: case 0x8E74:			/* current vertex attribute, outer level */
    case 0x8154: case 0x8014: case 0x8015:	/* convolution border colour, scale, bias */
    case 0x80D6: case 0x80D7:			/* colour table scale, bias */
    case 0x845F: case 0x8F12:			/* raster secondary colour, window rectangle */
        return 4;
    case 0x8267:				/* compute work group size */
        return 3;
    case 0x8E73: case 0x8891: case 0x9381:	/* inner level, depth bounds, line widths */
    case 0x8E50: case 0x9341:			/* sample position, programmable location */
        return 2;
    /* Lists as long as the implementation makes them. */
    case 0x86A3:				/* compressed texture formats */
        // The length comes from a second query that holds the number of entries, so this case and
        // the next two need a current context.
        return RgStateInteger(0x86A2);
    case 0x87FF:				/* program binary formats */
        return RgStateInteger(0x87FE);
    case 0x8DF8:				/* shader binary formats */
        return RgStateInteger(0x8DF9);
    default:
        return -1;
    }
}

/* Element sizes by RgListKind. */
static const size_t listElementSize[] = {4, 8, 4, 4, 2, 2, 1, 1, 8, 8};

/* GL reads at most this many values of a pname it is not told the size of. */
static const int64_t listPadding = 16;

RgList::~RgList()
{
    // The block may be the array inside the object itself, which must not be passed to free.
    if (allocated) {
        free(block);
    }
}

/* Whether a value is taken as a list of numbers rather than a pointer. */
static bool
LooksLikeList(Tcl_Obj *obj, int *count, Tcl_Obj ***elements)
{
    const char *text = Tcl_GetString(obj);
    double number;

    // Pointer text starts with an underscore or is NULL. It has to be sorted out first, as it
    // would also parse as a list of one word.
    if (text[0] == '_' || strcmp(text, "NULL") == 0) {
        return false;
    }
    if (Tcl_ListObjGetElements(NULL, obj, count, elements) != TCL_OK) {
        return false;
    }
    // A single word is a list only if it is a number, so "5" is a list of one and "abc" goes to
    // the pointer converter. An empty list counts as a list, and so does "1 x", whose bad element
    // is then reported by its index.
    return *count != 1 || Tcl_GetDoubleFromObj(NULL, (*elements)[0], &number) == TCL_OK;
}

/* The list's element i, converted as the element type, into the block. */
static int
ListElement(Tcl_Interp *interp, Tcl_Obj *obj, RgListKind kind, void *block, int64_t i,
            const char *command, int argnum, const char *type)
{
    int32_t i32 = 0;
    int64_t i64 = 0;
    long narrow = 0;
    uint64_t wide = 0;
    float f = 0;
    double d = 0;

    // Each case converts into a local with the range of the element type checked, and stores only
    // afterwards: 200 for a signed byte is an error, not -56. The index is not checked here; the
    // caller has sized the block for it.
    switch (kind) {
    case RG_LIST_F32:
        if (RgFloat(interp, obj, &f, command, argnum, type) != TCL_OK) return TCL_ERROR;
        ((float *) block)[i] = f;
        return TCL_OK;
    case RG_LIST_F64:
        if (RgDouble(interp, obj, &d, command, argnum, type) != TCL_OK) return TCL_ERROR;
        ((double *) block)[i] = d;
        return TCL_OK;
    case RG_LIST_I32:
        if (RgInt(interp, obj, &i32, command, argnum, type) != TCL_OK) return TCL_ERROR;
        ((int32_t *) block)[i] = i32;
        return TCL_OK;
    case RG_LIST_U32:
        if (RgUnsigned(interp, obj, UINT32_MAX, &wide, command, argnum, type) != TCL_OK) return TCL_ERROR;
        ((uint32_t *) block)[i] = (uint32_t) wide;
        return TCL_OK;
    case RG_LIST_I16:
        if (RgSigned(interp, obj, -32768, 32767, &narrow, command, argnum, type) != TCL_OK) return TCL_ERROR;
        ((int16_t *) block)[i] = (int16_t) narrow;
        return TCL_OK;
    case RG_LIST_U16:
        if (RgUnsigned(interp, obj, 65535u, &wide, command, argnum, type) != TCL_OK) return TCL_ERROR;
        ((uint16_t *) block)[i] = (uint16_t) wide;
        return TCL_OK;
    case RG_LIST_I8:
        if (RgSigned(interp, obj, -128, 127, &narrow, command, argnum, type) != TCL_OK) return TCL_ERROR;
        ((int8_t *) block)[i] = (int8_t) narrow;
        return TCL_OK;
    case RG_LIST_U8:
        if (RgUnsigned(interp, obj, 255u, &wide, command, argnum, type) != TCL_OK) return TCL_ERROR;
        ((uint8_t *) block)[i] = (uint8_t) wide;
        return TCL_OK;
    case RG_LIST_I64:
        if (RgInt64(interp, obj, &i64, command, argnum, type) != TCL_OK) return TCL_ERROR;
        ((int64_t *) block)[i] = i64;
        return TCL_OK;
    case RG_LIST_U64:
        if (RgUnsigned(interp, obj, UINT64_MAX, &wide, command, argnum, type) != TCL_OK) return TCL_ERROR;
        ((uint64_t *) block)[i] = wide;
        return TCL_OK;
    }
    return TCL_ERROR;
}

// Reads the argument either as a pointer or as a list of numbers copied into list. In the second
// case *out points into list, so list must outlive the use of *out. A list leaves available at -1:
// its length is checked by RgListHolds, that of a pointer by RgBlockHolds.
int
RgPointerOrList(Tcl_Interp *interp, Tcl_Obj *obj, void **out, int64_t *available, RgList *list,
                int tag, RgListKind kind, RgNull null, const char *command, int argnum,
                const char *type)
{
    Tcl_Obj **elements;
    int count;
    char element[64];

    *available = -1;
    if (!LooksLikeList(obj, &count, &elements)) {
        return RgPointerSpan(interp, obj, out, available, tag, null, command, argnum, type);
    }
    /*
     * Converting an element changes only that element's representation,
     * never the list's, so the elements stay valid while they are read.
     */
    size_t bytes = (size_t) (count > listPadding ? count : listPadding) * listElementSize[kind];
    // The block has room for at least 16 elements, with zeros after those given, so GL stays
    // inside it when it reads more than the script passed. Three floats take 16 * 4 = 64 bytes
    // rather than 12.
    if (bytes <= sizeof(list->local)) {
        memset(list->local, 0, sizeof(list->local));
        list->block = list->local;
    } else {
        list->block = calloc(bytes, 1);
        // Marks the block for the destructor, which also frees it when an element below fails to
        // convert.
        list->allocated = list->block != nullptr;
        if (!list->block) {
            return RgArgError(interp, "MemoryError", command, argnum, type);
        }
    }
    for (int i = 0; i < count; i++) {
        if (ListElement(interp, elements[i], kind, list->block, i, command, argnum,
                        type) != TCL_OK) {
            // The converter has already written its message; this adds which element it was,
            // counted from 0.
            snprintf(element, sizeof(element), "%d", i);
            Tcl_AppendResult(interp, ", list element ", element, (char *) NULL);
            return TCL_ERROR;
        }
    }
    // The count is the number of elements given, without the padding, so that RgListHolds measures
    // what the script wrote.
    list->count = count;
    *out = list->block;
    return TCL_OK;
}

// A null block means that the argument was a pointer, and there is nothing to check. Zeros added
// as padding do not count: 16 values asked of a list of 12 give "elements 0 to 15 outside the list
// of 12".
int
RgListHolds(Tcl_Interp *interp, const RgList *list, int64_t count, const char *command,
            int argnum, const char *type)
{
    if (!list->block || count < 0 || list->count >= count) {
        return TCL_OK;
    }
    Tcl_ResetResult(interp);
    Tcl_SetObjResult(interp, Tcl_ObjPrintf(
        "elements 0 to %lld outside the list of %lld in method '%s', argument %d of type '%s'",
        (long long) count - 1, (long long) list->count, command, argnum, type));
    Tcl_SetErrorCode(interp, "RUVEX", "POINTER", "RANGE", (char *) NULL);
    return TCL_ERROR;
}

// Like RgPointerOrList with both length checks, for callers that hold no RgList. Ownership of a
// list's block passes to the caller, who must release *temporary with free once *out is no longer
// needed; on failure *temporary is null.
int
RuvexglArrayArgument(Tcl_Interp *interp, Tcl_Obj *obj, void **out, void **temporary, int tag,
                     int kind, int64_t count, const char *command, int argnum,
                     const char *type)
{
    RgList list;
    int64_t available;

    *temporary = nullptr;
    // Both checks can run whichever way the argument was read: a pointer passes the list check and
    // a list passes the block check, as available is then -1.
    if (RgPointerOrList(interp, obj, out, &available, &list, tag, (RgListKind) kind,
                        RG_NULL_REFUSED, command, argnum, type) != TCL_OK
            || RgListHolds(interp, &list, count, command, argnum, type) != TCL_OK
            || RgBlockHolds(interp, *out, available, count, (int64_t) listElementSize[kind],
                            command, argnum, type) != TCL_OK) {
        return TCL_ERROR;
    }
    // A small list lives inside the local RgList, which ends with this function, so it must be
    // copied to the heap. The whole array is copied to keep the zero padding.
    if (list.block && !list.allocated) {
        /* The caller frees what it is given: a copy of the list's small block. */
        void *copy = malloc(sizeof(list.local));
        if (!copy) {
            return RgArgError(interp, "MemoryError", command, argnum, type);
        }
        memcpy(copy, list.local, sizeof(list.local));
        *out = copy;
        *temporary = copy;
        return TCL_OK;
    }
    *temporary = list.block;
    // Without this the destructor would free the block that has just been handed to the caller.
    list.allocated = false;
    return TCL_OK;
}

int64_t
RuvexglImageBytes(unsigned int format, unsigned int type, int64_t width, int64_t height,
                  int64_t depth, int pack)
{
    return RgImageBytes(format, type, width, height, depth, pack);
}

// Looks for the zero byte only within the known extent, so nothing beyond the block is read. A
// null pointer or an unknown extent passes.
int
RuvexglTerminated(Tcl_Interp *interp, const void *ptr, int64_t available, const char *command,
                  int argnum, const char *type)
{
    if (!ptr || available < 0 || memchr(ptr, 0, (size_t) available)) {
        return TCL_OK;
    }
    Tcl_SetObjResult(interp, Tcl_ObjPrintf(
        "no terminating zero in the block of %lld in method '%s', argument %d of type '%s'",
        (long long) available, command, argnum, type));
    Tcl_SetErrorCode(interp, "RUVEX", "POINTER", "RANGE", (char *) NULL);
    return TCL_ERROR;
}

// Only the two arrays are freed; the strings they point to belong to the elements of held, so they
// go when its reference does.
RgStringList::~RgStringList()
{
    free(strings);
    free(lengths);
    if (held) {
        Tcl_DecrRefCount(held);
    }
}

// Fills list with pointers into the strings of the list's elements, without copying the text. They
// are valid only as long as list lives, since it holds the reference that keeps the elements. On
// failure the destructor releases whatever was stored so far.
int
RgStrings(Tcl_Interp *interp, Tcl_Obj *obj, RgStringList *list, const char *command,
          int argnum, const char *type)
{
    Tcl_Obj **elements;
    int count;

    // Holding a duplicate means that a later change of the argument's own representation cannot
    // take the element array away.
    list->held = Tcl_DuplicateObj(obj);
    Tcl_IncrRefCount(list->held);
    if (Tcl_ListObjGetElements(NULL, list->held, &count, &elements) != TCL_OK) {
        return RgArgError(interp, "TypeError", command, argnum, type);
    }
    // One entry more than needed: an empty list still makes a nonzero request, for which a null
    // result can only mean lack of memory.
    list->strings = (const char **) calloc((size_t) count + 1, sizeof(*list->strings));
    list->lengths = (int *) calloc((size_t) count + 1, sizeof(*list->lengths));
    if (!list->strings || !list->lengths) {
        return RgArgError(interp, "MemoryError", command, argnum, type);
    }
    for (int i = 0; i < count; i++) {
        // The lengths are in bytes of Tcl's UTF-8 form, not in characters.
        list->strings[i] = Tcl_GetStringFromObj(elements[i], &list->lengths[i]);
    }
    list->count = count;
    return TCL_OK;
}

// A count smaller than the list is allowed and uses only its first strings.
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

// Compares the script's own lengths with the real ones, for as many strings as both count and the
// list cover. Null lengths mean there is nothing to compare and negative entries pass. The caller
// must have made sure that count integers can be read from lengths.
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

// A length of -1 means "not known yet". If the allocation fails, size is 0, and done and grow both
// return false. Members are initialised in the order of their declaration, so text has to be
// declared before size.
RgTextBuffer::RgTextBuffer() : text((char *) calloc(1024, 1)), size(text ? 1024 : 0), length(-1)
{
}

RgTextBuffer::~RgTextBuffer()
{
    free(text);
}

// To be called after GL has written into the buffer: settles length and tells whether the text
// surely fitted. A text that fills the buffer may have been cut, so in 1024 bytes a length of 1022
// is done and 1023 is not.
bool
RgTextBuffer::done()
{
    // The buffer starts out zeroed, so the scan finds the end even if nothing was written. A
    // reported length is replaced only when it is negative or goes beyond the text found.
    int32_t written = text ? (int32_t) strnlen(text, (size_t) size) : 0;

    if (length < 0 || length > written) {
        length = written;
    }
    return length < size - 1;
}

// Replaces the buffer with one four times as large and does not keep the old text, so the caller
// has to repeat the GL call after a true return. On false the old text and length remain, and
// result gives the cut text. Starting at 1024, nine steps reach the limit of 2**28.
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
    // The old length described the text just freed.
    length = -1;
    return true;
}

// Relies on the length that done has settled; before that it may still be -1, which Tcl takes as
// "up to the terminating zero".
Tcl_Obj *
RgTextBuffer::result() const
{
    return Tcl_NewStringObj(text ? text : "", text ? length : 0);
}

// A value above 2**63-1 would turn negative as a wide integer, so it is returned as decimal text:
// 2**64-1 becomes "18446744073709551615". RgReadInteger takes that text back as RG_ABOVE_INT64.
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

// Runs once for each interpreter: commands and variables belong to the interpreter, while the
// cached types are shared by the process and looked up only the first time.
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
            // The table entry's data reaches the command as its client data. No delete procedure
            // is given, so Tcl does not free it and it must outlive the command.
            Tcl_CreateObjCommand(interp, table[i].name, table[i].proc,
                                 (ClientData) table[i].data, NULL);
        }
    }
    for (int i = 0; i < rgEnumerantCount; i++) {
        const RgEnumerant &e = rgEnumerants[i];
        // An enumerant flagged as unsigned goes through RgUnsigned64Obj; one with all 64 bits set
        // would otherwise read as -1 in the script.
        Tcl_Obj *value = e.isUnsigned64 ? RgUnsigned64Obj((uint64_t) e.value)
                                        : Tcl_NewWideIntObj((Tcl_WideInt) e.value);
        // A variable that cannot be set ends the registration with Tcl's message in the result;
        // the commands created above stay in the interpreter.
        if (!Tcl_SetVar2Ex(interp, e.name, NULL, value, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG)) {
            return TCL_ERROR;
        }
    }
    return TCL_OK;
}
