/*
 * command.cpp --
 *
 *	The widget command with its built-in and user-defined subcommands, the
 *	script callbacks, drawing and its scheduling at idle time, the timer,
 *	buffer swaps and bitmap fonts.
 */

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <GL/gl.h>

#include "pelmInt.h"

/* Built-ins in the order they are tried; the first that the argument is a
 * non-empty prefix of wins. */
enum Builtin {
    CMD_CONFIGURE, CMD_RENDER, CMD_SWAPBUFFERS, CMD_MAKECURRENT,
    CMD_POSTREDISPLAY, CMD_WIDTH, CMD_HEIGHT, CMD_LOADBITMAPFONT,
    CMD_UNLOADBITMAPFONT, CMD_CGET, CMD_SNAPSHOT, CMD_NONE
};
static const char *const builtinNames[] = {
    "configure", "render", "swapbuffers", "makecurrent", "postredisplay",
    "width", "height", "loadbitmapfont", "unloadbitmapfont", "cget", "snapshot"
};

static Builtin
FindBuiltin(const char *arg)
{
    size_t length = strlen(arg);

    if (length == 0) {
	return CMD_NONE;
    }
    for (int i = 0; i < CMD_NONE; i++) {
	if (strncmp(arg, builtinNames[i], length) == 0) {
	    return static_cast<Builtin>(i);
	}
    }
    return CMD_NONE;
}

int
PelmWrongArgs(Tcl_Interp *interp, const char *path, const char *usage)
{
    Tcl_ResetResult(interp);
    Tcl_AppendResult(interp, "wrong # args: should be \"", path, " ", usage,
	    "\"", NULL);
    Tcl_SetErrorCode(interp, "RUVEX", "PELM", "WRONGARGS", NULL);
    return TCL_ERROR;
}

/* A refused X call as the subcommand's error. */
static int
RefusalResult(Tcl_Interp *interp, const char *message, const char *detail)
{
    if (message == NULL) {
	return TCL_OK;
    }
    Tcl_SetObjResult(interp, Tcl_NewStringObj(message, -1));
    Tcl_SetErrorCode(interp, "RUVEX", "PELM", detail, NULL);
    return TCL_ERROR;
}

/* A refused X call where no script waits for the result: a background
 * error, the interpreter's own state untouched. */
void
PelmReportRefusal(const Pelm *w, const char *message, const char *detail)
{
    Tcl_Interp *interp = w->interp;
    Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);

    RefusalResult(interp, message, detail);
    Tcl_BackgroundException(interp, TCL_ERROR);
    Tcl_RestoreInterpState(interp, state);
}

static int ConfigureSubcommand(Pelm *w, Tcl_Interp *interp, int argc, const char *argv[]);
static int CgetSubcommand(Pelm *w, Tcl_Interp *interp, int argc, const char *argv[]);
static int LoadFontSubcommand(Pelm *w, Tcl_Interp *interp, int argc, const char *argv[]);
static int UnloadFontSubcommand(Pelm *w, Tcl_Interp *interp, int argc, const char *argv[]);

int
PelmWidgetCmd(ClientData clientData, Tcl_Interp *interp, int argc, const char *argv[])
{
    Pelm *w = static_cast<Pelm *>(clientData);
    int code = TCL_OK;

    if (argc < 2) {
	return PelmWrongArgs(interp, argv[0], "?options?");
    }

    Tcl_Preserve(w);
    switch (FindBuiltin(argv[1])) {
    case CMD_CONFIGURE:
	code = ConfigureSubcommand(w, interp, argc, argv);
	break;
    case CMD_RENDER:
	Pelm_Render(w);
	break;
    case CMD_SWAPBUFFERS:
	code = RefusalResult(interp, PelmSwapWidget(w), "SWAP");
	break;
    case CMD_MAKECURRENT:
	code = RefusalResult(interp, PelmBindWidget(w), "MAKECURRENT");
	break;
    case CMD_POSTREDISPLAY:
	Pelm_PostRedisplay(w);
	break;
    case CMD_WIDTH:
	Tcl_SetObjResult(interp, Tcl_NewIntObj(w->width));
	break;
    case CMD_HEIGHT:
	Tcl_SetObjResult(interp, Tcl_NewIntObj(w->height));
	break;
    case CMD_LOADBITMAPFONT:
	code = LoadFontSubcommand(w, interp, argc, argv);
	break;
    case CMD_UNLOADBITMAPFONT:
	code = UnloadFontSubcommand(w, interp, argc, argv);
	break;
    case CMD_CGET:
	code = CgetSubcommand(w, interp, argc, argv);
	break;
    case CMD_SNAPSHOT:
	code = PelmSnapshotSubcommand(w, interp, argc, argv);
	break;
    case CMD_NONE: {
	Pelm_CmdProc *proc = PelmFindCommand(argv[1]);
	if (proc != NULL) {
	    code = proc(w, argc, argv);
	    break;
	}
	/* Every built-in, in the order they are tried. */
	Tcl_AppendResult(interp, "Pelm: Unknown option: ", argv[1], "\nTry: ", NULL);
	for (int i = 0; i < CMD_NONE; i++) {
	    Tcl_AppendResult(interp, builtinNames[i],
		    i == CMD_NONE - 1 ? "\n" : i == CMD_NONE - 2 ? " or " : ", ", NULL);
	}
	PelmAppendCommandNames(interp);
	Tcl_SetErrorCode(interp, "RUVEX", "PELM", "SUBCOMMAND", NULL);
	code = TCL_ERROR;
	break;
    }
    }
    Tcl_Release(w);
    return code;
}

