/*
 * entry.cpp --
 *
 *	The ruvexdemoutil package entry.  The generated init joins the shared
 *	type registry and registers the commands; around it we bind the
 *	stubs and provide the package in the order scripts rely on.  This
 *	package sets no global variables of its own.  Loading starts
 *	nothing: Tk's stubs are bound here only when Tk is already loaded,
 *	otherwise by the first photo command after the script has loaded Tk.
 */

#include <tcl.h>
#include <tk.h>

#include "block_join.h"
#include "tk_present.h"

extern "C" {
int RuvexdemoutilRegister(Tcl_Interp *interp);
/* The package entries: exported, like what the public headers declare. */
#pragma GCC visibility push(default)
DLLEXPORT int Ruvexdemoutil_Init(Tcl_Interp *interp);
DLLEXPORT int Ruvexdemoutil_SafeInit(Tcl_Interp *interp);
#pragma GCC visibility pop
}

int Ruvexdemoutil_Init(Tcl_Interp *interp)
{
    if (interp == nullptr) {
        return TCL_ERROR;
    }
    if (Tcl_InitStubs(interp, "8.1", 0) == nullptr) {
        return TCL_ERROR;
    }
    if (Tcl_PkgProvide(interp, "ruvexdemoutil", RUVEX_VERSION) != TCL_OK) {
        return TCL_ERROR;
    }
    ruvexJoinBlockRegistry();
    if (RuvexdemoutilRegister(interp) != TCL_OK || ruvexPointerChecksRegister(interp) != TCL_OK) {
        return TCL_ERROR;
    }
    if (ruvexTkPresent(interp) && Tk_InitStubs(interp, "8.4", 0) == nullptr) {
        return TCL_ERROR;
    }
    return TCL_OK;
}

/* A safe interpreter must not reach memory or files through pointer strings. */
int Ruvexdemoutil_SafeInit(Tcl_Interp *interp)
{
    return ruvexRefuseSafe(interp, "ruvexdemoutil");
}
