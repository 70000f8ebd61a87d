/*
 * fractal_internal.h --
 *
 *	The fractal's row kernel and a render that names its path, for the
 *	tests and benchmarks that compare the SIMD and scalar paths.  Not
 *	part of the public interface.
 */

#ifndef RUVEX_FRACTAL_INTERNAL_H
#define RUVEX_FRACTAL_INTERNAL_H

#include <tcl.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Which path the escape loop takes. */
typedef enum {
    RUVEX_FRACTAL_AUTO = 0,     /* AVX2 when the CPU has it */
    RUVEX_FRACTAL_SCALAR = 1,
    RUVEX_FRACTAL_AVX2 = 2      /* falls back to scalar without AVX2 */
} RuvexFractalPath;

/* Whether this CPU runs the AVX2 path. */
int ruvexFractalHasAvx2(void);

/*
 * For each column i of one row, c = (cr[i], ci): the escape count n[i]
 * (0 .. numIter, numIter meaning inside) and, unless zr is NULL, the z
 * that escaped (or the last z) in zr[i], zi[i].  Every path gives the
 * same bits.
 */
void ruvexFractalEscapeRow(const double *cr, double ci, int width, int numIter, int *n,
                           double *zr, double *zi, RuvexFractalPath path);

/* ruvexUtilFractalToPhoto on the given path, its rows on the worker pool
 * when parallel is 1 or on the calling thread alone when 0 (the public
 * one uses AUTO and 1). */
int ruvexFractalToPhotoPath(Tcl_Interp *interp, char const *photoName,
                            char const *coloringMethod, int width, int height, double cx,
                            double cy, double size, int numIter, double bandFrequ,
                            unsigned char br, unsigned char bg, unsigned char bb,
                            unsigned char ir, unsigned char ig, unsigned char ib,
                            unsigned char oR, unsigned char og, unsigned char ob,
                            RuvexFractalPath path, int parallel);

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_FRACTAL_INTERNAL_H */
