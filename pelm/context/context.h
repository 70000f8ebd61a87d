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
#define PELM_MSG_MAKECURRENT	"Pelm: couldn't make the context current"
#define PELM_MSG_SWAP		"Pelm: couldn't swap buffers"

/* A chosen pixel format: on X11 a GLX-capable visual of one screen. */
typedef struct PelmFormat {
    Visual *visual;
    VisualID visualId;
    int depth;
    int screen;
} PelmFormat;

/* A rendering context, counted by the widgets that draw with it. */
typedef struct PelmContext PelmContext;

/* What a context is asked to be beyond its format. All zero asks for the
 * context the driver gives by default, made the classic way. */
typedef struct PelmContextWants {
    int major, minor;		/* 0.0: whatever the driver gives */
    int core;			/* core profile instead of compatibility */
    int debug;			/* a debug context */
} PelmContextWants;

/* One message of a debug context, as glDebugMessageCallback reports it. */
typedef struct PelmDebugMessage {
    unsigned source, type, id, severity;
    const char *text;
} PelmDebugMessage;

/* Called on the thread that made the context, never inside a GL call. */
typedef void (PelmDebugDeliver)(ClientData clientData,
	const PelmDebugMessage *message);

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
 * NULL); its count of users is 1. With wants set (not all zero) it asks
 * GLX_ARB_create_context for that version, profile and flags. Returns NULL
 * with *message set; a refused version or profile gives a message naming
 * it, valid until the next such failure. */
PelmContext *PelmCreateContext(Display *display, const PelmFormat *format,
	PelmContext *share, const PelmContextWants *wants,
	const char **message);

/* Makes the messages of the context's debug output reach deliver: the
 * context must be current. Each message is queued when GL reports it
 * and handed to deliver once the running Tcl command has returned (or
 * from the event loop). 1 when the driver has debug output. */
int PelmContextDebugOutput(PelmContext *context, PelmDebugDeliver *deliver,
	ClientData clientData);
/* Drops deliver if it is the one set: no message reaches it afterwards. */
void PelmContextForgetDebug(PelmContext *context, ClientData clientData);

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

/* Reports to the owner of a call that the server refused it after the
 * call had returned success: called at idle time, with one of the
 * messages above and the detail of its error code ("SWAP"). */
typedef void (PelmRefused)(ClientData owner, const char *message,
	const char *detail);

/* Drops every late report still owed to owner (a widget going away). */
void PelmContextForgetOwner(PelmContext *context, ClientData owner);

/* Makes the context current on window; 1 on success, 0 when GLX or the
 * server refused (the X error is caught). With late set the call waits
 * for no answer from the server: a refusal that arrives afterwards goes to
 * late(owner, ...); with late NULL the call waits for the answer. */
int PelmMakeCurrent(PelmContext *context, Window window, PelmRefused *late,
	ClientData owner);
/* Releases whatever context is current on display. */
void PelmReleaseCurrent(Display *display);
/* Releases the current context if it is current on window, which is about
 * to go: no context is left bound to a destroyed drawable. */
void PelmForgetWindow(Display *display, Window window);

/* Sets the swap interval of the context on window; 1 if the server has a
 * swap-control extension and accepted the value, else 0. */
int PelmSetSwapInterval(PelmContext *context, Window window, int interval);

/* Swaps window's buffers. When the server refuses (Mesa drops the buffers
 * of a window a shared context has left), the context is bound to window
 * for the swap, then whatever was current before is current again.
 * 1 on success, 0 when the swap was refused. With late set and the
 * context current on window (a frame's swap) the call waits for no
 * answer: a refusal that arrives afterwards goes to late(owner, ...). */
int PelmSwapBuffers(PelmContext *context, Window window, PelmRefused *late,
	ClientData owner);

/* 1 when some context is current in this thread. */
int PelmHaveCurrent(void);

/* Fills display lists listBase + first ... with the glyphs of the X font
 * called name, in the current context. 1 on success, 0 when the font does
 * not exist or the server refused its glyphs. */
int PelmUseXFont(Display *display, const char *name, int first, int count,
	int listBase);

#ifdef __cplusplus
}
#endif

#endif /* PELM_CONTEXT_H */
