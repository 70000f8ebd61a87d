/*
 * byte_array.h --
 *
 *	Block copies between typed vectors (any element type) and the bytes
 *	of a Tcl byte-array value.  Offsets and the count are in bytes.
 *
 *	The byte-array side is checked: an offset that is negative, or a
 *	range that runs past the array's end, fails with TCL_ERROR and a
 *	message in the interpreter's result, and nothing is copied.  The
 *	vector side is the caller's to keep in bounds.  A count of 0 or less
 *	copies nothing.  Both return TCL_OK on success.
 */

#ifndef RUVEX_BYTE_ARRAY_H
#define RUVEX_BYTE_ARRAY_H

#include <tcl.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What this header declares is exported; the build hides the rest. */
#pragma GCC visibility push(default)

/*
 * Copies numBytes bytes from src + srcOff into dest's own byte storage at
 * destOff, in place: every variable holding that value sees the bytes.
 * The value's string form is dropped, so it is rebuilt from the bytes.
 */
int ruvexVector2ByteArray(Tcl_Interp *interp, const void *src, Tcl_Obj *dest, int numBytes,
                          int srcOff, int destOff);
/* Copies numBytes bytes of src's byte array from srcOff to dest + destOff. */
int ruvexByteArray2Vector(Tcl_Interp *interp, Tcl_Obj *src, void *dest, int numBytes,
                          int srcOff, int destOff);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_BYTE_ARRAY_H */
