/*
 * debugproc.cpp --
 *
 *	The -glversion reading and the -debugproc script callback: each
 *	message of a debug context calls
 *	    script pathName source type id severity message
 *	with GL's enumerant values as decimal integers. The context layer
 *	hands the messages over once the GL call that raised them has
 *	returned, so the script may call GL itself.
 */

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "pelmInt.h"

/* "" (whatever the driver gives: 0.0) or "major.minor", each 1 or 2
 * digits, major at least 1. Returns 1 when the text is one of these. */
int
PelmParseGlVersion(const char *text, int *major, int *minor)
{
    *major = *minor = 0;
    if (text == NULL || text[0] == '\0') {
	return 1;
    }
    const char *p = text;
    int parts[2] = {0, 0};
    for (int i = 0; i < 2; i++) {
	int digits = 0;
	while (isdigit((unsigned char) *p) && digits < 3) {
	    parts[i] = parts[i] * 10 + (*p++ - '0');
	    digits++;
	}
	if (digits == 0 || digits > 2 || (i == 0 && *p++ != '.')) {
	    return 0;
	}
    }
    if (*p != '\0' || parts[0] < 1) {
	return 0;
    }
    *major = parts[0];
    *minor = parts[1];
    return 1;
}

/*
 * Runs at the global level with the interpreter's result and error state
 * kept: it runs between the commands of whatever script made the GL call.
 * A failing script goes to the background error handler and is dropped
 * until -debugproc is set again, as the other script callbacks are.
 */
void
PelmDeliverDebug(ClientData clientData, const PelmDebugMessage *message)
{
    Pelm *w = static_cast<Pelm *>(clientData);
    char *script = w->debugScript;

    if (script == NULL || script[0] == '\0' || w->tkwin == NULL) {
	return;
    }
    Tcl_DString command;
    char numbers[4 * (TCL_INTEGER_SPACE + 1)];
    Tcl_DStringInit(&command);
    Tcl_DStringAppend(&command, script, -1);
    Tcl_DStringAppend(&command, " ", 1);
    Tcl_DStringAppendElement(&command, Tk_PathName(w->tkwin));
    snprintf(numbers, sizeof(numbers), " %u %u %u %u", message->source,
	    message->type, message->id, message->severity);
    Tcl_DStringAppend(&command, numbers, -1);
    Tcl_DStringAppendElement(&command, message->text);

    Tcl_Interp *interp = w->interp;
    Tcl_Preserve(w);
    Tcl_Preserve(interp);
    Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
    int code = Tcl_EvalEx(interp, Tcl_DStringValue(&command),
	    Tcl_DStringLength(&command), TCL_EVAL_GLOBAL);
    Tcl_DStringFree(&command);
    if (code != TCL_OK) {
	if (w->debugScript == script) {
	    ckfree(script);
	    w->debugScript = NULL;
	}
	Tcl_BackgroundException(interp, code);
    }
    Tcl_RestoreInterpState(interp, state);
    Tcl_Release(interp);
    Tcl_Release(w);
}
