/*
 * eps.cpp --
 *
 *	Pelm_DumpToEpsFile: has the widget redrawn, reads its pixels back
 *	from OpenGL and writes them as an EPS file (eps_format.cpp).
 */

#include <cstdlib>

#include <GL/gl.h>

#include "pelmInt.h"
#include "eps.h"

extern "C" int
Pelm_DumpToEpsFile(Pelm *w, const char *fileName, int inColor,
	Pelm_Callback *redraw)
{
    int width = w->width > 0 ? w->width : 0;
    int height = w->height > 0 ? w->height : 0;
    int components = inColor ? 3 : 1;
    int haveGL = PelmHaveCurrent();

    if (!w->rgbaFlag && haveGL && w->epsMapSize > 0 && w->epsRedMap != NULL
	    && w->epsGreenMap != NULL && w->epsBlueMap != NULL) {
	glPixelMapfv(GL_PIXEL_MAP_I_TO_R, w->epsMapSize, w->epsRedMap);
	glPixelMapfv(GL_PIXEL_MAP_I_TO_G, w->epsMapSize, w->epsGreenMap);
	glPixelMapfv(GL_PIXEL_MAP_I_TO_B, w->epsMapSize, w->epsBlueMap);
    }
    if (redraw != NULL) {
	redraw(w);
    }
    if (haveGL) {
	glFlush();
    }

    /* Zero-filled: without a context the image is black, not garbage. At
     * least one byte, so an empty image is not taken for a failure. */
    size_t size = (size_t) width * (size_t) height * (size_t) components;
    unsigned char *pixels = static_cast<unsigned char *>(calloc(size > 0 ? size : 1, 1));
    if (pixels == NULL) {
	return PELM_EPS_FAILED;
    }

    if (haveGL && size > 0) {
	PelmReadPixelsTight(width, height, inColor ? GL_RGB : GL_LUMINANCE, pixels);
    }

    int status = PelmEpsWriteFile(fileName, pixels, width, height, components);
    free(pixels);
    return status;
}
