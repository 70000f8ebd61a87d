/*
 * context_egl.h --
 *
 *	Offscreen OpenGL contexts through EGL on Mesa's surfaceless platform:
 *	no window system, no display.  A context draws into a pbuffer surface
 *	of its own, which is its framebuffer 0, as a window is a widget's.
 *
 *	The EGL display is one per process, initialised on first need and
 *	never terminated (contexts of every interpreter hang off it).  EGL
 *	and GLX cannot both have a context current on one thread (libglvnd
 *	refuses the second), so making an EGL context current first releases
 *	a current GLX one.  Failing calls hand back a message and an error
 *	code word for {RUVEX GL CONTEXT word}; nothing is left half made.
 */

#ifndef RUVEX_GL_CONTEXT_EGL_H
#define RUVEX_GL_CONTEXT_EGL_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct RgEglContext RgEglContext;

/* What a context is asked to be.  Flags are 0 or 1. */
typedef struct RgEglWants {
    int major, minor;		/* 0.0: whatever the driver gives */
    int core;			/* core profile instead of compatibility */
    int debug;			/* a debug context */
    int samples;		/* 0: no multisampling */
    int depth, stencil, alpha;
} RgEglWants;

/* Why a call failed: the text, and the error code's last word. */
typedef struct RgEglFailure {
    char message[160];
    const char *code;
} RgEglFailure;

/*
 * The largest pbuffer the display's configs allow, once EGL is up.  0, or
 * -1 with *failure set when EGL cannot be initialised.
 */
int RgEglMaximumSize(int *width, int *height, RgEglFailure *failure);

/*
 * Creates a context and its width x height pbuffer, sharing objects with
 * share (may be NULL).  Sizes beyond what the chosen config allows are
 * refused before a surface is asked for.  NULL with *failure set.
 */
RgEglContext *RgEglCreate(const RgEglWants *wants, int width, int height,
	RgEglContext *share, RgEglFailure *failure);

/*
 * Gives the context a new width x height pbuffer (contents undefined),
 * current again if it was.  On failure the old surface stays: -1 with
 * *failure set, else 0.
 */
int RgEglResize(RgEglContext *context, int width, int height, RgEglFailure *failure);

/* Makes the context current on its pbuffer; -1 with *failure set, else 0. */
int RgEglMakeCurrent(RgEglContext *context, RgEglFailure *failure);

/* 1 when the context is the current one of this thread. */
int RgEglIsCurrent(const RgEglContext *context);

/* Destroys the context and its surface; if it was current, none is. */
void RgEglDestroy(RgEglContext *context);

/* The samples per pixel of the context's surface (0 when single-sampled). */
int RgEglSamples(const RgEglContext *context);

/*
 * Maps a neutral pixel-format request (pelm/context/request.h) to an
 * eglChooseConfig list for an OpenGL pbuffer (room for RG_EGL_ATTRIBS_MAX
 * ints), with samples > 0 asking for that many.  Double buffering has no
 * pbuffer meaning and is dropped; an attribute with no EGL meaning
 * (accumulation, auxiliary buffers, colour index) ends the list.  Returns
 * the number of ints written, EGL_NONE included.
 */
#define RG_EGL_ATTRIBS_MAX 40
int RgEglAttributes(const int *request, int samples, int *attribs);

/*
 * For the registry commands' dispatch: whether an EGL context has ever
 * been made in this process (until then EGL is never asked), the current
 * EGL context (NULL for none) and EGL's address of a GL function.
 */
int RuvexglEglInUse(void);
void *RuvexglEglCurrentContext(void);
void *RuvexglEglProcAddress(const char *name);

/* In dispatch.cpp: the current context changed, or was destroyed. */
void RuvexglForgetCurrent(void);

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_GL_CONTEXT_EGL_H */
