/*
 * photo_file.cpp --
 *
 *	Image files through Tk's photo formats (see photo_file.h).
 */

#include "photo_file.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tk.h>

#include "tk_present.h"

namespace {

/* The photo's pixels as RGBA rows top first, or NULL. */
unsigned char *photoRGBA(const Tk_PhotoImageBlock &block)
{
    if (block.width < 1 || block.height < 1 || block.pixelSize < 1) {
        return nullptr;
    }
    // Widened to size_t before multiplying, so the row size is not computed in int.
    size_t rowBytes = 4 * (size_t) block.width;
    unsigned char *rgba = static_cast<unsigned char *>(malloc(rowBytes * block.height));
    if (rgba == nullptr) {
        return nullptr;
    }
    for (int y = 0; y < block.height; y++) {
        // pitch is the distance in bytes between row starts and may exceed width * pixelSize, so
        // rows are found by pitch and not by running on from the last pixel.
        const unsigned char *row = block.pixelPtr + (size_t) y * block.pitch;
        unsigned char *out = rgba + (size_t) y * rowBytes;
        for (int x = 0; x < block.width; x++, out += 4) {
            const unsigned char *p = row + (size_t) x * block.pixelSize;
            for (int c = 0; c < 4; c++) {
                // offset[c] says where red, green, blue and alpha lie within a pixel: offsets 2,
                // 1, 0, 3 would turn BGRA into RGBA.
                out[c] = p[block.offset[c]];
            }
        }
    }
    return rgba;
}

}  // namespace

int ruvexPhotoReadFile(Tcl_Interp *interp, const char *filename, RuvexImage *image,
                       char *message, size_t size)
{
    // Cleared first, so a failed read leaves pixels NULL.
    memset(image, 0, sizeof *image);
    if (!ruvexTkPresent(interp)) {
        snprintf(message, size, "Tk is not loaded");
        return -1;
    }
    // Each return after this must restore the state exactly once, which also frees it. Messages
    // are copied out of the result before that, since restoring replaces it.
    Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
    int status = -1;
    if (ruvexRequireTk(interp, "kexLoadTextures") != TCL_OK) {
        snprintf(message, size, "%s", Tcl_GetStringResult(interp));
        Tcl_RestoreInterpState(interp, state);
        return -1;
    }
    // Built as a list so that a filename with spaces, brackets or dollar signs stays one word and
    // is not substituted.
    Tcl_Obj *create = Tcl_NewListObj(0, nullptr);
    static const char *const words[] = {"image", "create", "photo", "-file"};
    for (const char *word : words) {
        Tcl_ListObjAppendElement(nullptr, create, Tcl_NewStringObj(word, -1));
    }
    Tcl_ListObjAppendElement(nullptr, create, Tcl_NewStringObj(filename, -1));
    // Our reference keeps the list alive through the evaluation, until the matching decrement at
    // the end.
    Tcl_IncrRefCount(create);
    if (Tcl_EvalObjEx(interp, create, TCL_EVAL_GLOBAL) != TCL_OK) {
        snprintf(message, size, "%s", Tcl_GetStringResult(interp));
    } else {
        // Takes a copy of the image's name, since later commands replace the interpreter's result
        // and the name is needed again for the delete.
        Tcl_Obj *name = Tcl_DuplicateObj(Tcl_GetObjResult(interp));
        Tcl_IncrRefCount(name);
        Tk_PhotoHandle photo = Tk_FindPhoto(interp, Tcl_GetString(name));
        Tk_PhotoImageBlock block;
        // The block points into the photo's own storage, so the pixels are copied before the photo
        // is deleted. The copy then belongs to image.
        if (photo != nullptr && Tk_PhotoGetImage(photo, &block)
                && (image->pixels = photoRGBA(block)) != nullptr) {
            image->width = block.width;
            image->height = block.height;
            image->channels = 4;
            status = 0;
        } else {
            snprintf(message, size, "the photo of the file holds no pixels");
        }
        // Runs whether or not the copy succeeded, so the temporary photo does not outlive the
        // call. Its result is ignored, and status keeps the outcome of the copy.
        Tcl_Obj *remove = Tcl_NewListObj(0, nullptr);
        Tcl_ListObjAppendElement(nullptr, remove, Tcl_NewStringObj("image", -1));
        Tcl_ListObjAppendElement(nullptr, remove, Tcl_NewStringObj("delete", -1));
        Tcl_ListObjAppendElement(nullptr, remove, name);
        Tcl_IncrRefCount(remove);
        Tcl_EvalObjEx(interp, remove, TCL_EVAL_GLOBAL);
        Tcl_DecrRefCount(remove);
        Tcl_DecrRefCount(name);
    }
    Tcl_DecrRefCount(create);
    Tcl_RestoreInterpState(interp, state);
    return status;
}
