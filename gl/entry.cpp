/*
 * entry.cpp --
 *
 *	The ruvexgl package entry.  It needs Tcl alone: the SWIG init
 *	registers the type registry (joining ruvexutil's when that is
 *	loaded), the commands and enumerant variables of GL/gl.h and
 *	GL/glu.h; then come those the OpenGL registry adds, and
 *	ruvexglContext for offscreen contexts, and ruvexPointerChecks as
 *	ruvexutil has it (the registry of blocks is the same).
 *
 *	There is no safe entry: the commands read and write memory at any
 *	address a script names, which a safe interpreter must not reach.
 */

#include <tcl.h>

#include "block_join.h"
#include "commands.h"
#include "offscreen.h"

extern "C" {
int RuvexglRegister(Tcl_Interp *interp);
int RuvexglWrapMapCommands(Tcl_Interp *interp);
/* The package entries: exported, like what the public headers declare. */
#pragma GCC visibility push(default)
DLLEXPORT int Ruvexgl_Init(Tcl_Interp *interp);
#pragma GCC visibility pop
}

int Ruvexgl_Init(Tcl_Interp *interp)
{
    if (interp == nullptr) {
        return TCL_ERROR;
    }
    if (Tcl_InitStubs(interp, "8.1", 0) == nullptr) {
        return TCL_ERROR;
    }
    if (Tcl_PkgProvide(interp, "ruvexgl", RUVEX_VERSION) != TCL_OK) {
        return TCL_ERROR;
    }
    if (RuvexglRegister(interp) != TCL_OK) {
        return TCL_ERROR;
    }
    if (RgRegisterAll(interp) != TCL_OK) {
        return TCL_ERROR;
    }
    if (RgOffscreenRegister(interp) != TCL_OK) {
        return TCL_ERROR;
    }
    if (RgRegisterChecking(interp) != TCL_OK) {
        return TCL_ERROR;
    }
    if (RuvexglWrapMapCommands(interp) != TCL_OK) {
        return TCL_ERROR;
    }
    return ruvexPointerChecksRegister(interp);
}
