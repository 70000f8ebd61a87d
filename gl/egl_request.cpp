/*
 * egl_request.cpp --
 *
 *	Maps the neutral pixel-format request to EGL config attributes for
 *	an OpenGL pbuffer.
 */

#include <EGL/egl.h>

#include "context_egl.h"
#include "request.h"

int
RgEglAttributes(const int *request, int samples, int *attribs)
{
    int n = 0;

    attribs[n++] = EGL_SURFACE_TYPE;
    attribs[n++] = EGL_PBUFFER_BIT;
    attribs[n++] = EGL_RENDERABLE_TYPE;
    attribs[n++] = EGL_OPENGL_BIT;
    attribs[n++] = EGL_COLOR_BUFFER_TYPE;
    attribs[n++] = EGL_RGB_BUFFER;
    /* The request is at most PELM_REQUEST_MAX ints; the bounds keep a
     * malformed list from running past either array. */
    for (int i = 0; i < PELM_REQUEST_MAX && n < RG_EGL_ATTRIBS_MAX - 7; i++) {
        int egl;

        switch (request[i]) {
        case PELM_ATTR_MINIMUM_POLICY:
        case PELM_ATTR_ACCELERATED:
        case PELM_ATTR_RGBA:
        case PELM_ATTR_DOUBLEBUFFER:
            continue;
        case PELM_ATTR_RED_SIZE:     egl = EGL_RED_SIZE; break;
        case PELM_ATTR_GREEN_SIZE:   egl = EGL_GREEN_SIZE; break;
        case PELM_ATTR_BLUE_SIZE:    egl = EGL_BLUE_SIZE; break;
        case PELM_ATTR_ALPHA_SIZE:   egl = EGL_ALPHA_SIZE; break;
        case PELM_ATTR_DEPTH_SIZE:   egl = EGL_DEPTH_SIZE; break;
        case PELM_ATTR_STENCIL_SIZE: egl = EGL_STENCIL_SIZE; break;
        default:
            /* PELM_ATTR_NONE, or a name without an EGL meaning: the end. */
            i = PELM_REQUEST_MAX;
            continue;
        }
        if (i + 1 >= PELM_REQUEST_MAX) {
            break;
        }
        attribs[n++] = egl;
        attribs[n++] = request[++i];
    }
    if (samples > 0) {
        attribs[n++] = EGL_SAMPLE_BUFFERS;
        attribs[n++] = 1;
        attribs[n++] = EGL_SAMPLES;
        attribs[n++] = samples;
    }
    attribs[n++] = EGL_NONE;
    return n;
}