/*
 * One option as configure lists it (listing 1) or its value as cget gives
 * it (listing 0); all options' listings for a NULL option. -extensions is
 * the current context's extension string, empty without one.
 */
static int
OptionResult(Pelm *w, Tcl_Interp *interp, const char *option, int listing)
{
    if (option != NULL && strcmp(option, "-extensions") == 0) {
	const char *extensions = NULL;
	if (PelmHaveCurrent()) {
	    extensions = (const char *) glGetString(GL_EXTENSIONS);
	}
	Tcl_SetResult(interp, (char *) (extensions != NULL ? extensions : ""),
		TCL_VOLATILE);
	return TCL_OK;
    }

    Tcl_Obj *name = option != NULL ? Tcl_NewStringObj(option, -1) : NULL;
    if (name != NULL) {
	Tcl_IncrRefCount(name);
    }
    Tcl_Obj *result = listing
	    ? Tk_GetOptionInfo(interp, (char *) w, w->optionTable, name, w->tkwin)
	    : Tk_GetOptionValue(interp, (char *) w, w->optionTable, name, w->tkwin);
    if (name != NULL) {
	Tcl_DecrRefCount(name);
    }
    if (result == NULL) {
	PelmTagOptionError(interp);
	return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, result);
    return TCL_OK;
}

static int
ConfigureSubcommand(Pelm *w, Tcl_Interp *interp, int argc, const char *argv[])
{
    if (w->tkwin == NULL) {
	return Pelm_Configure(interp, w, 0, NULL, TK_CONFIG_ARGV_ONLY);
    }
    if (argc <= 3) {
	return OptionResult(w, interp, argc == 3 ? argv[2] : NULL, 1);
    }
    return Pelm_Configure(interp, w, argc - 2, argv + 2, TK_CONFIG_ARGV_ONLY);
}

static int
CgetSubcommand(Pelm *w, Tcl_Interp *interp, int argc, const char *argv[])
{
    if (argc != 3) {
	return PelmWrongArgs(interp, argv[0], "cget option");
    }
    if (w->tkwin == NULL) {
	return Pelm_Configure(interp, w, 0, NULL, TK_CONFIG_ARGV_ONLY);
    }
    return OptionResult(w, interp, argv[2], 0);
}

static int
LoadFontSubcommand(Pelm *w, Tcl_Interp *interp, int argc, const char *argv[])
{
    const char *family = "fixed", *size = "12", *weight = "*", *slant = "r";

    for (int i = 2; i < argc; i++) {
	const char *arg = argv[i];
	const char **slot;

	if (strncmp(arg, "-family", 7) == 0) {
	    slot = &family;
	} else if (strncmp(arg, "-slant", 6) == 0) {
	    slot = &slant;
	} else if (strncmp(arg, "-weight", 7) == 0) {
	    slot = &weight;
	} else if (strncmp(arg, "-size", 5) == 0) {
	    slot = &size;
	} else {
	    family = arg;
	    break;
	}
	if (i + 1 < argc) {
	    *slot = argv[++i];
	}
    }

    int base = Pelm_LoadBitmapFont(w, family, size, weight, slant);
    if (base == 0) {
	Tcl_AppendResult(interp, "Could not allocate font \"", family, "\"", NULL);
	Tcl_SetErrorCode(interp, "RUVEX", "PELM", "FONT", NULL);
	return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, Tcl_NewIntObj(base));
    return TCL_OK;
}

