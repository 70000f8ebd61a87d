/*
 * context_glx.cpp --
 *
 *	The GLX back end of the widget's context layer. X errors that GLX
 *	calls raise are caught by a Tk error handler around the call and an
 *	XSync, so a bad visual or drawable gives a message, not Xlib's default
 *	handler (which ends the process). A frame's swap and a switch of the
 *	current context cannot afford that round trip (one XSync is a tenth of
 *	a small frame): their requests are watched by serial instead, and an
 *	error that arrives later is handed to the caller's report procedure.
 */

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "context.h"
#include "debug_output.h"
#include "request.h"

/* The requests of one watched call: serials first .. last (last is
 * ULONG_MAX while the call runs). */
struct PelmWatchedCall {
    unsigned long first, last;
    PelmRefused *late;		/* NULL: a free slot, or an owner forgotten */
    ClientData owner;
    const char *message, *detail;
    int failed;			/* an error arrived for one of its requests */
};

/* Calls whose answer may still come; more wait for the server to settle. */
enum { PELM_WATCHED_MAX = 16 };

struct PelmContext {
    Display *display;
    GLXContext glx;
    PelmFormat format;
    int users;
    PelmDebugSink *debug;	/* a debug context's message queue, or NULL */
    Tk_ErrorHandler watcher;	/* catches the errors of the watched calls */
    PelmWatchedCall watched[PELM_WATCHED_MAX];
    int deliveryPending;	/* DeliverLate is scheduled at idle time */
};

