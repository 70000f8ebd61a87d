/*
 * create.cpp --
 *
 *	The `pelm` creation command, configuration, the class procedures Tk
 *	calls (make the window, world changed) and the three-stage teardown:
 *	widget command deleted, window destroyed, record released.
 */

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "pelmInt.h"
#include "context/request.h"

static void DestroyRecord(char *memPtr);

/* One record for every widget: Tk only keeps the pointer. */
static const Tk_ClassProcs pelmClassProcs = {
    sizeof(Tk_ClassProcs),
    PelmWorldChanged,
    PelmCreateWindow,
    NULL
};

static void
FreeEpsMaps(Pelm *w)
{
    free(w->epsRedMap);
    free(w->epsGreenMap);
    free(w->epsBlueMap);
    w->epsRedMap = w->epsGreenMap = w->epsBlueMap = NULL;
    w->epsMapSize = 0;
}

/* The error code of the error in interp, with a reference held. */
static Tcl_Obj *
ErrorCodeOf(Tcl_Interp *interp)
{
    Tcl_Obj *options = Tcl_GetReturnOptions(interp, TCL_ERROR);
    Tcl_Obj *key = Tcl_NewStringObj("-errorcode", -1);
    Tcl_Obj *code = NULL;

    Tcl_IncrRefCount(options);
    Tcl_IncrRefCount(key);
    if (Tcl_DictObjGet(NULL, options, key, &code) != TCL_OK || code == NULL) {
	code = Tcl_NewStringObj("NONE", -1);
    }
    Tcl_IncrRefCount(code);
    Tcl_DecrRefCount(key);
    Tcl_DecrRefCount(options);
    return code;
}

void
PelmTagOptionError(Tcl_Interp *interp)
{
    Tcl_Obj *code = ErrorCodeOf(interp);
    Tcl_Obj *first = NULL, *second = NULL;
    const char *detail = "VALUE";

    if (Tcl_ListObjIndex(NULL, code, 0, &first) == TCL_OK && first != NULL
	    && Tcl_ListObjIndex(NULL, code, 1, &second) == TCL_OK && second != NULL
	    && strcmp(Tcl_GetString(first), "TK") == 0
	    && strcmp(Tcl_GetString(second), "LOOKUP") == 0) {
	detail = "OPTION";
    }
    Tcl_DecrRefCount(code);
    Tcl_SetErrorCode(interp, "RUVEX", "PELM", detail, NULL);
}

