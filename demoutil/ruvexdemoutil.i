/*
 * ruvexdemoutil.i --
 *
 *	The ruvexdemoutil package: the typed-vector commands, declared once
 *	for both packages in typed_vectors.i, then the demo utilities, in
 *	registration order.  The package entry itself is in entry.cpp;
 *	SWIG's init only registers the types and commands.
 */

%module ruvexdemoutil

%include "conventions.i"

%begin %{
#define SWIG_TCL_STUBS_VERSION "8.1"
/* Pointer arguments are checked against the block registry. */
#define RUVEX_POINTER_CHECKS 1
%}

%header %{
/*
 * entry.cpp owns the exported entries and calls the generated init in
 * their place; it binds Tk's stubs itself, after the commands exist, so
 * the generated init must not.
 */
#undef SWIG_init
#define SWIG_init RuvexdemoutilRegister
#define Ruvexdemoutil_SafeInit RuvexdemoutilRegisterSafe
#undef USE_TK_STUBS
%}

%include "typed_vectors.i"

%{
#include <malloc.h>
#include "heightmap.h"
#include "logo.h"
#include "image_reader.h"
#include "tk_present.h"
%}

/* The GL names the declarations use, so messages name them as declared. */
typedef int GLsizei;
typedef unsigned char GLubyte;

%{
/*
 * The floats the height map writes: 18 vertex and 12 texture floats per
 * square of the photo, which the two vectors' blocks must hold (when the
 * command would write them at all).
 */
static int
RuvexHeightmapBytes(Tcl_Interp *interp, const char *command, const char *photo,
                    const void *vtx, const void *tex, float resolution)
{
    int width, height, pixelSize;
    long long step, squares;

    if (!vtx || !tex || !(resolution >= 1.0f) || !ruvexPhotoSize(interp, photo, &width, &height, &pixelSize)) {
        return TCL_OK;
    }
    step = (long long) resolution;
    squares = ((width + step - 1) / step) * ((height + step - 1) / step);
    if (RuvexCheckBytes(interp, vtx, squares * 18 * (long long) sizeof(float), command, 3,
                        "void *") != TCL_OK) {
        return TCL_ERROR;
    }
    return RuvexCheckBytes(interp, tex, squares * 12 * (long long) sizeof(float), command, 4,
                           "void *");
}
%}

/* Reading a photo needs Tk: without it the command fails, naming itself. */
%exception ruvexDemoUtilPhoto2Heightmap {
    if (ruvexRequireTk(interp, "$symname") != TCL_OK
            || RuvexHeightmapBytes(interp, "$symname", arg2, arg3, arg4, arg6) != TCL_OK) {
        SWIG_fail;
    }
    $action
}
int ruvexDemoUtilPhoto2Heightmap(Tcl_Interp *interp, char *photoName, void *vtxVector,
                                 void *texVector, float flHeightScale, float flResolution);

void ruvexOglLogoRandomize(void);
void ruvexOglLogoDefine(void);
void ruvexOglLogoDraw(float progress);

%ruvex_file_name(char const *filename, "IMAGE")
%ruvex_extent_or_null(GLsizei *width, 1)
%ruvex_extent_or_null(GLsizei *height, 1)
/*
 * The pixels are a new vector of the script's, of the size the reader
 * allocated (width and height may share one vector, so they are not
 * read back).
 */
%define %ruvex_image_reader(FUNCTION)
%exception FUNCTION {
    $action
    if (result) {
        ruvexBlockAdd(result, malloc_usable_size(result), "_p_unsigned_char", NULL);
    }
}
%enddef
%ruvex_image_reader(ruvexReadRedBookImage)
%ruvex_image_reader(ruvexReadImage)
GLubyte *ruvexReadRedBookImage(char const *filename, GLsizei *width, GLsizei *height);
GLubyte *ruvexReadImage(char const *filename, GLsizei *width, GLsizei *height);