namespace {

/* GLXBadContext, the first of GLX's errors (glxproto.h is not installed). */
const int GLX_ERROR_BAD_CONTEXT = 0;

/* Catches every X error raised between its construction and Finish(). */
class XErrorTrap {
public:
    explicit XErrorTrap(Display *display) : display_(display) {
	handler_ = Tk_CreateErrorHandler(display, -1, -1, -1, Catch, this);
    }
    ~XErrorTrap() { Finish(); }
    /* Waits for the server to answer everything sent so far; returns the
     * first error code caught, 0 for none. */
    int Finish() {
	if (handler_ != NULL) {
	    XSync(display_, False);
	    Tk_DeleteErrorHandler(handler_);
	    handler_ = NULL;
	}
	return code_;
    }
private:
    static int Catch(ClientData clientData, XErrorEvent *event) {
	XErrorTrap *trap = static_cast<XErrorTrap *>(clientData);
	if (trap->code_ == 0) {
	    trap->code_ = event->error_code;
	}
	return 0;
    }
    Display *display_;
    Tk_ErrorHandler handler_;
    int code_ = 0;
};

/* Hands the errors that arrived for finished calls to their owners; at
 * idle time, never from inside Xlib's error dispatch. */
void
DeliverLate(ClientData clientData)
{
    PelmContext *context = static_cast<PelmContext *>(clientData);

    context->deliveryPending = 0;
    for (PelmWatchedCall &call : context->watched) {
	if (call.failed && call.late != NULL && call.last != ~0UL) {
	    PelmRefused *late = call.late;
	    call.late = NULL;
	    late(call.owner, call.message, call.detail);
	}
    }
}

/* The context's long-lived handler: claims the errors of its watched
 * calls, by serial, and passes every other error on. */
int
CatchWatched(ClientData clientData, XErrorEvent *event)
{
    PelmContext *context = static_cast<PelmContext *>(clientData);

    for (PelmWatchedCall &call : context->watched) {
	if (call.late != NULL && call.first <= event->serial && event->serial <= call.last) {
	    if (!call.failed && call.last != ~0UL && !context->deliveryPending) {
		context->deliveryPending = 1;
		Tcl_DoWhenIdle(DeliverLate, context);
	    }
	    call.failed = 1;
	    return 0;
	}
    }
    return 1;
}

/* Frees the slots of calls the server has answered without an error. */
void
DropAnswered(PelmContext *context)
{
    unsigned long answered = LastKnownRequestProcessed(context->display);

    for (PelmWatchedCall &call : context->watched) {
	if (call.late != NULL && !call.failed && call.last != ~0UL && call.last <= answered) {
	    call.late = NULL;
	}
    }
}

/* A slot for a call about to be made: its requests start at the next
 * serial. When every slot waits for an answer, the server is asked for
 * all of them once (a round trip every PELM_WATCHED_MAX frames at worst,
 * when no event is ever read). */
PelmWatchedCall *
StartWatch(PelmContext *context, PelmRefused *late, ClientData owner,
	const char *message, const char *detail)
{
    PelmWatchedCall *slot = NULL;

    for (int pass = 0; slot == NULL && pass < 2; pass++) {
	if (pass == 1) {
	    XSync(context->display, False);
	}
	DropAnswered(context);
	for (PelmWatchedCall &call : context->watched) {
	    if (call.late == NULL) {
		slot = &call;
		break;
	    }
	}
    }
    if (slot == NULL) {
	return NULL;	/* every slot holds an error not yet delivered */
    }
    slot->first = NextRequest(context->display);
    slot->last = ~0UL;
    slot->late = late;
    slot->owner = owner;
    slot->message = message;
    slot->detail = detail;
    slot->failed = 0;
    return slot;
}

/* Ends a watched call: 0 when an error has already arrived for it (it is
 * reported now, not late), else 1 and a later error goes to the owner. */
int
FinishWatch(PelmContext *context, PelmWatchedCall *slot)
{
    unsigned long next = NextRequest(context->display);

    if (slot->failed || next == slot->first) {
	/* Failed while it ran, or it sent nothing to wait for. */
	int failed = slot->failed;
	slot->late = NULL;
	return !failed;
    }
    slot->last = next - 1;
    return 1;
}

int
HaveGlx(Display *display, int *errorBase)
{
    int eventBase, dummy;

    return glXQueryExtension(display, errorBase != NULL ? errorBase : &dummy,
	    &eventBase);
}

/* The visual info of one visual id on one screen, or NULL (XFree it). */
XVisualInfo *
FindVisual(Display *display, int screen, VisualID id)
{
    XVisualInfo templ;
    int count = 0;

    memset(&templ, 0, sizeof(templ));
    templ.visualid = id;
    templ.screen = screen;
    return XGetVisualInfo(display, VisualIDMask | VisualScreenMask, &templ,
	    &count);
}

void
SetFormat(PelmFormat *format, const XVisualInfo *info)
{
    format->visual = info->visual;
    format->visualId = info->visualid;
    format->depth = info->depth;
    format->screen = info->screen;
}

/* Every window attribute Tk keeps for a window that does not exist yet. */
const unsigned long WINDOW_ATTRIBUTE_MASK = CWBackPixmap | CWBorderPixel
	| CWBitGravity | CWWinGravity | CWBackingStore | CWSaveUnder
	| CWEventMask | CWDontPropagate | CWOverrideRedirect | CWColormap
	| CWCursor;

Window
CreateXWindow(Tk_Window tkwin, Window parent)
{
    XWindowChanges *changes = Tk_Changes(tkwin);

    /* X refuses a zero size; Tk may hold one before geometry is settled. */
    unsigned width = changes->width > 0 ? changes->width : 1;
    unsigned height = changes->height > 0 ? changes->height : 1;
    return XCreateWindow(Tk_Display(tkwin), parent, changes->x, changes->y,
	    width, height, changes->border_width, Tk_Depth(tkwin), InputOutput,
	    Tk_Visual(tkwin), WINDOW_ATTRIBUTE_MASK, Tk_Attributes(tkwin));
}

/* The visual glXChooseVisual gives for attribs, or NULL (XFree it). */
XVisualInfo *
ChooseVisual(Display *display, int screen, int *attribs, int wantRgba)
{
    XErrorTrap trap(display);
    XVisualInfo *info = glXChooseVisual(display, screen, attribs);
    if (trap.Finish() != 0 || info == NULL) {
	if (info != NULL) {
	    XFree(info);
	}
	return NULL;
    }
    /* Mesa answers a colour-index request with an RGBA visual when it has
     * no colour-index one: that is no match. */
    int isRgba = 0;
    if (glXGetConfig(display, info, GLX_RGBA, &isRgba) != 0
	    || (isRgba != 0) != (wantRgba != 0)) {
	XFree(info);
	return NULL;
    }
    return info;
}


/* The record of a new context; on failure the context is destroyed. */
PelmContext *
WrapContext(Display *display, GLXContext glx, const PelmFormat *format,
	const char **message)
{
    PelmContext *context = static_cast<PelmContext *>(calloc(1, sizeof(PelmContext)));
    if (context == NULL) {
	glXDestroyContext(display, glx);
	*message = PELM_MSG_UNKNOWN;
	return NULL;
    }
    context->display = display;
    context->glx = glx;
    context->format = *format;
    context->users = 1;
    context->watcher = Tk_CreateErrorHandler(display, -1, -1, -1, CatchWatched, context);
    return context;
}

int
WantsAttributes(const PelmContextWants *wants)
{
    return wants != NULL && (wants->major > 0 || wants->core || wants->debug);
}

/* Whether the screen's GLX extension string names the extension. */
int
HaveGlxExtension(Display *display, int screen, const char *name)
{
    const char *all = glXQueryExtensionsString(display, screen);
    size_t n = strlen(name);

    for (const char *at = all; at != NULL && (at = strstr(at, name)) != NULL; at += n) {
	if ((at == all || at[-1] == ' ') && (at[n] == ' ' || at[n] == '\0')) {
	    return 1;
	}
    }
    return 0;
}

/* The frame-buffer configuration of a visual, or NULL. */
GLXFBConfig
FindConfig(Display *display, int screen, VisualID visualId)
{
    int count = 0;
    GLXFBConfig *configs = glXGetFBConfigs(display, screen, &count);
    GLXFBConfig found = NULL;

    for (int i = 0; configs != NULL && i < count && found == NULL; i++) {
	int id = 0;
	if (glXGetFBConfigAttrib(display, configs[i], GLX_VISUAL_ID, &id) == Success
		&& (VisualID) id == visualId) {
	    found = configs[i];
	}
    }
    if (configs != NULL) {
	XFree(configs);
    }
    return found;
}

/* The message naming the context that could not be made. */
const char *
VersionMessage(const PelmContextWants *wants)
{
    static char text[96];
    char version[32] = "";

    if (wants->major > 0) {
	snprintf(version, sizeof(version), "%d.%d ", wants->major, wants->minor);
    }
    snprintf(text, sizeof(text), "Pelm: couldn't create an OpenGL %s%s profile context",
	    version, wants->core ? "core" : "compatibility");
    return text;
}

typedef GLXContext (*CreateContextAttribsFunc)(Display *, GLXFBConfig,
	GLXContext, Bool, const int *);

/*
 * A context of a given version, profile or flags (GLX_ARB_create_context).
 * A core profile without a version asks for 3.2, the first one that has
 * profiles: drivers answer with the newest they can give.
 */
PelmContext *
CreateWithAttributes(Display *display, const PelmFormat *format,
	PelmContext *share, const PelmContextWants *wants, int errorBase,
	const char **message)
{
    int major = wants->major, minor = wants->minor;

    *message = VersionMessage(wants);
    if (wants->core && major == 0) {
	major = 3;
	minor = 2;
    }
    int needProfile = major > 3 || (major == 3 && minor >= 2);
    if (!HaveGlxExtension(display, format->screen, "GLX_ARB_create_context")
	    || (needProfile && !HaveGlxExtension(display, format->screen,
		    "GLX_ARB_create_context_profile"))) {
	return NULL;
    }
    CreateContextAttribsFunc create = (CreateContextAttribsFunc)
	    glXGetProcAddressARB((const GLubyte *) "glXCreateContextAttribsARB");
    GLXFBConfig config = FindConfig(display, format->screen, format->visualId);
    if (create == NULL || config == NULL) {
	return NULL;
    }

    int attribs[12], n = 0;
    if (major > 0) {
	attribs[n++] = GLX_CONTEXT_MAJOR_VERSION_ARB;
	attribs[n++] = major;
	attribs[n++] = GLX_CONTEXT_MINOR_VERSION_ARB;
	attribs[n++] = minor;
    }
    if (needProfile) {
	attribs[n++] = GLX_CONTEXT_PROFILE_MASK_ARB;
	attribs[n++] = wants->core ? GLX_CONTEXT_CORE_PROFILE_BIT_ARB
		: GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB;
    }
    if (wants->debug) {
	attribs[n++] = GLX_CONTEXT_FLAGS_ARB;
	attribs[n++] = GLX_CONTEXT_DEBUG_BIT_ARB;
    }
    attribs[n] = None;

    XErrorTrap trap(display);
    GLXContext glx = create(display, config, share != NULL ? share->glx : NULL,
	    True, attribs);
    int code = trap.Finish();
    if (glx == NULL || code != 0) {
	if (glx != NULL) {
	    glXDestroyContext(display, glx);
	}
	if (share != NULL && code == errorBase + GLX_ERROR_BAD_CONTEXT) {
	    *message = PELM_MSG_BAD_SHARE;
	}
	return NULL;
    }
    return WrapContext(display, glx, format, message);
}

/* What is current in this thread, to be made current again. */
struct CurrentBinding {
    Display *display;
    GLXDrawable draw, read;
    GLXContext glx;
};

CurrentBinding
SaveCurrent(void)
{
    CurrentBinding b;
    b.glx = glXGetCurrentContext();
    b.display = glXGetCurrentDisplay();
    b.draw = glXGetCurrentDrawable();
    b.read = glXGetCurrentReadDrawable();
    return b;
}

/*
 * Releases an EGL context (an offscreen one of ruvexgl) current on this
 * thread: libglvnd lets one window-system API have a context current per
 * thread, and glXMakeCurrent then fails with an X error that no trap
 * sees.  EGL is found only once something loaded it (the widget does not
 * link it); until then no EGL context can be current.
 */
void
ReleaseEgl(void)
{
    typedef void *(*GetCurrent)(void);
    typedef unsigned (*MakeCurrent)(void *, void *, void *, void *);
    static GetCurrent getContext, getDisplay;
    static MakeCurrent makeCurrent;

    if (getContext == NULL) {
	/* Loaded by a library Tcl loaded locally: not in the global scope. */
	void *egl = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
	if (egl == NULL) {
	    return;
	}
	getDisplay = (GetCurrent) dlsym(egl, "eglGetCurrentDisplay");
	makeCurrent = (MakeCurrent) dlsym(egl, "eglMakeCurrent");
	getContext = getDisplay != NULL && makeCurrent != NULL
		? (GetCurrent) dlsym(egl, "eglGetCurrentContext") : NULL;
	/* The library stays loaded (its other user holds it). */
	dlclose(egl);
	if (getContext == NULL) {
	    return;
	}
    }
    if (getContext() != NULL) {
	makeCurrent(getDisplay(), NULL, NULL, NULL);
    }
}

/* Binds context to window under a trap; 1 on success. */
int
BindCurrent(Display *display, GLXDrawable window, GLXContext glx)
{
    if (glx != NULL) {
	ReleaseEgl();
    }
    XErrorTrap trap(display);
    int ok = glXMakeCurrent(display, window, glx);
    return trap.Finish() == 0 && ok;
}

void
RestoreCurrent(const CurrentBinding &b, Display *fallback)
{
    if (b.glx == NULL) {
	BindCurrent(fallback, None, NULL);
	return;
    }
    XErrorTrap trap(b.display);
    glXMakeContextCurrent(b.display, b.draw, b.read, b.glx);
    if (trap.Finish() != 0) {
	/* The old window is gone: leave nothing bound to it. */
	BindCurrent(b.display, None, NULL);
    }
}
} // namespace

