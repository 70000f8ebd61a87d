/*
 * model_gl.i --
 *
 *	The model commands that make OpenGL objects in the current context:
 *	  kexLoadTextures model ?-mipmap bool?
 *	      a texture per distinct Kd map (PNG and JPEG read here, other
 *	      files through Tk's photo formats when Tk is loaded); one
 *	      texture name per material, 0 for none
 *	  kexFreeTextures model
 *	  kexBuffers model ?mode?
 *	      a vertex array, vertex and element buffers (OpenGL 3.0 or
 *	      later); a dictionary of them, the layout and one draw per group
 *	  kexFreeBuffers buffers
 *	Without a current context each fails with {RUVEX MODEL NOCONTEXT}.
 */

%{
#include "model_textures.h"
#include "photo_file.h"
#include "gl_context.h"
%}

%wrapper %{
/* The model argument: RuvexModelArg of model_data.i, included before. */

/* The failure of a KEX_GL_ status in the command's words. */
static int
RuvexModelGLFailed(Tcl_Interp *interp, const char *command, int status, int needed)
{
    int version = kexContextVersion();

    switch (status) {
    case KEX_GL_NO_CONTEXT:
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s() failed: no OpenGL context is current",
                                               command));
        Tcl_SetErrorCode(interp, "RUVEX", "MODEL", "NOCONTEXT", (char *) NULL);
        break;
    case KEX_GL_TOO_OLD:
        Tcl_SetObjResult(interp, Tcl_ObjPrintf(
            "%s() failed: the current OpenGL context is version %d.%d; %d.%d is needed",
            command, version / 10, version % 10, needed / 10, needed % 10));
        Tcl_SetErrorCode(interp, "RUVEX", "MODEL", "GLVERSION", (char *) NULL);
        break;
    case KEX_GL_TOO_LARGE:
        Tcl_SetObjResult(interp, Tcl_ObjPrintf(
            "%s() failed: the model has more corners than 32-bit indices can draw", command));
        Tcl_SetErrorCode(interp, "RUVEX", "MODEL", "TOOLARGE", (char *) NULL);
        break;
    default:
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s() failed: out of memory", command));
        Tcl_SetErrorCode(interp, "RUVEX", "MODEL", "MEMORY", (char *) NULL);
        break;
    }
    return TCL_ERROR;
}

/* Files the PNG and JPEG readers refuse, through Tk when it is loaded. */
static int
RuvexTexturePhoto(void *clientData, const char *path, RuvexImage *image, char *message,
                  size_t size)
{
    return ruvexPhotoReadFile((Tcl_Interp *) clientData, path, image, message, size);
}

static int
RuvexLoadTexturesCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *CONST objv[])
{
    static const char *const options[] = {"-mipmap", NULL};
    KEXmodel *model;
    int index, mipmap = 1, status;
    GLuint i;
    Tcl_Obj *names;

    if (RuvexGetArgs(interp, objc, "o|oo:kexLoadTextures model ?-mipmap bool? ") != TCL_OK
            || RuvexModelArg(interp, objv[1], "kexLoadTextures", &model) != TCL_OK) {
        return TCL_ERROR;
    }
    if (objc > 2) {
        if (Tcl_GetIndexFromObj(interp, objv[2], options, "option", 0, &index) != TCL_OK) {
            return TCL_ERROR;
        }
        if (objc < 4) {
            Tcl_SetObjResult(interp, Tcl_NewStringObj("value for \"-mipmap\" missing", -1));
            Tcl_SetErrorCode(interp, "RUVEX", "MODEL", "OPTION", (char *) NULL);
            return TCL_ERROR;
        }
        if (Tcl_GetBooleanFromObj(interp, objv[3], &mipmap) != TCL_OK) {
            return TCL_ERROR;
        }
    }

    status = kexLoadTexturesWith(model, mipmap ? GL_TRUE : GL_FALSE, RuvexTexturePhoto, interp);
    if (status != KEX_GL_OK) {
        return RuvexModelGLFailed(interp, "kexLoadTextures", status, 10);
    }

    names = Tcl_NewListObj(0, NULL);
    for (i = 0; model != NULL && i < model->nummaterials; i++) {
        const KEXmodelinfo *info = model->info;
        GLuint name = info != NULL && info->textures != NULL && i < info->numtextures
            ? info->textures[i] : 0;
        Tcl_ListObjAppendElement(NULL, names, Tcl_NewWideIntObj((Tcl_WideInt) name));
    }
    Tcl_SetObjResult(interp, names);
    return TCL_OK;
}

static int
RuvexFreeTexturesCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *CONST objv[])
{
    KEXmodel *model;
    int status;

    if (RuvexGetArgs(interp, objc, "o:kexFreeTextures model ") != TCL_OK
            || RuvexModelArg(interp, objv[1], "kexFreeTextures", &model) != TCL_OK) {
        return TCL_ERROR;
    }
    status = kexFreeTextures(model);
    if (status != KEX_GL_OK) {
        return RuvexModelGLFailed(interp, "kexFreeTextures", status, 10);
    }
    Tcl_ResetResult(interp);
    return TCL_OK;
}

static void
RuvexDictPutInt(Tcl_Obj *dict, const char *key, Tcl_WideInt value)
{
    Tcl_DictObjPut(NULL, dict, Tcl_NewStringObj(key, -1), Tcl_NewWideIntObj(value));
}

