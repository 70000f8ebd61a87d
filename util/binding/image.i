/*
 * image.i --
 *
 *	photo and image-vector commands and the fractal generator.
 *
 *	The operations take the interpreter first, so the first script
 *	argument is argument 2 in conversion messages.  Their status (0 or
 *	1) is the command's result; arguments that would take an operation
 *	outside its vectors are a Tcl error instead, raised by the checks
 *	below before the operation runs.  A command that reads or writes a
 *	photo fails, naming itself, in an interpreter without Tk.
 */

%{
#include "photo_vector.h"
#include "vector_manip.h"
#include "fractal.h"
#include "image_checks.h"
#include "tk_present.h"
%}

%{
#include <limits.h>

/*
 * The bytes an image command reaches in a vector of width x height
 * pixels of chans bytes, which the vector's block must hold.  Sizes the
 * checks before it refused are not looked at.
 */
static int
RuvexImageBytes(Tcl_Interp *interp, const char *command, int argnum, const void *vector,
                long long width, long long height, long long chans)
{
    long long bytes;

    if (width <= 0 || height <= 0 || chans <= 0) {
        return TCL_OK;
    }
    /* Sizes whose product overflows ask for more than any block holds. */
    if (__builtin_mul_overflow(width * height, chans, &bytes)) {
        bytes = LLONG_MAX;
    }
    return RuvexCheckBytes(interp, vector, bytes, command, argnum, "void *");
}

/* A photo copied into a vector: its width x height pixels of the channels copied. */
static int
RuvexPhotoBytes(Tcl_Interp *interp, const char *command, const char *photo, const void *vector,
                int numChans)
{
    int width, height, pixelSize;

    if (!ruvexPhotoSize(interp, photo, &width, &height, &pixelSize)) {
        return TCL_OK;
    }
    return RuvexImageBytes(interp, command, 3, vector, width, height,
                           numChans < 1 || numChans > pixelSize ? pixelSize : numChans);
}
%}

%define %ruvex_image_check(COMMAND, CHECKS)
%exception COMMAND {
    if (CHECKS) {
        SWIG_fail;
    }
    $action
}
%enddef

/* A vector argument of "NULL" is refused rather than written through. */
%ruvex_nonnull(void *imgVec)
%ruvex_nonnull(void *imgVector)
%ruvex_nonnull(void *srcVector)
%ruvex_nonnull(void *dstVector)

%ruvex_image_check(ruvexPhotoChans, ruvexRequireTk(interp, "$symname") != TCL_OK)
int ruvexPhotoChans(Tcl_Interp *interp, char *imgName);
%ruvex_image_check(ruvexPhotoToVector, ruvexRequireTk(interp, "$symname") != TCL_OK
    || RuvexPhotoBytes(interp, "$symname", arg2, arg3, arg4) != TCL_OK)
int ruvexPhotoToVector(Tcl_Interp *interp, char *imgName, void *imgVec, int numChans,
                       float scale, float offset);
%ruvex_image_check(ruvexPhoto2Vector, ruvexRequireTk(interp, "$symname") != TCL_OK
    || RuvexPhotoBytes(interp, "$symname", arg2, arg3, -1) != TCL_OK)
int ruvexPhoto2Vector(Tcl_Interp *interp, char *imgName, void *imgVec);

%ruvex_image_check(ruvexVector2Photo,
    ruvexImageCheckNumChans(interp, "$symname", arg6) != TCL_OK
    || ruvexImageCheckSize(interp, "$symname", "width", arg4) != TCL_OK
    || ruvexImageCheckSize(interp, "$symname", "height", arg5) != TCL_OK
    || RuvexImageBytes(interp, "$symname", 2, arg2, arg4, arg5, arg6) != TCL_OK
    || ruvexRequireTk(interp, "$symname") != TCL_OK)
int ruvexVector2Photo(Tcl_Interp *interp, void *imgVec, char const *photoName, int width,
                      int height, int numChans);

