/*
 * heightmap.h --
 *
 *	A Tk photo image as a height-map mesh: brightness becomes height,
 *	the photo itself the texture.
 */

#ifndef RUVEX_HEIGHTMAP_H
#define RUVEX_HEIGHTMAP_H

#include <tcl.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What this header declares is exported; the build hides the rest. */
#pragma GCC visibility push(default)

/*
 * Cuts the photo photoName into squares of side flResolution, starting
 * every truncate(flResolution) pixels across and down, and writes each
 * square as two triangles (six vertices): x, y, z into vtxVector (18
 * floats a square) and s, t into texVector (12 floats a square), for
 * ceil(w / step) × ceil(h / step) squares, row by row.  Heights are the
 * pixel's luminance times flHeightScale; the mesh is centred on the
 * origin in the x-z plane.  The vectors must hold that many floats: they
 * are untyped and cannot be checked.
 *
 * Returns 0, or 1 with nothing written when the photo does not exist or
 * has fewer than 3 channels (message appended to the interpreter's
 * result), when flResolution is below 1, or when a vector is NULL.
 */
int ruvexDemoUtilPhoto2Heightmap(Tcl_Interp *interp, char *photoName, void *vtxVector,
                                 void *texVector, float flHeightScale, float flResolution);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_HEIGHTMAP_H */
