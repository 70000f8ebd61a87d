/*
 * pelmtest.cpp --
 *
 *	A test-only extension that drives the pelm widget's native interface
 *	from tcltest: native callbacks that log what reached which widget,
 *	client data, the defaults, make-current, swaps, colour-index and
 *	overlay calls, fonts, the stereo frustum and EPS snapshots, plus the
 *	GL state, heap and X resource figures the tests read back. Built with
 *	the tests, never installed.
 *
 *	Commands live in the namespace ::pelmtest. The "log" callbacks append
 *	"what tag" elements to the list ::pelmtest::log, where tag is the
 *	widget's client data (a string given to setClientData) or "-"; the
 *	"ident" callbacks append the widget's -ident to the list
 *	::pelmtest::idents(what).
 */

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <tk.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

#include "pelm.h"

namespace {

/* Client-data tags: interned strings that live as long as the process, so
 * a tag pointer stays valid for every widget that got it. */
Tcl_HashTable tagTable;

const char *
InternTag(const char *tag)
{
    int isNew;
    Tcl_HashEntry *entry = Tcl_CreateHashEntry(&tagTable, tag, &isNew);
    return static_cast<const char *>(Tcl_GetHashKey(&tagTable, entry));
}

void
Log(Pelm *w, const char *what)
{
    const char *tag = static_cast<const char *>(Pelm_GetClientData(w));
    Tcl_Obj *entry = Tcl_NewStringObj(what, -1);
    Tcl_AppendStringsToObj(entry, " ", tag != NULL ? tag : "-", NULL);
    Tcl_SetVar2Ex(Pelm_Interp(w), "::pelmtest::log", NULL, entry,
	    TCL_GLOBAL_ONLY | TCL_APPEND_VALUE | TCL_LIST_ELEMENT);
}

void LogCreate(Pelm *w) { Log(w, "create"); }
void LogDisplay(Pelm *w) { Log(w, "display"); }
void LogReshape(Pelm *w) { Log(w, "reshape"); }
void LogDestroy(Pelm *w) { Log(w, "destroy"); }
void LogTimer(Pelm *w) { Log(w, "timer"); }
void LogOverlay(Pelm *w) { Log(w, "overlay"); }

/* Appends the widget's -ident to ::pelmtest::idents(what); by the time the
 * destroy callback runs the options are freed, which shows as "no-options". */
void
NoteIdent(Pelm *w, const char *what)
{
    const char *ident = Pelm_Ident(w);
    Tcl_SetVar2(Pelm_Interp(w), "::pelmtest::idents", what,
	    ident != NULL ? ident : "no-options",
	    TCL_GLOBAL_ONLY | TCL_APPEND_VALUE | TCL_LIST_ELEMENT);
}

void IdentCreate(Pelm *w) { NoteIdent(w, "create"); }
void IdentDisplay(Pelm *w) { NoteIdent(w, "display"); }
void IdentReshape(Pelm *w) { NoteIdent(w, "reshape"); }
void IdentDestroy(Pelm *w) { NoteIdent(w, "destroy"); }
void IdentTimer(Pelm *w) { NoteIdent(w, "timer"); }
void IdentOverlay(Pelm *w) { NoteIdent(w, "overlay"); }

/* A timer callback that turns itself off after its third call. */
void
CountdownTimer(Pelm *w)
{
    NoteIdent(w, "countdown");
    Tcl_Obj *calls = Tcl_GetVar2Ex(Pelm_Interp(w), "::pelmtest::idents",
	    "countdown", TCL_GLOBAL_ONLY);
    int n = 0;
    if (calls != NULL && Tcl_ListObjLength(NULL, calls, &n) == TCL_OK && n >= 3) {
	Pelm_SetTimerFunc(w, NULL);
    }
}

/* A destroy callback that makes its widget, which has no context by now,
 * current, and notes in ::pelmtest::idents(current) whether a context is
 * current afterwards. */
void
CurrentDestroy(Pelm *w)
{
    Pelm_MakeCurrent(w);
    Tcl_SetVar2(Pelm_Interp(w), "::pelmtest::idents", "current",
	    glXGetCurrentContext() != NULL ? "1" : "0", TCL_GLOBAL_ONLY);
}

/* The redraw procedure of a snapshot: the widget draws as it always does. */
void
RedrawWithDisplay(Pelm *w)
{
    Log(w, "redraw");
    Pelm_Render(w);
}

int
WrongArgs(Tcl_Interp *interp, const char *cmd, const char *usage)
{
    Tcl_AppendResult(interp, "wrong # args: should be \"", cmd, " ", usage,
	    "\"", NULL);
    return TCL_ERROR;
}

/* The record behind a pelm widget's command, or NULL with a message. */
Pelm *
WidgetOf(Tcl_Interp *interp, const char *path)
{
    Tcl_CmdInfo info;
    Tk_Window tkwin = Tk_NameToWindow(interp, path, Tk_MainWindow(interp));

    if (tkwin == NULL) {
	return NULL;
    }
    if (strcmp(Tk_Class(tkwin), "Pelm") != 0
	    || !Tcl_GetCommandInfo(interp, path, &info)
	    || info.isNativeObjectProc || info.clientData == NULL) {
	Tcl_ResetResult(interp);
	Tcl_AppendResult(interp, "\"", path, "\" is not a pelm widget", NULL);
	return NULL;
    }
    return static_cast<Pelm *>(info.clientData);
}

/* A native callback by name: "log" logs the client data, "ident" notes the
 * -ident, "countdown" (timer only) notes it and stops after three calls,
 * "current" (destroy only) makes the widget current, "none" is NULL. */
int
CallbackOf(Tcl_Interp *interp, const char *kind, const char *name,
	Pelm_Callback **proc)
{
    static const struct {
	const char *kind;
	Pelm_Callback *log;
	Pelm_Callback *ident;
    } table[] = {
	{"create", LogCreate, IdentCreate}, {"display", LogDisplay, IdentDisplay},
	{"reshape", LogReshape, IdentReshape}, {"destroy", LogDestroy, IdentDestroy},
	{"timer", LogTimer, IdentTimer}, {"overlay", LogOverlay, IdentOverlay},
    };
    for (const auto &entry : table) {
	if (strcmp(kind, entry.kind) != 0) {
	    continue;
	}
	if (strcmp(name, "log") == 0) {
	    *proc = entry.log;
	} else if (strcmp(name, "ident") == 0) {
	    *proc = entry.ident;
	} else if (strcmp(name, "countdown") == 0 && entry.log == LogTimer) {
	    *proc = CountdownTimer;
	} else if (strcmp(name, "current") == 0 && entry.log == LogDestroy) {
	    *proc = CurrentDestroy;
	} else if (strcmp(name, "none") == 0) {
	    *proc = NULL;
	} else {
	    Tcl_AppendResult(interp, "bad callback \"", name,
		    "\": must be log, ident, countdown (timer), current (destroy) or none", NULL);
	    return TCL_ERROR;
	}
	return TCL_OK;
    }
    Tcl_AppendResult(interp, "bad callback kind \"", kind, "\"", NULL);
    return TCL_ERROR;
}

/* pelmtest::setDefault kind log|ident|none; kind clientdata: a tag or "none". */
int
SetDefaultCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    Pelm_Callback *proc;

