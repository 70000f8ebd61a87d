/*
 * entry.cpp --
 *
 *	The ruvexutil package entry.  The generated init registers the type
 *	registry and the commands; around it we bind the stubs, provide the
 *	package and set the global constants in the order scripts and other
 *	packages rely on.  Loading starts nothing: Tk's stubs are bound here
 *	only when Tk is already loaded, otherwise by the first photo command
 *	after the script has loaded Tk.
 */

#include "block_join.h"
#include "kex.h"
#include "model_blocks.h"
#include "tk_present.h"
#include "ut_bool.h"

#include <tcl.h>
#include <tk.h>

extern "C" {
int RuvexutilRegister(Tcl_Interp *interp);
/* The package entries: exported, like what the public headers declare. */
#pragma GCC visibility push(default)
DLLEXPORT int Ruvexutil_Init(Tcl_Interp *interp);
DLLEXPORT int Ruvexutil_SafeInit(Tcl_Interp *interp);
#pragma GCC visibility pop
}

namespace {

struct IntConstant {
    const char *name;
    int value;
};

const IntConstant intConstants[] = {
    {"UT_False", UT_False},
    {"UT_True", UT_True},
};
const IntConstant kexConstants[] = {
    {"KEX_NONE", KEX_NONE},       {"KEX_FLAT", KEX_FLAT},   {"KEX_SMOOTH", KEX_SMOOTH},
    {"KEX_TEXTURE", KEX_TEXTURE}, {"KEX_COLOR", KEX_COLOR}, {"KEX_MATERIAL", KEX_MATERIAL},
    {"KEX_LINE", KEX_LINE},
};

/* pi as a float, widened: what the library's single-precision code uses. */
const double ruvexPi = static_cast<double>(3.14159265358979323846f);

void setIntVar(Tcl_Interp *interp, const IntConstant &c)
{
    Tcl_ObjSetVar2(interp, Tcl_NewStringObj(c.name, -1), nullptr, Tcl_NewIntObj(c.value),
                   TCL_GLOBAL_ONLY);
}

}  // namespace

int Ruvexutil_Init(Tcl_Interp *interp)
{
    if (interp == nullptr) {
        return TCL_ERROR;
    }
    if (Tcl_InitStubs(interp, "8.1", 0) == nullptr) {
        return TCL_ERROR;
    }
    if (Tcl_PkgProvide(interp, "ruvexutil", RUVEX_VERSION) != TCL_OK) {
        return TCL_ERROR;
    }
    ruvexJoinBlockRegistry();
    ruvexRecordsDefine();
    if (RuvexutilRegister(interp) != TCL_OK || ruvexPointerChecksRegister(interp) != TCL_OK) {
        return TCL_ERROR;
    }
    if (ruvexTkPresent(interp) && Tk_InitStubs(interp, "8.4", 0) == nullptr) {
        return TCL_ERROR;
    }

    for (const IntConstant &c : intConstants) {
        setIntVar(interp, c);
    }
    Tcl_ObjSetVar2(interp, Tcl_NewStringObj("M_PI", -1), nullptr, Tcl_NewDoubleObj(ruvexPi),
                   TCL_GLOBAL_ONLY);
    for (const IntConstant &c : kexConstants) {
        setIntVar(interp, c);
    }
    return TCL_OK;
}

/* A safe interpreter must not reach memory or files through pointer strings. */
int Ruvexutil_SafeInit(Tcl_Interp *interp)
{
    return ruvexRefuseSafe(interp, "ruvexutil");
}
