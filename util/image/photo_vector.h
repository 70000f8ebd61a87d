/*
 * photo_vector.h --
 *
 *	Copying between Tk photo images and image vectors.  An image vector
 *	is a block of width x height pixels of numChans interleaved bytes
 *	(1 L, 2 LA, 3 RGB, 4 RGBA), rows packed and stored bottom row first,
 *	the row order of OpenGL pixel rectangles: channel c of column x of
 *	photo row y (row 0 on top) is at ((height-1-y)*width + x)*numChans + c.
 *
 *	The vector's size is the caller's: at least width x height x
 *	numChans bytes.  Each operation returns TCL_OK, or TCL_ERROR with its
 *	message appended to the interpreter's result.
 */

#ifndef RUVEX_PHOTO_VECTOR_H
#define RUVEX_PHOTO_VECTOR_H

#include <tcl.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What this header declares is exported; the build hides the rest. */
#pragma GCC visibility push(default)

/* The photo's bytes per pixel (4 for Tk photos); 0, with a message, when
 * there is no photo of that name. */
int ruvexPhotoChans(Tcl_Interp *interp, char *imgName);

/*
 * Copies the photo, top row to the vector's last row, into a vector of
 * the photo's size.  numChans below 1 or above the photo's pixel size
 * copies every channel; otherwise the first numChans bytes of each pixel
 * (red, green, blue, alpha order).  Each byte b becomes
 * b * scale + offset, truncated toward zero and saturated to 0 .. 255.
 */
int ruvexPhotoToVector(Tcl_Interp *interp, char *imgName, void *imgVec, int numChans,
                       float scale, float offset);

/* ruvexPhotoToVector(interp, imgName, imgVec, -1, 1.0, 0.0). */
int ruvexPhoto2Vector(Tcl_Interp *interp, char *imgName, void *imgVec);

/*
 * Resizes the photo to width x height and sets its pixels to the vector's
 * (first vector row at the bottom), alpha included: the photo becomes an
 * exact copy, whatever it held before.  One channel is grey, two grey
 * and alpha, three and one opaque.  numChans outside 1 .. 4 and negative
 * sizes are refused before the photo is touched.
 */
int ruvexVectorToPhoto(Tcl_Interp *interp, void *imgVec, char const *photoName, int width,
                       int height, int numChans);

/* A second name for ruvexVectorToPhoto. */
int ruvexVector2Photo(Tcl_Interp *interp, void *imgVec, char const *photoName, int width,
                      int height, int numChans);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_PHOTO_VECTOR_H */