    if (argc != 3) {
	return WrongArgs(interp, argv[0], "kind log|ident|none");
    }
    if (strcmp(argv[1], "clientdata") == 0) {
	Pelm_ClientData(strcmp(argv[2], "none") == 0 ? NULL
		: (ClientData) InternTag(argv[2]));
	return TCL_OK;
    }
    if (CallbackOf(interp, argv[1], argv[2], &proc) != TCL_OK) {
	return TCL_ERROR;
    }
    const char *kind = argv[1];
    if (strcmp(kind, "create") == 0) {
	Pelm_CreateFunc(proc);
    } else if (strcmp(kind, "display") == 0) {
	Pelm_DisplayFunc(proc);
    } else if (strcmp(kind, "reshape") == 0) {
	Pelm_ReshapeFunc(proc);
    } else if (strcmp(kind, "destroy") == 0) {
	Pelm_DestroyFunc(proc);
    } else if (strcmp(kind, "timer") == 0) {
	Pelm_TimerFunc(proc);
    } else {
	Pelm_OverlayDisplayFunc(proc);
    }
    return TCL_OK;
}

int
ResetDefaultsCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    if (argc != 1) {
	return WrongArgs(interp, argv[0], "");
    }
    Pelm_ResetDefaultCallbacks();
    return TCL_OK;
}

