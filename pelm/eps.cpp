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

/* The pack state glReadPixels obeys, saved and restored in this order. */
static const GLenum packParams[6] = {
    GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST, GL_PACK_ROW_LENGTH,
    GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS, GL_PACK_ALIGNMENT
};
static const GLint packedTight[6] = {0, 0, 0, 0, 0, 1};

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
	GLint saved[6];
	for (int i = 0; i < 6; i++) {
	    saved[i] = packedTight[i];
	    glGetIntegerv(packParams[i], &saved[i]);
	}
	for (int i = 0; i < 6; i++) {
	    glPixelStorei(packParams[i], packedTight[i]);
	}
	glReadPixels(0, 0, width, height, inColor ? GL_RGB : GL_LUMINANCE,
		GL_UNSIGNED_BYTE, pixels);
	for (int i = 0; i < 6; i++) {
	    glPixelStorei(packParams[i], saved[i]);
	}
    }

    int status = PelmEpsWriteFile(fileName, pixels, width, height, components);
    free(pixels);
    return status;
}