extern "C" {

int
PelmChooseFormat(Display *display, int screen, const int *request,
	int sampleBuffers, int samples, PelmFormat *format,
	const char **message)
{
    /* Room for the sample attributes as well. */
    int attribs[PELM_GLX_ATTRIBS_MAX + 4];

    if (!HaveGlx(display, NULL)) {
	*message = PELM_MSG_CHOOSE;
	return 0;
    }
    int end = PelmGlxAttributes(request, attribs) - 1;
    /* The RGBA flag comes before any attribute value, so a value of 0 cannot
     * end this scan early. */
    int wantRgba = 0;
    for (int i = 0; i < PELM_REQUEST_MAX && request[i] != PELM_ATTR_NONE; i++) {
	if (request[i] == PELM_ATTR_RGBA) {
	    wantRgba = 1;
	}
    }

    /* Multisampling as asked, then with fewer samples, then without: a
     * server without such visuals still gives the widget a context. */
    XVisualInfo *info = NULL;
    if (sampleBuffers > 0) {
	attribs[end] = GLX_SAMPLE_BUFFERS;
	attribs[end + 1] = sampleBuffers;
	attribs[end + 2] = GLX_SAMPLES;
	for (int n = samples > 1 ? samples : 1; info == NULL && n >= 1; n /= 2) {
	    attribs[end + 3] = n;
	    attribs[end + 4] = None;
	    info = ChooseVisual(display, screen, attribs, wantRgba);
	}
    }
    if (info == NULL) {
	attribs[end] = None;
	info = ChooseVisual(display, screen, attribs, wantRgba);
    }
    if (info == NULL) {
	*message = PELM_MSG_CHOOSE;
	return 0;
    }
    SetFormat(format, info);
    XFree(info);
    return 1;
}

int
PelmDescribeFormat(Display *display, int screen, int handle,
	PelmFormat *format, int *rgba, int *doubleBuffer, int *stereo,
	const char **message)
{
    int useGL = 0, values[3] = {0, 0, 0};
    static const int queries[3] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_STEREO};

    *message = PELM_MSG_DESCRIBE;
    if (!HaveGlx(display, NULL)) {
	return 0;
    }
    XVisualInfo *info = FindVisual(display, screen, (VisualID) (unsigned) handle);
    if (info == NULL) {
	return 0;
    }
    XErrorTrap trap(display);
    int ok = glXGetConfig(display, info, GLX_USE_GL, &useGL) == 0 && useGL;
    for (int i = 0; ok && i < 3; i++) {
	ok = glXGetConfig(display, info, queries[i], &values[i]) == 0;
    }
    if (trap.Finish() != 0 || !ok) {
	XFree(info);
	return 0;
    }
    SetFormat(format, info);
    XFree(info);
    *rgba = values[0] != 0;
    *doubleBuffer = values[1] != 0;
    *stereo = values[2] != 0;
    *message = NULL;
    return 1;
}