/* pelmtest::setCallback path kind log|ident|countdown|none */
int
SetCallbackCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    Pelm_Callback *proc;

    if (argc != 4) {
	return WrongArgs(interp, argv[0], "path kind log|ident|countdown|none");
    }
    Pelm *w = WidgetOf(interp, argv[1]);
    if (w == NULL || CallbackOf(interp, argv[2], argv[3], &proc) != TCL_OK) {
	return TCL_ERROR;
    }
    const char *kind = argv[2];
    if (strcmp(kind, "create") == 0) {
	Pelm_SetCreateFunc(w, proc);
    } else if (strcmp(kind, "display") == 0) {
	Pelm_SetDisplayFunc(w, proc);
    } else if (strcmp(kind, "reshape") == 0) {
	Pelm_SetReshapeFunc(w, proc);
    } else if (strcmp(kind, "destroy") == 0) {
	Pelm_SetDestroyFunc(w, proc);
    } else if (strcmp(kind, "timer") == 0) {
	Pelm_SetTimerFunc(w, proc);
    } else {
	Tcl_AppendResult(interp, "no per-widget ", kind, " callback", NULL);
	return TCL_ERROR;
    }
    return TCL_OK;
}

/* pelmtest::clientData path ?tag|none?: sets, then returns the tag. */
int
ClientDataCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    if (argc != 2 && argc != 3) {
	return WrongArgs(interp, argv[0], "path ?tag?");
    }
    Pelm *w = WidgetOf(interp, argv[1]);
    if (w == NULL) {
	return TCL_ERROR;
    }
    if (argc == 3) {
	Pelm_SetClientData(w, strcmp(argv[2], "none") == 0 ? NULL
		: (ClientData) InternTag(argv[2]));
    }
    const char *tag = static_cast<const char *>(Pelm_GetClientData(w));
    Tcl_SetResult(interp, (char *) (tag != NULL ? tag : "none"), TCL_VOLATILE);
    return TCL_OK;
}

/* pelmtest::accessors path: what the accessors give, checked against the
 * Tk window of that path. */
int
AccessorsCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    if (argc != 2) {
	return WrongArgs(interp, argv[0], "path");
    }
    Pelm *w = WidgetOf(interp, argv[1]);
    if (w == NULL) {
	return TCL_ERROR;
    }
    Tk_Window tkwin = Tk_NameToWindow(interp, argv[1], Tk_MainWindow(interp));
    Tcl_Obj *result = Tcl_NewListObj(0, NULL);
    auto put = [&](const char *key, Tcl_Obj *value) {
	Tcl_ListObjAppendElement(NULL, result, Tcl_NewStringObj(key, -1));
	Tcl_ListObjAppendElement(NULL, result, value);
    };
    const char *ident = Pelm_Ident(w);
    put("interp", Tcl_NewBooleanObj(Pelm_Interp(w) == interp));
    put("width", Tcl_NewIntObj(Pelm_Width(w)));
    put("height", Tcl_NewIntObj(Pelm_Height(w)));
    put("ident", Tcl_NewStringObj(ident != NULL ? ident : "NULL", -1));
    put("tkwin", Tcl_NewBooleanObj(Pelm_TkWin(w) == tkwin));
    put("display", Tcl_NewBooleanObj(Pelm_Display(w) == Tk_Display(tkwin)));
    put("screen", Tcl_NewBooleanObj(Pelm_Screen(w) == Tk_Screen(tkwin)));
    put("screennumber", Tcl_NewIntObj(Pelm_ScreenNumber(w)));
    put("colormap", Tcl_NewBooleanObj(Pelm_Colormap(w) == Tk_Colormap(tkwin)
	    && Pelm_Colormap(w) != None));
    Tcl_SetObjResult(interp, result);
    return TCL_OK;
}

