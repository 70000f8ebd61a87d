/*
 * model.i --
 *
 *	The four model records and the model library.  The records are
 *	declared here as kex.h has them (the compiler checks the accessors
 *	against the header), each after its record typemaps; then the
 *	library's commands in registration order.
 */

%{
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include "kex.h"
#include "obj_library.h"
#include "model_blocks.h"
#include "block_registry.h"

/*
 * A writer that failed makes its command fail with the message it wrote
 * on standard error; errno still says why an I/O failure happened.
 */
static void
RuvexModelWriteFailed(Tcl_Interp *interp, const char *function, int status,
                      KEXmodel *model, const char *filename)
{
    Tcl_Obj *message;
    const char *reason = strerror(errno);
    char *library = NULL;

    (void) model;
    if (status == KEX_WRITE_MTL_FAILED || status == KEX_WRITE_MTL_IO_FAILED) {
        library = kexOBJLibraryPath(filename);
    }
    if (status == KEX_WRITE_MTL_FAILED) {
        message = Tcl_ObjPrintf("kexWriteMTL() failed: can't open file \"%s\".",
                                library != NULL ? library : "");
    } else if (status == KEX_WRITE_MTL_IO_FAILED) {
        message = Tcl_ObjPrintf("kexWriteMTL() failed: error writing \"%s\": %s.",
                                library != NULL ? library : "", reason);
    } else if (status == KEX_WRITE_TOO_LARGE) {
        message = Tcl_ObjPrintf("%s() failed: can't write \"%s\": the model has more than "
                                "65535 vertices or triangles.", function, filename);
    } else if (status == KEX_WRITE_BAD_INDEX) {
        message = Tcl_ObjPrintf("%s() failed: can't write \"%s\": a triangle refers to a "
                                "vertex the model does not have.", function, filename);
    } else if (status == KEX_WRITE_IO_FAILED) {
        message = Tcl_ObjPrintf("%s() failed: error writing \"%s\": %s.", function, filename,
                                reason);
    } else {
        message = Tcl_ObjPrintf("%s() failed: can't open file \"%s\" to write.", function, filename);
    }
    free(library);
    Tcl_SetObjResult(interp, message);
    Tcl_SetErrorCode(interp, "RUVEX", "MODEL", "WRITE", (char *) NULL);
}
%}

typedef unsigned int GLuint;
typedef float GLfloat;


%ruvex_record(struct _KEXmaterial, "KEXmaterial *")
typedef struct _KEXmaterial {
    char *name;
    GLfloat diffuse[4];
    GLfloat ambient[4];
    GLfloat specular[4];
    GLfloat emmissive[4];
    GLfloat shininess;
} KEXmaterial;
%ruvex_record_life(KEXmaterial, _KEXmaterial, "_p__KEXmaterial")

%ruvex_record(struct _KEXtriangle, "KEXtriangle *")
typedef struct _KEXtriangle {
    GLuint vindices[3];
    GLuint nindices[3];
    GLuint tindices[3];
    GLuint findex;
} KEXtriangle;
%ruvex_record_life(KEXtriangle, _KEXtriangle, "_p__KEXtriangle")

%ruvex_record(struct _KEXgroup, "KEXgroup *")
typedef struct _KEXgroup {
    char *name;
    GLuint numtriangles;
    GLuint *triangles;
    GLuint material;
    struct _KEXgroup *next;
} KEXgroup;
%ruvex_record_life(KEXgroup, _KEXgroup, "_p__KEXgroup")

%ruvex_record(struct _KEXmodel, "KEXmodel *")
typedef struct _KEXmodel {
    char *pathname;
    char *mtllibname;
    GLuint numvertices;
    GLfloat *vertices;
    GLuint numnormals;
    GLfloat *normals;
    GLuint numtexcoords;
    GLfloat *texcoords;
    GLuint numfacetnorms;
    GLfloat *facetnorms;
    GLuint numtriangles;
    KEXtriangle *triangles;
    GLuint nummaterials;
    KEXmaterial *materials;
    GLuint numgroups;
    KEXgroup *groups;
    GLfloat position[3];
} KEXmodel;
%extend KEXmodel {
    KEXmodel() {
        KEXmodel *self = (KEXmodel *) calloc(1, sizeof(KEXmodel));
        ruvexModelAdd(self);
        return self;
    }
    ~KEXmodel() {
        if (ruvexRecordForget($self)) {
            free($self);
        }
    }
}

/*
 * Every model a command hands out is recorded with all it reaches (the
 * pointer results of conventions.i); every command declared here that may
 * change a model's arrays brings that up to date after it ran (those that
 * cannot are listed below), so a command added later is covered as it is.
 * Hand-written commands that change a model call ruvexModelSync.
 */