PelmContext *
PelmCreateContext(Display *display, const PelmFormat *format,
	PelmContext *share, const PelmContextWants *wants,
	const char **message)
{
    int errorBase = 0;

    if (!HaveGlx(display, &errorBase)) {
	*message = PELM_MSG_UNKNOWN;
	return NULL;
    }
    XVisualInfo *info = FindVisual(display, format->screen, format->visualId);
    if (info == NULL) {
	*message = PELM_MSG_BAD_FORMAT;
	return NULL;
    }
    if (share != NULL && share->display != display) {
	/* Display lists cannot be shared across connections. */
	XFree(info);
	*message = PELM_MSG_MATCH;
	return NULL;
    }
    if (WantsAttributes(wants)) {
	XFree(info);
	return CreateWithAttributes(display, format, share, wants, errorBase,
		message);
    }
    XErrorTrap trap(display);
    GLXContext glx = glXCreateContext(display, info,
	    share != NULL ? share->glx : NULL, True);
    int code = trap.Finish();
    XFree(info);
    if (glx == NULL || code != 0) {
	if (glx != NULL) {
	    glXDestroyContext(display, glx);
	}
	if (code == BadMatch) {
	    *message = PELM_MSG_MATCH;
	} else if (code == errorBase + GLX_ERROR_BAD_CONTEXT) {
	    *message = PELM_MSG_BAD_SHARE;
	} else if (code == BadValue) {
	    *message = PELM_MSG_BAD_FORMAT;
	} else {
	    *message = PELM_MSG_UNKNOWN;
	}
	return NULL;
    }
    return WrapContext(display, glx, format, message);
}

