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
#include "image_file.h"
#include "offscreen.h"
#include "tk_present.h"

namespace {

/* The pack state glReadPixels obeys, and the tight packing read here. */
const GLenum packParams[6] = {
    GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST, GL_PACK_ROW_LENGTH,
    GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS, GL_PACK_ALIGNMENT
};
// Swapping, bit order, row length and skips are all off, and alignment is 1, so rows follow each
// other without padding. An alignment of 8 would pad a row of 3 pixels from 12 bytes to 16 and
// overrun a buffer sized width x height x 4.
const GLint packedTight[6] = {0, 0, 0, 0, 0, 1};

// Folds the version into one number that can be compared: a string starting "4.6" gives 46. The
// result is 0 when there is no string or it does not start with two numbers, so such a context
// counts as older than 3.0.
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

// Leaves the message as the result and RUVEX GL CONTEXT plus the given code as errorCode. It
// returns TCL_ERROR so that callers can return the call itself.
int
Error(Tcl_Interp *interp, const char *code, const std::string &message)
{
    Tcl_SetObjResult(interp, Tcl_NewStringObj(message.c_str(), -1));
    Tcl_SetErrorCode(interp, "RUVEX", "GL", "CONTEXT", code, (char *) NULL);
    return TCL_ERROR;
}

/*
 * The framebuffer-object functions a resolving read needs, looked up as
 * the library links only OpenGL 1.x; NULL members when the context has
 * no framebuffer objects (before 3.0; every context EGL makes on Mesa is
 * 3.0 or later).
 */
struct Framebuffers {
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLBINDBUFFERPROC bindBuffer;
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer;
};

// T is deduced from the member's own type. The cast accepts whatever entry comes back, so the
// compiler cannot notice a name that does not belong to its member.
template <typename T>
void
Find(T *slot, const char *name)
{
    *slot = reinterpret_cast<T>(RuvexglEglProcAddress(name));
}

/* EGL hands out the same entry for every context (its dispatch routes
 * the call), so the look-up is made once. */
void
FindFramebuffers(Framebuffers *f)
{
    static Framebuffers found;
    static bool looked;

    // The version is tested on each call, ahead of the cached table, because the current context
    // may differ from the one that filled it. An older context gets NULL members even after the
    // look-up was made.
    memset(f, 0, sizeof(*f));
    if (ContextVersion() < 30) {
        return;
    }
    if (!looked) {
        Find(&found.bindFramebuffer, "glBindFramebuffer");
        Find(&found.bindBuffer, "glBindBuffer");
        Find(&found.genFramebuffers, "glGenFramebuffers");
        Find(&found.deleteFramebuffers, "glDeleteFramebuffers");
        Find(&found.genRenderbuffers, "glGenRenderbuffers");
        Find(&found.deleteRenderbuffers, "glDeleteRenderbuffers");
        Find(&found.bindRenderbuffer, "glBindRenderbuffer");
        Find(&found.renderbufferStorage, "glRenderbufferStorage");
        Find(&found.framebufferRenderbuffer, "glFramebufferRenderbuffer");
        Find(&found.blitFramebuffer, "glBlitFramebuffer");
        looked = true;
    }
    *f = found;
}

// Reads from whichever read framebuffer and read buffer are current, x and y counting from the
// bottom left as GL does. Both read paths end here, so the script's pack state is saved and
// restored in one place.
void
ReadPixelsTight(int x, int y, int width, int height, unsigned char *pixels)
{
    GLint saved[6];

    for (int i = 0; i < 6; i++) {
        // Should the query store nothing, the restore below then sets the tight value, which is
        // valid, rather than an uninitialised one.
        saved[i] = packedTight[i];
        glGetIntegerv(packParams[i], &saved[i]);
        glPixelStorei(packParams[i], packedTight[i]);
    }
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    for (int i = 0; i < 6; i++) {
        glPixelStorei(packParams[i], saved[i]);
    }
}

/*
 * Mesa reads one sample of a multisampled framebuffer 0, so the frame is
 * resolved into a renderbuffer of the frame's size first (a resolving
 * blit must keep the rectangle where it is) and the region read there.
 */
void
ReadResolved(const Framebuffers &f, int frameWidth, int frameHeight, int x, int y, int width,
             int height, unsigned char *pixels)
{
    // Framebuffer 0 must already be the read framebuffer with its read buffer chosen, as
    // RgReadFrame arranges, since the blit takes its source from there.
    GLint drawFramebuffer = 0, renderbuffer = 0;
    GLuint resolved = 0, color = 0;
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);

    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    f.genRenderbuffers(1, &color);
    f.bindRenderbuffer(GL_RENDERBUFFER, color);
    // Plain storage has a single sample per pixel, which is what makes the blit resolve. Being as
    // large as the frame, it lets x and y mean the same place in both.
    f.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, frameWidth, frameHeight);
    f.genFramebuffers(1, &resolved);
    // Only the draw binding changes, so framebuffer 0 stays the source of the blit.
    f.bindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved);
    f.framebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    // A blit obeys the scissor test, so a scissor box left by the script would cut pixels out of
    // the copy.
    if (scissor) {
        glDisable(GL_SCISSOR_TEST);
    }
    f.blitFramebuffer(x, y, x + width, y + height, x, y, x + width, y + height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
    }
    // The resolved copy now becomes the source. The read buffer set next belongs to this
    // framebuffer object, so framebuffer 0 keeps its own.
    f.bindFramebuffer(GL_READ_FRAMEBUFFER, resolved);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    ReadPixelsTight(x, y, width, height, pixels);
    // RgReadFrame restores the read buffer after this returns, and that must act on framebuffer 0.
    f.bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    f.bindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint) drawFramebuffer);
    f.deleteFramebuffers(1, &resolved);
    // The script's renderbuffer is bound again before the temporary one goes, as deleting a bound
    // renderbuffer resets the binding to 0.
    f.bindRenderbuffer(GL_RENDERBUFFER, (GLuint) renderbuffer);
    f.deleteRenderbuffers(1, &color);
}

} // namespace