int
PelmCmd(ClientData clientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    Tk_Window mainWin = static_cast<Tk_Window>(clientData);

    if (argc <= 1) {
	Tcl_ResetResult(interp);
	Tcl_AppendResult(interp,
		"wrong # args: should be \"pathName read filename\"", NULL);
	Tcl_SetErrorCode(interp, "RUVEX", "PELM", "WRONGARGS", NULL);
	return TCL_ERROR;
    }

    Tk_Window tkwin = Tk_CreateWindowFromPath(interp, mainWin, argv[1], NULL);
    if (tkwin == NULL) {
	Tcl_SetErrorCode(interp, "RUVEX", "PELM", "PATH", NULL);
	return TCL_ERROR;
    }
    Tk_SetClass(tkwin, "Pelm");

    Pelm *w = static_cast<Pelm *>(calloc(1, sizeof(Pelm)));
    if (w == NULL) {
	Tk_DestroyWindow(tkwin);
	Tcl_SetResult(interp, (char *) "Pelm: out of memory", TCL_STATIC);
	Tcl_SetErrorCode(interp, "RUVEX", "PELM", "NOMEM", NULL);
	return TCL_ERROR;
    }
    w->display = Tk_Display(tkwin);
    w->tkwin = tkwin;
    w->interp = interp;
    const PelmDefaults *defaults = PelmGetDefaults();
    w->clientData = defaults->clientData;
    w->createProc = defaults->createProc;
    w->displayProc = defaults->displayProc;
    w->reshapeProc = defaults->reshapeProc;
    w->destroyProc = defaults->destroyProc;
    w->timerProc = defaults->timerProc;
    w->overlayDisplayProc = defaults->overlayDisplayProc;
    w->optionTable = Tk_CreateOptionTable(interp, PelmOptionSpecs);

    w->widgetCmd = Tcl_CreateCommand(interp, Tk_PathName(tkwin), PelmWidgetCmd,
	    w, PelmCmdDeletedProc);
    PelmSetClassProcs(tkwin, &pelmClassProcs, w);
    Tk_CreateEventHandler(tkwin, PELM_EVENT_MASK, PelmEventProc, w);

    /* Callbacks run below may destroy the widget: keep the record. */
    Tcl_Preserve(w);
    if (Pelm_Configure(interp, w, argc - 2, argv + 2, 0) != TCL_OK) {
	Tcl_Obj *message = Tcl_GetObjResult(interp);
	Tcl_IncrRefCount(message);
	Tcl_Obj *errorCode = ErrorCodeOf(interp);
	/* Destroying makes the window exist first; it must get no context. */
	w->dying = 1;
	Tk_DestroyWindow(tkwin);
	Tcl_SetObjResult(interp, message);
	Tcl_DecrRefCount(message);
	Tcl_AppendResult(interp, "Couldn't configure pelm widget\n", NULL);
	Tcl_SetObjErrorCode(interp, errorCode);
	Tcl_DecrRefCount(errorCode);
	Tcl_Release(w);
	return TCL_ERROR;
    }

    if (w->context == NULL) {
	Tk_MakeWindowExist(tkwin);
	if (w->context == NULL) {
	    /* No half-made widget stays behind: the window and the command
	     * go, as after a failed configuration, so the name can be used
	     * again at once. */
	    std::string message = w->contextError != NULL ? w->contextError : PELM_MSG_UNKNOWN;
	    w->dying = 1;
	    Tk_DestroyWindow(tkwin);
	    Tcl_SetObjResult(interp, Tcl_NewStringObj(message.c_str(), -1));
	    Tcl_SetErrorCode(interp, "RUVEX", "PELM", "CONTEXT", NULL);
	    Tcl_Release(w);
	    return TCL_ERROR;
	}
    }
    Pelm_MakeCurrent(w);
    PelmSetSwapInterval(w->context, Tk_WindowId(tkwin), w->swapInterval);

    if (w->createProc != NULL) {
	w->createProc(w);
    }
    if (w->reshapeProc != NULL && w->tkwin != NULL) {
	w->reshapeProc(w);
    }
    if (w->timerProc != NULL && !w->freeScheduled) {
	w->timerToken = Tcl_CreateTimerHandler(w->timerInterval, PelmTimerProc, w);
    }

    /* The result is the path name alone, whatever the callbacks left (and
     * argv[1], as a callback may have destroyed the window). */
    Tcl_SetObjResult(interp, Tcl_NewStringObj(argv[1], -1));
    if (!w->freeScheduled) {
	PelmListAdd(w);
    }
    Tcl_Release(w);
    return TCL_OK;
}

/* X sizes are 16-bit: the server refuses a larger window, and Tk's
 * geometry arithmetic stalls on sizes near the integer limit. */
static const int MAX_WINDOW_SIZE = 65535;

static int
CheckSize(Tcl_Interp *interp, const char *what, int value)
{
    if (value <= MAX_WINDOW_SIZE) {
	return TCL_OK;
    }
    Tcl_SetObjResult(interp, Tcl_ObjPrintf(
	    "Pelm: a %s of %d pixels is more than a window can have (at most %d)",
	    what, value, MAX_WINDOW_SIZE));
    Tcl_SetErrorCode(interp, "RUVEX", "PELM", "SIZE", NULL);
    return TCL_ERROR;
}

