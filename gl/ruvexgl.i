/*
 * ruvexgl.i --
 *
 *	The ruvexgl package's SWIG half: every function of the system's
 *	GL/glu.h as a command of the same name, every GLU enumerant as a
 *	global variable; the 64-bit vectors; the conversions of pointer
 *	strings through the registry ruvexutil shares, for the commands of
 *	gl.h and the OpenGL registry, which tools/glregistry.py generates.
 *	The package entry is in entry.cpp.
 */

%module ruvexgl

%include "conventions.i"

%begin %{
#define SWIG_TCL_STUBS_VERSION "8.1"
/* Pointer arguments are checked against the block registry. */
#define RUVEX_POINTER_CHECKS 1
%}

%header %{
/*
 * entry.cpp owns the exported entry and calls the generated init in its
 * place.  The package needs no Tk; the generated safe entry is renamed
 * so that a safe interpreter cannot load raw GL memory access.
 */
#undef SWIG_init
#define SWIG_init RuvexglRegister
#define Ruvexgl_SafeInit RuvexglRegisterSafe
#undef USE_TK_STUBS

#include <GL/gl.h>
#include <GL/glu.h>
%}

/*
 * Enumerants are set as integers of their C value: 0xFFFFFFFF
 * (GL_ALL_ATTRIB_BITS) is 4294967295, which a GLbitfield argument
 * accepts, not the -1 an int conversion would give.
 */
%typemap(constcode, noblock=1) int {
    SWIG_Tcl_SetConstantObj(interp, "$symname", Tcl_NewWideIntObj((Tcl_WideInt) ($value)));
}

/* The strings GL and GLU return are text, not byte pointers. */
%typemap(out, noblock=1) const GLubyte * {
    Tcl_SetObjResult(interp, Tcl_NewStringObj($1 ? (const char *) $1 : "", -1));
}

/*
 * The registry commands (gl/commands.h) convert pointers through this
 * module's registry.  Their tags, in the order of enum RgTag; each is
 * registered here so that pointer strings of that tag are known.
 */
%types(float *, double *, int *, unsigned int *, short *, unsigned short *, signed char *,
       unsigned char *, char *, void **, void *);
%types(struct __GLsync *, GLDEBUGPROC *, GLDEBUGPROCAMD *, struct _cl_context *,
       struct _cl_event *);
%include "vectors64.i"

%wrapper %{
static swig_type_info *
RuvexglTagType(int tag)
{
    switch (tag) {
    case 1: return SWIGTYPE_p_float;
    case 2: return SWIGTYPE_p_double;
    case 3: return SWIGTYPE_p_int;
    case 4: return SWIGTYPE_p_unsigned_int;
    case 5: return SWIGTYPE_p_short;
    case 6: return SWIGTYPE_p_unsigned_short;
    case 7: return SWIGTYPE_p_signed_char;
    case 8: return SWIGTYPE_p_unsigned_char;
    case 9: return SWIGTYPE_p_char;
    case 10: return SWIGTYPE_p_long_long;
    case 11: return SWIGTYPE_p_unsigned_long_long;
    case 12: return SWIGTYPE_p_p_void;
    case 13: return SWIGTYPE_p___GLsync;
    case 14: return SWIGTYPE_p_GLDEBUGPROC;
    case 15: return SWIGTYPE_p_GLDEBUGPROCAMD;
    case 16: return SWIGTYPE_p__cl_context;
    case 17: return SWIGTYPE_p__cl_event;
    default: return 0;
    }
}

/*
 * 0 for a pointer of the tag (or "NULL"), else the conversion's code
 * (RuvexglPointerError's).  *available: the bytes from the pointer to
 * its block's end, or -1 where not known ("NULL", or a pointer the
 * registry does not know taken on trust under ruvexPointerChecks off).
 * A GLsync is a name GL looks up itself, never memory read through:
 * it is not looked for among the blocks.
 */
int
RuvexglConvertPointer(Tcl_Interp *interp, Tcl_Obj *obj, void **ptr, int tag, int64_t *available)
{
    RuvexSpan span;
    int code;

    *available = -1;
    if (tag == 13) {
        code = SWIG_Tcl_ConvertPtr(interp, obj, ptr, RuvexglTagType(tag), 0);
        return SWIG_IsOK(code) ? 0 : code;
    }
    code = RuvexConvertPtrSpan(interp, obj, ptr, RuvexglTagType(tag), 0, &span);
    if (!SWIG_IsOK(code)) {
        return code ? code : SWIG_ERROR;
    }
    if (*ptr && span.known) {
        *available = (int64_t) (span.hi - (uintptr_t) *ptr);
    }
    return 0;
}

/* The error of a failed conversion: SWIG's class, or the pointer checks' words and codes. */
int
RuvexglPointerError(Tcl_Interp *interp, int code, const char *command, int argnum,
                    const char *type)
{
    Tcl_Obj *message = Tcl_ObjPrintf("in method '%s', argument %d of type '%s'", command,
                                     argnum, type);

    Tcl_IncrRefCount(message);
    RuvexError(interp, SWIG_ArgError(code), Tcl_GetString(message));
    Tcl_DecrRefCount(message);
    return TCL_ERROR;
}

Tcl_Obj *
RuvexglNewPointer(void *ptr, int tag)
{
    return SWIG_NewPointerObj(ptr, tag ? RuvexglTagType(tag) : SWIGTYPE_p_void, 0);
}
%}

