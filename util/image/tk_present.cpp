/*
 * tk_present.cpp --
 *
 *	Tk for the photo commands, bound on first need (see tk_present.h).
 */

#include "tk_present.h"

#include <tk.h>

int ruvexTkPresent(Tcl_Interp *interp)
{
    if (interp == nullptr) {
        return 0;
    }
    /* Tcl_PkgPresent leaves "package Tk is not present" in the result. */
    Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
    int present = Tcl_PkgPresent(interp, "Tk", nullptr, 0) != nullptr;
    Tcl_RestoreInterpState(interp, state);
    return present;
}

int ruvexRequireTk(Tcl_Interp *interp, const char *command)
{
    if (!ruvexTkPresent(interp)) {
        if (interp != nullptr) {
            Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s() failed: Tk is not loaded", command));
            Tcl_SetErrorCode(interp, "RUVEX", "IMAGE", "NOTK", static_cast<char *>(nullptr));
        }
        return TCL_ERROR;
    }
#ifdef USE_TK_STUBS
    /*
     * Tk is loaded, so Tk_InitStubs only fetches its table (it loads
     * nothing).  The table is process-wide, the same for every
     * interpreter: binding it twice stores the same pointers.
     */
    if (tkStubsPtr == nullptr && Tk_InitStubs(interp, "8.4", 0) == nullptr) {
        Tcl_SetErrorCode(interp, "RUVEX", "IMAGE", "NOTK", static_cast<char *>(nullptr));
        return TCL_ERROR;
    }
#endif
    return TCL_OK;
}

int ruvexPhotoSize(Tcl_Interp *interp, const char *name, int *width, int *height, int *pixelSize)
{
    if (!name || ruvexRequireTk(interp, "photo") != TCL_OK) {
        Tcl_ResetResult(interp);
        return 0;
    }
    Tk_PhotoHandle handle = Tk_FindPhoto(interp, name);
    if (!handle) {
        return 0;
    }
    Tk_PhotoImageBlock block;
    Tk_PhotoGetImage(handle, &block);
    *width = block.width;
    *height = block.height;
    *pixelSize = block.pixelSize;
    return 1;
}
