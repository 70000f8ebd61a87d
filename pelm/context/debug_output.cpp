/*
 * debug_output.cpp --
 *
 *	Queues the messages of a debug context and delivers them on the Tcl
 *	thread, after the GL call that raised them (see debug_output.h).
 */

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <GL/gl.h>
#include <GL/glx.h>

#include "debug_output.h"

namespace {

/* The GL 4.3 / KHR_debug names, which GL/gl.h of GL 1.3 does not have. */
const GLenum DEBUG_OUTPUT_SYNCHRONOUS = 0x8242;
const GLenum NUM_EXTENSIONS = 0x821D;
typedef void (APIENTRY *DebugProc)(GLenum source, GLenum type, GLuint id,
	GLenum severity, GLsizei length, const GLchar *message,
	const void *userParam);
typedef void (APIENTRY *DebugMessageCallbackFunc)(DebugProc callback,
	const void *userParam);
typedef const GLubyte *(APIENTRY *GetStringiFunc)(GLenum name, GLuint index);

/* Messages waiting for the Tcl thread; more are counted, not kept, so a
 * loop of failing calls cannot take all memory before the script sees one. */
const int QUEUE_MAX = 256;

struct Queued {
    PelmDebugMessage message;
    char *text;			/* malloc'd copy */
};

} // namespace

struct PelmDebugSink {
    Tcl_Mutex lock;		/* guards queue and count: GL may report
				 * from a driver thread */
    Queued queue[QUEUE_MAX];
    int count;
    Tcl_AsyncHandler async;
    PelmDebugDeliver *deliver;
    ClientData clientData;
    int delivering;		/* Deliver is running: free later */
    int freePending;
};

namespace {

void APIENTRY
OnMessage(GLenum source, GLenum type, GLuint id, GLenum severity,
	GLsizei length, const GLchar *message, const void *userParam)
{
    PelmDebugSink *sink = (PelmDebugSink *) userParam;
    size_t n = message == NULL ? 0 : length >= 0 ? (size_t) length : strlen(message);

    Tcl_MutexLock(&sink->lock);
    if (sink->count < QUEUE_MAX) {
	char *text = static_cast<char *>(malloc(n + 1));
	if (text != NULL) {
	    if (n > 0) {
		memcpy(text, message, n);
	    }
	    text[n] = '\0';
	    Queued *slot = &sink->queue[sink->count++];
	    slot->message.source = source;
	    slot->message.type = type;
	    slot->message.id = id;
	    slot->message.severity = severity;
	    slot->message.text = text;
	    slot->text = text;
	}
    }
    Tcl_MutexUnlock(&sink->lock);
    Tcl_AsyncMark(sink->async);
}

void
FreeSink(PelmDebugSink *sink)
{
    for (int i = 0; i < sink->count; i++) {
	free(sink->queue[i].text);
    }
    Tcl_AsyncDelete(sink->async);
    Tcl_MutexFinalize(&sink->lock);
    free(sink);
}

/* The async handler: leaves the interpreter's result and code as they
 * were (the target saves its interpreter's state around its script). */
int
Deliver(ClientData clientData, Tcl_Interp *interp, int code)
{
    PelmDebugSink *sink = static_cast<PelmDebugSink *>(clientData);
    Queued taken[QUEUE_MAX];
    int count;

    if (sink->delivering) {
	return code;	/* marked again by a message the target's script raised */
    }
    sink->delivering = 1;
    Tcl_MutexLock(&sink->lock);
    count = sink->count;
    memcpy(taken, sink->queue, sizeof(Queued) * count);
    sink->count = 0;
    Tcl_MutexUnlock(&sink->lock);
    for (int i = 0; i < count; i++) {
	if (sink->deliver != NULL && !sink->freePending) {
	    sink->deliver(sink->clientData, &taken[i].message);
	}
	free(taken[i].text);
    }
    /* Messages the scripts raised themselves are dropped: handing them
     * back would loop for ever on a script that makes a GL error. */
    Tcl_MutexLock(&sink->lock);
    for (int i = 0; i < sink->count; i++) {
	free(sink->queue[i].text);
    }
    sink->count = 0;
    Tcl_MutexUnlock(&sink->lock);
    sink->delivering = 0;
    if (sink->freePending) {
	FreeSink(sink);
    }
    return code;
}

int
VersionAtLeast(int major, int minor)
{
    const char *version = (const char *) glGetString(GL_VERSION);
    int have[2] = {0, 0};

    if (version == NULL || sscanf(version, "%d.%d", &have[0], &have[1]) != 2) {
	return 0;
    }
    return have[0] > major || (have[0] == major && have[1] >= minor);
}

/* Whether the current context lists the extension; from GL 3.0 the list
 * is read name by name (a core profile has no GL_EXTENSIONS string). */
int
HasExtension(const char *name)
{
    if (VersionAtLeast(3, 0)) {
	GetStringiFunc getStringi = (GetStringiFunc) glXGetProcAddressARB(
		(const GLubyte *) "glGetStringi");
	GLint count = 0;
	glGetIntegerv(NUM_EXTENSIONS, &count);
	for (GLint i = 0; getStringi != NULL && i < count; i++) {
	    const char *each = (const char *) getStringi(GL_EXTENSIONS, (GLuint) i);
	    if (each != NULL && strcmp(each, name) == 0) {
		return 1;
	    }
	}
	return 0;
    }
    const char *all = (const char *) glGetString(GL_EXTENSIONS);
    size_t n = strlen(name);
    for (const char *at = all; at != NULL && (at = strstr(at, name)) != NULL; at += n) {
	if ((at == all || at[-1] == ' ') && (at[n] == ' ' || at[n] == '\0')) {
	    return 1;
	}
    }
    return 0;
}

} // namespace

extern "C" {

PelmDebugSink *
PelmDebugSinkNew(void)
{
    PelmDebugSink *sink = static_cast<PelmDebugSink *>(calloc(1, sizeof(PelmDebugSink)));

    if (sink != NULL) {
	sink->async = Tcl_AsyncCreate(Deliver, sink);
    }
    return sink;
}

int
PelmDebugSinkInstall(PelmDebugSink *sink)
{
    if (!VersionAtLeast(4, 3) && !HasExtension("GL_KHR_debug")) {
	return 0;
    }
    DebugMessageCallbackFunc set = (DebugMessageCallbackFunc) glXGetProcAddressARB(
	    (const GLubyte *) "glDebugMessageCallback");
    if (set == NULL) {
	return 0;
    }
    /* Reported inside the offending call, on this thread, in call order. */
    glEnable(DEBUG_OUTPUT_SYNCHRONOUS);
    set(OnMessage, sink);
    return 1;
}

void
PelmDebugSinkSetTarget(PelmDebugSink *sink, PelmDebugDeliver *deliver,
	ClientData clientData)
{
    sink->deliver = deliver;
    sink->clientData = clientData;
}

void
PelmDebugSinkForget(PelmDebugSink *sink, ClientData clientData)
{
    if (sink->clientData == clientData) {
	sink->deliver = NULL;
	sink->clientData = NULL;
    }
}

void
PelmDebugSinkFree(PelmDebugSink *sink)
{
    if (sink->delivering) {
	sink->freePending = 1;
	return;
    }
    FreeSink(sink);
}

} // extern "C"