/*
 * gl.h's commands and enumerants are generated with the registry's
 * (tools/glregistry.py), one conversion path for every GL command; its
 * declarations are read here only for the types GLU's use.
 */
%rename("$ignore", regextarget=1) "^gl[A-Z]";
%rename("$ignore", regextarget=1) "^GL_";
/* gl.h defines APIENTRYP and GLAPIENTRYP as "*", which is no constant. */
#pragma SWIG nowarn=305
%include <GL/gl.h>

/*
 * Checked mode (checking.cpp): GLU's commands, below, check glGetError
 * after the call, as the generated commands do.
 */
%header %{
extern int ruvexglCheckedInterps;
int RuvexglCheckingOn(Tcl_Interp *interp);
int RuvexglAfterCall(Tcl_Interp *interp, const char *command);

static inline int
RuvexglChecking(Tcl_Interp *interp)
{
    return __atomic_load_n(&ruvexglCheckedInterps, __ATOMIC_RELAXED) != 0
        && RuvexglCheckingOn(interp);
}
%}

/*
 * GLU reads or writes through every pointer it is given but the data and
 * callbacks it only hands on, so "NULL" is refused for all others.  Set
 * after gl.h, these apply to GLU's declarations only.
 */
%ruvex_nonnull(GLUquadric *)
%ruvex_nonnull(GLUtesselator *)
%ruvex_nonnull(GLUnurbs *)
%ruvex_nonnull(const GLubyte *extName)
%ruvex_nonnull(const GLubyte *extString)
%ruvex_nonnull(const void *data)
%ruvex_nonnull(const void *dataIn)
%ruvex_nonnull(GLvoid *dataOut)
%ruvex_nonnull(GLfloat *)
%ruvex_nonnull(const GLfloat *)
%ruvex_nonnull(GLdouble *)
%ruvex_nonnull(const GLdouble *)
%ruvex_nonnull(GLint *)
%ruvex_nonnull(const GLint *)

/*
 * What GLU reads or writes through its arrays: the matrices (16 values)
 * and viewports (4) of gluProject and its kin, given as vectors or, the
 * inputs, as lists of numbers (arguments.cpp); the outputs of one value;
 * the three coordinates of a tessellated vertex, which GLU keeps until
 * gluTessEndPolygon (a vector, no list); texts read to their zero byte.
 */
