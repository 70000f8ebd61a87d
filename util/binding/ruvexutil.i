/*
 * ruvexutil.i --
 *
 *	The ruvexutil package: every command it registers, family by
 *	family, in registration order.  The package entry itself is in
 *	entry.cpp; SWIG's init only registers the types and commands.
 */

%module ruvexutil

%include "conventions.i"

%begin %{
#define SWIG_TCL_STUBS_VERSION "8.1"
/* Pointer arguments are checked against the block registry. */
#define RUVEX_POINTER_CHECKS 1
/* Models handed out are recorded with all they reach. */
#define RUVEX_MODEL_BLOCKS 1
%}

%header %{
/*
 * entry.cpp owns the exported entries and calls the generated init in
 * their place; it binds Tk's stubs itself, after the commands exist, so
 * the generated init must not.
 */
#undef SWIG_init
#define SWIG_init RuvexutilRegister
#define Ruvexutil_SafeInit RuvexutilRegisterSafe
#undef USE_TK_STUBS
%}

/*
 * Two tags of the shared registry that no command here declares: the
 * boolean (its values are the entry's constants, not generated ones) and
 * untyped memory.
 */
%{
#include "ut_bool.h"
%}
%ignore UT_False;
%ignore UT_True;
typedef enum UT_Bool { UT_False = 0, UT_True = 1 } UT_Bool;
%types(UT_Bool *, void *);

%include "typed_vectors.i"
%include "image.i"
%include "image_file.i"
%include "byte_order.i"
%include "random.i"
%include "model.i"
%include "model_data.i"
%include "model_gl.i"
%include "model_import.i"
%include "shapes.i"
%include "swatch.i"
%include "vecmath.i"
%include "trackball.i"
%include "arcball.i"
%include "byte_array.i"
