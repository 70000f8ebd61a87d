/*
 * record.cpp --
 *
 *	The widget's option table, the library-wide state every widget and
 *	interpreter of the process shares, the package entry and the setters
 *	of the library defaults.
 */

#include <cstddef>
#include <cstring>

#include "pelmInt.h"

#define PELM_VERSION "0.3.3"

#define INT_OPTION(name, dbName, dbClass, def, field) \
    {TK_OPTION_INT, name, dbName, dbClass, def, -1, offsetof(Pelm, field), 0, NULL, 0}
#define BOOL_OPTION(name, dbName, dbClass, def, field) \
    {TK_OPTION_BOOLEAN, name, dbName, dbClass, def, -1, offsetof(Pelm, field), 0, NULL, 0}
#define STRING_OPTION(name, dbName, dbClass, def, field) \
    {TK_OPTION_STRING, name, dbName, dbClass, def, -1, offsetof(Pelm, field), 0, NULL, 0}

/* The order is the order `configure` lists them in. A NULL default leaves
 * the field NULL until the option is given. */
extern "C" const Tk_OptionSpec configSpecs[] = {
    {TK_OPTION_PIXELS, "-height", "height", "Height", "400", -1,
	offsetof(Pelm, height), 0, NULL, 0},
    {TK_OPTION_PIXELS, "-width", "width", "Width", "400", -1,
	offsetof(Pelm, width), 0, NULL, 0},
    INT_OPTION("-setgrid", "setGrid", "SetGrid", "0", setGrid),
    BOOL_OPTION("-rgba", "rgba", "Rgba", "true", rgbaFlag),
    INT_OPTION("-redsize", "redsize", "RedSize", "1", redSize),
    INT_OPTION("-greensize", "greensize", "GreenSize", "1", greenSize),
    INT_OPTION("-bluesize", "bluesize", "BlueSize", "1", blueSize),
    BOOL_OPTION("-double", "double", "Double", "false", doubleFlag),
    BOOL_OPTION("-depth", "depth", "Depth", "false", depthFlag),
    INT_OPTION("-depthsize", "depthsize", "DepthSize", "1", depthSize),
    BOOL_OPTION("-accum", "accum", "Accum", "false", accumFlag),
    INT_OPTION("-accumredsize", "accumredsize", "AccumRedSize", "1", accumRedSize),
    INT_OPTION("-accumgreensize", "accumgreensize", "AccumGreenSize", "1", accumGreenSize),
    INT_OPTION("-accumbluesize", "accumbluesize", "AccumBlueSize", "1", accumBlueSize),
    INT_OPTION("-accumalphasize", "accumalphasize", "AccumAlphaSize", "1", accumAlphaSize),
    BOOL_OPTION("-alpha", "alpha", "Alpha", "false", alphaFlag),
    INT_OPTION("-alphasize", "alphasize", "AlphaSize", "1", alphaSize),
    BOOL_OPTION("-stencil", "stencil", "Stencil", "false", stencilFlag),
    INT_OPTION("-stencilsize", "stencilsize", "StencilSize", "1", stencilSize),
    INT_OPTION("-auxbuffers", "auxbuffers", "AuxBuffers", "0", auxBuffers),
    BOOL_OPTION("-privatecmap", "privateCmap", "PrivateCmap", "false", privateCmapFlag),
    BOOL_OPTION("-overlay", "overlay", "Overlay", "false", overlayFlag),
    BOOL_OPTION("-stereo", "stereo", "Stereo", "false", stereoFlag),
    {TK_OPTION_CURSOR, "-cursor", "cursor", "Cursor", "", -1,
	offsetof(Pelm, cursor), TK_OPTION_NULL_OK, NULL, 0},
    INT_OPTION("-time", "time", "Time", "1", timerInterval),
    STRING_OPTION("-sharelist", "sharelist", "ShareList", NULL, shareList),
    STRING_OPTION("-sharecontext", "sharecontext", "ShareContext", NULL, shareContext),
    STRING_OPTION("-ident", "ident", "Ident", "", ident),
    BOOL_OPTION("-indirect", "indirect", "Indirect", "false", indirectFlag),
    INT_OPTION("-pixelformat", "pixelFormat", "PixelFormat", "0", pixelFormat),
    INT_OPTION("-swapinterval", "swapInterval", "SwapInterval", "1", swapInterval),
    INT_OPTION("-multisamplebuffers", "multisampleBuffers", "MultisampleBuffers", "0",
	multisampleBuffers),
    INT_OPTION("-multisamplesamples", "multisampleSamples", "MultisampleSamples", "2",
	multisampleSamples),
    STRING_OPTION("-createproc", "createproc", "Createproc", NULL, createScript),
    STRING_OPTION("-displayproc", "displayproc", "Displayproc", NULL, displayScript),
    STRING_OPTION("-reshapeproc", "reshapeproc", "Reshapeproc", NULL, reshapeScript),
    {TK_OPTION_END, NULL, NULL, NULL, NULL, -1, -1, 0, NULL, 0}
};