%ruvex_image_check(ruvexVectorToPhoto,
    ruvexImageCheckNumChans(interp, "$symname", arg6) != TCL_OK
    || ruvexImageCheckSize(interp, "$symname", "width", arg4) != TCL_OK
    || ruvexImageCheckSize(interp, "$symname", "height", arg5) != TCL_OK
    || RuvexImageBytes(interp, "$symname", 2, arg2, arg4, arg5, arg6) != TCL_OK
    || ruvexRequireTk(interp, "$symname") != TCL_OK)
int ruvexVectorToPhoto(Tcl_Interp *interp, void *imgVec, char const *photoName, int width,
                       int height, int numChans);

%ruvex_image_check(ruvexVectorManipChannel,
    ruvexImageCheckSize(interp, "$symname", "width", arg3) != TCL_OK
    || ruvexImageCheckSize(interp, "$symname", "height", arg4) != TCL_OK
    || ruvexImageCheckChannel(interp, "$symname", "chanNum", arg6, arg5) != TCL_OK
    || RuvexImageBytes(interp, "$symname", 2, arg2, arg3, arg4, arg5) != TCL_OK)
int ruvexVectorManipChannel(Tcl_Interp *interp, void *imgVector, int width, int height,
                            int numChans, int chanNum, float scale, float offset);

%ruvex_image_check(ruvexVectorManip,
    ruvexImageCheckSize(interp, "$symname", "width", arg3) != TCL_OK
    || ruvexImageCheckSize(interp, "$symname", "height", arg4) != TCL_OK
    || ruvexImageCheckSize(interp, "$symname", "numChans", arg5) != TCL_OK
    || RuvexImageBytes(interp, "$symname", 2, arg2, arg3, arg4, arg5) != TCL_OK)
int ruvexVectorManip(Tcl_Interp *interp, void *imgVector, int width, int height, int numChans,
                     float scale, float offset);

%ruvex_image_check(ruvexVectorCopyChannel,
    ruvexImageCheckSize(interp, "$symname", "width", arg6) != TCL_OK
    || ruvexImageCheckSize(interp, "$symname", "height", arg7) != TCL_OK
    || ruvexImageCheckChannel(interp, "$symname", "srcChan", arg4, arg8) != TCL_OK
    || ruvexImageCheckChannel(interp, "$symname", "dstChan", arg5, arg9) != TCL_OK
    || RuvexImageBytes(interp, "$symname", 2, arg2, arg6, arg7, arg8) != TCL_OK
    || RuvexImageBytes(interp, "$symname", 3, arg3, arg6, arg7, arg9) != TCL_OK)
int ruvexVectorCopyChannel(Tcl_Interp *interp, void *srcVector, void *dstVector, int srcChan,
                           int dstChan, int width, int height, int numSrcChans,
                           int numDstChans);

%ruvex_image_check(ruvexVectorCopy,
    ruvexImageCheckSize(interp, "$symname", "width", arg4) != TCL_OK
    || ruvexImageCheckSize(interp, "$symname", "height", arg5) != TCL_OK
    || ruvexImageCheckSize(interp, "$symname", "numChans", arg6) != TCL_OK
    || RuvexImageBytes(interp, "$symname", 2, arg2, arg4, arg5, arg6) != TCL_OK
    || RuvexImageBytes(interp, "$symname", 3, arg3, arg4, arg5, arg6) != TCL_OK)
int ruvexVectorCopy(Tcl_Interp *interp, void *srcVector, void *dstVector, int width, int height,
                    int numChans);

%clear void *imgVec, void *imgVector, void *srcVector, void *dstVector;

/* The script names the outside colour or, og, ob; C++ code cannot say "or". */
%ruvex_image_check(ruvexUtilFractalToPhoto,
    ruvexImageCheckSize(interp, "$symname", "width", arg4) != TCL_OK
    || ruvexImageCheckSize(interp, "$symname", "height", arg5) != TCL_OK
    || ruvexRequireTk(interp, "$symname") != TCL_OK)
int ruvexUtilFractalToPhoto(Tcl_Interp *interp, char const *photoName,
                            char const *coloringMethod, int width, int height, double cx,
                            double cy, double size, int numIter, double bandFrequ,
                            unsigned char br, unsigned char bg, unsigned char bb,
                            unsigned char ir, unsigned char ig, unsigned char ib,
                            unsigned char or, unsigned char og, unsigned char ob);
