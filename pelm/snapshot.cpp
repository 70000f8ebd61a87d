/*
 * snapshot.cpp --
 *
 *	The snapshot subcommand: draws one frame with buffer swaps held back,
 *	reads the frame from the buffer it was drawn into (resolving a
 *	multisampled buffer first) and puts it into a Tk photo. Also the
 *	tightly packed pixel read the EPS writer shares.
 */

#include <cstdlib>
#include <cstring>
#include <string>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include "pelmInt.h"

/* The pack state glReadPixels obeys, saved and restored in this order. */
static const GLenum packParams[6] = {
    GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST, GL_PACK_ROW_LENGTH,
    GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS, GL_PACK_ALIGNMENT
};
static const GLint packedTight[6] = {0, 0, 0, 0, 0, 1};

void
PelmReadPixelsTight(int width, int height, unsigned int format,
	unsigned char *pixels)
{
    GLint saved[6];

    for (int i = 0; i < 6; i++) {
	saved[i] = packedTight[i];
	glGetIntegerv(packParams[i], &saved[i]);
    }
    for (int i = 0; i < 6; i++) {
	glPixelStorei(packParams[i], packedTight[i]);
    }
    glReadPixels(0, 0, width, height, (GLenum) format, GL_UNSIGNED_BYTE, pixels);
    for (int i = 0; i < 6; i++) {
	glPixelStorei(packParams[i], saved[i]);
    }
}

/*
 * The buffer-object and framebuffer-object functions, looked up at run
 * time: the library links only OpenGL 1.x. Whether the context has them
 * comes from its version and extensions, not from the pointers, which
 * GLX hands out for any name.
 */
struct FramebufferFunctions {
    PFNGLBINDBUFFERPROC bindBuffer;
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer;
    PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC getAttachmentParameter;
};

template <typename T>
static void
Resolve(T *slot, const char *name)
{
    *slot = reinterpret_cast<T>(glXGetProcAddressARB(
	    reinterpret_cast<const GLubyte *>(name)));
}

/* 1 when the space-separated list holds name as a whole word. */
static int
HasExtension(const char *list, const char *name)
{
    size_t length = strlen(name);

    for (const char *p = list; p != NULL && *p != '\0'; ) {
	const char *end = strchr(p, ' ');
	size_t word = end != NULL ? (size_t) (end - p) : strlen(p);
	if (word == length && strncmp(p, name, length) == 0) {
	    return 1;
	}
	p = end != NULL ? end + 1 : NULL;
    }
    return 0;
}

/* The current context's version as major * 10 + minor (0 if unreadable). */
static int
ContextVersion(void)
{
    const char *version = (const char *) glGetString(GL_VERSION);
    int major = 0, minor = 0;

    if (version == NULL || sscanf(version, "%d.%d", &major, &minor) != 2) {
	return 0;
    }
    return major * 10 + minor;
}

/* Fills in what the current context offers; NULL for what it lacks. */
static void
FindFunctions(FramebufferFunctions *f)
{
    int version = ContextVersion();
    const char *extensions = version < 30
	    ? (const char *) glGetString(GL_EXTENSIONS) : NULL;

    memset(f, 0, sizeof(*f));
    if (version >= 21 || HasExtension(extensions, "GL_ARB_pixel_buffer_object")) {
	Resolve(&f->bindBuffer, "glBindBuffer");
    }
    if (version >= 30 || HasExtension(extensions, "GL_ARB_framebuffer_object")) {
	Resolve(&f->genFramebuffers, "glGenFramebuffers");
	Resolve(&f->deleteFramebuffers, "glDeleteFramebuffers");
	Resolve(&f->bindFramebuffer, "glBindFramebuffer");
	Resolve(&f->genRenderbuffers, "glGenRenderbuffers");
	Resolve(&f->deleteRenderbuffers, "glDeleteRenderbuffers");
	Resolve(&f->bindRenderbuffer, "glBindRenderbuffer");
	Resolve(&f->renderbufferStorage, "glRenderbufferStorage");
	Resolve(&f->framebufferRenderbuffer, "glFramebufferRenderbuffer");
	Resolve(&f->checkFramebufferStatus, "glCheckFramebufferStatus");
	Resolve(&f->blitFramebuffer, "glBlitFramebuffer");
    }
    if (version >= 32) {
	/* Queries of the window's buffers; GL_ALPHA_BITS is gone in core. */
	Resolve(&f->getAttachmentParameter, "glGetFramebufferAttachmentParameteriv");
    }
}

