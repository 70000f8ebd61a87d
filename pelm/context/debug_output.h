/*
 * debug_output.h --
 *
 *	A debug context's messages, from the GL callback to the Tcl thread.
 *	GL reports a message inside the offending GL call (and, with a
 *	threaded driver, possibly on another thread); a script must not run
 *	there (GL forbids calling GL from the callback, and Tcl may only run
 *	on its own thread). So the callback only queues the message and marks
 *	a Tcl async handler; Tcl runs the handler on the thread that made the
 *	sink as soon as the running command returns, or from the event loop.
 */

#ifndef PELM_DEBUG_OUTPUT_H
#define PELM_DEBUG_OUTPUT_H

#include "context.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PelmDebugSink PelmDebugSink;

/* A sink delivering to nobody yet; NULL when out of memory. */
PelmDebugSink *PelmDebugSinkNew(void);

/* Installs the sink as the GL debug callback of the current context
 * (glDebugMessageCallback, looked up with glXGetProcAddressARB) when the
 * context has debug output. 1 when installed. */
int PelmDebugSinkInstall(PelmDebugSink *sink);

void PelmDebugSinkSetTarget(PelmDebugSink *sink, PelmDebugDeliver *deliver,
	ClientData clientData);
/* Clears the target if it is clientData's. */
void PelmDebugSinkForget(PelmDebugSink *sink, ClientData clientData);

/* Frees the sink once its context is destroyed; deferred while messages
 * are being delivered. */
void PelmDebugSinkFree(PelmDebugSink *sink);

#ifdef __cplusplus
}
#endif

#endif /* PELM_DEBUG_OUTPUT_H */
