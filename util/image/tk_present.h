/*
 * tk_present.h --
 *
 *	Tk for the commands that need it (photos), bound on first need.
 *	The packages load into interpreters without Tk and never load it
 *	themselves: loading Tk needs a display and opens a window.  Once a
 *	script has done `package require Tk`, the first photo command binds
 *	this library's Tk stub table.  Not part of the public interface.
 */

#ifndef RUVEX_TK_PRESENT_H
#define RUVEX_TK_PRESENT_H

#include <tcl.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Whether Tk is loaded in interp; answered without loading it, the
 * interpreter's result left as it was. */
int ruvexTkPresent(Tcl_Interp *interp);

/*
 * TCL_OK when Tk is loaded in interp and this library's Tk stubs are
 * bound (binding them if this is the first need); otherwise TCL_ERROR
 * with "<command>() failed: Tk is not loaded" and the error code
 * {RUVEX IMAGE NOTK} in the interpreter.
 */
int ruvexRequireTk(Tcl_Interp *interp, const char *command);

/*
 * The size of the photo named name, for the checks of the vectors a
 * command copies it into; 0 when there is no such photo (or no Tk).
 */
int ruvexPhotoSize(Tcl_Interp *interp, const char *name, int *width, int *height,
                   int *pixelSize);

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_TK_PRESENT_H */