const PelmFormat *
PelmContextFormat(const PelmContext *context)
{
    return &context->format;
}

void
PelmContextRetain(PelmContext *context)
{
    context->users++;
}

void
PelmContextRelease(PelmContext *context)
{
    if (--context->users > 0) {
	return;
    }
    if (glXGetCurrentContext() == context->glx) {
	BindCurrent(context->display, None, NULL);
    }
    XErrorTrap trap(context->display);
    glXDestroyContext(context->display, context->glx);
    trap.Finish();
    /* The sync above answered every watched call: the watcher is never
     * called again, so the record can go. */
    Tk_DeleteErrorHandler(context->watcher);
    if (context->deliveryPending) {
	Tcl_CancelIdleCall(DeliverLate, context);
    }
    if (context->debug != NULL) {
	PelmDebugSinkFree(context->debug);
    }
    free(context);
}

int
PelmContextDebugOutput(PelmContext *context, PelmDebugDeliver *deliver,
	ClientData clientData)
{
    if (context->debug == NULL) {
	PelmDebugSink *sink = PelmDebugSinkNew();
	if (sink == NULL || !PelmDebugSinkInstall(sink)) {
	    if (sink != NULL) {
		PelmDebugSinkFree(sink);
	    }
	    return 0;
	}
	context->debug = sink;
    }
    PelmDebugSinkSetTarget(context->debug, deliver, clientData);
    return 1;
}