/*
 * Reads the frame of the current context's window as RGB, bottom row
 * first, into pixels (width x height x 3 bytes). The read buffer is the
 * one drawn into (back when double-buffered); a multisampled buffer is
 * resolved into a one-sample renderbuffer first. Every binding and state
 * touched is put back. Returns NULL, or why the frame could not be read.
 */
static const char *
ReadFrame(const Pelm *w, int width, int height, unsigned char *pixels)
{
    FramebufferFunctions f;
    GLint readBuffer = GL_BACK, readFramebuffer = 0, drawFramebuffer = 0;
    GLint renderbuffer = 0, packBuffer = 0, sampleBuffers = 0;
    const char *failure = NULL;

    FindFunctions(&f);
    if (f.bindFramebuffer != NULL) {
	/* The window's own buffers, whatever the callback left bound. */
	glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
	glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
	f.bindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    /* Each framebuffer has its own: this is the window's. */
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    if (f.bindBuffer != NULL) {
	/* With a pack buffer bound, the pixels would go into it. */
	glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
	if (packBuffer != 0) {
	    f.bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
	}
    }
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    glReadBuffer(w->doubleFlag ? GL_BACK : GL_FRONT);

    if (sampleBuffers <= 0) {
	PelmReadPixelsTight(width, height, GL_RGB, pixels);
    } else if (f.blitFramebuffer == NULL) {
	failure = "the multisampled frame cannot be resolved: the context has"
		" no framebuffer objects";
    } else {
	GLuint resolved = 0, color = 0;
	GLint alphaBits = 0;
	GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);

	glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
	if (f.getAttachmentParameter != NULL) {
	    f.getAttachmentParameter(GL_READ_FRAMEBUFFER,
		    w->doubleFlag ? GL_BACK_LEFT : GL_FRONT_LEFT,
		    GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
	} else {
	    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
	}
	/* A resolving blit needs the window's format on both sides. */
	f.genRenderbuffers(1, &color);
	f.bindRenderbuffer(GL_RENDERBUFFER, color);
	f.renderbufferStorage(GL_RENDERBUFFER, alphaBits > 0 ? GL_RGBA8 : GL_RGB8,
		width, height);
	f.genFramebuffers(1, &resolved);
	f.bindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved);
	f.framebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
		GL_RENDERBUFFER, color);
	if (f.checkFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
	    failure = "the multisampled frame cannot be resolved";
	} else {
	    /* Errors the callback left are not the blit's (bounded: a lost
	     * context may keep reporting). */
	    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; i++) {
	    }
	    if (scissor) {
		glDisable(GL_SCISSOR_TEST);
	    }
	    f.blitFramebuffer(0, 0, width, height, 0, 0, width, height,
		    GL_COLOR_BUFFER_BIT, GL_NEAREST);
	    if (scissor) {
		glEnable(GL_SCISSOR_TEST);
	    }
	    if (glGetError() != GL_NO_ERROR) {
		failure = "the multisampled frame cannot be resolved";
	    } else {
		f.bindFramebuffer(GL_READ_FRAMEBUFFER, resolved);
		glReadBuffer(GL_COLOR_ATTACHMENT0);
		PelmReadPixelsTight(width, height, GL_RGB, pixels);
	    }
	}
	f.bindFramebuffer(GL_FRAMEBUFFER, 0);
	f.deleteFramebuffers(1, &resolved);
	f.bindRenderbuffer(GL_RENDERBUFFER, (GLuint) renderbuffer);
	f.deleteRenderbuffers(1, &color);
    }

    glReadBuffer((GLenum) readBuffer);
    if (packBuffer != 0) {
	f.bindBuffer(GL_PIXEL_PACK_BUFFER, (GLuint) packBuffer);
    }
    if (f.bindFramebuffer != NULL) {
	f.bindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint) readFramebuffer);
	f.bindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint) drawFramebuffer);
    }
    return failure;
}

static int
SnapshotError(Tcl_Interp *interp, const std::string &path, const char *why,
	const char *code)
{
    std::string message = "Pelm: snapshot of " + path + " failed: " + why;
    Tcl_SetObjResult(interp, Tcl_NewStringObj(message.c_str(), -1));
    Tcl_SetErrorCode(interp, "RUVEX", "PELM", code, NULL);
    return TCL_ERROR;
}

/* The widget can be drawn on now. */
static int
CanDraw(const Pelm *w)
{
    return w->context != NULL && w->tkwin != NULL && Tk_IsMapped(w->tkwin)
	    && Tk_WindowId(w->tkwin) != None;
}

/* The named photo, made when no image has the name. NULL with the error
 * set when an image of another type has it or the photo cannot be made. */
