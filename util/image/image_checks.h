/*
 * image_checks.h --
 *
 *	Argument checks shared by the image operations and their script
 *	commands.  Each returns TCL_OK, or TCL_ERROR with a message
 *	"<command>() failed: ..." and an error code {RUVEX IMAGE <detail>}
 *	in the interpreter.  The commands run them before the operation so
 *	a refused call is a Tcl error, not a status; the operations run them
 *	again so C callers are kept inside their arrays too.  Not part of
 *	the public interface.
 */

#ifndef RUVEX_IMAGE_CHECKS_H
#define RUVEX_IMAGE_CHECKS_H

#include <tcl.h>
#include <tk.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A size or channel count: refused when negative (detail SIZE). */
int ruvexImageCheckSize(Tcl_Interp *interp, const char *command, const char *name, int value);

/* A channel number: refused unless 0 <= chan < count (detail CHANNEL). */
int ruvexImageCheckChannel(Tcl_Interp *interp, const char *command, const char *name, int chan,
                           int count);

/* A vector's channel count for vector to photo: 1 to 4 (detail NUMCHANS). */
int ruvexImageCheckNumChans(Tcl_Interp *interp, const char *command, int numChans);

/* A vector the operation is about to touch: refused when NULL (detail NULL). */
int ruvexImageCheckVector(Tcl_Interp *interp, const char *command, const char *name,
                          const void *vector);

/*
 * The photo of that name, or NULL with "cannot find photo image: <name>"
 * appended to the result.  In an interpreter without Tk, NULL with
 * "<command>() failed: Tk is not loaded" as the result (see
 * tk_present.h); Tk's photo lookup never runs there.
 */
Tk_PhotoHandle ruvexImageFindPhoto(Tcl_Interp *interp, const char *command, const char *name);

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_IMAGE_CHECKS_H */
