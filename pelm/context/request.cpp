/*
 * request.cpp --
 *
 *	Builds the neutral pixel-format request from a widget's options.
 */

#include "request.h"

// Flattens the option flags and sizes into one list, appending through a running index, so a
// feature that is off leaves no gap and its size goes unread.
int
PelmBuildRequest(const PelmPixelWants *w, int *request)
{
    int n = 0;

    request[n++] = PELM_ATTR_MINIMUM_POLICY;
    request[n++] = PELM_ATTR_ACCELERATED;
    if (w->rgba) {
	request[n++] = PELM_ATTR_RGBA;
	request[n++] = PELM_ATTR_RED_SIZE;
	request[n++] = w->redSize;
	request[n++] = PELM_ATTR_GREEN_SIZE;
	request[n++] = w->greenSize;
	request[n++] = PELM_ATTR_BLUE_SIZE;
	request[n++] = w->blueSize;
	if (w->alpha) {
	    request[n++] = PELM_ATTR_ALPHA_SIZE;
	    request[n++] = w->alphaSize;
	}
    } else {
	request[n++] = PELM_ATTR_BUFFER_SIZE;
	// Colour-index mode asks for a fixed 8 bits; the colour and alpha sizes play no part.
	request[n++] = 8;
    }
    if (w->depth) {
	request[n++] = PELM_ATTR_DEPTH_SIZE;
	request[n++] = w->depthSize;
    }
    if (w->doubleBuffer) {
	request[n++] = PELM_ATTR_DOUBLEBUFFER;
    }
    if (w->stencil) {
	request[n++] = PELM_ATTR_STENCIL_SIZE;
	request[n++] = w->stencilSize;
    }
    if (w->accum) {
	request[n++] = PELM_ATTR_ACCUM_RED_SIZE;
	request[n++] = w->accumRedSize;
	request[n++] = PELM_ATTR_ACCUM_GREEN_SIZE;
	request[n++] = w->accumGreenSize;
	request[n++] = PELM_ATTR_ACCUM_BLUE_SIZE;
	request[n++] = w->accumBlueSize;
	// No flag of its own: accumulation alpha follows the colour alpha flag.
	if (w->alpha) {
	    request[n++] = PELM_ATTR_ACCUM_ALPHA_SIZE;
	    request[n++] = w->accumAlphaSize;
	}
    }
    if (w->auxBuffers != 0) {
	request[n++] = PELM_ATTR_AUX_BUFFERS;
	request[n++] = w->auxBuffers;
    }
    // With everything on: 2 policy + 9 colour + 2 depth + 1 double buffer + 2 stencil + 8
    // accumulation + 2 aux + this mark = 27, exactly PELM_REQUEST_MAX, so another attribute needs
    // a larger limit.
    request[n++] = PELM_ATTR_NONE;
    return n;
}
