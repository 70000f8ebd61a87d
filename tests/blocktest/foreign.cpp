/*
 * foreign.cpp --
 *
 *	A test-only extension that hands blocks of its own to scripts, the
 *	way a native extension built on ruvex would: recorded with
 *	Ruvex_RegisterBlock, or not recorded at all.  Built with the tests,
 *	never installed.  Commands, in the namespace ::foreign:
 *	  make n        n zero floats, recorded; their pointer string
 *	  release p     forgets and frees what make made
 *	  unrecorded n  n zero floats nobody records; their pointer string
 */

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tcl.h>

#include "ruvex_blocks.h"

namespace {

Tcl_Obj *pointerString(void *p)
{
    unsigned char bytes[sizeof(p)];
    char text[2 * sizeof(p) + 16];
    std::memcpy(bytes, &p, sizeof(p));
    char *out = text;
    *out++ = '_';
    for (unsigned char b : bytes) {
        out += std::snprintf(out, 3, "%02x", b);
    }
    std::strcpy(out, "_p_float");
    return Tcl_NewStringObj(text, -1);
}

void *pointerOf(Tcl_Obj *obj)
{
    const char *text = Tcl_GetString(obj);
    unsigned char bytes[sizeof(void *)];
    void *p = nullptr;
    if (text[0] != '_' || std::strlen(text) < 1 + 2 * sizeof(p)) {
        return nullptr;
    }
    for (size_t i = 0; i < sizeof(p); i++) {
        unsigned int b;
        std::sscanf(text + 1 + 2 * i, "%2x", &b);
        bytes[i] = static_cast<unsigned char>(b);
    }
    std::memcpy(&p, bytes, sizeof(p));
    return p;
}

int MakeCmd(ClientData recorded, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    int n;
    if (objc != 2 || Tcl_GetIntFromObj(interp, objv[1], &n) != TCL_OK || n < 1) {
        Tcl_SetResult(interp, (char *) "usage: make n", TCL_STATIC);
        return TCL_ERROR;
    }
    float *p = static_cast<float *>(std::calloc(static_cast<size_t>(n), sizeof(float)));
    if (recorded && Ruvex_RegisterBlock(p, n * sizeof(float), "_p_float", nullptr) != TCL_OK) {
        std::free(p);
        Tcl_SetResult(interp, (char *) "Ruvex_RegisterBlock failed", TCL_STATIC);
        return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, pointerString(p));
    return TCL_OK;
}

int ReleaseCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    void *p = objc == 2 ? pointerOf(objv[1]) : nullptr;
    if (!p || Ruvex_UnregisterBlock(p) != TCL_OK) {
        Tcl_SetResult(interp, (char *) "Ruvex_UnregisterBlock failed", TCL_STATIC);
        return TCL_ERROR;
    }
    std::free(p);
    return TCL_OK;
}

}  // namespace

extern "C" DLLEXPORT int Foreign_Init(Tcl_Interp *interp)
{
    if (Tcl_InitStubs(interp, "8.6", 0) == nullptr) {
        return TCL_ERROR;
    }
    Tcl_CreateObjCommand(interp, "foreign::make", MakeCmd, reinterpret_cast<ClientData>(1), nullptr);
    Tcl_CreateObjCommand(interp, "foreign::unrecorded", MakeCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "foreign::release", ReleaseCmd, nullptr, nullptr);
    return TCL_OK;
}
