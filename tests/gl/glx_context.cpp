/*
 * glx_context.cpp --
 *
 *	Test-only Tcl extension: an offscreen GL context (a GLX pbuffer) on
 *	the tests' X server, so that GL commands can be tested before any
 *	widget exists, and a marker call that apitrace records.
 *
 *	  testGLContext ?width height?  make a fresh 8-bit colour + depth context
 *	                                current on a width x height pbuffer
 *	  testGLRelease                 release and destroy it
 *	  testGLMarker text             glStringMarkerGREMEDY(text), which
 *	                                apitrace records even without a context
 *	                                (with no DISPLAY, through EGL's look-up)
 */

#include <tcl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

extern "C" {
// C linkage keeps the name unmangled so that Tcl's load command can find it. The definition at the
// end of the file takes its linkage from this declaration.
DLLEXPORT int Ruvextestglx_Init(Tcl_Interp *interp);
}

namespace {

/* One context per process is all the tests need. */
Display *display;
// None here and null in context mean that nothing is held. Release() puts both back to that state.
GLXPbuffer pbuffer;
GLXContext context;

// An X error handler has no way to hand a failure to the code that made the request, so TrapXError
// leaves the code here for Create() to read. 0 means no error.
int xErrorCode;

// Stands in for Xlib's default handler, which would end the process on a refused request.
int TrapXError(Display *, XErrorEvent *event)
{
    xErrorCode = event->error_code;
    return 0;
}

// Can be called with nothing held, or with only one of the two objects, as after a Create() that
// failed halfway. The display stays open for the next Create().
void Release()
{
    if (display == nullptr || (context == nullptr && pbuffer == None)) {
        return;
    }
    // Unbound first, because GLX puts off destroying a context for as long as it is current.
    glXMakeContextCurrent(display, None, None, nullptr);
    if (context != nullptr) {
        glXDestroyContext(display, context);
        context = nullptr;
    }
    if (pbuffer != None) {
        glXDestroyPbuffer(display, pbuffer);
        pbuffer = None;
    }
    XSync(display, False);
}

/* Creates and binds the context; X errors come back as a message. */
const char *Create(int width, int height)
{
    // Attribute and value pairs ended by None. The colour and depth sizes are minimums, not exact
    // matches.
    static const int configAttribs[] = {
        GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
        GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 0,
        GLX_DEPTH_SIZE, 24, None
    };
    const int pbufferAttribs[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, None};
    const char *failure = nullptr;
    GLXFBConfig *configs;
    int count = 0;

    if (display == nullptr) {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            return "cannot open the X display";
        }
    }
    // The old context goes before the new one is tried, so a failed call leaves no context at all.
    Release();

    int (*previous)(Display *, XErrorEvent *) = XSetErrorHandler(TrapXError);
    xErrorCode = 0;
    configs = glXChooseFBConfig(display, DefaultScreen(display), configAttribs, &count);
    if (configs == nullptr || count == 0) {
        failure = "no RGB8 pbuffer format with a depth buffer";
    } else {
        pbuffer = glXCreatePbuffer(display, configs[0], pbufferAttribs);
        context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
        // X errors arrive asynchronously. glXCreatePbuffer can return an id for a pbuffer the
        // server then refuses, so the requests must be processed before xErrorCode means anything.
        XSync(display, False);
        if (xErrorCode != 0 || pbuffer == None || context == nullptr) {
            failure = "cannot create the pbuffer or its context";
        } else if (!glXMakeContextCurrent(display, pbuffer, pbuffer, context)) {
            failure = "cannot make the context current";
        }
    }
    if (configs != nullptr) {
        XFree(configs);
    }
    // Flushes out late errors while TrapXError is still installed, so that they do not reach the
    // caller's handler.
    XSync(display, False);
    XSetErrorHandler(previous);
    // Drops whichever of the pbuffer and context was made before the failure.
    if (failure != nullptr) {
        Release();
    }
    return failure;
}

int ContextCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    int width = 64, height = 64;

    if (objc != 1 && objc != 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "?width height?");
        return TCL_ERROR;
    }
    if (objc == 3 && (Tcl_GetIntFromObj(interp, objv[1], &width) != TCL_OK
                      || Tcl_GetIntFromObj(interp, objv[2], &height) != TCL_OK)) {
        return TCL_ERROR;
    }
    // Checked before Create(), so a bad size leaves the current context untouched.
    if (width < 1 || height < 1 || width > 4096 || height > 4096) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("size must be 1 to 4096 pixels", -1));
        return TCL_ERROR;
    }

    const char *failure = Create(width, height);
    if (failure != nullptr) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("testGLContext: %s", failure));
        return TCL_ERROR;
    }
    return TCL_OK;
}

int ReleaseCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 1) {
        Tcl_WrongNumArgs(interp, 1, objv, nullptr);
        return TCL_ERROR;
    }
    Release();
    return TCL_OK;
}

typedef void (*StringMarkerProc)(GLsizei length, const void *text);

int MarkerCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    static StringMarkerProc marker;
    int length;

    if (objc != 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "text");
        return TCL_ERROR;
    }
    const char *text = Tcl_GetStringFromObj(objv[1], &length);
    if (marker == nullptr) {
        /* With no display the context is EGL's: apitrace's EGL wrapper
         * hands out its marker through eglGetProcAddress. */
        typedef void *(*EglProcAddress)(const char *);
        EglProcAddress egl = getenv("DISPLAY") == nullptr
            ? reinterpret_cast<EglProcAddress>(dlsym(RTLD_DEFAULT, "eglGetProcAddress")) : nullptr;
        marker = egl != nullptr
            ? reinterpret_cast<StringMarkerProc>(egl("glStringMarkerGREMEDY"))
            : reinterpret_cast<StringMarkerProc>(
                glXGetProcAddressARB(reinterpret_cast<const GLubyte *>("glStringMarkerGREMEDY")));
    }
    if (marker != nullptr) {
        marker(length, text);
    }
    return TCL_OK;
}

}  // namespace

int Ruvextestglx_Init(Tcl_Interp *interp)
{
    // Must come before the other Tcl calls, which go through the stub table in a stubs build.
    if (Tcl_InitStubs(interp, "8.1", 0) == nullptr) {
        return TCL_ERROR;
    }
    Tcl_CreateObjCommand(interp, "testGLContext", ContextCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "testGLRelease", ReleaseCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "testGLMarker", MarkerCmd, nullptr, nullptr);
    return TCL_OK;
}
