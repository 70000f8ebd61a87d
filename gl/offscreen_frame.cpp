/*
 * offscreen_frame.cpp --
 *
 *	Reading an offscreen context's frame, and handing it to a PNG file
 *	or a Tk photo (see offscreen.h).
 */

#include <tk.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "context_egl.h"
#include "offscreen.h"
#include "tk_present.h"

namespace {

/* The pack state glReadPixels obeys, and the tight packing read here. */
const GLenum packParams[6] = {
    GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST, GL_PACK_ROW_LENGTH,
    GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS, GL_PACK_ALIGNMENT
};
const GLint packedTight[6] = {0, 0, 0, 0, 0, 1};

int
ContextVersion(void)
{
    const char *version = (const char *) glGetString(GL_VERSION);
    int major = 0, minor = 0;

    if (version == NULL || sscanf(version, "%d.%d", &major, &minor) != 2) {
        return 0;
    }
    return major * 10 + minor;
}

int
Error(Tcl_Interp *interp, const char *code, const std::string &message)
{
    Tcl_SetObjResult(interp, Tcl_NewStringObj(message.c_str(), -1));
    Tcl_SetErrorCode(interp, "RUVEX", "GL", "CONTEXT", code, (char *) NULL);
    return TCL_ERROR;
}

} // namespace

void
RgReadFrame(int frameHeight, const RgRegion *region, unsigned char *pixels)
{
    /* Buffer and framebuffer objects come with 3.0 (every context EGL
     * makes on Mesa is 3.0 or later); looked up, as the library links
     * only OpenGL 1.x. */
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = NULL;
    PFNGLBINDBUFFERPROC bindBuffer = NULL;
    GLint readFramebuffer = 0, packBuffer = 0, readBuffer = GL_BACK, saved[6];

    if (ContextVersion() >= 30) {
        bindFramebuffer = (PFNGLBINDFRAMEBUFFERPROC) RuvexglEglProcAddress("glBindFramebuffer");
        bindBuffer = (PFNGLBINDBUFFERPROC) RuvexglEglProcAddress("glBindBuffer");
    }
    if (bindFramebuffer != NULL) {
        /* Framebuffer 0, whatever the script left bound. */
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    if (bindBuffer != NULL) {
        /* With a pack buffer bound the pixels would go into it. */
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
        if (packBuffer != 0) {
            bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        }
    }
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glReadBuffer(GL_BACK);
    for (int i = 0; i < 6; i++) {
        saved[i] = packedTight[i];
        glGetIntegerv(packParams[i], &saved[i]);
        glPixelStorei(packParams[i], packedTight[i]);
    }

    /* A multisampled framebuffer 0 is resolved by the read itself. */
    glReadPixels(region->x, frameHeight - region->y - region->height, region->width,
                 region->height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);

    for (int i = 0; i < 6; i++) {
        glPixelStorei(packParams[i], saved[i]);
    }
    glReadBuffer((GLenum) readBuffer);
    if (packBuffer != 0) {
        bindBuffer(GL_PIXEL_PACK_BUFFER, (GLuint) packBuffer);
    }
    if (bindFramebuffer != NULL) {
        bindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint) readFramebuffer);
    }

    /* GL reads the bottom row first. */
    size_t rowBytes = (size_t) region->width * 4;
    unsigned char row[4096];
    for (int top = 0, bottom = region->height - 1; top < bottom; top++, bottom--) {
        unsigned char *a = pixels + (size_t) top * rowBytes;
        unsigned char *b = pixels + (size_t) bottom * rowBytes;
        for (size_t done = 0; done < rowBytes; done += sizeof(row)) {
            size_t n = rowBytes - done < sizeof(row) ? rowBytes - done : sizeof(row);
            memcpy(row, a + done, n);
            memcpy(a + done, b + done, n);
            memcpy(b + done, row, n);
        }
    }
}

int
RgWriteFramePNG(Tcl_Interp *interp, const char *filename, const unsigned char *pixels,
                int width, int height, int alpha)
{
    return Error(interp, "WRITE", "writing PNG files is not built in");
}

bool
RgTkAvailable(Tcl_Interp *interp)
{
    return ruvexTkPresent(interp) && ruvexRequireTk(interp, "snapshot") == TCL_OK;
}

int
RgFrameToPhoto(Tcl_Interp *interp, const char *photoName, const unsigned char *pixels,
               int width, int height)
{
    Tk_PhotoHandle photo = Tk_FindPhoto(interp, photoName);
    if (photo == NULL) {
        const Tk_ImageType *type = NULL;
        if (Tk_GetImageMasterData(interp, photoName, &type) != NULL) {
            return Error(interp, "NOTPHOTO",
                         std::string("image \"") + photoName + "\" is not a photo");
        }
        Tcl_Obj *command[4] = {
            Tcl_NewStringObj("image", -1), Tcl_NewStringObj("create", -1),
            Tcl_NewStringObj("photo", -1), Tcl_NewStringObj(photoName, -1)
        };
        for (Tcl_Obj *word : command) {
            Tcl_IncrRefCount(word);
        }
        int code = Tcl_EvalObjv(interp, 4, command, TCL_EVAL_GLOBAL);
        for (Tcl_Obj *word : command) {
            Tcl_DecrRefCount(word);
        }
        if (code != TCL_OK) {
            Tcl_SetErrorCode(interp, "RUVEX", "GL", "CONTEXT", "PHOTO", (char *) NULL);
            return TCL_ERROR;
        }
        photo = Tk_FindPhoto(interp, photoName);
    }
    Tk_PhotoImageBlock block;
    block.pixelPtr = const_cast<unsigned char *>(pixels);
    block.width = width;
    block.height = height;
    block.pitch = width * 4;
    block.pixelSize = 4;
    block.offset[0] = 0;
    block.offset[1] = 1;
    block.offset[2] = 2;
    block.offset[3] = 3;
    if (photo == NULL || Tk_PhotoSetSize(interp, photo, width, height) != TCL_OK
        || Tk_PhotoPutBlock(interp, photo, &block, 0, 0, width, height,
                            TK_PHOTO_COMPOSITE_SET) != TCL_OK) {
        Tcl_SetErrorCode(interp, "RUVEX", "GL", "CONTEXT", "PHOTO", (char *) NULL);
        return TCL_ERROR;
    }
    Tcl_ResetResult(interp);
    return TCL_OK;
}
