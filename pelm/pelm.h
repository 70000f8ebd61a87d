/*
 * pelm.h --
 *
 *	The pelm widget's native interface for other extensions and embedding
 *	programs: the package entry, library-wide default callbacks, and the
 *	calls that drive one widget (configure, make current, swap, redraw,
 *	timer, accessors, colour-index and overlay calls, bitmap fonts,
 *	user-defined subcommands, stereo frustums, EPS snapshots).
 *
 *	A widget is known only by a pointer to its record; the record's layout
 *	is private to the library.
 */

#ifndef PELM_H
#define PELM_H

#include <tcl.h>
#include <tk.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What this header declares is exported; the build hides the rest. */
#pragma GCC visibility push(default)

typedef struct Pelm Pelm;

/* A native widget callback: create, display, reshape, destroy, timer. */
typedef void (Pelm_Callback)(Pelm *widget);

/*
 * A user-defined widget subcommand. argv[0] is the widget's path name,
 * argv[1] the subcommand's name; returns a Tcl result code and leaves its
 * result in the widget's interpreter.
 */
typedef int (Pelm_CmdProc)(Pelm *widget, int argc, const char *argv[]);

/* Package entry: provides "ruvexpelm" at the project's version and the `pelm` command. */
int Ruvexpelm_Init(Tcl_Interp *interp);

/*
 * Library-wide defaults, copied into each widget at its creation; widgets
 * that already exist keep what they copied. NULL means "no such callback".
 */
void Pelm_CreateFunc(Pelm_Callback *proc);
void Pelm_DisplayFunc(Pelm_Callback *proc);
void Pelm_ReshapeFunc(Pelm_Callback *proc);
void Pelm_DestroyFunc(Pelm_Callback *proc);
void Pelm_TimerFunc(Pelm_Callback *proc);
void Pelm_OverlayDisplayFunc(Pelm_Callback *proc);
void Pelm_ClientData(ClientData clientData);
/* Back to the script callbacks for create, display and reshape; the
 * other defaults and the client data to none. */
void Pelm_ResetDefaultCallbacks(void);

/* Registers (or replaces) a subcommand of every widget's command, once the
 * package has been loaded (before that the call does nothing). Built-in
 * subcommands are matched first, by prefix. */
void Pelm_CreateCommand(const char *name, Pelm_CmdProc *proc);

/*
 * Applies option-value pairs to a widget. flags: TK_CONFIG_ARGV_ONLY
 * changes only the options given; 0 first resets every option to its
 * option-database value or default. Returns TCL_OK or TCL_ERROR with the
 * message in interp.
 */
int Pelm_Configure(Tcl_Interp *interp, Pelm *widget, int argc,
	const char *argv[], int flags);

/* Makes the widget's context current on its window; with a NULL widget or
 * one without a context, releases the current context instead. */
void Pelm_MakeCurrent(const Pelm *widget);
/* Double-buffered: swaps the window's buffers. Single-buffered: glFlush. */
void Pelm_SwapBuffers(const Pelm *widget);
/* Draws now: makes the context current and calls the display callback,
 * unless the window is unmapped, has zero size or has no context. */
void Pelm_Render(Pelm *widget);
/* Schedules one redraw at idle time; repeated requests before it runs
 * give one redraw. */
void Pelm_PostRedisplay(Pelm *widget);
/* Sets the timer callback; a non-NULL one arms the timer with the
 * widget's -time interval, replacing an armed timer. */
void Pelm_SetTimerFunc(Pelm *widget, Pelm_Callback *proc);

/* Per-widget callbacks and data. The create callback runs only while the
 * widget is created, so setting it on a live widget changes nothing. */
void Pelm_SetCreateFunc(Pelm *widget, Pelm_Callback *proc);
void Pelm_SetDisplayFunc(Pelm *widget, Pelm_Callback *proc);
void Pelm_SetReshapeFunc(Pelm *widget, Pelm_Callback *proc);
void Pelm_SetDestroyFunc(Pelm *widget, Pelm_Callback *proc);
void Pelm_SetClientData(Pelm *widget, ClientData clientData);
ClientData Pelm_GetClientData(const Pelm *widget);