%header %{
int RuvexglArrayArgument(Tcl_Interp *interp, Tcl_Obj *obj, void **out, void **temporary, int tag,
                         int kind, int64_t count, const char *command, int argnum,
                         const char *type);
int RuvexglTerminated(Tcl_Interp *interp, const void *ptr, int64_t available,
                      const char *command, int argnum, const char *type);
%}
%define %ruvexgl_glu_array(PARAM, TAG, KIND, COUNT)
%typemap(in, noblock=1) PARAM (void *temporary = 0) {
    if (RuvexglArrayArgument(interp, $input, (void **) &$1, &temporary, TAG, KIND, COUNT,
                             "$symname", $argnum, "$type") != TCL_OK) {
        SWIG_fail;
    }
}
%typemap(freearg, noblock=1) PARAM {
    free(temporary$argnum);
}
%enddef
/* Tags 1 float, 2 double, 3 int; kinds 0 float, 1 double, 2 int (commands.h). */
%ruvexgl_glu_array(const GLdouble *model, 2, 1, 16)
%ruvexgl_glu_array(const GLdouble *proj, 2, 1, 16)
%ruvexgl_glu_array(const GLint *view, 3, 2, 4)
%ruvexgl_glu_array(const GLfloat *model, 1, 0, 16)
%ruvexgl_glu_array(const GLfloat *perspective, 1, 0, 16)
%ruvex_extent(GLint *viewport, 4)
%ruvex_extent(GLdouble *location, 3)
%ruvex_extent(GLdouble *winX, 1)
%ruvex_extent(GLdouble *winY, 1)
%ruvex_extent(GLdouble *winZ, 1)
%ruvex_extent(GLdouble *objX, 1)
%ruvex_extent(GLdouble *objY, 1)
%ruvex_extent(GLdouble *objZ, 1)
%ruvex_extent(GLdouble *objW, 1)
%define %ruvexgl_glu_text(PARAM)
%typemap(in, noblock=1) PARAM (void *argp = 0, int res = 0, RuvexSpan span) {
    res = RuvexConvertPtrSpan(interp, $input, &argp, $descriptor, 0, &span);
    if (!SWIG_IsOK(res)) {
        %argument_fail(res, "$type", $symname, $argnum);
    }
    $1 = ($ltype) argp;
}
%typemap(check, noblock=1) PARAM {
    if (!$1) {
        %argument_nullref("$type", $symname, $argnum);
    }
    if (RuvexglTerminated(interp, $1, span$argnum.known
                          ? (int64_t) (span$argnum.hi - (uintptr_t) $1) : -1,
                          "$symname", $argnum, "$type") != TCL_OK) {
        SWIG_fail;
    }
}
%enddef
%ruvexgl_glu_text(const GLubyte *extName)
%ruvexgl_glu_text(const GLubyte *extString)

/*
 * The images GLU reads (by GL's unpack state, as GLU does) and writes (by
 * the pack state) must fit their vectors; an unknown format or type
 * checks nothing.  Checked before the call, with checked mode's test
 * after it as for every GLU command.
 */
%header %{
int64_t RuvexglImageBytes(unsigned int format, unsigned int type, int64_t width, int64_t height,
                          int64_t depth, int pack);
%}
%define %ruvexgl_glu_image(NAME, CHECKS)
%exception NAME {
    {
        const int checked = RuvexglChecking(interp);
        CHECKS
        $action
        if (checked && RuvexglAfterCall(interp, "$symname") != TCL_OK) SWIG_fail;
    }
}
%enddef
%define %ruvexgl_image_check(DATA, NUM, TYPE, FORMAT, PIXELTYPE, WIDTH, HEIGHT, DEPTH, PACK)
if (RuvexCheckBytes(interp, DATA, (long long) RuvexglImageBytes(FORMAT, PIXELTYPE, WIDTH, HEIGHT,
                    DEPTH, PACK), "$symname", NUM, TYPE) != TCL_OK) SWIG_fail;
%enddef
%ruvexgl_glu_image(gluBuild1DMipmaps,
    %ruvexgl_image_check(arg6, 6, "void const *", arg4, arg5, arg3, 1, 1, 0))
%ruvexgl_glu_image(gluBuild2DMipmaps,
    %ruvexgl_image_check(arg7, 7, "void const *", arg5, arg6, arg3, arg4, 1, 0))
%ruvexgl_glu_image(gluBuild3DMipmaps,
    %ruvexgl_image_check(arg8, 8, "void const *", arg6, arg7, arg3, arg4, arg5, 0))
%ruvexgl_glu_image(gluBuild1DMipmapLevels,
    %ruvexgl_image_check(arg9, 9, "void const *", arg4, arg5, arg3, 1, 1, 0))
%ruvexgl_glu_image(gluBuild2DMipmapLevels,
    %ruvexgl_image_check(arg10, 10, "void const *", arg5, arg6, arg3, arg4, 1, 0))
%ruvexgl_glu_image(gluBuild3DMipmapLevels,
    %ruvexgl_image_check(arg11, 11, "void const *", arg6, arg7, arg3, arg4, arg5, 0))