%typemap(argout, noblock=1) KEXmodel *model {
    ruvexModelSync($1, 0);
}

/*
 * A model the script reached into is looked at before the library works
 * on it: the library trusts its counts and indices (model_blocks.h).
 */
%typemap(check, noblock=1) KEXmodel *model {
    if (ruvexModelCheck(interp, $1, "$symname") != TCL_OK) {
        SWIG_fail;
    }
}

/* Deleting a model: only the script's, and it is forgotten with all it owns. */
%define %ruvex_model_delete(FUNCTION)
%exception FUNCTION {
    if (ruvexCheckRecordDelete(interp, arg1, "$symname", "KEXmodel *") != TCL_OK) {
        SWIG_fail;
    }
    SWIG_Disown(arg1);
    ruvexModelForget(arg1);
    ruvexModelRepairForDelete(arg1);
    $action
}
%enddef
%ruvex_model_delete(kexDeleteModel)
%ruvex_model_delete(kexDelete)

/* A new group is recorded as the model's. */
%exception kexAddGroup {
    $action
    if (result && arg1) {
        ruvexBlockAdd(result, sizeof(KEXgroup), "_p__KEXgroup", arg1);
    }
}

/* The writers answer a status; their commands answer nothing or fail. */
%define %ruvex_model_writer(FUNCTION)
%typemap(out, noblock=1) int FUNCTION {
    if ($1 != KEX_WRITE_OK) {
        RuvexModelWriteFailed(interp, "FUNCTION", $1, arg1, arg2);
        SWIG_fail;
    }
    Tcl_ResetResult(interp);
}
%enddef
%ruvex_model_writer(kexWriteOBJ)
%ruvex_model_writer(kexWriteSAB)
%ruvex_model_writer(kexWritePOF)

%ruvex_file_name(char *filename, "MODEL")

/*
 * kexSpheremapTexture writes its refusal and returns nothing; the
 * command fails with the same words.
 */
%exception kexSpheremapTexture {
    $action
    if (arg1 != NULL && arg1->normals == NULL) {
        Tcl_SetResult(interp, (char *) "kexSpheremapTexture() failed: no normals defined.",
                      TCL_STATIC);
        Tcl_SetErrorCode(interp, "RUVEX", "MODEL", "NONORMALS", (char *) NULL);
        SWIG_fail;
    }
}

/* Commands that reallocate nothing of the model's, or free it. */
%typemap(argout) KEXmodel *model "";
%ruvex_extent_or_null(GLfloat *dimensions, 3)
KEXgroup *kexFindGroup(KEXmodel *model, char *name);
KEXgroup *kexAddGroup(KEXmodel *model, char *name);
KEXmodel *kexNewModel(char *pathname);
%typemap(check) KEXmodel *model "";
void kexDeleteModel(KEXmodel *model);
void kexDelete(KEXmodel *model);
%typemap(check, noblock=1) KEXmodel *model {
    if (ruvexModelCheck(interp, $1, "$symname") != TCL_OK) {
        SWIG_fail;
    }
}
void kexDimensions(KEXmodel *model, GLfloat *dimensions);
GLfloat kexUnitize(KEXmodel *model);
void kexScale(KEXmodel *model, GLfloat scale);
void kexReverseWinding(KEXmodel *model);
int kexHaveFacetNormals(KEXmodel *model);
int kexHaveVertexNormals(KEXmodel *model);
int kexHaveTexCoords(KEXmodel *model);
int kexHaveMaterials(KEXmodel *model);
KEXmodel *kexReadOBJ(char *filename);
int kexWriteOBJ(KEXmodel *model, char *filename, GLuint mode);
void kexDraw(KEXmodel *model, GLuint mode);
GLuint kexList(KEXmodel *model, GLuint mode);
%typemap(argout, noblock=1) KEXmodel *model {
    ruvexModelSync($1, 0);
}
void kexFacetNormals(KEXmodel *model);
void kexVertexNormals(KEXmodel *model, GLfloat angle);
void kexLinearTexture(KEXmodel *model);
void kexSpheremapTexture(KEXmodel *model);
void kexWeld(KEXmodel *model, GLfloat epsilon);
%typemap(argout) KEXmodel *model "";
KEXmodel *kexReadSAB(char *filename);
int kexWriteSAB(KEXmodel *model, char *filename);
KEXmodel *kexReadPOF(char *filename);
int kexWritePOF(KEXmodel *model, char *filename);
KEXgroup *kexFindGroupName(KEXmodel *model, char *name);
%typemap(argout, noblock=1) KEXmodel *model {
    ruvexModelSync($1, 0);
}
