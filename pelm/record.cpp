/*
 * record.cpp --
 *
 *	The widget's option table, the library-wide state every widget and
 *	interpreter of the process shares (with the functions that reach it),
 *	the package entry, the setters of the library defaults and the
 *	registration of user-defined subcommands.
 */

#include <cstddef>
#include <cstring>

#include "pelmInt.h"

#define INT_OPTION(name, dbName, dbClass, def, field) \
    {TK_OPTION_INT, name, dbName, dbClass, def, -1, offsetof(Pelm, field), 0, NULL, 0}
#define BOOL_OPTION(name, dbName, dbClass, def, field) \
    {TK_OPTION_CUSTOM, name, dbName, dbClass, def, -1, offsetof(Pelm, field), 0, \
	&flagOption, 0}
#define STRING_OPTION(name, dbName, dbClass, def, field) \
    {TK_OPTION_STRING, name, dbName, dbClass, def, -1, offsetof(Pelm, field), 0, NULL, 0}

/*
 * A flag (an int of 0 or 1) that takes any Tcl boolean and reports itself
 * as "true" or "false", the form of its default: configure then shows the
 * default and the value alike, so a script can tell an option left at its
 * default; Tk's boolean type would report 0 and 1 beside "false".
 */
static int
SetFlag(ClientData, Tcl_Interp *interp, Tk_Window, Tcl_Obj **value, char *widgRec,
	int offset, char *saveInternalPtr, int)
{
    int flag;

    if (Tcl_GetBooleanFromObj(interp, *value, &flag) != TCL_OK) {
	return TCL_ERROR;
    }
    int *field = reinterpret_cast<int *>(widgRec + offset);
    *reinterpret_cast<int *>(saveInternalPtr) = *field;
    *field = flag ? 1 : 0;
    return TCL_OK;
}

static Tcl_Obj *
GetFlag(ClientData, Tk_Window, char *widgRec, int offset)
{
    return Tcl_NewStringObj(*reinterpret_cast<int *>(widgRec + offset) ? "true" : "false", -1);
}

static void
RestoreFlag(ClientData, Tk_Window, char *internalPtr, char *saveInternalPtr)
{
    *reinterpret_cast<int *>(internalPtr) = *reinterpret_cast<int *>(saveInternalPtr);
}

static const Tk_ObjCustomOption flagOption = {
    "flag", SetFlag, GetFlag, RestoreFlag, NULL, NULL
};

/* In the order of PELM_PROFILE_... */
static const char *const profileNames[] = {"compatibility", "core", NULL};

/* The order is the order `configure` lists them in. A NULL default leaves
 * the field NULL until the option is given. */
extern "C" const Tk_OptionSpec PelmOptionSpecs[] = {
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
    STRING_OPTION("-glversion", "glVersion", "GlVersion", "", glVersion),
    {TK_OPTION_STRING_TABLE, "-profile", "profile", "Profile", "compatibility", -1,
	offsetof(Pelm, profile), 0, profileNames, 0},
    BOOL_OPTION("-debugcontext", "debugContext", "DebugContext", "false", debugFlag),
    STRING_OPTION("-debugproc", "debugproc", "Debugproc", NULL, debugScript),
    {TK_OPTION_END, NULL, NULL, NULL, NULL, -1, -1, 0, NULL, 0}
};

/*
 * Options read only when the context is made, and refused by configure
 * afterwards: a changed value would be reported by cget while the context
 * stays as it was.  (The pixel-format options of the original table keep
 * their documented behaviour: stored, not applied.)
 */
static const char *const creationOnly[] = {"-glversion", "-profile", "-debugcontext", NULL};

const char *
PelmCreationOnlyOption(const char *word)
{
    size_t length = strlen(word);
    const char *found = NULL;

    if (length < 2 || word[0] != '-') {
	return NULL;
    }
    for (const Tk_OptionSpec *spec = PelmOptionSpecs; spec->type != TK_OPTION_END; spec++) {
	if (strncmp(spec->optionName, word, length) != 0) {
	    continue;
	}
	if (spec->optionName[length] == 0) {
	    found = spec->optionName;	/* an exact name wins over prefixes */
	    break;
	}
	if (found != NULL) {
	    return NULL;		/* ambiguous: Tk reports it */
	}
	found = spec->optionName;
    }
    for (int i = 0; found != NULL && creationOnly[i] != NULL; i++) {
	if (strcmp(found, creationOnly[i]) == 0) {
	    return creationOnly[i];
	}
    }
    return NULL;
}

/*
 * Process-wide state, shared by every interpreter that loads the library
 * and by all their widgets; never released. Zero-initialised, so the font
 * table starts empty; the command table is made by the first load, as Tcl
 * must be there to make it.
 */
