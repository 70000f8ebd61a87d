/*
 * ruvexgl.i --
 *
 *	The ruvexgl package: every function of the system's GL/gl.h and
 *	GL/glu.h as a command of the same name, every enumerant as a global
 *	variable of the same name.  Pointer parameters take the pointer
 *	strings of typed vectors (a GLfloat vector for 'const GLfloat *', any
 *	vector for 'GLvoid *'), through the registry ruvexutil shares.  The
 *	package entry is in entry.cpp.
 */

%module ruvexgl

%include "conventions.i"

%begin %{
#define SWIG_TCL_STUBS_VERSION "8.1"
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

%include "ignored.i"

/* gl.h defines APIENTRYP and GLAPIENTRYP as "*", which is no constant. */
#pragma SWIG nowarn=305
%include <GL/gl.h>
%include <GL/glu.h>