/* The standard atoi's reading (leading digits, 0 for none), without its
 * undefined overflow. */
static int
LeadingInt(const char *text)
{
    long value = strtol(text, NULL, 10);
    if (value > INT_MAX) {
	return INT_MAX;
    }
    if (value < INT_MIN) {
	return INT_MIN;
    }
    return (int) value;
}

static int
UnloadFontSubcommand(Pelm *w, Tcl_Interp *interp, int argc, const char *argv[])
{
    if (argc != 3) {
	Tcl_SetResult(interp, (char *) "wrong # args", TCL_STATIC);
	Tcl_SetErrorCode(interp, "RUVEX", "PELM", "WRONGARGS", NULL);
	return TCL_ERROR;
    }
    Pelm_UnloadBitmapFont(w, LeadingInt(argv[2]));
    return TCL_OK;
}

/*
 * The script callbacks: the whole script, then the path name as one list
 * element (a path holding Tcl syntax cannot change the command), then the
 * size for reshape. An empty script is no callback, as in every Tk script
 * option. A script that does not return TCL_OK is dropped until its option
 * is set again and reported as a background error.
 */
static int
HasScript(const char *script)
{
    return script != NULL && script[0] != '\0';
}

static void
EvalCallback(Pelm *w, char **field, int withSize)
{
    char *script = *field;

    if (!HasScript(script) || w->tkwin == NULL) {
	return;
    }
    Tcl_DString command;
    Tcl_DStringInit(&command);
    Tcl_DStringAppend(&command, script, -1);
    Tcl_DStringAppend(&command, " ", 1);
    Tcl_DStringAppendElement(&command, Tk_PathName(w->tkwin));
    if (withSize) {
	char size[2 * (TCL_INTEGER_SPACE + 1)];
	snprintf(size, sizeof(size), " %d %d", w->width, w->height);
	Tcl_DStringAppend(&command, size, -1);
    }

    Tcl_Interp *interp = w->interp;
    Tcl_Preserve(interp);
    int code = Tcl_EvalEx(interp, Tcl_DStringValue(&command),
	    Tcl_DStringLength(&command), 0);
    Tcl_DStringFree(&command);
    if (code != TCL_OK) {
	/* Unless the script itself set a new one meanwhile. */
	if (*field == script) {
	    ckfree(script);
	    *field = NULL;
	}
	Tcl_BackgroundError(interp);
    }
    Tcl_Release(interp);
}

void PelmScriptCreateProc(Pelm *w) { EvalCallback(w, &w->createScript, 0); }
void PelmScriptDisplayProc(Pelm *w) { EvalCallback(w, &w->displayScript, 0); }
void PelmScriptReshapeProc(Pelm *w) { EvalCallback(w, &w->reshapeScript, 1); }

void
PelmReshape(Pelm *w)
{
    /* Refused, it is reported, and nothing is drawn through another context. */
    const char *refused = PelmBindWidget(w);
    if (refused != NULL) {
	PelmReportRefusal(w, refused, "MAKECURRENT");
	return;
    }
    /* The script callback without a script is no reshape callback. */
    if (w->reshapeProc != NULL && (w->reshapeProc != PelmScriptReshapeProc
	    || HasScript(w->reshapeScript))) {
	w->reshapeProc(w);
    } else {
	glViewport(0, 0, w->width, w->height);
    }
}

void
Pelm_Render(Pelm *w)
{
    Tcl_Preserve(w);
    /* Cleared first, so a redraw the display callback asks for is kept. */
    w->updatePending = 0;
    Tk_Window tkwin = w->tkwin;
    if (w->displayProc != NULL && w->context != NULL && tkwin != NULL
	    && Tk_IsMapped(tkwin) && Tk_WindowId(tkwin) != None
	    && Tk_Width(tkwin) > 0 && Tk_Height(tkwin) > 0) {
	const char *refused = PelmBindWidget(w);
	if (refused == NULL) {
	    w->displayProc(w);
	} else {
	    PelmReportRefusal(w, refused, "MAKECURRENT");
	}
    }
    Tcl_Release(w);
}