static Tk_PhotoHandle
FindOrMakePhoto(Tcl_Interp *interp, const std::string &path, const char *name)
{
    Tk_PhotoHandle photo = Tk_FindPhoto(interp, name);
    if (photo != NULL) {
	return photo;
    }
    const Tk_ImageType *type = NULL;
    if (Tk_GetImageMasterData(interp, name, &type) != NULL) {
	std::string why = std::string("image \"") + name + "\" is not a photo";
	SnapshotError(interp, path, why.c_str(), "NOTPHOTO");
	return NULL;
    }
    Tcl_Obj *command[4] = {
	Tcl_NewStringObj("image", -1), Tcl_NewStringObj("create", -1),
	Tcl_NewStringObj("photo", -1), Tcl_NewStringObj(name, -1)
    };
    for (Tcl_Obj *word : command) {
	Tcl_IncrRefCount(word);
    }
    int code = Tcl_EvalObjv(interp, 4, command, TCL_EVAL_GLOBAL);
    for (Tcl_Obj *word : command) {
	Tcl_DecrRefCount(word);
    }
    if (code != TCL_OK) {
	Tcl_SetErrorCode(interp, "RUVEX", "PELM", "PHOTO", NULL);
	return NULL;
    }
    Tcl_ResetResult(interp);
    return Tk_FindPhoto(interp, name);
}

int
PelmSnapshotSubcommand(Pelm *w, Tcl_Interp *interp, int argc, const char *argv[])
{
    if (argc != 3) {
	return PelmWrongArgs(interp, argv[0], "snapshot photoName");
    }
    std::string path = argv[0];
    const char *photoName = argv[2];
    if (w->tkwin == NULL || w->context == NULL) {
	return SnapshotError(interp, path, "the widget has no OpenGL context",
		"NOCONTEXT");
    }
    if (!CanDraw(w)) {
	return SnapshotError(interp, path, "the window is not mapped", "UNMAPPED");
    }
    if (w->snapshotPending) {
	return SnapshotError(interp, path, "a snapshot of it is being taken",
		"BUSY");
    }

    /* One frame, its swap held back so the frame stays in the buffer it
     * was drawn into; a redraw already scheduled stays scheduled. */
    Pelm_MakeCurrent(w);
    if (w->displayProc != NULL) {
	w->snapshotPending = 1;
	w->displayProc(w);
	w->snapshotPending = 0;
    }
    if (!CanDraw(w)) {
	return SnapshotError(interp, path,
		"the widget went away while the frame was drawn", "DESTROYED");
    }
    Pelm_MakeCurrent(w);

    int width = Tk_Width(w->tkwin), height = Tk_Height(w->tkwin);
    size_t rowBytes = (size_t) width * 3;
    unsigned char *pixels = static_cast<unsigned char *>(
	    calloc((size_t) height, rowBytes));
    unsigned char *row = static_cast<unsigned char *>(malloc(rowBytes));
    if (pixels == NULL || row == NULL) {
	free(pixels);
	free(row);
	return SnapshotError(interp, path, "out of memory", "NOMEM");
    }
    const char *failure = ReadFrame(w, width, height, pixels);
    if (failure != NULL) {
	free(pixels);
	free(row);
	return SnapshotError(interp, path, failure, "RESOLVE");
    }
    /* OpenGL reads the bottom row first; a photo starts at the top. */
    for (int top = 0, bottom = height - 1; top < bottom; top++, bottom--) {
	memcpy(row, pixels + top * rowBytes, rowBytes);
	memcpy(pixels + top * rowBytes, pixels + bottom * rowBytes, rowBytes);
	memcpy(pixels + bottom * rowBytes, row, rowBytes);
    }
    free(row);

    int code = TCL_ERROR;
    Tk_PhotoHandle photo = FindOrMakePhoto(interp, path, photoName);
    if (photo != NULL) {
	Tk_PhotoImageBlock block;
	block.pixelPtr = pixels;
	block.width = width;
	block.height = height;
	block.pitch = (int) rowBytes;
	block.pixelSize = 3;
	block.offset[0] = 0;
	block.offset[1] = 1;
	block.offset[2] = 2;
	block.offset[3] = 3;	/* outside the pixel: opaque */
	if (Tk_PhotoSetSize(interp, photo, width, height) == TCL_OK
		&& Tk_PhotoPutBlock(interp, photo, &block, 0, 0, width, height,
		    TK_PHOTO_COMPOSITE_SET) == TCL_OK) {
	    Tcl_ResetResult(interp);
	    code = TCL_OK;
	} else {
	    Tcl_SetErrorCode(interp, "RUVEX", "PELM", "PHOTO", NULL);
	}
    }
    free(pixels);
    return code;
}