static struct {
    PelmDefaults defaults;
    Pelm *head;			/* Newest widget first. */
    Tcl_HashTable commands;	/* Subcommand name -> Pelm_CmdProc. */
    int commandsReady;		/* A later load must not forget them. */
    int fontBase[PELM_MAX_FONTS];	/* 0 marks a free slot. */
    // Runs parallel to fontBase: the same index holds the number of lists made from that base.
    int fontCount[PELM_MAX_FONTS];
    // Chosen by Ruvexpelm_Init; NULL makes PelmSetClassProcs do nothing.
    void (*setClassProcs)(Tk_Window, const Tk_ClassProcs *, ClientData);
} state = {
    {PelmScriptCreateProc, PelmScriptDisplayProc, PelmScriptReshapeProc,
	NULL, NULL, NULL, NULL},
    NULL, {}, 0, {}, {}, NULL
};

// Gives a pointer to the live record, not a copy, so later calls of the default setters show
// through it.
const PelmDefaults *
PelmGetDefaults(void)
{
    return &state.defaults;
}

// Links the widget in at the front through its own next field, with no allocation. A widget must
// not be added while it is already listed: adding the head again would make its next point to
// itself, and the searches would not end.
void
PelmListAdd(Pelm *w)
{
    w->next = state.head;
    state.head = w;
}

void
PelmListRemove(Pelm *w)
{
    // Walks the links rather than the widgets, so unlinking the head needs no separate case. A
    // widget that is not listed leaves the list as it was.
    for (Pelm **link = &state.head; *link != NULL; link = &(*link)->next) {
	if (*link == w) {
	    *link = w->next;
	    return;
	}
    }
}

// The search starts at the newest widget, so when two share an ident the one created last is
// found. The ident passed in must not be NULL, as it goes straight to strcmp.
Pelm *
PelmFindIdent(const char *ident)
{
    for (Pelm *w = state.head; w != NULL; w = w->next) {
	/* A widget on its way out has released its options. */
	if (w->ident != NULL && strcmp(w->ident, ident) == 0) {
	    return w;
	}
    }
    return NULL;
}

Pelm_CmdProc *
PelmFindCommand(const char *name)
{
    // Before the first load the table is only zeroed memory, not an initialised Tcl hash table,
    // and must not be searched.
    if (!state.commandsReady) {
	return NULL;
    }
    Tcl_HashEntry *entry = Tcl_FindHashEntry(&state.commands, name);
    return entry != NULL ? (Pelm_CmdProc *) Tcl_GetHashValue(entry) : NULL;
}

void
PelmAppendCommandNames(Tcl_Interp *interp)
{
    Tcl_HashSearch search;

    if (!state.commandsReady || state.commands.numEntries == 0) {
	return;
    }
    Tcl_AppendResult(interp, "or one of the user-defined commands:\n", NULL);
    for (Tcl_HashEntry *entry = Tcl_FirstHashEntry(&state.commands, &search);
	    entry != NULL; entry = Tcl_NextHashEntry(&search)) {
	Tcl_AppendResult(interp, "  ",
		(const char *) Tcl_GetHashKey(&state.commands, entry), "\n", NULL);
    }
}

// Takes the first free slot, so slots given up by PelmFontForget are used again. When all
// PELM_MAX_FONTS slots are taken the base is not recorded, and PelmFontForget later gives 0 for
// it.
void
PelmFontRemember(int base, int count)
{
    for (int i = 0; i < PELM_MAX_FONTS; i++) {
	if (state.fontBase[i] == 0) {
	    state.fontBase[i] = base;
	    state.fontCount[i] = count;
	    return;
	}
    }
}

int
PelmFontForget(int base)
{
    // 0 marks a free slot, so without this test it would match one as if it were a base.
    if (base == 0) {
	return 0;
    }
    for (int i = 0; i < PELM_MAX_FONTS; i++) {
	if (state.fontBase[i] == base) {
	    int count = state.fontCount[i];
	    // Clearing the base frees the slot. After PelmFontRemember(5, 96), the first
	    // PelmFontForget(5) gives 96 and a second gives 0.
	    state.fontBase[i] = 0;
	    state.fontCount[i] = 0;
	    return count;
	}
    }
    return 0;
}

void
PelmSetClassProcs(Tk_Window tkwin, const Tk_ClassProcs *procs,
	ClientData clientData)
{
    if (state.setClassProcs != NULL) {
	state.setClassProcs(tkwin, procs, clientData);
    }
}