/* pelmtest::makeCurrent path|{}: the empty path passes NULL. */
int
MakeCurrentCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    if (argc != 2) {
	return WrongArgs(interp, argv[0], "path");
    }
    Pelm *w = NULL;
    if (argv[1][0] != '\0' && (w = WidgetOf(interp, argv[1])) == NULL) {
	return TCL_ERROR;
    }
    Pelm_MakeCurrent(w);
    return TCL_OK;
}

/* pelmtest::current: 1 when a GL context is current in this thread. */
int
CurrentCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    if (argc != 1) {
	return WrongArgs(interp, argv[0], "");
    }
    Tcl_SetObjResult(interp, Tcl_NewBooleanObj(glXGetCurrentContext() != NULL));
    return TCL_OK;
}

/* pelmtest::call what path ?arg ...?: the calls that take a widget and at
 * most plain numbers. The result is what the call returns, if anything. */
int
CallCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    if (argc < 3) {
	return WrongArgs(interp, argv[0], "what path ?arg ...?");
    }
    const char *what = argv[1];
    Pelm *w = WidgetOf(interp, argv[2]);
    if (w == NULL) {
	return TCL_ERROR;
    }
    int value = 0;
    if (argc == 4 && Tcl_GetInt(interp, argv[3], &value) != TCL_OK) {
	return TCL_ERROR;
    }
    Tcl_Obj *result = NULL;

    if (strcmp(what, "swapBuffers") == 0) {
	Pelm_SwapBuffers(w);
    } else if (strcmp(what, "swapInterval") == 0 && argc == 4) {
	result = Tcl_NewIntObj(Pelm_SwapInterval(w, value));
    } else if (strcmp(what, "postRedisplay") == 0) {
	Pelm_PostRedisplay(w);
    } else if (strcmp(what, "allocColor") == 0) {
	result = Tcl_NewWideIntObj((Tcl_WideInt) Pelm_AllocColor(w, 1.0f, 0.5f, 0.0f));
    } else if (strcmp(what, "freeColor") == 0) {
	Pelm_FreeColor(w, 3);
    } else if (strcmp(what, "setColor") == 0) {
	Pelm_SetColor(w, 3, 1.0f, 0.5f, 0.0f);
    } else if (strcmp(what, "useLayer") == 0 && argc == 4) {
	Pelm_UseLayer(w, value);
    } else if (strcmp(what, "showOverlay") == 0) {
	Pelm_ShowOverlay(w);
    } else if (strcmp(what, "hideOverlay") == 0) {
	Pelm_HideOverlay(w);
    } else if (strcmp(what, "postOverlayRedisplay") == 0) {
	Pelm_PostOverlayRedisplay(w);
    } else if (strcmp(what, "existsOverlay") == 0) {
	result = Tcl_NewIntObj(Pelm_ExistsOverlay(w));
    } else if (strcmp(what, "isMappedOverlay") == 0) {
	result = Tcl_NewIntObj(Pelm_IsMappedOverlay(w));
    } else if (strcmp(what, "overlayTransparentValue") == 0) {
	result = Tcl_NewIntObj(Pelm_GetOverlayTransparentValue(w));
    } else if (strcmp(what, "allocColorOverlay") == 0) {
	/* As a signed number: the call's "no pixel" is -1. */
	result = Tcl_NewWideIntObj((Tcl_WideInt) (long) Pelm_AllocColorOverlay(w, 1.0f, 1.0f, 1.0f));
    } else if (strcmp(what, "freeColorOverlay") == 0) {
	Pelm_FreeColorOverlay(w, 1);
    } else if (strcmp(what, "unloadFont") == 0 && argc == 4) {
	Pelm_UnloadBitmapFont(w, value);
    } else {
	Tcl_AppendResult(interp, "bad call \"", what, "\" or wrong arguments", NULL);
	return TCL_ERROR;
    }
    if (result != NULL) {
	Tcl_SetObjResult(interp, result);
    }
    return TCL_OK;
}

