/*
 * events.cpp --
 *
 *	The widget's Tk event handler: expose, configure, map, unmap and
 *	destroy.
 */

#include "pelmInt.h"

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
	    PelmReshape(w);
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