void
PelmContextForgetDebug(PelmContext *context, ClientData clientData)
{
    if (context->debug != NULL) {
	PelmDebugSinkForget(context->debug, clientData);
    }
}

Window
PelmBindWindow(PelmContext *context, Tk_Window tkwin, Window parent,
	Colormap *colormap, const char **message)
{
    Display *display = Tk_Display(tkwin);
    const PelmFormat *format = &context->format;
    Visual *oldVisual = Tk_Visual(tkwin);
    int oldDepth = Tk_Depth(tkwin);
    Colormap oldColormap = Tk_Colormap(tkwin);
    Colormap cmap, owned = None;

    *colormap = None;
    if (format->screen != Tk_ScreenNumber(tkwin)) {
	*message = PELM_MSG_DRAWABLE;
	return None;
    }
    if (format->visual == DefaultVisual(display, format->screen)) {
	cmap = DefaultColormap(display, format->screen);
    } else {
	XErrorTrap cmapTrap(display);
	owned = cmap = XCreateColormap(display, RootWindow(display, format->screen),
		format->visual, AllocNone);
	if (cmapTrap.Finish() != 0) {
	    /* The id is allocated even when the server refused it. */
	    *message = PELM_MSG_DRAWABLE;
	    return None;
	}
    }
    Tk_SetWindowVisual(tkwin, format->visual, format->depth, cmap);

    XErrorTrap trap(display);
    Window window = CreateXWindow(tkwin, parent);
    int code = trap.Finish();
    int current = 0;
    if (code == 0) {
	XErrorTrap makeTrap(display);
	current = glXMakeCurrent(display, window, context->glx);
	code = makeTrap.Finish();
    }
    if (code != 0 || !current) {
	if (current) {
	    BindCurrent(display, None, NULL);
	}
	XErrorTrap destroyTrap(display);
	if (window != None) {
	    XDestroyWindow(display, window);
	}
	if (owned != None) {
	    XFreeColormap(display, owned);
	}
	destroyTrap.Finish();
	Tk_SetWindowVisual(tkwin, oldVisual, oldDepth, oldColormap);
	*message = PELM_MSG_DRAWABLE;
	return None;
    }
    *colormap = owned;
    return window;
}

Window
PelmPlainWindow(Tk_Window tkwin, Window parent)
{
    return CreateXWindow(tkwin, parent);
}

void
PelmFreeColormap(Display *display, Colormap colormap)
{
    if (colormap != None) {
	XErrorTrap trap(display);
	XFreeColormap(display, colormap);
    }
}

void
PelmContextForgetOwner(PelmContext *context, ClientData owner)
{
    for (PelmWatchedCall &call : context->watched) {
	if (call.owner == owner) {
	    call.late = NULL;
	}
    }
}