/* The checks Tk's option types cannot make. */
static int
CheckValues(Tcl_Interp *interp, const Pelm *w)
{
    int major, minor;

    if (CheckSize(interp, "width", w->width) != TCL_OK
	    || CheckSize(interp, "height", w->height) != TCL_OK) {
	return TCL_ERROR;
    }
    if (w->glVersion != NULL && !PelmParseGlVersion(w->glVersion, &major, &minor)) {
	Tcl_SetObjResult(interp, Tcl_ObjPrintf(
		"Pelm: bad OpenGL version \"%s\": should be empty or"
		" major.minor, such as 3.3", w->glVersion));
	Tcl_SetErrorCode(interp, "RUVEX", "PELM", "GLVERSION", NULL);
	return TCL_ERROR;
    }
    return TCL_OK;
}

int
Pelm_Configure(Tcl_Interp *interp, Pelm *w, int argc, const char *argv[],
	int flags)
{
    if (w->tkwin == NULL) {
	Tcl_SetResult(interp, (char *) "pelm widget has been destroyed", TCL_STATIC);
	Tcl_SetErrorCode(interp, "RUVEX", "PELM", "DESTROYED", NULL);
	return TCL_ERROR;
    }
    /* Once the window (and its context) exists, these would change only
     * what cget reports; refused before any value of the call is set. */
    if (Tk_WindowId(w->tkwin) != None) {
	for (int i = 0; i < argc; i += 2) {
	    const char *option = PelmCreationOnlyOption(argv[i]);
	    if (option != NULL) {
		Tcl_SetObjResult(interp, Tcl_ObjPrintf(
			"can't modify %s option after widget is created", option));
		Tcl_SetErrorCode(interp, "RUVEX", "PELM", "CREATE_ONLY", option, NULL);
		return TCL_ERROR;
	    }
	}
    }
    int oldWidth = w->width, oldHeight = w->height, oldGrid = w->setGrid;

    if (!(flags & TK_CONFIG_ARGV_ONLY)) {
	/* Every option not given goes back to its database value or default. */
	Tk_FreeConfigOptions((char *) w, w->optionTable, w->tkwin);
	if (Tk_InitOptions(interp, (char *) w, w->optionTable, w->tkwin) != TCL_OK) {
	    PelmTagOptionError(interp);
	    return TCL_ERROR;
	}
    }
    std::vector<Tcl_Obj *> objv(argc > 0 ? argc : 1);
    for (int i = 0; i < argc; i++) {
	objv[i] = Tcl_NewStringObj(argv[i], -1);
	Tcl_IncrRefCount(objv[i]);
    }
    Tk_SavedOptions saved;
    int code = Tk_SetOptions(interp, (char *) w, w->optionTable, argc,
	    objv.data(), w->tkwin, &saved, NULL);
    for (int i = 0; i < argc; i++) {
	Tcl_DecrRefCount(objv[i]);
    }
    if (code != TCL_OK) {
	PelmTagOptionError(interp);
	return TCL_ERROR;
    }
    /* Values X or GL cannot take leave every option as it was. */
    if (CheckValues(interp, w) != TCL_OK) {
	Tk_RestoreSavedOptions(&saved);
	return TCL_ERROR;
    }
    Tk_FreeSavedOptions(&saved);

    if (w->overlayFlag) {
	Tcl_ResetResult(interp);
	Tcl_SetResult(interp, (char *) "Sorry, overlay was disabled", TCL_STATIC);
	Tcl_SetErrorCode(interp, "RUVEX", "PELM", "OVERLAY", NULL);
	return TCL_ERROR;
    }
    if (w->width == oldWidth && w->height == oldHeight && w->setGrid == oldGrid) {
	return TCL_OK;
    }
    PelmWorldChanged(w);
    /* X refuses a zero size; the record keeps what was asked for. */
    Tk_ResizeWindow(w->tkwin, w->width > 0 ? w->width : 1,
	    w->height > 0 ? w->height : 1);
    if (w->context != NULL) {
	PelmReshape(w);
    }
    return TCL_OK;
}

