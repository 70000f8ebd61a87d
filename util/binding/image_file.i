/*
 * image_file.i --
 *
 *	PNG and JPEG files without Tk:
 *	  ruvexImageRead filename
 *	      a dict: vector (a new GLubyte vector of the pixels, rows top
 *	      first, freed by delete_GLubyte), width, height, channels.
 *	  ruvexImageWrite filename vector width height channels ?-flip bool?
 *	      the vector's rows (top first, or bottom first with -flip 1) as
 *	      a PNG file; the old file stays when the write fails.
 *	Failures say what went wrong with which file and set the error code
 *	{RUVEX IMAGE word}, word as image_file.h lists them.
 */

%{
#include "image_file.h"
%}

%wrapper %{
static int
RuvexImageFailed(Tcl_Interp *interp, const char *command, const char *filename,
                 const char *message, const char *code)
{
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s() failed: \"%s\": %s", command, filename,
                                           message));
    Tcl_SetErrorCode(interp, "RUVEX", "IMAGE", code, (char *) NULL);
    return TCL_ERROR;
}

static int
RuvexImageReadCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *CONST objv[])
{
    const char *filename, *code = "CORRUPT";
    RuvexImage image;
    char message[300];
    Tcl_Obj *result;

    if (RuvexGetArgs(interp, objc, "o:ruvexImageRead filename ") != TCL_OK) {
        return TCL_ERROR;
    }
    filename = Tcl_GetString(objv[1]);
    if (RuvexCheckFileName(interp, "ruvexImageRead", filename, "IMAGE") != TCL_OK) {
        return TCL_ERROR;
    }

    if (ruvexImageReadFile(filename, &image, message, sizeof(message), &code) != 0) {
        return RuvexImageFailed(interp, "ruvexImageRead", filename, message, code);
    }

    /* The pixels are a vector of the script's, known to the block registry. */
    ruvexBlockAdd(image.pixels, (size_t) image.width * (size_t) image.height
                  * (size_t) image.channels, "_p_unsigned_char", NULL);
    result = Tcl_NewDictObj();
    Tcl_DictObjPut(NULL, result, Tcl_NewStringObj("vector", -1),
                   SWIG_NewPointerObj(image.pixels, SWIGTYPE_p_unsigned_char, 0));
    Tcl_DictObjPut(NULL, result, Tcl_NewStringObj("width", -1), Tcl_NewIntObj(image.width));
    Tcl_DictObjPut(NULL, result, Tcl_NewStringObj("height", -1), Tcl_NewIntObj(image.height));
    Tcl_DictObjPut(NULL, result, Tcl_NewStringObj("channels", -1),
                   Tcl_NewIntObj(image.channels));
    Tcl_SetObjResult(interp, result);
    return TCL_OK;
}

static int
RuvexImageWriteCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *CONST objv[])
{
    static const char *const options[] = {"-flip", NULL};
    const char *filename, *code = "WRITE";
    void *vector = NULL;
    int sizes[3], flip = 0, option, i, ecode;
    long long bytes;
    char message[300];

    if (RuvexGetArgs(interp, objc,
                     "ooooo|oo:ruvexImageWrite filename vector width height channels ?-flip bool? ")
            != TCL_OK) {
        return TCL_ERROR;
    }
    filename = Tcl_GetString(objv[1]);
    if (RuvexCheckFileName(interp, "ruvexImageWrite", filename, "IMAGE") != TCL_OK) {
        return TCL_ERROR;
    }
    ecode = SWIG_ConvertPtr(objv[2], &vector, 0, 0);
    if (!SWIG_IsOK(ecode) || vector == NULL) {
        SWIG_Error(SWIG_IsOK(ecode) ? SWIG_ValueError : SWIG_TypeError,
                   SWIG_IsOK(ecode)
                   ? "invalid null reference in method 'ruvexImageWrite', argument 2 of type 'void *'"
                   : "in method 'ruvexImageWrite', argument 2 of type 'void *'");
        return TCL_ERROR;
    }
    for (i = 0; i < 3; i++) {
        ecode = RuvexAsInt(objv[3 + i], &sizes[i]);
        if (!SWIG_IsOK(ecode)) {
            sprintf(message, "in method 'ruvexImageWrite', argument %d of type 'int'", 3 + i);
            SWIG_Error(ecode, message);
            return TCL_ERROR;
        }
    }
    if (objc == 7) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("ruvexImageWrite() failed: -flip needs a value",
                                                  -1));
        Tcl_SetErrorCode(interp, "RUVEX", "IMAGE", "OPTION", (char *) NULL);
        return TCL_ERROR;
    }
    if (objc == 8) {
        if (Tcl_GetIndexFromObj(interp, objv[6], options, "option", TCL_EXACT, &option) != TCL_OK
                || Tcl_GetBooleanFromObj(interp, objv[7], &flip) != TCL_OK) {
            Tcl_SetErrorCode(interp, "RUVEX", "IMAGE", "OPTION", (char *) NULL);
            return TCL_ERROR;
        }
    }

    /* The vector must hold the image; sizes the writer refuses are its to report. */
    if (!__builtin_mul_overflow((long long) sizes[0] * sizes[1], sizes[2], &bytes)
            && bytes <= (long long) RUVEX_IMAGE_MAX_BYTES
            && RuvexImageBytes(interp, "ruvexImageWrite", 2, vector, sizes[0], sizes[1], sizes[2])
            != TCL_OK) {
        return TCL_ERROR;
    }
    if (ruvexImageWritePNG(filename, (const unsigned char *) vector, sizes[0], sizes[1],
                           sizes[2], flip, message, sizeof(message), &code) != 0) {
        return RuvexImageFailed(interp, "ruvexImageWrite", filename, message, code);
    }

    Tcl_ResetResult(interp);
    return TCL_OK;
}
%}

%native(ruvexImageRead) int RuvexImageReadCmd(ClientData, Tcl_Interp *, int, Tcl_Obj *CONST []);
%native(ruvexImageWrite) int RuvexImageWriteCmd(ClientData, Tcl_Interp *, int, Tcl_Obj *CONST []);
