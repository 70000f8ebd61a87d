/*
 * context.h --
 *
 *	The widget's window-system layer: choose or describe a pixel format,
 *	create a context that shares display lists, bind it to the widget's
 *	window, make it current, set the swap interval, swap, make bitmap-font
 *	display lists, destroy. One back end: GLX on X11 (context_glx.cpp).
 *
 *	Failing calls hand back one of the fixed "Pelm: ..." messages below
 *	(static strings) and never let an X error end the process.
 */

#ifndef PELM_CONTEXT_H
#define PELM_CONTEXT_H

#include <tk.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PELM_MSG_CHOOSE		"Pelm: couldn't choose pixel format"
#define PELM_MSG_DESCRIBE	"Pelm: failed querying pixel format attributes"
#define PELM_MSG_MATCH		"Pelm: couldn't create context, shared context doesn't match"
#define PELM_MSG_BAD_SHARE	"Pelm: couldn't create context, bad shared context"
#define PELM_MSG_BAD_FORMAT	"Pelm: couldn't create context, bad pixel format"
#define PELM_MSG_UNKNOWN	"Pelm: couldn't create context, unknown reason"
#define PELM_MSG_DRAWABLE	"Pelm: couldn't set drawable"

/* A chosen pixel format: on X11 a GLX-capable visual of one screen. */
typedef struct PelmFormat {
    Visual *visual;
    VisualID visualId;
    int depth;
    int screen;
} PelmFormat;

/* A rendering context, counted by the widgets that draw with it. */
typedef struct PelmContext PelmContext;

/* Chooses a format for a neutral request list (request.h). With
 * sampleBuffers above 0 it asks for that many multisample buffers and
 * samples, then for fewer samples, then for none. Returns 1, or 0 with
 * *message set. */
int PelmChooseFormat(Display *display, int screen, const int *request,
	int sampleBuffers, int samples, PelmFormat *format,
	const char **message);

/* Takes the platform handle given by -pixelformat (a GLX visual id) as the
 * format and reports whether it is RGBA, double-buffered and stereo.
 * Returns 1, or 0 with *message set. */
int PelmDescribeFormat(Display *display, int screen, int handle,
	PelmFormat *format, int *rgba, int *doubleBuffer, int *stereo,
	const char **message);

/* Creates a context for format, sharing display lists with share (may be
 * NULL); its count of users is 1. Returns NULL with *message set. */
PelmContext *PelmCreateContext(Display *display, const PelmFormat *format,
	PelmContext *share, const char **message);

/* The format a context was made for: windows drawn by it must use it. */
const PelmFormat *PelmContextFormat(const PelmContext *context);

/* One more widget draws with the context / one fewer; the last release
 * destroys it (releasing it first if it is current). */
void PelmContextRetain(PelmContext *context);
void PelmContextRelease(PelmContext *context);

/*
 * Binds a context to a Tk window that does not exist yet: gives the window
 * the context's visual and a colormap for it, creates the X window under
 * parent and makes the context current on it. Returns the window, or None
 * with *message set (nothing is left behind then). *colormap receives a
 * colormap the caller frees with PelmFreeColormap once the window is gone.
 */
Window PelmBindWindow(PelmContext *context, Tk_Window tkwin, Window parent,
	Colormap *colormap, const char **message);

/* Creates the X window of a widget that has no context: Tk's own visual. */
Window PelmPlainWindow(Tk_Window tkwin, Window parent);

void PelmFreeColormap(Display *display, Colormap colormap);

/* Makes the context current on window; 1 on success. */
int PelmMakeCurrent(PelmContext *context, Window window);
/* Releases whatever context is current on display. */
void PelmReleaseCurrent(Display *display);
/* Releases the current context if it is current on window, which is about
 * to go: no context is left bound to a destroyed drawable. */
void PelmForgetWindow(Display *display, Window window);

/* Sets the swap interval of the context on window; 1 if the server has a
 * swap-control extension and accepted the value, else 0. */
int PelmSetSwapInterval(PelmContext *context, Window window, int interval);

void PelmSwapBuffers(PelmContext *context, Window window);

/* 1 when some context is current in this thread. */
int PelmHaveCurrent(void);

/* Fills display lists listBase + first ... with the glyphs of the X font
 * called name, in the current context. 1 on success, 0 when the font does
 * not exist. */
int PelmUseXFont(Display *display, const char *name, int first, int count,
	int listBase);

#ifdef __cplusplus
}
#endif

#endif /* PELM_CONTEXT_H */