/* pelmtest::loadFont path family size weight slant */
int
LoadFontCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    if (argc != 6) {
	return WrongArgs(interp, argv[0], "path family size weight slant");
    }
    Pelm *w = WidgetOf(interp, argv[1]);
    if (w == NULL) {
	return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, Tcl_NewIntObj(Pelm_LoadBitmapFont(w, argv[2],
	    argv[3], argv[4], argv[5])));
    return TCL_OK;
}

/* pelmtest::configure path ?option value ...?: Pelm_Configure with
 * TK_CONFIG_ARGV_ONLY. */
int
ConfigureCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    if (argc < 2) {
	return WrongArgs(interp, argv[0], "path ?option value ...?");
    }
    Pelm *w = WidgetOf(interp, argv[1]);
    if (w == NULL) {
	return TCL_ERROR;
    }
    return Pelm_Configure(interp, w, argc - 2, argv + 2, TK_CONFIG_ARGV_ONLY);
}

/* pelmtest::subcommand name: every widget gets `name`, which answers with
 * its name, the widget's path and its argument count. */
int
EchoSubcommand(Pelm *w, int argc, const char *argv[])
{
    char count[TCL_INTEGER_SPACE];

    snprintf(count, sizeof(count), "%d", argc);
    Tcl_AppendResult(Pelm_Interp(w), argv[1], " ", argv[0], " ", count, NULL);
    return TCL_OK;
}

int
SubcommandCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    if (argc != 2) {
	return WrongArgs(interp, argv[0], "name");
    }
    Pelm_CreateCommand(argv[1], EchoSubcommand);
    return TCL_OK;
}

/* pelmtest::stereoFrustum l r b t near far eyeDist eyeOffset: loads the
 * identity into the projection matrix, applies the call and returns the
 * 16 floats of the matrix (column-major). */
