/*
 * pelmInt.h --
 *
 *	The widget record and what the widget's source files share.
 */

#ifndef PELM_INT_H
#define PELM_INT_H

#include <tk.h>

#include "pelm.h"
#include "context/context.h"

#define PELM_MAX_FONTS 1000

/* -profile values, in the order of the option's table. */
enum { PELM_PROFILE_COMPATIBILITY, PELM_PROFILE_CORE };

struct Pelm {
    Pelm *next;			/* Next (older) widget in the widget list. */
    PelmContext *context;	/* NULL until the window is made. */
    Display *display;
    Tk_Window tkwin;		/* NULL once the widget command is deleted. */
    Tcl_Interp *interp;
    Tcl_Command widgetCmd;
    Tk_Cursor cursor;
    int width, height;
    int setGrid;
    int timerInterval;
    Tcl_TimerToken timerToken;
    int rgbaFlag;
    int redSize, greenSize, blueSize;
    int doubleFlag;
    int depthFlag, depthSize;
    int accumFlag;
    int accumRedSize, accumGreenSize, accumBlueSize, accumAlphaSize;
    int alphaFlag, alphaSize;
    int stencilFlag, stencilSize;
    int privateCmapFlag;
    int overlayFlag;
    int stereoFlag;
    int auxBuffers;
    int indirectFlag;
    int pixelFormat;
    int swapInterval;
    int multisampleBuffers, multisampleSamples;
    char *shareList;
    char *shareContext;
    char *ident;
    ClientData clientData;
    int updatePending;
    Pelm_Callback *createProc;
    Pelm_Callback *displayProc;
    Pelm_Callback *reshapeProc;
    Pelm_Callback *destroyProc;
    Pelm_Callback *timerProc;
    Window overlayWindow;	/* Never made: overlays are refused. */
    Pelm_Callback *overlayDisplayProc;
    int overlayUpdatePending;
    int overlayTransparentPixel;
    int overlayMapped;
    float *epsRedMap, *epsGreenMap, *epsBlueMap;
    int epsMapSize;
    char *createScript;
    char *displayScript;
    char *reshapeScript;

    /* The context asked for, and its debug output (options after the
     * classic 36). */
    char *glVersion;		/* -glversion: "" or "major.minor" */
    int profile;		/* -profile: PELM_PROFILE_... */
    int debugFlag;		/* -debugcontext */
    char *debugScript;		/* -debugproc: NULL or "" for none */

    /* X11 back end and teardown bookkeeping. */
    Tk_OptionTable optionTable;
    Colormap colormap;		/* Made for the context's visual; freed at
				 * the end unless None. */
    const char *contextError;	/* Why the context was not made, or NULL. */
    int dying;			/* Creation failed: make no context. */
    int freeScheduled;		/* Handed to Tcl_EventuallyFree. */
    int snapshotPending;	/* The frame being drawn is read back:
				 * buffer swaps do nothing. */
};

#ifdef __cplusplus
extern "C" {
#endif

/* record.cpp: the option table and the process-wide state. */
extern const Tk_OptionSpec PelmOptionSpecs[];
/* The option a configure word names (as Tk resolves a unique prefix) when
 * that option only takes effect at creation; NULL otherwise. */
const char *PelmCreationOnlyOption(const char *word);

/* The library-wide defaults a new widget copies (Pelm_CreateFunc ...). */
typedef struct PelmDefaults {
    Pelm_Callback *createProc;
    Pelm_Callback *displayProc;
    Pelm_Callback *reshapeProc;
    Pelm_Callback *destroyProc;
    Pelm_Callback *timerProc;
    Pelm_Callback *overlayDisplayProc;
    ClientData clientData;
} PelmDefaults;
const PelmDefaults *PelmGetDefaults(void);

/* The list of live widgets, searched by ident for -sharelist and
 * -sharecontext. */
void PelmListAdd(Pelm *widget);
void PelmListRemove(Pelm *widget);
Pelm *PelmFindIdent(const char *ident);

/* The user-defined subcommands (Pelm_CreateCommand): the procedure of
 * name, or NULL; and, when there are any, a line saying so and every
 * name on a line of its own after two blanks, appended to the
 * interpreter's result. */
Pelm_CmdProc *PelmFindCommand(const char *name);
void PelmAppendCommandNames(Tcl_Interp *interp);

/* The bitmap fonts' display lists: remember a base and its count, and
 * forget a base, giving its count (0 for a base not remembered). */
void PelmFontRemember(int base, int count);
int PelmFontForget(int base);

/* Tk_SetClassProcs where the running Tk has it; nothing otherwise. */
void PelmSetClassProcs(Tk_Window tkwin, const Tk_ClassProcs *procs,
	ClientData clientData);

/* create.cpp */
int PelmCmd(ClientData clientData, Tcl_Interp *interp, int argc, const char *argv[]);
Window PelmCreateWindow(Tk_Window tkwin, Window parent, ClientData clientData);
void PelmWorldChanged(ClientData clientData);
void PelmCmdDeletedProc(ClientData clientData);
void PelmWindowDestroyed(Pelm *widget);
/* Gives an option error of Tk's the widget's error code, the message kept:
 * {RUVEX PELM OPTION} for an option name Tk does not know, {RUVEX PELM
 * VALUE} for a value it cannot take. */
void PelmTagOptionError(Tcl_Interp *interp);

/* command.cpp */
int PelmWidgetCmd(ClientData clientData, Tcl_Interp *interp, int argc, const char *argv[]);
/* "wrong # args: should be \"path usage\"", error code
 * {RUVEX PELM WRONGARGS}; returns TCL_ERROR. */
int PelmWrongArgs(Tcl_Interp *interp, const char *path, const char *usage);
/* The default callbacks: evaluate the -createproc, -displayproc or
 * -reshapeproc script. */
void PelmScriptCreateProc(Pelm *widget);
void PelmScriptDisplayProc(Pelm *widget);
void PelmScriptReshapeProc(Pelm *widget);
void PelmRenderIdle(ClientData clientData);
void PelmTimerProc(ClientData clientData);
/* Make current / swap; the message of a refused X call, or NULL. */
const char *PelmBindWidget(const Pelm *widget);
const char *PelmSwapWidget(const Pelm *widget);
/* Reports a refused X call as a background error (no script waits). */
void PelmReportRefusal(const Pelm *widget, const char *message, const char *detail);

/* debugproc.cpp */
int PelmParseGlVersion(const char *text, int *major, int *minor);
void PelmDeliverDebug(ClientData clientData, const PelmDebugMessage *message);

/* Makes the context current and calls the reshape callback, or without
 * one sets the viewport to the whole window. */
void PelmReshape(Pelm *widget);

/* snapshot.cpp */
/* pathName snapshot photoName: draws one frame and puts it into the photo
 * (made when no image has the name), top row first. */
int PelmSnapshotSubcommand(Pelm *widget, Tcl_Interp *interp, int argc,
	const char *argv[]);
/* glReadPixels of width x height from the lower left corner, GL_UNSIGNED_BYTE
 * in format, rows packed without padding; the pack state is put back. */
void PelmReadPixelsTight(int width, int height, unsigned int format,
	unsigned char *pixels);

/* events.cpp */
void PelmEventProc(ClientData clientData, XEvent *event);
#define PELM_EVENT_MASK (ExposureMask | StructureNotifyMask)

#ifdef __cplusplus
}
#endif

#endif /* PELM_INT_H */