void
RgReadFrame(int frameWidth, int frameHeight, const RgRegion *region, unsigned char *pixels)
{
    Framebuffers f;
    GLint readFramebuffer = 0, packBuffer = 0, readBuffer = GL_BACK, sampleBuffers = 0;

    FindFramebuffers(&f);
    if (f.bindFramebuffer != NULL) {
        /* Framebuffer 0, whatever the script left bound. */
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        f.bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    if (f.bindBuffer != NULL) {
        /* With a pack buffer bound the pixels would go into it. */
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
        if (packBuffer != 0) {
            f.bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        }
    }
    // The read buffer is state of the bound read framebuffer, so it is saved after framebuffer 0
    // is bound, and put back below before the script's framebuffer returns.
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glReadBuffer(GL_BACK);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);

    // The region counts from the top and GL from the bottom. In a frame 100 high, a region at y 10
    // with height 20 starts at GL row 70.
    int y = frameHeight - region->y - region->height;
    if (sampleBuffers > 0 && f.blitFramebuffer != NULL) {
        ReadResolved(f, frameWidth, frameHeight, region->x, y, region->width, region->height,
                     pixels);
    } else {
        ReadPixelsTight(region->x, y, region->width, region->height, pixels);
    }

    glReadBuffer((GLenum) readBuffer);
    if (packBuffer != 0) {
        f.bindBuffer(GL_PIXEL_PACK_BUFFER, (GLuint) packBuffer);
    }
    if (f.bindFramebuffer != NULL) {
        f.bindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint) readFramebuffer);
    }

    /* GL reads the bottom row first. */
    size_t rowBytes = (size_t) region->width * 4;
    // Rows are swapped in place through this fixed buffer, so no allocation can fail. A row of
    // 1500 pixels, 6000 bytes, goes in pieces of 4096 and 1904; the middle row of an odd height
    // stays put.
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
RgWriteFramePNG(Tcl_Interp *interp, Tcl_Obj *filename, const unsigned char *pixels,
                int width, int height, int alpha)
{
    /* The system's form of the name, as Tcl's own file commands use it. */
    const char *path = static_cast<const char *>(Tcl_FSGetNativePath(filename));
    // The path belongs to the filename object and is not freed here. Messages quote the name as
    // the script gave it, not the native form.
    if (path == NULL) {
        return Error(interp, "WRITE", std::string("couldn't write \"") + Tcl_GetString(filename)
                                          + "\": not a file name of this system");
    }
    const unsigned char *rows = pixels;
    unsigned char *rgb = NULL;
    if (!alpha) {
        /* No alpha buffer: alpha is 255 everywhere, so the file is RGB. */
        size_t count = (size_t) width * (size_t) height;
        rgb = static_cast<unsigned char *>(malloc(count * 3));
        if (rgb == NULL) {
            return Error(interp, "NOMEM", "out of memory for the PNG file's rows");
        }
        for (size_t i = 0; i < count; i++) {
            rgb[i * 3] = pixels[i * 4];
            rgb[i * 3 + 1] = pixels[i * 4 + 1];
            rgb[i * 3 + 2] = pixels[i * 4 + 2];
        }
        rows = rgb;
    }
    char message[256];
    // Stays the error code unless the writer puts another in its place.
    const char *code = "WRITE";
    int status = ruvexImageWritePNG(path, rows, width, height, alpha ? 4 : 3, 0, message,
                                    sizeof(message), &code);
    free(rgb);
    if (status != 0) {
        return Error(interp, code, std::string("couldn't write \"") + Tcl_GetString(filename)
                                       + "\": " + message);
    }
    Tcl_ResetResult(interp);
    return TCL_OK;
}

