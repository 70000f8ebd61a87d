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

    /* X11 back end and teardown bookkeeping. */
    Tk_OptionTable optionTable;
    Colormap colormap;		/* Made for the context's visual; freed at
				 * the end unless None. */
    const char *contextError;	/* Why the context was not made, or NULL. */
    int dying;			/* Creation failed: make no context. */
    int freeScheduled;		/* Handed to Tcl_EventuallyFree. */
};

#ifdef __cplusplus
extern "C" {
#endif

/* record.cpp */
extern const Tk_OptionSpec configSpecs[];
extern Pelm_Callback *DefaultCreateProc, *DefaultDisplayProc,
	*DefaultReshapeProc, *DefaultDestroyProc, *DefaultTimerProc,
	*DefaultOverlayDisplayProc;
extern ClientData DefaultClientData;
extern Pelm *PelmHead;
extern Tcl_HashTable CommandTable;
extern int ListBase[PELM_MAX_FONTS], ListCount[PELM_MAX_FONTS];
extern int FirstTime;
typedef void (SetClassProcsFunc)(Tk_Window, const Tk_ClassProcs *, ClientData);
extern SetClassProcsFunc *SetClassProcsPtr;
Pelm *PelmFindIdent(const char *ident);

/* create.cpp */
int Pelm_Cmd(ClientData clientData, Tcl_Interp *interp, int argc, const char *argv[]);
Window Pelm_CreateWindow(Tk_Window tkwin, Window parent, ClientData clientData);
void Pelm_WorldChanged(ClientData clientData);
void PelmCmdDeletedProc(ClientData clientData);
void PelmWindowDestroyed(Pelm *widget);

/* command.cpp */
int Pelm_Widget(ClientData clientData, Tcl_Interp *interp, int argc, const char *argv[]);
void ruvexCreateProc(Pelm *widget);
void ruvexDisplayProc(Pelm *widget);
void ruvexReshapeProc(Pelm *widget);
void PelmCallReshape(Pelm *widget);
void PelmRenderIdle(ClientData clientData);
void Pelm_Timer(ClientData clientData);

/* events.cpp */
void Pelm_EventProc(ClientData clientData, XEvent *event);
#define PELM_EVENT_MASK (ExposureMask | StructureNotifyMask)

#ifdef __cplusplus
}
#endif

#endif /* PELM_INT_H */
