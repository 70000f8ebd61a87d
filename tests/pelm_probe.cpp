/*
 * pelm_probe.cpp --
 *
 *	A test-only extension that drives the pelm widget's native interface
 *	from scripts: user-defined subcommands, the timer, library defaults and
 *	the destroy callback, plus the heap figure for the leak loop.
 */

#include <malloc.h>
#include <cstdio>
#include <cstring>

#include <tk.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include "pelm.h"

// Adds the Tcl command pelmprobe, whose first argument picks a request. Some requests install
// native callbacks on one widget or as library defaults; others return heap or X resource totals.
// The callbacks report through the global array ::probe, appending one list element per call, so a
// script reads there what ran and how often.
static Tcl_Interp *probeInterp;

// Finds the record through the widget's own Tcl command, whose client data it is. The path must
// name a pelm widget, because the cast relies on it.
static Pelm *
WidgetOf(Tcl_Interp *interp, const char *path)
{
    Tcl_CmdInfo info;

    if (!Tcl_GetCommandInfo(interp, path, &info) || info.proc == NULL) {
	Tcl_AppendResult(interp, "no pelm widget \"", path, "\"", NULL);
	return NULL;
    }
    return static_cast<Pelm *>(info.clientData);
}

/* A user subcommand: its result names it and counts its arguments. */
static int
EchoSubcommand(Pelm *w, int argc, const char *argv[])
{
    char text[64];

    snprintf(text, sizeof(text), " argc %d", argc);
    // argc counts the path and the subcommand name too, so ".w hello a" gives "hello on .w argc
    // 3".
    Tcl_AppendResult(Pelm_Interp(w), argv[1], " on ", argv[0], text, NULL);
    return TCL_OK;
}

static void
Note(Pelm *w, const char *var, const char *what)
{
    // TCL_LIST_ELEMENT quotes the text as needed, so an ident with spaces still counts as one
    // element.
    Tcl_SetVar2(Pelm_Interp(w), "::probe", var, what,
	    TCL_GLOBAL_ONLY | TCL_APPEND_VALUE | TCL_LIST_ELEMENT);
}

static void TimerCallback(Pelm *w) { Note(w, "timer", Pelm_Ident(w)); }
static void NativeDisplay(Pelm *w) { Note(w, "display", Pelm_Ident(w)); }
// The ident can be NULL at this point, so a fixed word stands in for it.
static void DestroyCallback(Pelm *w)
{
    Note(probeInterp != NULL ? w : w, "destroyed",
	    Pelm_Ident(w) == NULL ? "no-options" : Pelm_Ident(w));
}

/* A timer callback that turns itself off after three calls. */
static void
CountdownTimer(Pelm *w)
{
    Note(w, "countdown", Pelm_Ident(w));
    // The count lives in the script's variable, so widgets running this callback share it, and
    // unsetting the element starts it again.
    const char *calls = Tcl_GetVar2(Pelm_Interp(w), "::probe", "countdown", TCL_GLOBAL_ONLY);
    int n = 0;
    Tcl_Obj *list = Tcl_NewStringObj(calls, -1);
    Tcl_ListObjLength(NULL, list, &n);
    Tcl_DecrRefCount(list);
    // The call has already added its own element, so the list length reaches 3 during the third
    // call.
    if (n >= 3) {
	Pelm_SetTimerFunc(w, NULL);
    }
}

static int
ProbeCmd(ClientData clientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    if (argc < 2) {
	Tcl_AppendResult(interp, "wrong # args: should be \"", argv[0],
		" what ?arg ...?\"", NULL);
	return TCL_ERROR;
    }
    const char *what = argv[1];
    // Each request also tests its argument count, so a known word with the wrong count ends at the
    // "bad probe request" error.
    if (strcmp(what, "subcommand") == 0 && argc == 3) {
	Pelm_CreateCommand(argv[2], EchoSubcommand);
	return TCL_OK;
    }
    if (strcmp(what, "timer") == 0 && argc == 4) {
	Pelm *w = WidgetOf(interp, argv[2]);
	if (w == NULL) {
	    return TCL_ERROR;
	}
	// A word other than "on" or "countdown" passes NULL, which turns the timer off.
	Pelm_SetTimerFunc(w, strcmp(argv[3], "on") == 0 ? TimerCallback
		: strcmp(argv[3], "countdown") == 0 ? CountdownTimer : NULL);
	return TCL_OK;
    }
    if (strcmp(what, "destroyfunc") == 0 && argc == 3) {
	Pelm *w = WidgetOf(interp, argv[2]);
	if (w == NULL) {
	    return TCL_ERROR;
	}
	Pelm_SetDestroyFunc(w, DestroyCallback);
	return TCL_OK;
    }
    if (strcmp(what, "defaults") == 0 && argc == 3) {
	if (strcmp(argv[2], "native") == 0) {
	    Pelm_DisplayFunc(NativeDisplay);
	    Pelm_TimerFunc(TimerCallback);
	    Pelm_DestroyFunc(DestroyCallback);
	} else {
	    // Any word but "native" resets the defaults.
	    Pelm_ResetDefaultCallbacks();
	}
	return TCL_OK;
    }
    if (strcmp(what, "heap") == 0 && argc == 2) {
	struct mallinfo2 info = mallinfo2();
	Tcl_SetObjResult(interp, Tcl_NewWideIntObj((Tcl_WideInt) info.uordblks));
	return TCL_OK;
    }
    if (strcmp(what, "xresources") == 0 && argc == 2) {
	/* Everything the X server holds for this client: windows, colormaps,
	 * GLX contexts, fonts, pixmaps ... */
	Tk_Window main = Tk_MainWindow(interp);
	Display *display = Tk_Display(main);
	XResType *types = NULL;
	int count = 0;
	long total = 0;
	// Waits until the server has handled all buffered requests, so earlier creations and frees
	// show in the count.
	XSync(display, False);
	// The main window's id serves only to tell the server which client is meant.
	if (!XResQueryClientResources(display, Tk_WindowId(main), &count, &types)) {
	    Tcl_AppendResult(interp, "X-Resource query failed", NULL);
	    return TCL_ERROR;
	}
	for (int i = 0; i < count; i++) {
	    // Each entry covers one resource type; 3 windows and 2 pixmaps would add 5.
	    total += types[i].count;
	}
	XFree(types);
	Tcl_SetObjResult(interp, Tcl_NewLongObj(total));
	return TCL_OK;
    }
    Tcl_AppendResult(interp, "bad probe request \"", what, "\"", NULL);
    return TCL_ERROR;
}

extern "C" int
Pelmprobe_Init(Tcl_Interp *interp)
{
    // The stub tables must be set up before any other Tcl or Tk call, as those calls go through
    // them.
    if (Tcl_InitStubs(interp, "8.6", 0) == NULL
	    || Tk_InitStubs(interp, "8.6", 0) == NULL) {
	return TCL_ERROR;
    }
    probeInterp = interp;
    Tcl_CreateCommand(interp, "pelmprobe", ProbeCmd, NULL, NULL);
    return TCL_OK;
}
