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
int RuvexglConvertPointer(Tcl_Interp *interp, Tcl_Obj *obj, void **ptr, int tag,
                          int64_t *available);
int RuvexglPointerError(Tcl_Interp *interp, int code, const char *command, int argnum,
                        const char *type);
Tcl_Obj *RuvexglNewPointer(void *ptr, int tag);
}

extern "C" {
/*
 * For GLU's commands (ruvexgl.i): an array GLU reads `count` elements of,
 * a vector or (kind, an RgListKind) a list of numbers, checked as the
 * generated commands check theirs; *temporary is the list's block, for
 * the caller to free.  And a text GLU reads to its terminating zero,
 * which must lie inside the block (available bytes from ptr, -1 if not
 * known).
 */
int RuvexglArrayArgument(Tcl_Interp *interp, Tcl_Obj *obj, void **out, void **temporary, int tag,
                         int kind, int64_t count, const char *command, int argnum,
                         const char *type);
int RuvexglTerminated(Tcl_Interp *interp, const void *ptr, int64_t available,
                      const char *command, int argnum, const char *type);
/* RgImageBytes, for GLU's images. */
int64_t RuvexglImageBytes(unsigned int format, unsigned int type, int64_t width, int64_t height,
                          int64_t depth, int pack);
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
 * The conversions are out of line: a command then is a few calls, which
 * keeps thousands of them quick to compile, and a call costs far less
 * than the command's dispatch by Tcl.
 */

/* 'int', 'GLint', 'GLsizei': TypeError outside the 32-bit range. */
int RgInt(Tcl_Interp *interp, Tcl_Obj *obj, int32_t *out, const char *command, int argnum,
          const char *type);

/* Signed types narrower than 32 bits: OverflowError outside lo..hi. */
int RgSigned(Tcl_Interp *interp, Tcl_Obj *obj, long lo, long hi, long *out,
             const char *command, int argnum, const char *type);

/*
 * Unsigned types up to hi: a negative integer is an OverflowError; text
 * Tcl cannot read as an integer is read as unsigned with an automatic
 * base and must be consumed entirely.
 */
int RgUnsigned(Tcl_Interp *interp, Tcl_Obj *obj, uint64_t hi, uint64_t *out,
               const char *command, int argnum, const char *type);
int RgUint(Tcl_Interp *interp, Tcl_Obj *obj, uint32_t *out, const char *command, int argnum,
           const char *type);

/* 64-bit signed integers ('GLint64', 'GLintptr', 'GLsizeiptr'). */
int RgInt64(Tcl_Interp *interp, Tcl_Obj *obj, int64_t *out, const char *command, int argnum,
            const char *type);

/* 'GLfloat': a number up to FLT_MAX in size, rounded to single precision. */
int RgFloat(Tcl_Interp *interp, Tcl_Obj *obj, float *out, const char *command, int argnum,
            const char *type);
int RgDouble(Tcl_Interp *interp, Tcl_Obj *obj, double *out, const char *command, int argnum,
             const char *type);

/* --- pointers ------------------------------------------------------------------ */

/*
 * A pointer string with the tag, the name of an object command, or
 * "NULL" where the argument accepts it.
 */
int RgPointer(Tcl_Interp *interp, Tcl_Obj *obj, void **out, int tag, RgNull null,
              const char *command, int argnum, const char *type);

/*
 * The same, the pointer checked against the block registry as every
 * pointer is (a freed or forged one is {RUVEX POINTER UNKNOWN}, one into
 * a block of another type {RUVEX POINTER TYPE}); *available is the bytes
 * from it to its block's end, -1 where not known.
 */
int RgPointerSpan(Tcl_Interp *interp, Tcl_Obj *obj, void **out, int64_t *available, int tag,
                  RgNull null, const char *command, int argnum, const char *type);

/*
 * A block GL reads or writes `count` elements of `size` bytes through
 * must hold them ({RUVEX POINTER RANGE}, nothing done, otherwise).  A
 * negative count, or a block of unknown length, checks nothing.
 */
int RgBlockHolds(Tcl_Interp *interp, const void *ptr, int64_t available, int64_t count,
                 int64_t size, const char *command, int argnum, const char *type);

/*
 * Products and sums of sizes (none negative) that stop at INT64_MAX, more
 * than any block holds, instead of wrapping to a count that a small block
 * would pass or that, negative, would check nothing.
 */
inline int64_t
RgSizeTimes(int64_t a, int64_t b)
{
    int64_t r;
    return __builtin_mul_overflow(a, b, &r) ? INT64_MAX : r;
}

inline int64_t
RgSizePlus(int64_t a, int64_t b)
{
    int64_t r;
    return __builtin_add_overflow(a, b, &r) ? INT64_MAX : r;
}

/*
 * The bytes of an image GL packs or unpacks (glReadPixels, glDrawPixels,
 * glTexImage2D): width x height x depth pixels of format and type, rows
 * laid out by the pack (pack nonzero) or unpack state; a GL_BITMAP one
 * (glBitmap, the stipple) at eight pixels a byte.  -1 for a format or
 * type the table does not know.
 */
int64_t RgImageBytes(uint32_t format, uint32_t type, int64_t width, int64_t height,
                     int64_t depth, int pack);

/*
 * A GL function as Mesa's dispatch offers it, so that what is read for a
 * check is none of the script's calls in a trace (libGL's where Mesa's
 * dispatch is not loaded); null when neither has it.
 */
void *RgUntraced(const char *name);

/* An integer of GL state, read untraced (GL_NUM_COMPRESSED_TEXTURE_FORMATS). */
int64_t RgStateInteger(uint32_t pname);

/* Bytes of one pixel of format and type (glClearBufferData); -1 when not known. */
int64_t RgPixelBytes(uint32_t format, uint32_t type);

/*
 * Lengths that depend on GL's state or on several arguments
 * (state_lengths.cpp); each is -1, checking nothing, where GL refuses the
 * arguments itself.
 */

/* The bytes of n values of a GL type (glCallLists names, glDrawElements indices). */
int64_t RgTypedBytes(int64_t n, uint32_t type);

extern "C" {
/*
 * The bytes GLU reads of a NURBS or trimming curve's or surface's control
 * points (gluNurbsCurve, gluNurbsSurface, gluPwlCurve): uPoints x vPoints
 * points of the type's components, strides apart; -1 where GLU refuses
 * the call, -2 for a negative stride (RuvexglStrideError).
 */
int64_t RuvexglNurbsBytes(int64_t uPoints, int64_t uStride, int64_t vPoints, int64_t vStride,
                          unsigned int type);

/* The ValueError of a negative stride. */
int RuvexglStrideError(Tcl_Interp *interp, const char *command, int argnum, const char *type);
}

/*
 * The bytes of count draw records of size bytes, stride apart (0: packed)
 * that glMultiDrawArraysIndirect and its kin read.
 */
int64_t RgIndirectBytes(int64_t count, int64_t stride, int64_t size);

/*
 * The elements of size bytes that count values stride bytes apart reach
 * (glMultiModeDrawArraysIBM's modes); stride 0 reads one value again.
 */
int64_t RgStridedCount(int64_t count, int64_t stride, int64_t size);

/*
 * The values glMap1 and glMap2 read: (uorder-1) x ustride + (vorder-1) x
 * vstride + the target's components (glMap1: vorder 1).
 */
int64_t RgMapValues(uint32_t target, int64_t ustride, int64_t uorder, int64_t vstride,
                    int64_t vorder);

/* The values glGetMap writes for a target and query (GL_COEFF: by the map's order). */
int64_t RgMapQueryCount(uint32_t target, uint32_t query);

/* The values glGetPixelMap writes: the map's size. */
int64_t RgPixelMapCount(uint32_t map);

/* How a texture image query names its texture. */
enum RgTextureBy {
    RG_TEXTURE_BOUND,		/* target, of the active unit (glGetTexImage) */
    RG_TEXTURE_NAMED,		/* texture and target (glGetTextureImageEXT) */
    RG_TEXTURE_UNIT		/* texture unit and target (glGetMultiTexImageEXT) */
};

/*
 * Whether the target names one texture image (GL_TEXTURE_2D, a cube map
 * face ...), as the image queries and the level query take it.
 */
bool RgImageTarget(uint32_t target);

/*
 * A parameter of a texture level (GL_TEXTURE_WIDTH ...), read untraced;
 * only for an image target and a level of 0 to 31, which GL takes.
 */
int64_t RgTexLevelParameter(RgTextureBy by, uint32_t object, uint32_t target, int32_t level,
                            uint32_t pname);

/*
 * The bytes a texture level's image packs into by the pack state
 * (glGetTexImage), or its compressed size (format 0: glGetCompressedTexImage);
 * the level asked of GL first.
 */
int64_t RgTexLevelBytes(RgTextureBy by, uint32_t object, uint32_t target, int32_t level,
                        uint32_t format, uint32_t type);

/*
 * Checked mode: the texture level must have an image (Mesa 22.3 ends the
 * process on glMultiTexSubImage2DEXT into none, and on
 * glGetCompressedTextureImageEXT of a target that names no image);
 * {RUVEX GL VALUE command} otherwise.  targetArg is the target's
 * argument number; the level's follows it.
 */
int RuvexglTextureImageCheck(Tcl_Interp *interp, RgTextureBy by, uint32_t object,
                             uint32_t target, int32_t level, const char *command, int targetArg);

/*
 * The values glGetUniformfv and its kin write: the components of the
 * uniform at the location (16 for a mat4), found among the program's
 * uniforms (GL 4.3's resource query).
 */
int64_t RgUniformValues(uint32_t program, int32_t location);

/*
 * The bytes glGetProgramStringARB writes (program 0) or
 * glGetNamedProgramStringEXT: the program's GL_PROGRAM_LENGTH_ARB.
 */
int64_t RgProgramStringBytes(uint32_t program, uint32_t target, uint32_t pname);

/* The values glGetActiveUniformBlockiv writes for pname. */
int64_t RgBlockQueryCount(uint32_t program, uint32_t block, uint32_t pname);

/*
 * A const input array of numbers also takes a Tcl list of numbers: it is
 * converted once, element by element with the conversion of the declared
 * element type, into a zero-filled block that lives as long as the
 * command (RgList frees it).  A value that is "NULL" or a pointer string
 * (starting with "_"), or a one-word value that is no number (an object
 * command's name), is a pointer as before.  Outputs take no lists.
 */
enum RgListKind {
    RG_LIST_F32, RG_LIST_F64, RG_LIST_I32, RG_LIST_U32, RG_LIST_I16, RG_LIST_U16,
    RG_LIST_I8, RG_LIST_U8, RG_LIST_I64, RG_LIST_U64
};

struct RgList {
    void *block;	/* null unless a list was given */
    int64_t count;	/* its elements */
    bool allocated;	/* block is on the heap, not `local` */
    alignas(8) unsigned char local[128];	/* a list of up to 16 elements */

    RgList() : block(nullptr), count(0), allocated(false) {}
    ~RgList();
    RgList(const RgList &) = delete;
    RgList &operator=(const RgList &) = delete;
};

int RgPointerOrList(Tcl_Interp *interp, Tcl_Obj *obj, void **out, int64_t *available,
                    RgList *list, int tag, RgListKind kind, RgNull null, const char *command,
                    int argnum, const char *type);

/*
 * A list given for an array GL reads `count` elements of must have that
 * many ({RUVEX POINTER RANGE} otherwise).  A negative count (a pname
 * RgPnameCount does not list) checks nothing: the block is padded so that
 * GL, reading at most 16 such values, stays inside it.
 */
int RgListHolds(Tcl_Interp *interp, const RgList *list, int64_t count, const char *command,
                int argnum, const char *type);

/*
 * How many values a pname-sized array holds, for the pnames of several
 * values (glLightfv's GL_POSITION: 4, glGetIntegerv's GL_VIEWPORT: 4,
 * GL_MODELVIEW_MATRIX: 16); -1 for any other, which is then not checked.
 */
int64_t RgPnameCount(uint32_t pname);

/* The same, 1 for a pname it does not list: a query writes at least one. */
inline int64_t
RgPnameAtLeastOne(uint32_t pname)
{
    int64_t count = RgPnameCount(pname);

    return count < 0 ? 1 : count;
}

/* The ValueError of a negative count or size GL would read or write by. */
int RgNegativeCountError(Tcl_Interp *interp, const char *command, int argnum, const char *type);

/*
 * Whether a buffer is bound at the binding (GL_ARRAY_BUFFER_BINDING ...):
 * a "NULL" pointer or an integer is then an offset into it.  Asked only
 * for those.
 */
extern "C" int RuvexglBufferBound(unsigned int binding);

/*
 * Pointer arguments that GL reads as an offset into a bound buffer also
 * take a non-negative integer, the offset in bytes.  What
 * RuvexglOffsetArgument made of a value: 0 (not an integer: a pointer
 * string or "NULL"), or one of these.
 */
enum RgOffset {
    RG_OFFSET = 1,
    RG_OFFSET_NEGATIVE = -1,
    RG_OFFSET_TOO_LARGE = -2
};

extern "C" {
/* The RgOffset of a value; for RG_OFFSET, the offset as a pointer in *ptr. */
int RuvexglOffsetArgument(Tcl_Obj *obj, void **ptr);

/*
 * An integer given as an offset: a ValueError when negative, an
 * OverflowError beyond 2**63-1, and {RUVEX GL NOBUFFER command} when no
 * buffer is bound at the binding (GL would read or write client memory at
 * that address).  Used by the SWIG commands of gl.h too.
 */
int RuvexglOffsetCheck(Tcl_Interp *interp, int state, const void *ptr, unsigned int binding,
                       const char *command, int argnum, const char *type);
}

/*
 * A pointer argument that is an offset while a buffer is bound at the
 * binding: a pointer string with the tag; an integer or "NULL" (offset 0)
 * only while that buffer is bound.
 */
int RgOffsetPointer(Tcl_Interp *interp, Tcl_Obj *obj, void **out, int64_t *available, int tag,
                    unsigned int binding, const char *command, int argnum, const char *type);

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
 * 'const GLchar *const *': the elements of a Tcl list, as C strings.  The
 * holder keeps a copy of the list, so the strings stay valid even if a
 * later argument of the same value changes its representation; it frees
 * the copy and the pointer array with itself.
 */
struct RgStringList {
    const char **strings;
    int *lengths;
    int count;
    Tcl_Obj *held;

    RgStringList() : strings(nullptr), lengths(nullptr), count(0), held(nullptr) {}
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
 * The lengths array beside a list of strings (glShaderSource): each of
 * the first `count` lengths GL reads is negative (to the end) or at most
 * its string's length.  A null array passes.
 */
int RgListLengths(Tcl_Interp *interp, const void *lengths, int64_t count,
                  const RgStringList *list, const char *command, int argnum, const char *type);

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

/* --- checked mode ---------------------------------------------------------------- */

/*
 * `ruvexglErrors on` (checking.cpp): before the call each GLenum argument
 * is checked against its gl.xml group, after it glGetError is asked,
 * except between glBegin and glEnd.  The state is per interpreter; with
 * no interpreter checking, RuvexglChecking costs one test of a global.
 * The SWIG module (C) calls the same functions.
 */
extern "C" {
extern int ruvexglCheckedInterps;	/* interpreters with checking on (atomic) */
int RuvexglCheckingOn(Tcl_Interp *interp);

/* {RUVEX GL ENUM group command} unless the value is in the group (-1: none). */
int RuvexglEnumArg(Tcl_Interp *interp, unsigned int value, int group, const char *command,
                   int argnum, const char *type);

/* {RUVEX GL ERROR GL_INVALID_ENUM command} for what glGetError reports. */
int RuvexglAfterCall(Tcl_Interp *interp, const char *command);
void RuvexglBegan(Tcl_Interp *interp);
int RuvexglAfterEnd(Tcl_Interp *interp, const char *command);

/* glVertexAttribs*NV: attributes index .. index + count - 1 exist (Mesa
 * ends the process past them). */
int RuvexglAttribRangeCheck(Tcl_Interp *interp, uint32_t index, int32_t count,
                            const char *command);

/* glInvalidateTexSubImage: an existing texture, and a level it has (see
 * glregistry.py). */
int RuvexglTextureLevelCheck(Tcl_Interp *interp, uint32_t texture, int32_t level,
                             const char *command, int argnum);
}

inline bool
RuvexglChecking(Tcl_Interp *interp)
{
    return __atomic_load_n(&ruvexglCheckedInterps, __ATOMIC_RELAXED) != 0
        && RuvexglCheckingOn(interp);
}

/* The commands ruvexglErrors and ruvexglEnumName. */
int RgRegisterChecking(Tcl_Interp *interp);

/* Generated groups (glregistry_enums.cpp), and every name by value. */
enum RgGroupKind {
    RG_GROUP_LISTED,		/* the values listed */
    RG_GROUP_TEXTURE_UNITS	/* GL_TEXTURE0 + i, i below the context's units */
};

struct RgEnumGroup {
    const char *name;
    int first;		/* into rgEnumGroupValues, sorted */
    int count;
    int kind;		/* RgGroupKind */
};

struct RgEnumName {
    const char *name;
    uint64_t value;
};

extern const RgEnumGroup rgEnumGroups[];
extern const int rgEnumGroupCount;
extern const uint32_t rgEnumGroupValues[];
/* By value; the names of one value core first (see glregistry.py). */
extern const RgEnumName rgEnumNames[];
extern const int rgEnumNameCount;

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

/*
 * Generated tables (see glregistry.py).  Most commands share a wrapper
 * with the others of their signature; theirs is an RgCommand, their
 * command's client data.
 */
struct RgParam {
    const char *type;	/* as messages name it */
    int tag;		/* RgTag of a pointer argument */
    int null;		/* RgNull of a pointer argument */
    int group;		/* rgEnumGroups index of a GLenum argument, or -1 */
};

struct RgCommand {
    const char *name;
    const char *usage;
    int index;		/* into rgFunctions */
    int resultTag;	/* RgTag of a pointer result */
    const RgParam *params;
};

struct RgCommandEntry {
    const char *name;
    Tcl_ObjCmdProc *proc;
    const RgCommand *data;	/* null for a wrapper of its own */
};

struct RgFunctionInfo {
    const char *name;
    int version;		/* major * 10 + minor, or 0 if in no version */
    int firstExtension;	/* into rgFunctionExtensions */
    int extensionCount;
    void *direct;		/* gl.h's functions: libGL's export, else null */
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

/*
 * The function a command calls: gl.h's are linked (libGL dispatches them
 * to whatever context is current, as for any program linked with it),
 * the others resolved in the current context.
 */
inline void *
RgEntry(Tcl_Interp *interp, int index)
{
    void *direct = rgFunctions[index].direct;

    return direct ? direct : RgEntryPoint(interp, index);
}

#endif /* RUVEX_GL_COMMANDS_H */