int
StereoFrustumCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    float v[8];

    if (argc != 9) {
	return WrongArgs(interp, argv[0], "left right bottom top near far eyeDist eyeOffset");
    }
    for (int i = 0; i < 8; i++) {
	double d;
	if (Tcl_GetDouble(interp, argv[i + 1], &d) != TCL_OK) {
	    return TCL_ERROR;
	}
	v[i] = (float) d;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    Pelm_StereoFrustum(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    glMatrixMode(GL_MODELVIEW);
    Tcl_Obj *result = Tcl_NewListObj(0, NULL);
    for (float x : m) {
	Tcl_ListObjAppendElement(NULL, result, Tcl_NewDoubleObj(x));
    }
    Tcl_SetObjResult(interp, result);
    return TCL_OK;
}

int
FormatOf(Tcl_Interp *interp, const char *name, GLenum *format, int *components)
{
    if (strcmp(name, "rgb") == 0) {
	*format = GL_RGB;
	*components = 3;
    } else if (strcmp(name, "grey") == 0) {
	*format = GL_LUMINANCE;
	*components = 1;
    } else {
	Tcl_AppendResult(interp, "bad format \"", name, "\": must be rgb or grey", NULL);
	return TCL_ERROR;
    }
    return TCL_OK;
}

/* pelmtest::drawPixels width height bytes: puts RGB bytes (bottom row
 * first) at the lower left corner of the current context's window,
 * exactly, whatever the matrices hold. */
int
DrawPixelsCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    int width, height, length;

    if (objc != 4) {
	Tcl_WrongNumArgs(interp, 1, objv, "width height bytes");
	return TCL_ERROR;
    }
    if (Tcl_GetIntFromObj(interp, objv[1], &width) != TCL_OK
	    || Tcl_GetIntFromObj(interp, objv[2], &height) != TCL_OK) {
	return TCL_ERROR;
    }
    const unsigned char *bytes = Tcl_GetByteArrayFromObj(objv[3], &length);
    if (width < 0 || height < 0 || (long long) width * height * 3 != length) {
	Tcl_SetResult(interp, (char *) "need width x height x 3 bytes", TCL_STATIC);
	return TCL_ERROR;
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glDisable(GL_DITHER);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glWindowPos2i(0, 0);
    glDrawPixels(width, height, GL_RGB, GL_UNSIGNED_BYTE, bytes);
    glPopClientAttrib();
    glPopAttrib();
    glFinish();
    return TCL_OK;
}

const GLenum packParams[6] = {
    GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST, GL_PACK_ROW_LENGTH,
    GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS, GL_PACK_ALIGNMENT
};

/* pelmtest::readPixels width height rgb|grey: the current context's pixels
 * from the lower left corner as a byte array, bottom row first. */
int
ReadPixelsCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    int width, height, components;
    GLenum format;

    if (argc != 4) {
	return WrongArgs(interp, argv[0], "width height rgb|grey");
    }
    if (Tcl_GetInt(interp, argv[1], &width) != TCL_OK
	    || Tcl_GetInt(interp, argv[2], &height) != TCL_OK
	    || FormatOf(interp, argv[3], &format, &components) != TCL_OK) {
	return TCL_ERROR;
    }
    if (width < 0 || height < 0) {
	Tcl_SetResult(interp, (char *) "negative size", TCL_STATIC);
	return TCL_ERROR;
    }
    std::vector<unsigned char> pixels((size_t) width * height * components + 1);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    for (int i = 0; i < 6; i++) {
	glPixelStorei(packParams[i], i == 5 ? 1 : 0);
    }
    glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels.data());
    glPopClientAttrib();
    Tcl_SetObjResult(interp, Tcl_NewByteArrayObj(pixels.data(),
	    (int) (pixels.size() - 1)));
    return TCL_OK;
}

/* One 8-bit channel of a TrueColor pixel. */
unsigned char
Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0) {
	return 0;
    }
    while ((mask & 1) == 0) {
	mask >>= 1;
	pixel >>= 1;
    }
    return (unsigned char) ((pixel & mask) * 255 / mask);
}

/* The one argument, a path whose window exists on the server; NULL with
 * the error set. */
Tk_Window
XWindowArg(Tcl_Interp *interp, int argc, const char *argv[])
{
    if (argc != 2) {
	WrongArgs(interp, argv[0], "path");
	return NULL;
    }
    Tk_Window tkwin = Tk_NameToWindow(interp, argv[1], Tk_MainWindow(interp));
    if (tkwin == NULL || Tk_WindowId(tkwin) == None) {
	Tcl_AppendResult(interp, "no window for \"", argv[1], "\"", NULL);
	return NULL;
    }
    return tkwin;
}

/* pelmtest::windowPixels path: what the X server shows in the widget's
 * window, as RGB bytes bottom row first (the order GL reads in). */
int
WindowPixelsCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    Tk_Window tkwin = XWindowArg(interp, argc, argv);
    if (tkwin == NULL) {
	return TCL_ERROR;
    }
    int width = Tk_Width(tkwin), height = Tk_Height(tkwin);
    XSync(Tk_Display(tkwin), False);
    XImage *image = XGetImage(Tk_Display(tkwin), Tk_WindowId(tkwin), 0, 0,
	    width, height, AllPlanes, ZPixmap);
    if (image == NULL) {
	Tcl_SetResult(interp, (char *) "XGetImage failed", TCL_STATIC);
	return TCL_ERROR;
    }
    std::vector<unsigned char> pixels((size_t) width * height * 3 + 1);
    unsigned char *p = pixels.data();
    for (int y = height - 1; y >= 0; y--) {
	for (int x = 0; x < width; x++) {
	    unsigned long pixel = XGetPixel(image, x, y);
	    *p++ = Channel(pixel, image->red_mask);
	    *p++ = Channel(pixel, image->green_mask);
	    *p++ = Channel(pixel, image->blue_mask);
	}
    }
    XDestroyImage(image);
    Tcl_SetObjResult(interp, Tcl_NewByteArrayObj(pixels.data(),
	    (int) (pixels.size() - 1)));
    return TCL_OK;
}

