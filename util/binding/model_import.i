/*
 * model_import.i --
 *
 *	kexImport, kexExport, kexImportFormats and kexExportFormats: models
 *	in the formats assimp reads and writes.  kexImport takes options, so
 *	it is written by hand; the others are generated.  Failures are Tcl
 *	errors with {RUVEX MODEL IMPORT} or {RUVEX MODEL EXPORT} and the
 *	message of the failing call.
 */

%{
#include "kex_import.h"

static int
RuvexKexImportCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *CONST objv[])
{
    static const char *options[] = {"-flip", "-normals", "-weld", NULL};
    enum { OPT_FLIP, OPT_NORMALS, OPT_WELD };
    static const char *normals[] = {"keep", "none", "smooth", "flat", NULL};
    KEXimportoptions chosen;
    KEXmodel *model;
    const char *filename;
    char *message = NULL;
    int i, index, value;

    (void) clientData;
    if (objc < 2 || objc % 2 != 0) {
        if (objc >= 2 && Tcl_GetIndexFromObj(interp, objv[objc - 1], options, "option", 0,
                                             &index) == TCL_OK) {
            Tcl_SetObjResult(interp, Tcl_ObjPrintf("value for \"%s\" missing",
                                                   Tcl_GetString(objv[objc - 1])));
            Tcl_SetErrorCode(interp, "TCL", "OPERATION", "kexImport", "NOVALUE", (char *) NULL);
            return TCL_ERROR;
        }
        Tcl_ResetResult(interp);
        Tcl_WrongNumArgs(interp, 1, objv, "filename ?option value ...?");
        return TCL_ERROR;
    }
    filename = Tcl_GetString(objv[1]);
    if (RuvexCheckFileName(interp, "kexImport", filename, "MODEL") != TCL_OK) {
        return TCL_ERROR;
    }
    kexImportDefaults(&chosen);
    for (i = 2; i < objc; i += 2) {
        if (Tcl_GetIndexFromObj(interp, objv[i], options, "option", 0, &index) != TCL_OK) {
            return TCL_ERROR;
        }
        switch (index) {
        case OPT_NORMALS:
            if (Tcl_GetIndexFromObj(interp, objv[i + 1], normals, "normals", 0, &value) != TCL_OK) {
                return TCL_ERROR;
            }
            chosen.normals = (KEXimportnormals) value;
            break;
        case OPT_WELD:
        case OPT_FLIP:
            if (Tcl_GetBooleanFromObj(interp, objv[i + 1], &value) != TCL_OK) {
                return TCL_ERROR;
            }
            if (index == OPT_WELD) {
                chosen.weld = value;
            } else {
                chosen.flip = value;
            }
            break;
        }
    }

    model = kexImportFile(filename, &chosen, &message);

    if (model == NULL) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj(message != NULL ? message
                                                  : "kexImport() failed: out of memory.", -1));
        Tcl_SetErrorCode(interp, "RUVEX", "MODEL", "IMPORT", (char *) NULL);
        free(message);
        return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, SWIG_NewPointerObj(model, SWIGTYPE_p__KEXmodel, 0));
    return TCL_OK;
}
%}

%native(kexImport) int RuvexKexImportCmd(ClientData, Tcl_Interp *, int, Tcl_Obj *CONST []);

/* The exporter's message comes back through the hidden last argument. */
%typemap(in, numinputs=0, noblock=1) char **error (char *message = NULL) {
    $1 = &message;
}
%typemap(freearg, noblock=1) char **error {
    free(*$1);
}
%exception kexExportFile {
    $action
    if (result != KEX_WRITE_OK) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj(*arg4 != NULL ? *arg4
                                                  : "kexExport() failed: out of memory.", -1));
        Tcl_SetErrorCode(interp, "RUVEX", "MODEL", "EXPORT", (char *) NULL);
        SWIG_fail;
    }
}
%typemap(out, noblock=1) int kexExportFile {
    Tcl_ResetResult(interp);
}
%ruvex_file_name(char *filename, "MODEL")
%rename(kexExport) kexExportFile;
int kexExportFile(KEXmodel *model, char *filename, char *format, char **error);
%clear char **error;

%newobject kexImportFormatList;
%newobject kexExportFormatList;
%typemap(newfree) char * "free($1);";
%rename(kexImportFormats) kexImportFormatList;
%rename(kexExportFormats) kexExportFormatList;
char *kexImportFormatList(void);
char *kexExportFormatList(void);
