/*
 * pelm_api.cpp --
 *
 *	The rest of the widget's native interface: the create-callback
 *	setter, the accessors through the Tk window, the swap interval, the
 *	colour-index calls, the overlay calls and the stereo frustum.
 *
 *	Colour-index calls only report misuse, on standard error: they never
 *	allocate, free or store a colour. Overlays are refused when a widget
 *	is configured, so no overlay window ever exists and the overlay calls
 *	keep their contracts on that basis.
 */

#include <cstdio>

#include <GL/gl.h>

#include "pelmInt.h"

static const char RGBA_MODE_MESSAGE[] =
	"Error: Pelm_AllocColor illegal in RGBA mode.\n";

extern "C" {

void
Pelm_SetCreateFunc(Pelm *w, Pelm_Callback *proc)
{
    /* Only creation calls it: on a live widget this changes nothing seen. */
    w->createProc = proc;
}

Tk_Window
Pelm_TkWin(const Pelm *w)
{
    return w->tkwin;
}

/* The Tk window's handles; none once the widget command is gone. */
Display *
Pelm_Display(const Pelm *w)
{
    return w->tkwin != NULL ? Tk_Display(w->tkwin) : NULL;
}

Screen *
Pelm_Screen(const Pelm *w)
{
    return w->tkwin != NULL ? Tk_Screen(w->tkwin) : NULL;
}

int
Pelm_ScreenNumber(const Pelm *w)
{
    return w->tkwin != NULL ? Tk_ScreenNumber(w->tkwin) : -1;
}

Colormap
Pelm_Colormap(const Pelm *w)
{
    return w->tkwin != NULL ? Tk_Colormap(w->tkwin) : None;
}

int
Pelm_SwapInterval(const Pelm *w, int interval)
{
    if (w->context == NULL || w->tkwin == NULL || Tk_WindowId(w->tkwin) == None) {
	return 0;
    }
    return PelmSetSwapInterval(w->context, Tk_WindowId(w->tkwin), interval);
}

unsigned long
Pelm_AllocColor(const Pelm *w, float red, float green, float blue)
{
    if (w->rgbaFlag) {
	fputs(RGBA_MODE_MESSAGE, stderr);
    } else if (w->privateCmapFlag) {
	/* Names this call: the user is pointed at what they called. */
	fputs("Error: Pelm_AllocColor illegal with private colormap\n", stderr);
    }
    return 0;
}

void
Pelm_FreeColor(const Pelm *w, unsigned long pixel)
{
    if (w->rgbaFlag) {
	fputs(RGBA_MODE_MESSAGE, stderr);
    } else if (w->privateCmapFlag) {
	fputs("Error: Pelm_FreeColor illegal with private colormap\n", stderr);
    }
}

void
Pelm_SetColor(const Pelm *w, unsigned long index, float red, float green,
	float blue)
{
    if (w->rgbaFlag) {
	fputs(RGBA_MODE_MESSAGE, stderr);
    } else if (!w->privateCmapFlag) {
	fputs("Error: Pelm_SetColor requires a private colormap\n", stderr);
    }
}

void
Pelm_UseLayer(Pelm *w, int layer)
{
}

void
Pelm_ShowOverlay(Pelm *w)
{
}

void
Pelm_HideOverlay(Pelm *w)
{
    if (w->overlayWindow != None && w->overlayMapped) {
	XUnmapWindow(w->display, w->overlayWindow);
	w->overlayMapped = 0;
    }
}

static void
RenderOverlay(ClientData clientData)
{
    Pelm *w = static_cast<Pelm *>(clientData);

    if (w->overlayFlag && w->overlayDisplayProc != NULL) {
	w->overlayDisplayProc(w);
    }
    w->overlayUpdatePending = 0;
}

void
Pelm_PostOverlayRedisplay(Pelm *w)
{
    if (!w->overlayUpdatePending && w->overlayWindow != None
	    && w->overlayDisplayProc != NULL) {
	Tcl_DoWhenIdle(RenderOverlay, w);
	w->overlayUpdatePending = 1;
    }
}

int
Pelm_ExistsOverlay(const Pelm *w)
{
    return w->overlayFlag;
}

int
Pelm_GetOverlayTransparentValue(const Pelm *w)
{
    return w->overlayTransparentPixel;
}

int
Pelm_IsMappedOverlay(const Pelm *w)
{
    return w->overlayFlag && w->overlayMapped;
}

unsigned long
Pelm_AllocColorOverlay(const Pelm *w, float red, float green, float blue)
{
    return (unsigned long) -1;
}

void
Pelm_FreeColorOverlay(const Pelm *w, unsigned long pixel)
{
}

void
Pelm_StereoFrustum(GLfloat left, GLfloat right, GLfloat bottom, GLfloat top,
	GLfloat nearZ, GLfloat farZ, GLfloat eyeDist, GLfloat eyeOffset)
{
    /* Single precision throughout, as the caller's own frustum would be. */
    GLfloat shift = (eyeDist - nearZ) * (eyeOffset / eyeDist);
    GLfloat shiftedLeft = left + shift;
    GLfloat shiftedRight = right + shift;

    if (!PelmHaveCurrent()) {
	return;
    }
    glFrustum(shiftedLeft, shiftedRight, bottom, top, nearZ, farZ);
    glTranslatef(-shift, 0.0f, 0.0f);
}

} // extern "C"
