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
#include "heightmap.h"
#include "logo.h"
#include "image_reader.h"
#include "tk_present.h"
%}

/* The GL names the declarations use, so messages name them as declared. */
typedef int GLsizei;
typedef unsigned char GLubyte;

/* Reading a photo needs Tk: without it the command fails, naming itself. */
%exception ruvexDemoUtilPhoto2Heightmap {
    if (ruvexRequireTk(interp, "$symname") != TCL_OK) {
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
GLubyte *ruvexReadRedBookImage(char const *filename, GLsizei *width, GLsizei *height);
GLubyte *ruvexReadImage(char const *filename, GLsizei *width, GLsizei *height);