/* pelmtest::destroyXWindow path: destroys the widget's X window behind
 * Tk's back, so that the server refuses what GLX asks of that window. */
int
DestroyXWindowCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    Tk_Window tkwin = XWindowArg(interp, argc, argv);
    if (tkwin == NULL) {
	return TCL_ERROR;
    }
    XDestroyWindow(Tk_Display(tkwin), Tk_WindowId(tkwin));
    XSync(Tk_Display(tkwin), False);
    return TCL_OK;
}

/* pelmtest::packState ?six values?: sets, then returns the pack state
 * (swap bytes, lsb first, row length, skip rows, skip pixels, alignment). */
int
PackStateCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    if (argc != 1 && argc != 7) {
	return WrongArgs(interp, argv[0], "?swap lsb rowLength skipRows skipPixels alignment?");
    }
    for (int i = 1; i < argc; i++) {
	int value;
	if (Tcl_GetInt(interp, argv[i], &value) != TCL_OK) {
	    return TCL_ERROR;
	}
	glPixelStorei(packParams[i - 1], value);
    }
    Tcl_Obj *result = Tcl_NewListObj(0, NULL);
    for (GLenum param : packParams) {
	GLint value = -1;
	glGetIntegerv(param, &value);
	Tcl_ListObjAppendElement(NULL, result, Tcl_NewIntObj(value));
    }
    Tcl_SetObjResult(interp, result);
    return TCL_OK;
}

/* pelmtest::samples: GL_SAMPLE_BUFFERS and GL_SAMPLES of the current
 * context. */
int
SamplesCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    GLint buffers = 0, samples = 0;

    if (argc != 1) {
	return WrongArgs(interp, argv[0], "");
    }
    glGetIntegerv(GL_SAMPLE_BUFFERS, &buffers);
    glGetIntegerv(GL_SAMPLES, &samples);
    Tcl_Obj *result = Tcl_NewListObj(0, NULL);
    Tcl_ListObjAppendElement(NULL, result, Tcl_NewIntObj(buffers));
    Tcl_ListObjAppendElement(NULL, result, Tcl_NewIntObj(samples));
    Tcl_SetObjResult(interp, result);
    return TCL_OK;
}

/* pelmtest::dumpEps path file rgb|grey ?display|none?: Pelm_DumpToEpsFile
 * with a redraw procedure that runs the widget's display callback (the
 * default) or none; the result is the status. */
int
DumpEpsCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    int components;
    GLenum format;

    if (argc != 4 && argc != 5) {
	return WrongArgs(interp, argv[0], "path file rgb|grey ?display|none?");
    }
    Pelm *w = WidgetOf(interp, argv[1]);
    if (w == NULL || FormatOf(interp, argv[3], &format, &components) != TCL_OK) {
	return TCL_ERROR;
    }
    Pelm_Callback *redraw = RedrawWithDisplay;
    if (argc == 5 && strcmp(argv[4], "none") == 0) {
	redraw = NULL;
    }
    Tcl_SetObjResult(interp, Tcl_NewIntObj(Pelm_DumpToEpsFile(w, argv[2],
	    components == 3, redraw)));
    return TCL_OK;
}

/* pelmtest::heap: the bytes malloc has handed out, for the leak loops. */
int
HeapCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    if (argc != 1) {
	return WrongArgs(interp, argv[0], "");
    }
    struct mallinfo2 info = mallinfo2();
    Tcl_SetObjResult(interp, Tcl_NewWideIntObj((Tcl_WideInt) info.uordblks));
    return TCL_OK;
}

