/*
 * commands.h --
 *
 *	What the commands generated from the OpenGL registry share: argument
 *	conversions with the binding's messages and error codes, the entry
 *	point of the current context, strings and lists of strings.  The
 *	generated wrappers (built by tools/glregistry.py) read top to bottom
 *	as the argument count, the entry point, the conversions, the call and
 *	the result; everything they call is declared here.
 *
 *	Every conversion returns TCL_OK, or TCL_ERROR with the interpreter's
 *	result and error code set as the SWIG-made commands set them:
 *	"TypeError in method 'glUniform1f', argument 1 of type 'GLint'" and
 *	{SWIG TypeError}.
 */

#ifndef RUVEX_GL_COMMANDS_H
#define RUVEX_GL_COMMANDS_H

#include <tcl.h>
#include <stddef.h>
#include <stdint.h>

/*
 * The pointer tags of pointer arguments and results, in the order of the
 * table in ruvexgl.i.  RG_TAG_ANY is an untyped pointer ('void *'), which
 * accepts any tag and is returned as "_p_void".
 */
enum RgTag {
    RG_TAG_ANY,
    RG_TAG_FLOAT,
    RG_TAG_DOUBLE,
    RG_TAG_INT,
    RG_TAG_UINT,
    RG_TAG_SHORT,
    RG_TAG_USHORT,
    RG_TAG_SCHAR,
    RG_TAG_UCHAR,
    RG_TAG_CHAR,
    RG_TAG_INT64,
    RG_TAG_UINT64,
    RG_TAG_PVOID,
    RG_TAG_SYNC,
    RG_TAG_DEBUGPROC,
    RG_TAG_DEBUGPROCAMD,
    RG_TAG_CL_CONTEXT,
    RG_TAG_CL_EVENT,
    RG_TAG_COUNT
};

/* Whether "NULL" is accepted for a pointer argument (see glregistry.py). */
enum RgNull {
    RG_NULL_REFUSED,
    RG_NULL_ACCEPTED
};

extern "C" {
/* In the SWIG module (ruvexgl.i): the shared registry's conversions. */
int RuvexglConvertPointer(Tcl_Interp *interp, Tcl_Obj *obj, void **ptr, int tag);
Tcl_Obj *RuvexglNewPointer(void *ptr, int tag);
}

/* --- argument count -------------------------------------------------------- */

/* "Wrong number of arguments " or "Wrong # args.", the usage, the number. */
int RgArgCountError(Tcl_Interp *interp, int objc, const char *usage, int letters);

inline int
RgArgCount(Tcl_Interp *interp, int objc, const char *usage, int letters)
{
    return objc - 1 == letters ? TCL_OK : RgArgCountError(interp, objc, usage, letters);
}

/* --- errors ------------------------------------------------------------------ */

/* Sets "<class> in method '<command>', argument <n> of type '<type>'". */
int RgArgError(Tcl_Interp *interp, const char *errorClass, const char *command, int argnum,
               const char *type);

/* The ValueError of a "NULL" where the command needs memory. */
int RgNullError(Tcl_Interp *interp, const char *command, int argnum, const char *type);

/* --- scalars ------------------------------------------------------------------ */

/*
 * Integers and doubles that already hold their number are read without a
 * call into Tcl; anything else goes through the general reader.
 */
extern const Tcl_ObjType *rgIntType;
extern const Tcl_ObjType *rgDoubleType;

int RgGetWideSlow(Tcl_Obj *obj, Tcl_WideInt *wide);
int RgGetDoubleSlow(Tcl_Obj *obj, double *value);

inline int
RgGetWide(Tcl_Obj *obj, Tcl_WideInt *wide)
{
    if (obj->typePtr == rgIntType && rgIntType) {
        *wide = (Tcl_WideInt) obj->internalRep.longValue;
        return TCL_OK;
    }
    return RgGetWideSlow(obj, wide);
}

inline int
RgGetDouble(Tcl_Obj *obj, double *value)
{
    if (obj->typePtr == rgDoubleType && rgDoubleType) {
        *value = obj->internalRep.doubleValue;
        return TCL_OK;
    }
    return RgGetDoubleSlow(obj, value);
}

/* 'int', 'GLint', 'GLsizei': TypeError outside the 32-bit range. */
inline int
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

/* Signed types narrower than 32 bits: OverflowError outside lo..hi. */
int RgSigned(Tcl_Interp *interp, Tcl_Obj *obj, long lo, long hi, long *out,
             const char *command, int argnum, const char *type);

/*
 * Unsigned types up to hi: a negative integer is an OverflowError; text
 * Tcl cannot read as an integer is read as unsigned with an automatic
 * base and must be consumed entirely.
 */
int RgUnsignedSlow(Tcl_Interp *interp, Tcl_Obj *obj, uint64_t hi, uint64_t *out,
                   const char *command, int argnum, const char *type);

inline int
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

inline int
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

