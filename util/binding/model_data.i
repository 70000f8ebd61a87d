/*
 * model_data.i --
 *
 *	A model's materials and groups as Tcl data, written by hand:
 *	  kexMaterials model
 *	      one dict per material, in order: name, ambient, diffuse,
 *	      specular, emissive (4 floats each), shininess (OpenGL's 0-128
 *	      scale), alpha, illum (-1 without an illum line) and maps, a
 *	      dict from map kind to a dict of file, path and options.
 *	  kexGroups model
 *	      one dict per group in list order: name, material, triangles.
 *	  kexGetMaterial model index
 *	      the pointer string of material index, for the accessors.
 *	Included by ruvexutil.i after model.i, whose records it names.
 */

%wrapper %{
#include "model_data.h"

/* The model argument, converted as a generated command converts it. */
static int
RuvexModelArg(Tcl_Interp *interp, Tcl_Obj *obj, const char *command, KEXmodel **model)
{
    void *p = NULL;
    char message[160];
    int code = SWIG_ConvertPtr(obj, &p, SWIGTYPE_p__KEXmodel, 0);

    if (!SWIG_IsOK(code)) {
        sprintf(message, "in method '%s', argument 1 of type 'KEXmodel *'", command);
        SWIG_Error(SWIG_ArgError(code), message);
        return TCL_ERROR;
    }
    *model = (KEXmodel *) p;
    return ruvexModelCheck(interp, *model, command);
}

static Tcl_Obj *
RuvexFloatsObj(const GLfloat *values, int count)
{
    Tcl_Obj *items[4];
    int i;

    for (i = 0; i < count; i++) {
        items[i] = Tcl_NewDoubleObj(kexShortDecimal(values[i]));
    }
    return Tcl_NewListObj(count, items);
}

static void
RuvexDictPut(Tcl_Obj *dict, const char *key, Tcl_Obj *value)
{
    Tcl_DictObjPut(NULL, dict, Tcl_NewStringObj(key, -1), value);
}

static Tcl_Obj *
RuvexMapsObj(const KEXmaterialinfo *info)
{
    Tcl_Obj *maps = Tcl_NewDictObj();
    int kind;

    for (kind = 0; info != NULL && kind < KEX_MAP_COUNT; kind++) {
        const KEXtexmap *map = &info->maps[kind];
        Tcl_Obj *entry;

        if (map->file == NULL) {
            continue;
        }
        entry = Tcl_NewDictObj();
        RuvexDictPut(entry, "file", Tcl_NewStringObj(map->file, -1));
        RuvexDictPut(entry, "path", Tcl_NewStringObj(map->path != NULL ? map->path : "", -1));
        RuvexDictPut(entry, "options", Tcl_NewStringObj(map->options != NULL ? map->options : "", -1));
        RuvexDictPut(maps, kexMapKindName(kind), entry);
    }
    return maps;
}

static int
RuvexMaterialsCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *CONST objv[])
{
    KEXmodel *model;
    Tcl_Obj *list;
    GLuint i;

    if (RuvexGetArgs(interp, objc, "o:kexMaterials model ") != TCL_OK
            || RuvexModelArg(interp, objv[1], "kexMaterials", &model) != TCL_OK) {
        return TCL_ERROR;
    }

    list = Tcl_NewListObj(0, NULL);
    for (i = 0; model != NULL && model->materials != NULL && i < model->nummaterials; i++) {
        const KEXmaterial *m = &model->materials[i];
        const KEXmaterialinfo *info = kexMaterialInfoAt(model, i);
        Tcl_Obj *dict = Tcl_NewDictObj();

        RuvexDictPut(dict, "name", Tcl_NewStringObj(m->name != NULL ? m->name : "", -1));
        RuvexDictPut(dict, "ambient", RuvexFloatsObj(m->ambient, 4));
        RuvexDictPut(dict, "diffuse", RuvexFloatsObj(m->diffuse, 4));
        RuvexDictPut(dict, "specular", RuvexFloatsObj(m->specular, 4));
        RuvexDictPut(dict, "emissive", RuvexFloatsObj(m->emmissive, 4));
        RuvexDictPut(dict, "shininess", Tcl_NewDoubleObj(kexShortDecimal(m->shininess)));
        RuvexDictPut(dict, "alpha", Tcl_NewDoubleObj(kexShortDecimal(m->diffuse[3])));
        RuvexDictPut(dict, "illum", Tcl_NewIntObj(info != NULL ? info->illum : -1));
        RuvexDictPut(dict, "maps", RuvexMapsObj(info));
        Tcl_ListObjAppendElement(NULL, list, dict);
    }
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

static int
RuvexGroupsCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *CONST objv[])
{
    KEXmodel *model;
    const KEXgroup *g;
    Tcl_Obj *list;

    if (RuvexGetArgs(interp, objc, "o:kexGroups model ") != TCL_OK
            || RuvexModelArg(interp, objv[1], "kexGroups", &model) != TCL_OK) {
        return TCL_ERROR;
    }

    list = Tcl_NewListObj(0, NULL);
    for (g = model != NULL ? model->groups : NULL; g != NULL; g = g->next) {
        Tcl_Obj *dict = Tcl_NewDictObj();

        RuvexDictPut(dict, "name", Tcl_NewStringObj(g->name != NULL ? g->name : "", -1));
        RuvexDictPut(dict, "material", Tcl_NewWideIntObj((Tcl_WideInt) g->material));
        RuvexDictPut(dict, "triangles", Tcl_NewWideIntObj((Tcl_WideInt) g->numtriangles));
        Tcl_ListObjAppendElement(NULL, list, dict);
    }
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

static int
RuvexGetMaterialCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *CONST objv[])
{
    KEXmodel *model;
    Tcl_WideInt index;
    GLuint count;

    if (RuvexGetArgs(interp, objc, "oo:kexGetMaterial model index ") != TCL_OK
            || RuvexModelArg(interp, objv[1], "kexGetMaterial", &model) != TCL_OK) {
        return TCL_ERROR;
    }
    if (Tcl_GetWideIntFromObj(NULL, objv[2], &index) != TCL_OK) {
        SWIG_Error(SWIG_TypeError, "in method 'kexGetMaterial', argument 2 of type 'int'");
        return TCL_ERROR;
    }
    count = model != NULL && model->materials != NULL ? model->nummaterials : 0;
    /* Tcl reads -18446744073709551615 as 1: a minus sign means negative. */
    if (index < 0 || index >= (Tcl_WideInt) count
            || (index > 0 && strchr(Tcl_GetString(objv[2]), '-') != NULL)) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf(
            "kexGetMaterial() failed: material index %s out of range (the model has %u)",
            Tcl_GetString(objv[2]), count));
        Tcl_SetErrorCode(interp, "RUVEX", "MODEL", "INDEX", (char *) NULL);
        return TCL_ERROR;
    }

    Tcl_SetObjResult(interp, SWIG_NewInstanceObj(SWIG_as_voidptr(&model->materials[index]),
                                                 SWIGTYPE_p__KEXmaterial, 0));
    return TCL_OK;
}
%}

%native(kexMaterials) int RuvexMaterialsCmd(ClientData, Tcl_Interp *, int, Tcl_Obj *CONST []);
%native(kexGroups) int RuvexGroupsCmd(ClientData, Tcl_Interp *, int, Tcl_Obj *CONST []);
%native(kexGetMaterial) int RuvexGetMaterialCmd(ClientData, Tcl_Interp *, int, Tcl_Obj *CONST []);
