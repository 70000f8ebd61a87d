/*
 * eps.h --
 *
 *	The snapshot file's layout, written from a pixel buffer: no OpenGL,
 *	Tcl or Tk here, so the layout can be checked and measured on its own.
 *	Pelm_DumpToEpsFile (eps.cpp) reads the pixels and calls it.
 */

#ifndef PELM_EPS_H
#define PELM_EPS_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes of the snapshot writer. */
#define PELM_EPS_OK		0	/* written and closed */
#define PELM_EPS_FAILED		1	/* no pixel buffer, or writing failed */
#define PELM_EPS_CANT_OPEN	2	/* the file cannot be opened */

/*
 * Writes the whole file to out: header, one-bit preview, prolog, the pixels
 * as hex, "grestore". pixels holds width x height pixels of components
 * bytes (3: red, green, blue; 1: luminance), bottom row first, rows packed.
 * Reads exactly width x height x components bytes; nothing for a width or
 * height of 0 or less, which writes an empty image of that size.
 */
void PelmEpsWrite(FILE *out, const unsigned char *pixels, int width,
	int height, int components);

/*
 * Writes as above to a temporary file beside fileName and renames it over
 * fileName once every write, the flush and the close succeeded. Returns
 * PELM_EPS_OK, PELM_EPS_CANT_OPEN (nothing written) or PELM_EPS_FAILED
 * when a write fails; a file that was there is then unchanged.
 */
int PelmEpsWriteFile(const char *fileName, const unsigned char *pixels,
	int width, int height, int components);

#ifdef __cplusplus
}
#endif

#endif /* PELM_EPS_H */