%ruvexgl_glu_image(gluScaleImage,
    %ruvexgl_image_check(arg5, 5, "void const *", arg1, arg4, arg2, arg3, 1, 0)
    %ruvexgl_image_check(arg9, 9, "GLvoid *", arg1, arg8, arg6, arg7, 1, 1))
/*
 * NURBS: the knots (as many as the count says) and the control points (by
 * the counts less the orders, the strides and the type); a property read
 * back is one value.
 */
%header %{
int64_t RuvexglNurbsBytes(int64_t uPoints, int64_t uStride, int64_t vPoints, int64_t vStride,
                          unsigned int type);
int RuvexglStrideError(Tcl_Interp *interp, const char *command, int argnum, const char *type);
%}
%define %ruvexgl_points_check(DATA, NUM, STRIDENUM, UPOINTS, USTRIDE, VPOINTS, VSTRIDE, MAPTYPE)
{
    long long bytes = (long long) RuvexglNurbsBytes(UPOINTS, USTRIDE, VPOINTS, VSTRIDE, MAPTYPE);
    if (bytes == -2) {
        RuvexglStrideError(interp, "$symname", STRIDENUM, "GLint");
        SWIG_fail;
    }
    if (RuvexCheckBytes(interp, DATA, bytes, "$symname", NUM, "GLfloat *") != TCL_OK) SWIG_fail;
}
%enddef
%ruvexgl_glu_image(gluNurbsCurve,
    if (RuvexCheckBytes(interp, arg3, (long long) arg2 * 4, "$symname", 3, "GLfloat *") != TCL_OK) SWIG_fail;
    %ruvexgl_points_check(arg5, 5, 4, (int64_t) arg2 - arg6, arg4, 1, 0, arg7))
%ruvexgl_glu_image(gluNurbsSurface,
    if (RuvexCheckBytes(interp, arg3, (long long) arg2 * 4, "$symname", 3, "GLfloat *") != TCL_OK) SWIG_fail;
    if (RuvexCheckBytes(interp, arg5, (long long) arg4 * 4, "$symname", 5, "GLfloat *") != TCL_OK) SWIG_fail;
    %ruvexgl_points_check(arg8, 8, 6, (int64_t) arg2 - arg9, arg6, (int64_t) arg4 - arg10, arg7, arg11))
%ruvexgl_glu_image(gluPwlCurve,
    %ruvexgl_points_check(arg3, 3, 4, arg2, arg4, 1, 0, arg5))
%ruvexgl_glu_image(gluGetNurbsProperty,
    if (RuvexCheckBytes(interp, arg3, 4, "$symname", 3, "GLfloat *") != TCL_OK) SWIG_fail;)
%ruvexgl_glu_image(gluGetTessProperty,
    if (RuvexCheckBytes(interp, arg3, 8, "$symname", 3, "GLdouble *") != TCL_OK) SWIG_fail;)
%exception {
    {
        const int checked = RuvexglChecking(interp);
        $action
        if (checked && RuvexglAfterCall(interp, "$symname") != TCL_OK) SWIG_fail;
    }
}
/*
 * GLU's objects are blocks of the registry from their new command to
 * their delete command (one byte: what they hold is GLU's), so that a
 * deleted or forged one is refused.
 */
%define %ruvexgl_glu_object(TYPE, NEW, DELETE)
%typemap(ret, noblock=1) TYPE *NEW {
    if ($1 && ruvexBlockAdd($1, 1, "_p_" #TYPE, NULL) != RUVEX_BLOCK_OK) {
        DELETE($1);
        Tcl_SetObjResult(interp, Tcl_NewStringObj("NULL", -1));
    }
}
%exception DELETE {
    {
        const int checked = RuvexglChecking(interp);
        ruvexBlockRemove(arg1);
        $action
        if (checked && RuvexglAfterCall(interp, "$symname") != TCL_OK) SWIG_fail;
    }
}
%enddef
%ruvexgl_glu_object(GLUquadric, gluNewQuadric, gluDeleteQuadric)
%ruvexgl_glu_object(GLUtesselator, gluNewTess, gluDeleteTess)
%ruvexgl_glu_object(GLUnurbs, gluNewNurbsRenderer, gluDeleteNurbsRenderer)

%include <GL/glu.h>
%exception;