// The order matters: ruvexRequireTk is called only once ruvexTkPresent has found Tk, and its
// failure counts as Tk not being available.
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
        // Tk_FindPhoto gives NULL both for an unknown name and for an image of another type. The
        // second look-up tells them apart, so that creating a photo does not replace, say, a
        // bitmap of that name.
        const Tk_ImageType *type = NULL;
        if (Tk_GetImageMasterData(interp, photoName, &type) != NULL) {
            return Error(interp, "NOTPHOTO",
                         std::string("image \"") + photoName + "\" is not a photo");
        }
        Tcl_Obj *command[4] = {
            Tcl_NewStringObj("image", -1), Tcl_NewStringObj("create", -1),
            Tcl_NewStringObj("photo", -1), Tcl_NewStringObj(photoName, -1)
        };
        // New objects have no references, so the words are held across the evaluation. Passing
        // words rather than a script keeps spaces or brackets in the photo's name from being
        // parsed.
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
        // The create command yields only a name, so the handle has to be looked up again.
        photo = Tk_FindPhoto(interp, photoName);
    }
    Tk_PhotoImageBlock block;
    // Tk's field is not const, but Tk only copies from the block, so the caller keeps its pixels.
    block.pixelPtr = const_cast<unsigned char *>(pixels);
    block.width = width;
    block.height = height;
    block.pitch = width * 4;
    block.pixelSize = 4;
    block.offset[0] = 0;
    block.offset[1] = 1;
    block.offset[2] = 2;
    block.offset[3] = 3;
    // Setting the size first also shrinks a larger existing photo, which putting a block alone
    // would not do. TK_PHOTO_COMPOSITE_SET replaces the old pixels, alpha included, instead of
    // blending over them.
    if (photo == NULL || Tk_PhotoSetSize(interp, photo, width, height) != TCL_OK
        || Tk_PhotoPutBlock(interp, photo, &block, 0, 0, width, height,
                            TK_PHOTO_COMPOSITE_SET) != TCL_OK) {
        Tcl_SetErrorCode(interp, "RUVEX", "GL", "CONTEXT", "PHOTO", (char *) NULL);
        return TCL_ERROR;
    }
    // Drops the image name that creating the photo left as the result.
    Tcl_ResetResult(interp);
    return TCL_OK;
}