// Runs once for each interpreter that loads the package: the package and the pelm command belong
// to the interpreter, while state is shared. Any failing step returns TCL_ERROR at once.
extern "C" int
Ruvexpelm_Init(Tcl_Interp *interp)
{
    int major, minor, patch, type;

    // Must come before the other Tcl and Tk calls, which in a stubs build go through the tables
    // filled in here. The 0 accepts later compatible versions, not just 8.1.
    if (Tcl_InitStubs(interp, "8.1", 0) == NULL
	    || Tk_InitStubs(interp, "8.1", 0) == NULL) {
	return TCL_ERROR;
    }

    Tcl_GetVersion(&major, &minor, &patch, &type);
    // Tests the running version, not the one compiled against. Release types rise from alpha
    // through beta to final, so 8.4a2, 8.4b1 and 8.6.0 pass, while 8.3.5 and 8.4a1 do not.
    if (major > 8 || (major == 8 && minor > 4)
	    || (major == 8 && minor == 4 && (type > TCL_ALPHA_RELEASE || patch >= 2))) {
	state.setClassProcs = Tk_SetClassProcs;
    } else {
	state.setClassProcs = NULL;
    }

    if (Tcl_PkgProvide(interp, "ruvexpelm", RUVEX_VERSION) != TCL_OK) {
	return TCL_ERROR;
    }
    // The interpreter's main window becomes the client data PelmCmd receives.
    if (Tcl_CreateCommand(interp, "pelm", PelmCmd, Tk_MainWindow(interp),
	    NULL) == NULL) {
	return TCL_ERROR;
    }
    if (!state.commandsReady) {
	// String keys are copied into the table, so callers of Pelm_CreateCommand need not keep the
	// name alive.
	Tcl_InitHashTable(&state.commands, TCL_STRING_KEYS);
	state.commandsReady = 1;
    }
    return TCL_OK;
}

extern "C" {

// This setter and the six after it replace a library default. Widgets that have already copied the
// defaults keep what they have.
void Pelm_CreateFunc(Pelm_Callback *proc) { state.defaults.createProc = proc; }
void Pelm_DisplayFunc(Pelm_Callback *proc) { state.defaults.displayProc = proc; }
void Pelm_ReshapeFunc(Pelm_Callback *proc) { state.defaults.reshapeProc = proc; }
void Pelm_DestroyFunc(Pelm_Callback *proc) { state.defaults.destroyProc = proc; }
void Pelm_TimerFunc(Pelm_Callback *proc) { state.defaults.timerProc = proc; }
void Pelm_OverlayDisplayFunc(Pelm_Callback *proc) { state.defaults.overlayDisplayProc = proc; }
void Pelm_ClientData(ClientData clientData) { state.defaults.clientData = clientData; }

// Restores the values state starts with; a change to its initialiser has to be repeated here.
// Subcommands, fonts and the widget list are untouched.
void
Pelm_ResetDefaultCallbacks(void)
{
    state.defaults.createProc = PelmScriptCreateProc;
    state.defaults.displayProc = PelmScriptDisplayProc;
    state.defaults.reshapeProc = PelmScriptReshapeProc;
    state.defaults.destroyProc = NULL;
    state.defaults.overlayDisplayProc = NULL;
    state.defaults.timerProc = NULL;
    state.defaults.clientData = NULL;
}

void
Pelm_CreateCommand(const char *name, Pelm_CmdProc *proc)
{
    int isNew;

    /* The table exists once the package has been loaded; before that
     * there is no widget to call the subcommand on either. */
    if (!state.commandsReady) {
	return;
    }
    // An existing name gives back its old entry, so registering it again replaces the procedure;
    // isNew is therefore not looked at. A NULL procedure would still be listed by name, yet
    // PelmFindCommand would report it as unknown.
    Tcl_HashEntry *entry = Tcl_CreateHashEntry(&state.commands, name, &isNew);
    Tcl_SetHashValue(entry, (ClientData) proc);
}

// Unlike Pelm_DisplayFunc, this and the next three setters write to one widget's record and leave
// the defaults alone.
void Pelm_SetDisplayFunc(Pelm *w, Pelm_Callback *proc) { w->displayProc = proc; }
void Pelm_SetReshapeFunc(Pelm *w, Pelm_Callback *proc) { w->reshapeProc = proc; }
void Pelm_SetDestroyFunc(Pelm *w, Pelm_Callback *proc) { w->destroyProc = proc; }
void Pelm_SetClientData(Pelm *w, ClientData clientData) { w->clientData = clientData; }
ClientData Pelm_GetClientData(const Pelm *w) { return w->clientData; }
Tcl_Interp *Pelm_Interp(const Pelm *w) { return w->interp; }
// Width and height come from the record's fields; Tk is not asked for the window's size.
int Pelm_Width(const Pelm *w) { return w->width; }
int Pelm_Height(const Pelm *w) { return w->height; }
// Hands out the record's own string, not a copy: the caller must not free it, and it does not
// outlive a change of the option. It can be NULL once the options are released.
const char *Pelm_Ident(const Pelm *w) { return w->ident; }

} // extern "C"
