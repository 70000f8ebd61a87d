/*
 * vector_manip.h --
 *
 *	Whole-image operations on image vectors (see photo_vector.h): copy,
 *	copy one channel into another vector's channel, and a brightness
 *	change b * scale + offset (single precision, truncated toward zero,
 *	saturated to 0 .. 255) on every channel or one.  They walk the
 *	width x height pixels as one run, so row order does not matter.
 *
 *	Vectors hold at least width x height x (their channel count) bytes;
 *	that is the caller's to keep.  Negative sizes, channel numbers
 *	outside 0 .. count-1 and NULL vectors are refused with TCL_ERROR and
 *	a message before anything is touched; otherwise each returns TCL_OK.
 *	One pass over the bytes, no allocation.
 */

#ifndef RUVEX_VECTOR_MANIP_H
#define RUVEX_VECTOR_MANIP_H

#include <tcl.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What this header declares is exported; the build hides the rest. */
#pragma GCC visibility push(default)

/* The brightness change on channel chanNum of each pixel. */
int ruvexVectorManipChannel(Tcl_Interp *interp, void *imgVector, int width, int height,
                            int numChans, int chanNum, float scale, float offset);

/* The brightness change on every byte of the image. */
int ruvexVectorManip(Tcl_Interp *interp, void *imgVector, int width, int height, int numChans,
                     float scale, float offset);

/*
 * dst[k*numDstChans + dstChan] = src[k*numSrcChans + srcChan] for each
 * pixel k in order; the other bytes of dst are kept.  src and dst may be
 * one vector with one channel count.
 */
int ruvexVectorCopyChannel(Tcl_Interp *interp, void *srcVector, void *dstVector, int srcChan,
                           int dstChan, int width, int height, int numSrcChans,
                           int numDstChans);

/* width x height x numChans bytes from src to dst. */
int ruvexVectorCopy(Tcl_Interp *interp, void *srcVector, void *dstVector, int width, int height,
                    int numChans);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_VECTOR_MANIP_H */
