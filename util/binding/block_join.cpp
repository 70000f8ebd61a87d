/*
 * block_join.cpp --
 *
 *	The process's block registry is published as an object type: Tcl's
 *	table of object types is one per process and guarded by Tcl, and no
 *	script can name or change an entry of it (a global variable could be
 *	set by a script before a package loads).  Two threads loading the
 *	first two ruvex packages at the same instant could each publish a
 *	table; packages are loaded one at a time in practice, and the
 *	registry is set up before any command exists.
 */

#include "block_join.h"

#include "block_registry.h"

#include <cstring>

namespace {

const char checksKey[] = "ruvexPointerChecks";

int PointerChecksCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    int on;

    if (objc > 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "?on|off?");
        return TCL_ERROR;
    }
    if (objc == 2) {
        if (Tcl_GetBooleanFromObj(interp, objv[1], &on) != TCL_OK) {
            Tcl_SetErrorCode(interp, "RUVEX", "POINTER", "CHECKS", (char *) nullptr);
            return TCL_ERROR;
        }
        if (on) {
            Tcl_DeleteAssocData(interp, checksKey);
        } else {
            Tcl_SetAssocData(interp, checksKey, nullptr, reinterpret_cast<ClientData>(1));
        }
    }
    Tcl_SetObjResult(interp, Tcl_NewStringObj(ruvexPointerChecksOff(interp) ? "off" : "on", -1));
    return TCL_OK;
}

}  // namespace

extern "C" {

void ruvexJoinBlockRegistry(void)
{
    if (ruvexBlockProcessTable()) {
        return;
    }
    /* The table's first member is its object type. */
    const Tcl_ObjType *published = Tcl_GetObjType(ruvexBlockTableName);
    if (!published) {
        Tcl_RegisterObjType(reinterpret_cast<const Tcl_ObjType *>(ruvexBlockOwnTable()));
        published = Tcl_GetObjType(ruvexBlockTableName);
    }
    ruvexBlockUse(reinterpret_cast<const RuvexBlockTable *>(published));
}

int ruvexPointerChecksRegister(Tcl_Interp *interp)
{
    if (!Tcl_IsSafe(interp)) {
        Tcl_CreateObjCommand(interp, "ruvexPointerChecks", PointerChecksCmd, nullptr, nullptr);
    }
    return TCL_OK;
}

int ruvexPointerChecksOff(Tcl_Interp *interp)
{
    return interp && Tcl_GetAssocData(interp, checksKey, nullptr) != nullptr;
}

int ruvexRefuseSafe(Tcl_Interp *interp, const char *package)
{
    if (interp) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf(
            "%s cannot be loaded into a safe interpreter: its commands reach native memory "
            "and files", package));
        Tcl_SetErrorCode(interp, "RUVEX", "SAFE", "REFUSED", (char *) nullptr);
    }
    return TCL_ERROR;
}

}  // extern "C"
