/*
 * events.cpp --
 *
 *	The widget's Tk event handler: expose, configure, map, unmap and
 *	destroy.
 */

#include <GL/gl.h>

#include "pelmInt.h"

/* The script reshape callback without a script does nothing: the widget
 * then keeps the viewport on the whole window itself. */
static int
HasReshape(const Pelm *w)
{
    return w->reshapeProc != NULL
	    && !(w->reshapeProc == PelmScriptReshapeProc && w->reshapeScript == NULL);
}

void
PelmEventProc(ClientData clientData, XEvent *event)
{
    Pelm *w = static_cast<Pelm *>(clientData);
    Tk_Window tkwin = w->tkwin;

    switch (event->type) {
    case Expose:
	if (event->xexpose.count == 0 && !w->updatePending && tkwin != NULL
		&& event->xexpose.window == Tk_WindowId(tkwin)) {
	    Pelm_PostRedisplay(w);
	}
	break;
    case ConfigureNotify:
	if (tkwin == NULL
		|| (Tk_Width(tkwin) == w->width && Tk_Height(tkwin) == w->height)) {
	    break;
	}
	w->width = Tk_Width(tkwin);
	w->height = Tk_Height(tkwin);
	Tcl_Preserve(w);
	if (w->context != NULL) {
	    Pelm_MakeCurrent(w);
	    if (HasReshape(w)) {
		w->reshapeProc(w);
	    } else {
		glViewport(0, 0, w->width, w->height);
	    }
	}
	if (!w->updatePending) {
	    Pelm_PostRedisplay(w);
	}
	Tcl_Release(w);
	break;
    case MapNotify:
    case UnmapNotify:
	/* A GLX context needs no rebinding: drawing is skipped while the
	 * window is unmapped, and the map's Expose asks for a redraw. */
	break;
    case DestroyNotify:
	PelmWindowDestroyed(w);
	break;
    default:
	break;
    }
}