/* 64-bit signed integers ('GLint64', 'GLintptr', 'GLsizeiptr'). */
int RgInt64(Tcl_Interp *interp, Tcl_Obj *obj, int64_t *out, const char *command, int argnum,
            const char *type);

/* 'GLfloat': a number up to FLT_MAX in size, rounded to single precision. */
inline int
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

inline int
RgDouble(Tcl_Interp *interp, Tcl_Obj *obj, double *out, const char *command, int argnum,
         const char *type)
{
    if (RgGetDouble(obj, out) != TCL_OK) {
        return RgArgError(interp, "TypeError", command, argnum, type);
    }
    return TCL_OK;
}

/* --- pointers ------------------------------------------------------------------ */

/*
 * A pointer string with the tag, the name of an object command, or
 * "NULL" where the argument accepts it.
 */
inline int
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

/*
 * Whether a buffer is bound at the binding (GL_ARRAY_BUFFER_BINDING ...):
 * a "NULL" pointer is then offset 0 into it.  Asked only for a "NULL".
 */
extern "C" int RuvexglBufferBound(unsigned int binding);

/* --- strings ------------------------------------------------------------------ */

/* 'const GLchar *': the value's string form, with its length in bytes. */
inline const char *
RgString(Tcl_Obj *obj, int *length)
{
    return Tcl_GetStringFromObj(obj, length);
}

/*
 * A length argument that says how many bytes of a string argument GL
 * reads: negative (read to the terminating zero) or at most the string's
 * length; more would read past it.
 */
int RgStringLength(Tcl_Interp *interp, int64_t length, int available, const char *command,
                   int argnum, const char *type);

/*
 * 'const GLchar *const *': the elements of a Tcl list, as C strings that
 * stay valid while the list value is held.  The pointer array is the
 * holder's and freed with it.
 */
struct RgStringList {
    const char **strings;
    int *lengths;
    int count;

    RgStringList() : strings(nullptr), lengths(nullptr), count(0) {}
    ~RgStringList();
    RgStringList(const RgStringList &) = delete;
    RgStringList &operator=(const RgStringList &) = delete;
};

int RgStrings(Tcl_Interp *interp, Tcl_Obj *obj, RgStringList *list, const char *command,
              int argnum, const char *type);

/* A count of list elements GL reads: at most the list's length. */
int RgListCount(Tcl_Interp *interp, int64_t count, const RgStringList *list,
                const char *command, int argnum, const char *type);

/*
 * A string output: a buffer that grows until GL's answer fits.  The
 * generated ruvexGet... commands call GL with bufSize() and the buffer,
 * then ask done() whether the text fits (GL wrote fewer than bufSize()-1
 * characters) and, if not, grow() and call again.
 */
struct RgTextBuffer {
    char *text;
    int32_t size;
    int32_t length;

    RgTextBuffer();
    ~RgTextBuffer();
    RgTextBuffer(const RgTextBuffer &) = delete;
    RgTextBuffer &operator=(const RgTextBuffer &) = delete;

    int32_t bufSize() const { return size; }
    bool done();
    bool grow();
    Tcl_Obj *result() const;
};

/* --- results ------------------------------------------------------------------- */

/* Text GL returns ('const GLubyte *'); a null answer is the empty string. */
inline Tcl_Obj *
RgText(const void *text)
{
    return Tcl_NewStringObj(text ? (const char *) text : "", -1);
}

Tcl_Obj *RgUnsigned64Obj(uint64_t value);

/* --- entry points -------------------------------------------------------------- */

/*
 * The entry point of registry command `index` in the current context:
 * resolved with glXGetProcAddressARB on its first call in a context and
 * cached there.  Null, with the error set, when no context is current or
 * the context offers the function in neither its version nor its
 * extensions.
 */
void *RgEntryPoint(Tcl_Interp *interp, int index);

/* The registration of the generated commands and enumerants. */
int RgRegisterAll(Tcl_Interp *interp);

/* Generated tables (see glregistry.py). */
struct RgCommandEntry {
    const char *name;
    Tcl_ObjCmdProc *proc;
};

struct RgFunctionInfo {
    const char *name;
    int version;		/* major * 10 + minor, or 0 if in no version */
    int firstExtension;	/* into rgFunctionExtensions */
    int extensionCount;
};

struct RgEnumerant {
    const char *name;
    int64_t value;
    int isUnsigned64;	/* value holds a uint64_t */
};

extern const RgFunctionInfo rgFunctions[];
extern const int rgFunctionCount;
extern const unsigned short rgFunctionExtensions[];
extern const char *const rgExtensionNames[];	/* sorted */
extern const int rgExtensionCount;
extern const RgEnumerant rgEnumerants[];
extern const int rgEnumerantCount;
extern const RgCommandEntry *const rgCommandTables[];
extern const int rgCommandTableSizes[];
extern const int rgCommandTableCount;

#endif /* RUVEX_GL_COMMANDS_H */