/*
 * Process-wide state, shared by every interpreter that loads the library
 * and by all their widgets; never released.
 */
extern "C" {
Pelm_Callback *DefaultCreateProc = ruvexCreateProc;
Pelm_Callback *DefaultDisplayProc = ruvexDisplayProc;
Pelm_Callback *DefaultReshapeProc = ruvexReshapeProc;
Pelm_Callback *DefaultDestroyProc = NULL;
Pelm_Callback *DefaultTimerProc = NULL;
Pelm_Callback *DefaultOverlayDisplayProc = NULL;
ClientData DefaultClientData = NULL;
Pelm *PelmHead = NULL;
Tcl_HashTable CommandTable;
int ListBase[PELM_MAX_FONTS];
int ListCount[PELM_MAX_FONTS];
int FirstTime = 1;
SetClassProcsFunc *SetClassProcsPtr = NULL;
}

/* Set once the first interpreter loads the library: a later load must not
 * forget the subcommands already registered. */
static int commandTableReady = 0;

extern "C" int
PelmCommandTableReady(void)
{
    return commandTableReady;
}

Pelm *
PelmFindIdent(const char *ident)
{
    for (Pelm *w = PelmHead; w != NULL; w = w->next) {
	/* A widget on its way out has released its options. */
	if (w->ident != NULL && strcmp(w->ident, ident) == 0) {
	    return w;
	}
    }
    return NULL;
}

extern "C" int
Ruvexpelm_Init(Tcl_Interp *interp)
{
    int major, minor, patch, type;

    if (Tcl_InitStubs(interp, "8.1", 0) == NULL
	    || Tk_InitStubs(interp, "8.1", 0) == NULL) {
	return TCL_ERROR;
    }

    Tcl_GetVersion(&major, &minor, &patch, &type);
    if (major > 8 || (major == 8 && minor > 4)
	    || (major == 8 && minor == 4 && (type > TCL_ALPHA_RELEASE || patch >= 2))) {
	SetClassProcsPtr = Tk_SetClassProcs;
    } else {
	SetClassProcsPtr = NULL;
    }

    if (Tcl_PkgProvide(interp, "ruvexpelm", PELM_VERSION) != TCL_OK) {
	return TCL_ERROR;
    }
    if (Tcl_CreateCommand(interp, "pelm", Pelm_Cmd, Tk_MainWindow(interp),
	    NULL) == NULL) {
	return TCL_ERROR;
    }
    if (!commandTableReady) {
	Tcl_InitHashTable(&CommandTable, TCL_STRING_KEYS);
	commandTableReady = 1;
    }
    return TCL_OK;
}

extern "C" {

void Pelm_CreateFunc(Pelm_Callback *proc) { DefaultCreateProc = proc; }
void Pelm_DisplayFunc(Pelm_Callback *proc) { DefaultDisplayProc = proc; }
void Pelm_ReshapeFunc(Pelm_Callback *proc) { DefaultReshapeProc = proc; }
void Pelm_DestroyFunc(Pelm_Callback *proc) { DefaultDestroyProc = proc; }
void Pelm_TimerFunc(Pelm_Callback *proc) { DefaultTimerProc = proc; }
void Pelm_OverlayDisplayFunc(Pelm_Callback *proc) { DefaultOverlayDisplayProc = proc; }
void Pelm_ClientData(ClientData clientData) { DefaultClientData = clientData; }

void
Pelm_ResetDefaultCallbacks(void)
{
    DefaultCreateProc = ruvexCreateProc;
    DefaultDisplayProc = ruvexDisplayProc;
    DefaultReshapeProc = ruvexReshapeProc;
    DefaultDestroyProc = NULL;
    DefaultOverlayDisplayProc = NULL;
    DefaultTimerProc = NULL;
    DefaultClientData = NULL;
}

void Pelm_SetDisplayFunc(Pelm *w, Pelm_Callback *proc) { w->displayProc = proc; }
void Pelm_SetReshapeFunc(Pelm *w, Pelm_Callback *proc) { w->reshapeProc = proc; }
void Pelm_SetDestroyFunc(Pelm *w, Pelm_Callback *proc) { w->destroyProc = proc; }
void Pelm_SetClientData(Pelm *w, ClientData clientData) { w->clientData = clientData; }
ClientData Pelm_GetClientData(const Pelm *w) { return w->clientData; }
Tcl_Interp *Pelm_Interp(const Pelm *w) { return w->interp; }
int Pelm_Width(const Pelm *w) { return w->width; }
int Pelm_Height(const Pelm *w) { return w->height; }
const char *Pelm_Ident(const Pelm *w) { return w->ident; }

} // extern "C"