void
PelmWorldChanged(ClientData clientData)
{
    Pelm *w = static_cast<Pelm *>(clientData);

    if (w->tkwin == NULL) {
	return;
    }
    Tk_GeometryRequest(w->tkwin, w->width, w->height);
    Tk_SetInternalBorder(w->tkwin, 0);
    if (w->setGrid > 0) {
	Tk_SetGrid(w->tkwin, w->width / w->setGrid, w->height / w->setGrid,
		w->setGrid, w->setGrid);
    } else {
	Tk_UnsetGrid(w->tkwin);
    }
}

/* The colour-index maps of the snapshot writer, sized for the context. */
static void
SizeEpsMaps(Pelm *w)
{
    GLint bits = 0;

    glGetIntegerv(GL_INDEX_BITS, &bits);
    if (bits < 0 || bits > 16) {
	bits = 0;	/* no sane colour-index map is larger */
    }
    int n = 1 << bits;
    if (n == w->epsMapSize) {
	return;
    }
    FreeEpsMaps(w);
    w->epsRedMap = static_cast<float *>(calloc(n, sizeof(float)));
    w->epsGreenMap = static_cast<float *>(calloc(n, sizeof(float)));
    w->epsBlueMap = static_cast<float *>(calloc(n, sizeof(float)));
    if (w->epsRedMap == NULL || w->epsGreenMap == NULL || w->epsBlueMap == NULL) {
	FreeEpsMaps(w);
	return;
    }
    w->epsMapSize = n;
}

/*
 * Tk's create procedure. On X11 the visual is fixed when the window is
 * made, so the format and the context come first and the window is made
 * with their visual. On failure the message goes to the widget's
 * interpreter and the widget gets a plain window without a context.
 */
Window
PelmCreateWindow(Tk_Window tkwin, Window parent, ClientData clientData)
{
    Pelm *w = static_cast<Pelm *>(clientData);
    PelmContext *context = NULL;
    const char *message = NULL;
    int shared = 0;	/* the context is another widget's */

    if (w->dying || w->tkwin == NULL) {
	return PelmPlainWindow(tkwin, parent);
    }
    if (w->rgbaFlag) {
	FreeEpsMaps(w);
    }

    if (w->shareContext != NULL) {
	Pelm *other = PelmFindIdent(w->shareContext);
	/* A widget of another interpreter may sit on another connection,
	 * where this window cannot be drawn with its context. */
	if (other != NULL && other->context != NULL && other->display == w->display) {
	    context = other->context;
	    PelmContextRetain(context);
	    shared = 1;
	}
    }
    if (context == NULL) {
	PelmFormat format;
	int screen = Tk_ScreenNumber(tkwin);
	int ok;

	if (w->pixelFormat != 0) {
	    ok = PelmDescribeFormat(w->display, screen, w->pixelFormat, &format,
		    &w->rgbaFlag, &w->doubleFlag, &w->stereoFlag, &message);
	} else {
	    PelmPixelWants wants;
	    int request[PELM_REQUEST_MAX];

	    wants.rgba = w->rgbaFlag;
	    wants.redSize = w->redSize;
	    wants.greenSize = w->greenSize;
	    wants.blueSize = w->blueSize;
	    wants.alpha = w->alphaFlag;
	    wants.alphaSize = w->alphaSize;
	    wants.depth = w->depthFlag;
	    wants.depthSize = w->depthSize;
	    wants.doubleBuffer = w->doubleFlag;
	    wants.stencil = w->stencilFlag;
	    wants.stencilSize = w->stencilSize;
	    wants.accum = w->accumFlag;
	    wants.accumRedSize = w->accumRedSize;
	    wants.accumGreenSize = w->accumGreenSize;
	    wants.accumBlueSize = w->accumBlueSize;
	    wants.accumAlphaSize = w->accumAlphaSize;
	    wants.auxBuffers = w->auxBuffers;
	    PelmBuildRequest(&wants, request);
	    ok = PelmChooseFormat(w->display, screen, request,
		    w->multisampleBuffers, w->multisampleSamples, &format, &message);
	}
	if (ok) {
	    PelmContext *share = NULL;
	    if (w->shareList != NULL) {
		Pelm *other = PelmFindIdent(w->shareList);
		share = other != NULL ? other->context : NULL;
	    }
	    PelmContextWants wants = {0, 0, 0, 0};
	    PelmParseGlVersion(w->glVersion, &wants.major, &wants.minor);
	    wants.core = w->profile == PELM_PROFILE_CORE;
	    wants.debug = w->debugFlag;
	    context = PelmCreateContext(w->display, &format, share, &wants, &message);
	}
    }

    Window window = None;
    if (context != NULL) {
	window = PelmBindWindow(context, tkwin, parent, &w->colormap, &message);
	if (window == None) {
	    PelmContextRelease(context);
	    context = NULL;
	}
    }
    if (context == NULL) {
	w->contextError = message;
	Tcl_SetResult(w->interp, (char *) message, TCL_STATIC);
	return PelmPlainWindow(tkwin, parent);
    }
    w->context = context;
    w->contextError = NULL;
    if (!w->rgbaFlag) {
	SizeEpsMaps(w);
    }
    /* Bound and current: the debug callback goes into the new context. */
    if (!shared && w->debugFlag) {
	PelmContextDebugOutput(context, PelmDeliverDebug, w);
    }
    return window;
}