void
PelmRenderIdle(ClientData clientData)
{
    Pelm_Render(static_cast<Pelm *>(clientData));
}

void
Pelm_PostRedisplay(Pelm *w)
{
    if (!w->updatePending && !w->freeScheduled) {
	w->updatePending = 1;
	Tcl_DoWhenIdle(PelmRenderIdle, w);
    }
}

static void
ArmTimer(Pelm *w)
{
    if (w->timerToken != NULL) {
	Tcl_DeleteTimerHandler(w->timerToken);
    }
    w->timerToken = Tcl_CreateTimerHandler(w->timerInterval, PelmTimerProc, w);
}

void
PelmTimerProc(ClientData clientData)
{
    Pelm *w = static_cast<Pelm *>(clientData);

    w->timerToken = NULL;
    if (w->timerProc == NULL || w->freeScheduled) {
	return;
    }
    Tcl_Preserve(w);
    w->timerProc(w);
    /* Not when the callback destroyed the widget or armed a timer itself. */
    if (w->timerProc != NULL && !w->freeScheduled && w->timerToken == NULL) {
	ArmTimer(w);
    }
    Tcl_Release(w);
}

extern "C" {

void
Pelm_SetTimerFunc(Pelm *w, Pelm_Callback *proc)
{
    w->timerProc = proc;
    if (proc != NULL && !w->freeScheduled) {
	ArmTimer(w);
    } else if (w->timerToken != NULL) {
	Tcl_DeleteTimerHandler(w->timerToken);
	w->timerToken = NULL;
    }
}

/* A refusal that the server sent after the call had returned. */
static void
LateRefusal(ClientData owner, const char *message, const char *detail)
{
    PelmReportRefusal(static_cast<const Pelm *>(owner), message, detail);
}

const char *
PelmBindWidget(const Pelm *w)
{
    if (w == NULL || w->context == NULL || w->tkwin == NULL
	    || Tk_WindowId(w->tkwin) == None) {
	PelmReleaseCurrent(w != NULL ? w->display : NULL);
	return NULL;
    }
    return PelmMakeCurrent(w->context, Tk_WindowId(w->tkwin), LateRefusal,
	    (ClientData) w)
	    ? NULL : PELM_MSG_MAKECURRENT;
}

const char *
PelmSwapWidget(const Pelm *w)
{
    if (w->snapshotPending) {
	return NULL;	/* the frame is about to be read from its buffer */
    }
    if (w->doubleFlag) {
	if (w->context != NULL && w->tkwin != NULL && Tk_WindowId(w->tkwin) != None
		&& !PelmSwapBuffers(w->context, Tk_WindowId(w->tkwin),
			LateRefusal, (ClientData) w)) {
	    return PELM_MSG_SWAP;
	}
    } else if (PelmHaveCurrent()) {
	glFlush();
    }
    return NULL;
}

void
Pelm_MakeCurrent(const Pelm *w)
{
    const char *refused = PelmBindWidget(w);

    if (refused != NULL) {
	PelmReportRefusal(w, refused, "MAKECURRENT");
    }
}

void
Pelm_SwapBuffers(const Pelm *w)
{
    const char *refused = PelmSwapWidget(w);

    if (refused != NULL) {
	PelmReportRefusal(w, refused, "SWAP");
    }
}

int
Pelm_LoadBitmapFont(const Pelm *w, const char *family, const char *size,
	const char *weight, const char *slant)
{
    std::string name;
    if (strchr(family, '-') != NULL) {
	name = family;
    } else {
	name = "-*-";
	name += family;
	name += "-";
	name += weight;
	name += "-";
	if (slant[0] != '\0') {
	    name += slant[0];
	}
	name += "-*-*-";
	name += size;
	name += "-*-*-*-*-*-*-*";
    }

    if (!PelmHaveCurrent()) {
	return 0;
    }
    GLuint base = glGenLists(128);
    if (base == 0) {
	return 0;
    }
    if (!PelmUseXFont(w->display, name.c_str(), 10, 118, (int) base + 10)) {
	glDeleteLists(base, 128);
	return 0;
    }
    PelmFontRemember((int) base, 128);
    return (int) base;
}

void
Pelm_UnloadBitmapFont(const Pelm *w, int base)
{
    int count = PelmFontForget(base);
    if (count > 0 && PelmHaveCurrent()) {
	glDeleteLists((GLuint) base, count);
    }
}

} // extern "C"