/* Without a mode: every attribute the model has, vertex normals before facet normals. */
static GLuint
RuvexBuffersDefaultMode(const KEXmodel *model)
{
    GLuint mode = KEX_NONE;

    if (model == NULL) {
        return mode;
    }
    if (model->normals != NULL) {
        mode |= KEX_SMOOTH;
    } else if (model->facetnorms != NULL) {
        mode |= KEX_FLAT;
    }
    if (model->texcoords != NULL) {
        mode |= KEX_TEXTURE;
    }
    return mode;
}

static int
RuvexBuffersCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *CONST objv[])
{
    KEXmodel *model;
    KEXbuffers buffers;
    unsigned long mode;
    int code, status;
    GLuint i;
    Tcl_Obj *result, *draws;

    if (RuvexGetArgs(interp, objc, "o|o:kexBuffers model ?mode? ") != TCL_OK
            || RuvexModelArg(interp, objv[1], "kexBuffers", &model) != TCL_OK) {
        return TCL_ERROR;
    }
    if (objc > 2) {
        code = RuvexAsUnsigned(objv[2], UINT_MAX, &mode);
        if (!SWIG_IsOK(code)) {
            SWIG_Error(code, "in method 'kexBuffers', argument 2 of type 'GLuint'");
            return TCL_ERROR;
        }
    } else {
        mode = RuvexBuffersDefaultMode(model);
    }

    status = kexBuffers(model, (GLuint) mode, &buffers);
    if (status != KEX_GL_OK) {
        return RuvexModelGLFailed(interp, "kexBuffers", status, 30);
    }

    result = Tcl_NewDictObj();
    RuvexDictPutInt(result, "vao", buffers.vao);
    RuvexDictPutInt(result, "vbo", buffers.vbo);
    RuvexDictPutInt(result, "ebo", buffers.ebo);
    RuvexDictPutInt(result, "stride", buffers.stride);
    if (buffers.position >= 0) {
        RuvexDictPutInt(result, "position", buffers.position);
    }
    if (buffers.normal >= 0) {
        RuvexDictPutInt(result, "normal", buffers.normal);
    }
    if (buffers.texcoord >= 0) {
        RuvexDictPutInt(result, "texcoord", buffers.texcoord);
    }
    RuvexDictPutInt(result, "vertices", buffers.numvertices);
    RuvexDictPutInt(result, "indices", (Tcl_WideInt) buffers.numindices);
    draws = Tcl_NewListObj(0, NULL);
    for (i = 0; i < buffers.numdraws; i++) {
        const KEXdraw *d = &buffers.draws[i];
        Tcl_Obj *draw = Tcl_NewDictObj();
        RuvexDictPutInt(draw, "material", d->material);
        RuvexDictPutInt(draw, "texture", d->texture);
        RuvexDictPutInt(draw, "offset", (Tcl_WideInt) d->offset);
        RuvexDictPutInt(draw, "count", d->count);
        Tcl_ListObjAppendElement(NULL, draws, draw);
    }
    Tcl_DictObjPut(NULL, result, Tcl_NewStringObj("draws", -1), draws);
    free(buffers.draws);
    Tcl_SetObjResult(interp, result);
    return TCL_OK;
}

static int
RuvexFreeBuffersCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *CONST objv[])
{
    static const char *const keys[] = {"vao", "vbo", "ebo"};
    KEXbuffers buffers;
    GLuint names[3];
    Tcl_Obj *value;
    unsigned long name;
    int k, status;

    if (RuvexGetArgs(interp, objc, "o:kexFreeBuffers buffers ") != TCL_OK) {
        return TCL_ERROR;
    }
    for (k = 0; k < 3; k++) {
        if (Tcl_DictObjGet(interp, objv[1], Tcl_NewStringObj(keys[k], -1), &value) != TCL_OK) {
            return TCL_ERROR;
        }
        if (value == NULL || !SWIG_IsOK(RuvexAsUnsigned(value, UINT_MAX, &name))) {
            Tcl_SetObjResult(interp, Tcl_ObjPrintf(
                "kexFreeBuffers() failed: \"%s\" of the buffers is not an object name", keys[k]));
            Tcl_SetErrorCode(interp, "RUVEX", "MODEL", "BUFFERS", (char *) NULL);
            return TCL_ERROR;
        }
        names[k] = (GLuint) name;
    }

    memset(&buffers, 0, sizeof buffers);
    buffers.vao = names[0];
    buffers.vbo = names[1];
    buffers.ebo = names[2];
    status = kexFreeBuffers(&buffers);
    if (status != KEX_GL_OK) {
        return RuvexModelGLFailed(interp, "kexFreeBuffers", status, 30);
    }
    Tcl_ResetResult(interp);
    return TCL_OK;
}
%}

%native(kexLoadTextures) int RuvexLoadTexturesCmd(ClientData, Tcl_Interp *, int, Tcl_Obj *CONST []);
%native(kexFreeTextures) int RuvexFreeTexturesCmd(ClientData, Tcl_Interp *, int, Tcl_Obj *CONST []);
%native(kexBuffers) int RuvexBuffersCmd(ClientData, Tcl_Interp *, int, Tcl_Obj *CONST []);
%native(kexFreeBuffers) int RuvexFreeBuffersCmd(ClientData, Tcl_Interp *, int, Tcl_Obj *CONST []);