int
PelmMakeCurrent(PelmContext *context, Window window, PelmRefused *late,
	ClientData owner)
{
    /* Every render makes current: skip the call when nothing changes. */
    if (glXGetCurrentContext() == context->glx
	    && glXGetCurrentDrawable() == window) {
	return 1;
    }
    PelmWatchedCall *watch = late != NULL
	    ? StartWatch(context, late, owner, PELM_MSG_MAKECURRENT, "MAKECURRENT") : NULL;
    if (watch == NULL) {
	return BindCurrent(context->display, window, context->glx);
    }
    ReleaseEgl();
    int ok = glXMakeCurrent(context->display, window, context->glx);
    return FinishWatch(context, watch) && ok;
}

void
PelmReleaseCurrent(Display *display)
{
    if (glXGetCurrentContext() != NULL) {
	Display *current = glXGetCurrentDisplay();
	BindCurrent(current != NULL ? current : display, None, NULL);
    }
}

void
PelmForgetWindow(Display *display, Window window)
{
    if (window != None && glXGetCurrentContext() != NULL
	    && glXGetCurrentDrawable() == window) {
	BindCurrent(display, None, NULL);
    }
}

int
PelmSetSwapInterval(PelmContext *context, Window window, int interval)
{
    Display *display = context->display;
    const char *extensions = glXQueryExtensionsString(display,
	    context->format.screen);

    if (extensions == NULL) {
	return 0;
    }
    if (strstr(extensions, "GLX_EXT_swap_control") != NULL) {
	typedef void (*SwapIntervalEXT)(Display *, GLXDrawable, int);
	SwapIntervalEXT set = (SwapIntervalEXT) glXGetProcAddressARB(
		(const GLubyte *) "glXSwapIntervalEXT");
	if (set != NULL) {
	    XErrorTrap trap(display);
	    set(display, window, interval);
	    return trap.Finish() == 0;
	}
    }
    if (strstr(extensions, "GLX_MESA_swap_control") != NULL && interval >= 0) {
	typedef int (*SwapIntervalMESA)(unsigned int);
	SwapIntervalMESA set = (SwapIntervalMESA) glXGetProcAddressARB(
		(const GLubyte *) "glXSwapIntervalMESA");
	if (set != NULL && PelmMakeCurrent(context, window, NULL, NULL)) {
	    return set((unsigned int) interval) == 0;
	}
    }
    return 0;
}

int
PelmSwapBuffers(PelmContext *context, Window window, PelmRefused *late,
	ClientData owner)
{
    Display *display = context->display;

    /* A frame's swap: the context is current on the window, which holds
     * its buffers, so nothing but a lost window can refuse it. */
    if (late != NULL && glXGetCurrentContext() == context->glx
	    && glXGetCurrentDrawable() == window) {
	PelmWatchedCall *watch = StartWatch(context, late, owner,
		PELM_MSG_SWAP, "SWAP");
	if (watch != NULL) {
	    glXSwapBuffers(display, window);
	    return FinishWatch(context, watch);
	}
    }
    XErrorTrap trap(display);
    glXSwapBuffers(display, window);
    if (trap.Finish() == 0) {
	return 1;
    }
    /* Refused: the context is bound elsewhere (a context shared through
     * -sharecontext), so Mesa has let go of this window's buffers. Swap
     * with it bound here, then bind back what was current. */
    CurrentBinding before = SaveCurrent();
    int ok = BindCurrent(display, window, context->glx);
    if (ok) {
	XErrorTrap retry(display);
	glXSwapBuffers(display, window);
	ok = retry.Finish() == 0;
    }
    RestoreCurrent(before, display);
    return ok;
}

int
PelmHaveCurrent(void)
{
    return glXGetCurrentContext() != NULL;
}

int
PelmUseXFont(Display *display, const char *name, int first, int count,
	int listBase)
{
    XErrorTrap trap(display);
    XFontStruct *font = XLoadQueryFont(display, name);

    if (font != NULL) {
	glXUseXFont(font->fid, first, count, listBase);
	XFreeFont(display, font);
    }
    return trap.Finish() == 0 && font != NULL;
}

} // extern "C"
