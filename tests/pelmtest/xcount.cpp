/*
 * xcount.cpp --
 *
 *	Counts the X round trips of a process: preloaded (LD_PRELOAD), it
 *	stands in front of libxcb's calls that wait for a reply, through
 *	which every Xlib and GLX round trip passes. Loaded into the same
 *	process with `load`, it gives the script the counts:
 *
 *	    xcount::roundTrips        replies waited for so far (an error
 *	                              when the library was not preloaded)
 *	    xcount::nextRequest path  serial of the next request on the
 *	                              window's display
 *	    xcount::glxFrame          glClear and glXSwapBuffers in C on
 *	                              what is current: a frame's floor
 *	    xcount::currentContext    the current GLX context, as a number
 *	    xcount::bind path context glXMakeCurrent of that context on the
 *	                              window: a context switch's floor
 *
 *	A test-only library, never installed.
 */

#include <dlfcn.h>
#include <stdint.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <tk.h>
#include <X11/Xlib.h>

namespace {

unsigned long roundTrips;

template <typename F>
F Next(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

/* Preloaded, this library's waits are the ones every caller reaches. */
bool Preloaded();

int
RoundTripsCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 1) {
	Tcl_WrongNumArgs(interp, 1, objv, "");
	return TCL_ERROR;
    }
    if (!Preloaded()) {
	Tcl_SetResult(interp, (char *) "xcount is not preloaded (LD_PRELOAD)", TCL_STATIC);
	return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, Tcl_NewWideIntObj((Tcl_WideInt) roundTrips));
    return TCL_OK;
}

int
NextRequestCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 2) {
	Tcl_WrongNumArgs(interp, 1, objv, "path");
	return TCL_ERROR;
    }
    Tk_Window tkwin = Tk_NameToWindow(interp, Tcl_GetString(objv[1]), Tk_MainWindow(interp));
    if (tkwin == NULL) {
	return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, Tcl_NewWideIntObj((Tcl_WideInt) NextRequest(Tk_Display(tkwin))));
    return TCL_OK;
}

int
GlxFrameCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 1) {
	Tcl_WrongNumArgs(interp, 1, objv, "");
	return TCL_ERROR;
    }
    if (glXGetCurrentContext() == NULL) {
	Tcl_SetResult(interp, (char *) "no context is current", TCL_STATIC);
	return TCL_ERROR;
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glXSwapBuffers(glXGetCurrentDisplay(), glXGetCurrentDrawable());
    return TCL_OK;
}

int
CurrentContextCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 1) {
	Tcl_WrongNumArgs(interp, 1, objv, "");
	return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, Tcl_NewWideIntObj((Tcl_WideInt) (intptr_t) glXGetCurrentContext()));
    return TCL_OK;
}

int
BindCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    Tcl_WideInt context;
    if (objc != 3) {
	Tcl_WrongNumArgs(interp, 1, objv, "path context");
	return TCL_ERROR;
    }
    Tk_Window tkwin = Tk_NameToWindow(interp, Tcl_GetString(objv[1]), Tk_MainWindow(interp));
    if (tkwin == NULL || Tcl_GetWideIntFromObj(interp, objv[2], &context) != TCL_OK) {
	return TCL_ERROR;
    }
    if (!glXMakeCurrent(Tk_Display(tkwin), Tk_WindowId(tkwin), (GLXContext) (intptr_t) context)) {
	Tcl_SetResult(interp, (char *) "glXMakeCurrent failed", TCL_STATIC);
	return TCL_ERROR;
    }
    return TCL_OK;
}

} // namespace

extern "C" {

/* libxcb's waits for a reply, counted and passed on. */
void *
xcb_wait_for_reply(void *c, unsigned int request, void **e)
{
    static auto next = Next<void *(*)(void *, unsigned int, void **)>("xcb_wait_for_reply");
    roundTrips++;
    return next(c, request, e);
}

void *
xcb_wait_for_reply64(void *c, uint64_t request, void **e)
{
    static auto next = Next<void *(*)(void *, uint64_t, void **)>("xcb_wait_for_reply64");
    roundTrips++;
    return next(c, request, e);
}

struct Cookie { unsigned int sequence; };

void *
xcb_request_check(void *c, Cookie cookie)
{
    static auto next = Next<void *(*)(void *, Cookie)>("xcb_request_check");
    roundTrips++;
    return next(c, cookie);
}

} // extern "C"

namespace {
bool
Preloaded()
{
    return dlsym(RTLD_DEFAULT, "xcb_wait_for_reply64") == (void *) &xcb_wait_for_reply64;
}
} // namespace

extern "C" {

__attribute__((visibility("default"))) int
Xcount_Init(Tcl_Interp *interp)
{
    if (Tcl_InitStubs(interp, "8.6", 0) == NULL || Tk_InitStubs(interp, "8.6", 0) == NULL) {
	return TCL_ERROR;
    }
    Tcl_CreateObjCommand(interp, "xcount::roundTrips", RoundTripsCmd, NULL, NULL);
    Tcl_CreateObjCommand(interp, "xcount::nextRequest", NextRequestCmd, NULL, NULL);
    Tcl_CreateObjCommand(interp, "xcount::glxFrame", GlxFrameCmd, NULL, NULL);
    Tcl_CreateObjCommand(interp, "xcount::currentContext", CurrentContextCmd, NULL, NULL);
    Tcl_CreateObjCommand(interp, "xcount::bind", BindCmd, NULL, NULL);
    return Tcl_PkgProvide(interp, "xcount", "1.0");
}

} // extern "C"