/* pelmtest::xresources: how many resources the X server holds for this
 * client (windows, colormaps, GLX contexts, fonts, pixmaps ...). */
int
XResourcesCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    if (argc != 1) {
	return WrongArgs(interp, argv[0], "");
    }
    Tk_Window main = Tk_MainWindow(interp);
    Display *display = Tk_Display(main);
    XResType *types = NULL;
    int count = 0;
    long total = 0;
    XSync(display, False);
    if (!XResQueryClientResources(display, Tk_WindowId(main), &count, &types)) {
	Tcl_SetResult(interp, (char *) "X-Resource query failed", TCL_STATIC);
	return TCL_ERROR;
    }
    for (int i = 0; i < count; i++) {
	total += types[i].count;
    }
    XFree(types);
    Tcl_SetObjResult(interp, Tcl_NewLongObj(total));
    return TCL_OK;
}

/* pelmtest::stderrOf script: runs the script with the process's standard
 * error sent to a file and returns what was written there. */
int
StderrOfCmd(ClientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    if (argc != 2) {
	return WrongArgs(interp, argv[0], "script");
    }
    FILE *capture = tmpfile();
    if (capture == NULL) {
	Tcl_SetResult(interp, (char *) "no temporary file", TCL_STATIC);
	return TCL_ERROR;
    }
    fflush(stderr);
    int saved = dup(2);
    dup2(fileno(capture), 2);
    int code = Tcl_Eval(interp, argv[1]);
    fflush(stderr);
    dup2(saved, 2);
    close(saved);

    std::string text;
    char buffer[1024];
    size_t n;
    rewind(capture);
    while ((n = fread(buffer, 1, sizeof(buffer), capture)) > 0) {
	text.append(buffer, n);
    }
    fclose(capture);
    if (code != TCL_OK) {
	return code;
    }
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), (int) text.size()));
    return TCL_OK;
}

} // namespace

extern "C" int
Pelmtest_Init(Tcl_Interp *interp)
{
    static const struct {
	const char *name;
	Tcl_CmdProc *proc;
    } commands[] = {
	{"setDefault", SetDefaultCmd}, {"resetDefaults", ResetDefaultsCmd},
	{"setCallback", SetCallbackCmd}, {"clientData", ClientDataCmd},
	{"accessors", AccessorsCmd}, {"makeCurrent", MakeCurrentCmd},
	{"current", CurrentCmd}, {"call", CallCmd}, {"loadFont", LoadFontCmd},
	{"configure", ConfigureCmd}, {"subcommand", SubcommandCmd},
	{"stereoFrustum", StereoFrustumCmd}, {"readPixels", ReadPixelsCmd},
	{"packState", PackStateCmd}, {"samples", SamplesCmd},
	{"dumpEps", DumpEpsCmd}, {"windowPixels", WindowPixelsCmd}, {"stderrOf", StderrOfCmd},
	{"destroyXWindow", DestroyXWindowCmd},
	{"heap", HeapCmd}, {"xresources", XResourcesCmd},
    };
    static int tagsReady = 0;

    if (Tcl_InitStubs(interp, "8.6", 0) == NULL
	    || Tk_InitStubs(interp, "8.6", 0) == NULL) {
	return TCL_ERROR;
    }
    if (!tagsReady) {
	Tcl_InitHashTable(&tagTable, TCL_STRING_KEYS);
	tagsReady = 1;
    }
    Tcl_Eval(interp, "namespace eval ::pelmtest {variable log {}}");
    for (const auto &command : commands) {
	std::string name = std::string("::pelmtest::") + command.name;
	Tcl_CreateCommand(interp, name.c_str(), command.proc, NULL, NULL);
    }
    Tcl_CreateObjCommand(interp, "::pelmtest::drawPixels", DrawPixelsCmd, NULL, NULL);
    return TCL_OK;
}