/* Plain reads of the record. */
Tcl_Interp *Pelm_Interp(const Pelm *widget);
int Pelm_Width(const Pelm *widget);
int Pelm_Height(const Pelm *widget);
/* The widget's ident; NULL once the widget is being destroyed. */
const char *Pelm_Ident(const Pelm *widget);
/* The Tk window; NULL once the widget command is deleted. The handles of
 * the window below are NULL, -1 and None then. */
Tk_Window Pelm_TkWin(const Pelm *widget);
Display *Pelm_Display(const Pelm *widget);
Screen *Pelm_Screen(const Pelm *widget);
int Pelm_ScreenNumber(const Pelm *widget);
Colormap Pelm_Colormap(const Pelm *widget);

/* Sets the buffer-swap interval of the widget's context (the -swapinterval
 * option keeps its value). 1 if the context accepted it, 0 if not or when
 * the server has no swap control. */
int Pelm_SwapInterval(const Pelm *widget, int interval);

/*
 * Colour-index calls. They allocate, free and store nothing and never
 * fail; misuse (RGBA mode; a private colormap for alloc and free, none for
 * set) is reported on standard error. Pelm_AllocColor returns 0.
 */
unsigned long Pelm_AllocColor(const Pelm *widget, float red, float green,
	float blue);
void Pelm_FreeColor(const Pelm *widget, unsigned long pixel);
void Pelm_SetColor(const Pelm *widget, unsigned long index, float red,
	float green, float blue);

/*
 * Overlays are refused at configuration, so no overlay window exists:
 * use-layer and show do nothing, hide and post-redisplay act only on an
 * overlay window, exists reports the -overlay flag, mapped is 0, the
 * transparent value 0, and overlay colour allocation gives -1 (all bits).
 */
void Pelm_UseLayer(Pelm *widget, int layer);
void Pelm_ShowOverlay(Pelm *widget);
void Pelm_HideOverlay(Pelm *widget);
void Pelm_PostOverlayRedisplay(Pelm *widget);
int Pelm_ExistsOverlay(const Pelm *widget);
int Pelm_GetOverlayTransparentValue(const Pelm *widget);
int Pelm_IsMappedOverlay(const Pelm *widget);
unsigned long Pelm_AllocColorOverlay(const Pelm *widget, float red,
	float green, float blue);
void Pelm_FreeColorOverlay(const Pelm *widget, unsigned long pixel);

/*
 * Multiplies the current matrix by one eye's frustum: with s =
 * (eyeDist - near) * (eyeOffset / eyeDist) in single precision,
 * glFrustum(left + s, right + s, bottom, top, near, far), then a
 * translation by -s along x. Call once per eye with opposite offsets.
 */
void Pelm_StereoFrustum(float left, float right, float bottom, float top,
	float nearZ, float farZ, float eyeDist, float eyeOffset);

/*
 * Writes what the widget draws as an EPS file: calls redraw (may be NULL)
 * with the widget, reads width x height pixels from the current context
 * (RGB when inColor is non-zero, luminance otherwise; the pack state is
 * restored afterwards) and writes header, one-bit preview, prolog and hex
 * image. The caller has made the widget's context current. Returns 0 when
 * written, 1 when no pixel buffer could be had or closing failed, 2 when
 * the file cannot be opened (nothing is written then).
 */
int Pelm_DumpToEpsFile(Pelm *widget, const char *fileName, int inColor,
	Pelm_Callback *redraw);

/*
 * Makes a bitmap font of 128 display lists in the current context, glyphs
 * for codes 10 to 127 at base + code. family is a whole X font name when it
 * holds a '-', otherwise it fills an XLFD pattern with size, weight and the
 * first character of slant. Returns the base, or 0 when no lists could be
 * reserved or the X font does not exist.
 */
int Pelm_LoadBitmapFont(const Pelm *widget, const char *family,
	const char *size, const char *weight, const char *slant);
/* Deletes the lists of a font loaded above; an unknown base is ignored. */
void Pelm_UnloadBitmapFont(const Pelm *widget, int base);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* PELM_H */
