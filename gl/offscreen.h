/*
 * offscreen.h --
 *
 *	The ruvexglContext command (offscreen.cpp) and the frame work of its
 *	read, write and snapshot subcommands (offscreen_frame.cpp).
 */

#ifndef RUVEX_GL_OFFSCREEN_H
#define RUVEX_GL_OFFSCREEN_H

#include <tcl.h>

/* Registers ruvexglContext in interp. */
int RgOffscreenRegister(Tcl_Interp *interp);

/* A rectangle of the frame, counted from its top left corner. */
struct RgRegion {
    int x, y, width, height;
};

/*
 * Reads the region of the current context's framebuffer 0 as RGBA bytes,
 * rows top first, into pixels (region width x height x 4 bytes); a
 * multisampled frame is resolved.  The frame is the surface's size.
 * The pack state, the pack buffer, the framebuffers bound and the read
 * buffer are as they were afterwards.
 */
void RgReadFrame(int frameWidth, int frameHeight, const RgRegion *region,
                 unsigned char *pixels);

/* Writes RGBA pixels (rows top first) as a PNG, RGBA when alpha is set,
 * else RGB; the old file stays when the write fails. */
int RgWriteFramePNG(Tcl_Interp *interp, Tcl_Obj *filename, const unsigned char *pixels,
                    int width, int height, int alpha);

/* Whether Tk is loaded in interp (its stubs then bound). */
bool RgTkAvailable(Tcl_Interp *interp);

/* Puts RGBA pixels (rows top first) into the photo, made when no image
 * has the name. */
int RgFrameToPhoto(Tcl_Interp *interp, const char *photoName, const unsigned char *pixels,
                   int width, int height);

#endif /* RUVEX_GL_OFFSCREEN_H */