/* Cancels what could still call into the record and hands it to Tcl. */
static void
ScheduleFree(Pelm *w)
{
    if (w->freeScheduled) {
	return;
    }
    w->freeScheduled = 1;
    if (w->timerToken != NULL) {
	Tcl_DeleteTimerHandler(w->timerToken);
	w->timerToken = NULL;
    }
    /* Also when updatePending is clear: a direct render clears the flag
     * while an idle call may still be queued. */
    Tcl_CancelIdleCall(PelmRenderIdle, w);
    w->updatePending = 0;
    Tcl_EventuallyFree(w, DestroyRecord);
}

/*
 * Stage 1: the widget command is gone, by `rename` or from stage 2. Deleting
 * the command removes the event handler, so stage 2 would never run: this
 * stage releases everything `destroy` releases.
 */
void
PelmCmdDeletedProc(ClientData clientData)
{
    Pelm *w = static_cast<Pelm *>(clientData);
    Tk_Window tkwin = w->tkwin;

    if (tkwin != NULL) {
	Tk_DeleteEventHandler(tkwin, PELM_EVENT_MASK, PelmEventProc, w);
    }
    if (w->context != NULL) {
	if (tkwin != NULL) {
	    PelmForgetWindow(w->display, Tk_WindowId(tkwin));
	}
	PelmContextForgetDebug(w->context, w);
	PelmContextForgetOwner(w->context, w);
	PelmContextRelease(w->context);
	w->context = NULL;
    }
    if (tkwin != NULL) {
	if (w->setGrid > 0) {
	    Tk_UnsetGrid(tkwin);
	}
	/* The option values are freed while the window they belong to (the
	 * cursor's display) still exists. */
	Tk_FreeConfigOptions((char *) w, w->optionTable, tkwin);
	w->tkwin = NULL;
	Tk_DestroyWindow(tkwin);
	PelmFreeColormap(w->display, w->colormap);
	w->colormap = None;
    }
    ScheduleFree(w);
}

/* Stage 2: the window got DestroyNotify. */
void
PelmWindowDestroyed(Pelm *w)
{
    /* Stage 1 may hand the record over: keep it until this stage ends. */
    Tcl_Preserve(w);
    if (w->tkwin != NULL) {
	if (w->setGrid > 0) {
	    Tk_UnsetGrid(w->tkwin);
	}
	Tcl_DeleteCommandFromToken(w->interp, w->widgetCmd);
    }
    ScheduleFree(w);
    Tcl_Release(w);
}

/* Stage 3: nobody holds the record any more. */
static void
DestroyRecord(char *memPtr)
{
    Pelm *w = reinterpret_cast<Pelm *>(memPtr);

    if (w->destroyProc != NULL) {
	w->destroyProc(w);
    }
    PelmListRemove(w);
    FreeEpsMaps(w);
    free(w);
}
