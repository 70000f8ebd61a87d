/*
 * request.h --
 *
 *	The pixel-format request in a form no window system owns: attribute
 *	names, each followed by its value where it takes one, ended by
 *	PELM_ATTR_NONE. The numbers are those of Apple's AGL, so an AGL back end
 *	passes the list unchanged; the GLX back end maps it (glx_request.cpp).
 */

#ifndef PELM_REQUEST_H
#define PELM_REQUEST_H

#ifdef __cplusplus
extern "C" {
#endif

enum {
    PELM_ATTR_NONE = 0,
    PELM_ATTR_BUFFER_SIZE = 2,
    PELM_ATTR_RGBA = 4,
    PELM_ATTR_DOUBLEBUFFER = 5,
    PELM_ATTR_STEREO = 6,
    PELM_ATTR_AUX_BUFFERS = 7,
    PELM_ATTR_RED_SIZE = 8,
    PELM_ATTR_GREEN_SIZE = 9,
    PELM_ATTR_BLUE_SIZE = 10,
    PELM_ATTR_ALPHA_SIZE = 11,
    PELM_ATTR_DEPTH_SIZE = 12,
    PELM_ATTR_STENCIL_SIZE = 13,
    PELM_ATTR_ACCUM_RED_SIZE = 14,
    PELM_ATTR_ACCUM_GREEN_SIZE = 15,
    PELM_ATTR_ACCUM_BLUE_SIZE = 16,
    PELM_ATTR_ACCUM_ALPHA_SIZE = 17,
    PELM_ATTR_MINIMUM_POLICY = 51,
    PELM_ATTR_ACCELERATED = 73
};

/* The longest request a widget can make, PELM_ATTR_NONE included. */
#define PELM_REQUEST_MAX 27

/* What a widget's options ask of the pixel format (flags are 0 or 1). */
typedef struct PelmPixelWants {
    int rgba, redSize, greenSize, blueSize;
    int alpha, alphaSize;
    int depth, depthSize;
    int doubleBuffer;
    int stencil, stencilSize;
    int accum, accumRedSize, accumGreenSize, accumBlueSize, accumAlphaSize;
    int auxBuffers;
} PelmPixelWants;

/*
 * Fills request (room for PELM_REQUEST_MAX ints) in the fixed order:
 * policy, colour block, depth, double buffer, stencil, accumulation, aux
 * buffers, end. Returns the number of ints written, the end mark included.
 */
int PelmBuildRequest(const PelmPixelWants *wants, int *request);

/* Room for the GLX form of any request, None included. */
#define PELM_GLX_ATTRIBS_MAX 32

/*
 * Maps a request to a glXChooseVisual attribute list (room for
 * PELM_GLX_ATTRIBS_MAX ints). The two AGL policy attributes have no GLX
 * meaning and are dropped; an attribute it does not know ends the list.
 * Returns the number of ints written, None included.
 */
int PelmGlxAttributes(const int *request, int *attribs);

#ifdef __cplusplus
}
#endif

#endif /* PELM_REQUEST_H */
