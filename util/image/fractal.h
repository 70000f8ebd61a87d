/*
 * fractal.h --
 *
 *	An escape-time image of the Mandelbrot set rendered into a Tk photo
 *	image, for procedural textures and pictures.
 */

#ifndef RUVEX_FRACTAL_H
#define RUVEX_FRACTAL_H

#include <tcl.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What this header declares is exported; the build hides the rest. */
#pragma GCC visibility push(default)

/*
 * Resizes the photo to width x height and fills it, opaque, with the
 * square window of edge size centred at (cx, cy), stretched to the photo;
 * the bottom row is the smallest imaginary part.  z starts at c and
 * iterates z <- z^2 + c at most numIter times (a negative numIter is 0)
 * until |z|^2 > 4; points that never escape get (br, bg, bb).
 * coloringMethod "Random" colours escaped points from a palette drawn
 * from a generator seeded with 0 (the same for every call with the same
 * numIter); any other value blends (ir, ig, ib) into (oR, og, ob) by
 * mu = (n + 1 - log2(ln |z|)) * bandFrequ, clamped above at 1, each
 * channel saturated to 0 .. 255.  Rows run on the worker pool and use
 * AVX2 where the CPU has it, giving the same image as the scalar code on
 * one thread; Tk is called from the calling thread only.
 *
 * Returns TCL_OK, or TCL_ERROR with its message appended to the result:
 * no such photo, or no memory.  Negative sizes are refused before the
 * photo is touched.  (The outside colour's red is oR here: "or" is an
 * operator in C++.)
 */
int ruvexUtilFractalToPhoto(Tcl_Interp *interp, char const *photoName,
                            char const *coloringMethod, int width, int height, double cx,
                            double cy, double size, int numIter, double bandFrequ,
                            unsigned char br, unsigned char bg, unsigned char bb,
                            unsigned char ir, unsigned char ig, unsigned char ib,
                            unsigned char oR, unsigned char og, unsigned char ob);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_FRACTAL_H */
