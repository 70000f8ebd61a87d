/*
 * glx_request.cpp --
 *
 *	Maps the neutral pixel-format request to GLX visual attributes.
 */

#include <GL/glx.h>

#include "request.h"

int
PelmGlxAttributes(const int *request, int *attribs)
{
    int n = 0;

    /* The request is at most PELM_REQUEST_MAX ints and never grows here;
     * the bound keeps a malformed list from running past either array. */
    for (int i = 0; i < PELM_REQUEST_MAX && n < PELM_GLX_ATTRIBS_MAX - 2; i++) {
	int glx;
	bool takesValue = true;

	switch (request[i]) {
	case PELM_ATTR_MINIMUM_POLICY:
	case PELM_ATTR_ACCELERATED:
	    continue;
	case PELM_ATTR_RGBA:	     glx = GLX_RGBA; takesValue = false; break;
	case PELM_ATTR_DOUBLEBUFFER: glx = GLX_DOUBLEBUFFER; takesValue = false; break;
	case PELM_ATTR_STEREO:	     glx = GLX_STEREO; takesValue = false; break;
	case PELM_ATTR_BUFFER_SIZE:  glx = GLX_BUFFER_SIZE; break;
	case PELM_ATTR_AUX_BUFFERS:  glx = GLX_AUX_BUFFERS; break;
	case PELM_ATTR_RED_SIZE:     glx = GLX_RED_SIZE; break;
	case PELM_ATTR_GREEN_SIZE:   glx = GLX_GREEN_SIZE; break;
	case PELM_ATTR_BLUE_SIZE:    glx = GLX_BLUE_SIZE; break;
	case PELM_ATTR_ALPHA_SIZE:   glx = GLX_ALPHA_SIZE; break;
	case PELM_ATTR_DEPTH_SIZE:   glx = GLX_DEPTH_SIZE; break;
	case PELM_ATTR_STENCIL_SIZE: glx = GLX_STENCIL_SIZE; break;
	case PELM_ATTR_ACCUM_RED_SIZE:   glx = GLX_ACCUM_RED_SIZE; break;
	case PELM_ATTR_ACCUM_GREEN_SIZE: glx = GLX_ACCUM_GREEN_SIZE; break;
	case PELM_ATTR_ACCUM_BLUE_SIZE:  glx = GLX_ACCUM_BLUE_SIZE; break;
	case PELM_ATTR_ACCUM_ALPHA_SIZE: glx = GLX_ACCUM_ALPHA_SIZE; break;
	default:
	    /* PELM_ATTR_NONE, or a name without a GLX meaning: the end. */
	    i = PELM_REQUEST_MAX;
	    continue;
	}
	if (takesValue && i + 1 >= PELM_REQUEST_MAX) {
	    break;
	}
	attribs[n++] = glx;
	if (takesValue) {
	    attribs[n++] = request[++i];
	}
    }
    attribs[n++] = None;
    return n;
}
