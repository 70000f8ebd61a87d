/*
 * checking.cpp --
 *
 *	Checked mode, by interpreter: `ruvexglErrors on` makes every GL
 *	command check its GLenum arguments against their gl.xml group before
 *	the call, and raise what glGetError reports after it, so a script
 *	learns which call went wrong, and calls that would end the process
 *	inside the driver with an out-of-group value never reach it.  Also
 *	`ruvexglEnumName`, the registry names of a value (for the numbers a
 *	debug callback is given).
 *
 *	Off (the default) a command pays one test of ruvexglCheckedInterps.
 *	glGetError is an error itself between glBegin and glEnd, so it is not
 *	asked there; glEnd asks for what happened since glBegin.  The
 *	bracket is tracked per interpreter, as the calls made through it.
 */

#include <GL/gl.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "commands.h"

#ifndef GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS
#define GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS 0x8B4D
#endif
#ifndef GL_MAX_TEXTURE_UNITS
#define GL_MAX_TEXTURE_UNITS 0x84E2
#endif

int ruvexglCheckedInterps;

namespace {

const char kStateKey[] = "ruvexgl checked mode";

struct CheckState {
    int on;
    int insideBegin;	/* glBegin called, glEnd not yet */
};

CheckState *
StateOf(Tcl_Interp *interp)
{
    return (CheckState *) Tcl_GetAssocData(interp, kStateKey, NULL);
}

void
DeleteState(ClientData data, Tcl_Interp *)
{
    CheckState *state = (CheckState *) data;

    if (state->on) {
        __atomic_fetch_sub(&ruvexglCheckedInterps, 1, __ATOMIC_RELAXED);
    }
    ckfree((char *) state);
}

/* The first of a value's names (core first), or null. */
const char *
FirstName(uint64_t value)
{
    const RgEnumName *end = rgEnumNames + rgEnumNameCount;
    const RgEnumName *first = std::lower_bound(rgEnumNames, end, value,
        [](const RgEnumName &e, uint64_t v) { return e.value < v; });

    return first != end && first->value == value ? first->name : nullptr;
}

/* "GL_INVALID_ENUM", or the number in hexadecimal when it has no name. */
Tcl_Obj *
ValueText(uint64_t value)
{
    const char *name = FirstName(value);

    return name ? Tcl_NewStringObj(name, -1)
                : Tcl_ObjPrintf("0x%llX", (unsigned long long) value);
}

bool
Listed(const RgEnumGroup &group, uint32_t value)
{
    const uint32_t *first = rgEnumGroupValues + group.first;
    const uint32_t *last = first + group.count;
    const uint32_t *found = std::lower_bound(first, last, value);

    return found != last && *found == value;
}

/*
 * Texture units the current context has.  Asked only for a unit beyond
 * those the registry lists; the first query is not in a core profile, the
 * second not before 2.0, and the one that fails leaves an error, taken
 * here so that it is not blamed on the script's command.
 */
uint32_t
TextureUnits()
{
    GLint units = 0;

    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    if (glGetError() != GL_NO_ERROR || units <= 0) {
        units = 0;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
        if (glGetError() != GL_NO_ERROR) {
            units = 0;
        }
    }
    return units > 0 ? (uint32_t) units : 0;
}

int
FunctionIndex(const char *name)
{
    int lo = 0, hi = rgFunctionCount - 1;

    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int order = strcmp(rgFunctions[mid].name, name);
        if (order == 0) {
            return mid;
        }
        if (order < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return -1;
}

int
ErrorsCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    CheckState *state;
    int on;

    if (objc > 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "?on|off?");
        return TCL_ERROR;
    }
    state = StateOf(interp);
    on = state && state->on;
    if (objc == 2 && Tcl_GetBooleanFromObj(interp, objv[1], &on) != TCL_OK) {
        return TCL_ERROR;
    }

    if (objc == 2) {
        if (!state) {
            state = (CheckState *) ckalloc(sizeof(CheckState));
            memset(state, 0, sizeof(*state));
            Tcl_SetAssocData(interp, kStateKey, DeleteState, state);
        }
        if (on && !state->on) {
            /* What went wrong before is nobody's now: the first error
             * raised is the named command's own. */
            for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; i++) {
            }
            state->insideBegin = 0;
        }
        /* Interpreters of other threads may turn theirs on or off at once. */
        __atomic_fetch_add(&ruvexglCheckedInterps, (on ? 1 : 0) - (state->on ? 1 : 0),
                           __ATOMIC_RELAXED);
        state->on = on ? 1 : 0;
    }
    Tcl_SetObjResult(interp, Tcl_NewStringObj(on ? "on" : "off", -1));
    return TCL_OK;
}

int
EnumNameCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    Tcl_WideInt wide;
    const char *text;
    bool all = false;

    if (objc != 2 && objc != 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "value ?-all?");
        return TCL_ERROR;
    }
    if (objc == 3) {
        if (strcmp(Tcl_GetString(objv[2]), "-all") != 0) {
            Tcl_SetObjResult(interp, Tcl_ObjPrintf("bad option \"%s\": must be -all",
                                                   Tcl_GetString(objv[2])));
            Tcl_SetErrorCode(interp, "TCL", "LOOKUP", "INDEX", "option",
                             Tcl_GetString(objv[2]), (char *) NULL);
            return TCL_ERROR;
        }
        all = true;
    }
    /* Tcl reads integers up to 2**64-1 as 64 bits, the large ones wrapped. */
    text = Tcl_GetString(objv[1]);
    while (*text == ' ' || *text == '\t') text++;
    if (Tcl_GetWideIntFromObj(NULL, objv[1], &wide) != TCL_OK || *text == '-') {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf(
            "expected an enumerant value (an integer from 0) but got \"%s\"",
            Tcl_GetString(objv[1])));
        Tcl_SetErrorCode(interp, "RUVEX", "GL", "VALUE", Tcl_GetString(objv[1]), (char *) NULL);
        return TCL_ERROR;
    }

    uint64_t value = (uint64_t) wide;
    const RgEnumName *end = rgEnumNames + rgEnumNameCount;
    const RgEnumName *first = std::lower_bound(rgEnumNames, end, value,
        [](const RgEnumName &e, uint64_t v) { return e.value < v; });
    if (!all && (first == end || first->value != value)) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("no OpenGL enumerant has the value %s",
                                               Tcl_GetString(objv[1])));
        Tcl_SetErrorCode(interp, "RUVEX", "GL", "NONAME", Tcl_GetString(objv[1]), (char *) NULL);
        return TCL_ERROR;
    }

    if (!all) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj(first->name, -1));
        return TCL_OK;
    }
    Tcl_Obj *names = Tcl_NewListObj(0, NULL);
    for (const RgEnumName *e = first; e != end && e->value == value; e++) {
        Tcl_ListObjAppendElement(NULL, names, Tcl_NewStringObj(e->name, -1));
    }
    Tcl_SetObjResult(interp, names);
    return TCL_OK;
}

} /* namespace */

int
RuvexglCheckingOn(Tcl_Interp *interp)
{
    CheckState *state = StateOf(interp);

    return state && state->on;
}

int
RuvexglEnumArg(Tcl_Interp *interp, unsigned int value, int group, const char *command,
               int argnum, const char *type)
{
    if (group < 0 || group >= rgEnumGroupCount) {
        return TCL_OK;
    }
    const RgEnumGroup &g = rgEnumGroups[group];
    if (Listed(g, value)) {
        return TCL_OK;
    }
    if (g.kind == RG_GROUP_TEXTURE_UNITS && value >= GL_TEXTURE0
            && value - GL_TEXTURE0 < TextureUnits()) {
        return TCL_OK;
    }
    const char *name = FirstName(value);
    Tcl_SetObjResult(interp, Tcl_ObjPrintf(
        "%s: argument %d of type '%s' is %lu%s%s%s, which is not in its group %s", command,
        argnum, type, (unsigned long) value, name ? " (" : "", name ? name : "", name ? ")" : "", g.name));
    Tcl_SetErrorCode(interp, "RUVEX", "GL", "ENUM", g.name, command, (char *) NULL);
    return TCL_ERROR;
}

int
RuvexglAfterCall(Tcl_Interp *interp, const char *command)
{
    CheckState *state = StateOf(interp);
    GLenum error;

    if (!state || state->insideBegin) {
        return TCL_OK;
    }
    error = glGetError();
    if (error == GL_NO_ERROR) {
        return TCL_OK;
    }
    /* GL may hold several; the rest are this call's too (or unrelated to
     * the next one), so none is left to be blamed on the next command. */
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; i++) {
    }
    Tcl_Obj *name = ValueText(error);
    Tcl_IncrRefCount(name);
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s: OpenGL error %s", command, Tcl_GetString(name)));
    Tcl_SetErrorCode(interp, "RUVEX", "GL", "ERROR", Tcl_GetString(name), command, (char *) NULL);
    Tcl_DecrRefCount(name);
    return TCL_ERROR;
}

void
RuvexglBegan(Tcl_Interp *interp)
{
    CheckState *state = StateOf(interp);

    if (state) {
        state->insideBegin = 1;
    }
}

int
RuvexglAfterEnd(Tcl_Interp *interp, const char *command)
{
    CheckState *state = StateOf(interp);

    if (state) {
        state->insideBegin = 0;
    }
    if (RuvexglAfterCall(interp, command) != TCL_OK) {
        Tcl_AppendResult(interp, " (from glEnd or a call since glBegin)", (char *) NULL);
        return TCL_ERROR;
    }
    return TCL_OK;
}

int
RuvexglTextureLevelCheck(Tcl_Interp *interp, uint32_t texture, int32_t level,
                         const char *command, int argnum)
{
    typedef void (APIENTRY *GetTextureParameteriv)(GLuint, GLenum, GLint *);
    static int index = -2;
    GLint target = 0;

    if (level < 0) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf(
            "%s: argument %d is the level %d; levels count from 0", command, argnum, (int) level));
        Tcl_SetErrorCode(interp, "RUVEX", "GL", "VALUE", command, (char *) NULL);
        return TCL_ERROR;
    }
    /* Mesa ends the process on a name that is no texture, whatever the
     * level, where GL would give GL_INVALID_VALUE. */
    if (!glIsTexture(texture)) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf(
            "%s: argument 1 is %lu, which names no texture", command, (unsigned long) texture));
        Tcl_SetErrorCode(interp, "RUVEX", "GL", "VALUE", command, (char *) NULL);
        return TCL_ERROR;
    }
    if (level == 0) {
        return TCL_OK;
    }
    if (index == -2) {
        index = FunctionIndex("glGetTextureParameteriv");
    }
    /* Without the query (before 4.5 and ARB_direct_state_access) the
     * texture's kind is not known here; the call goes ahead. */
    GetTextureParameteriv fn = index >= 0 ? (GetTextureParameteriv) RgEntryPoint(interp, index)
                                          : nullptr;
    if (!fn) {
        Tcl_ResetResult(interp);
        return TCL_OK;
    }
    fn(texture, GL_TEXTURE_TARGET, &target);
    if (glGetError() != GL_NO_ERROR) {
        /* Not a texture: GL refuses the call itself. */
        return TCL_OK;
    }
    switch (target) {
    case 0x8C2A:	/* GL_TEXTURE_BUFFER */
    case 0x84F5:	/* GL_TEXTURE_RECTANGLE */
    case 0x9100:	/* GL_TEXTURE_2D_MULTISAMPLE */
    case 0x9102:	/* GL_TEXTURE_2D_MULTISAMPLE_ARRAY */
        break;
    default:
        return TCL_OK;
    }
    Tcl_Obj *kind = ValueText((uint64_t) target);
    Tcl_IncrRefCount(kind);
    Tcl_SetObjResult(interp, Tcl_ObjPrintf(
        "%s: argument %d is the level %d of a texture that has only level 0 (%s)", command,
        argnum, (int) level, Tcl_GetString(kind)));
    Tcl_DecrRefCount(kind);
    Tcl_SetErrorCode(interp, "RUVEX", "GL", "VALUE", command, (char *) NULL);
    return TCL_ERROR;
}

int
RuvexglTextureImageCheck(Tcl_Interp *interp, RgTextureBy by, uint32_t object, uint32_t target,
                         int32_t level, const char *command, int targetArg)
{
    if (!RgImageTarget(target)) {
        Tcl_Obj *name = ValueText((uint64_t) target);
        Tcl_IncrRefCount(name);
        Tcl_SetObjResult(interp, Tcl_ObjPrintf(
            "%s: argument %d is %s, which names no texture image", command, targetArg,
            Tcl_GetString(name)));
        Tcl_DecrRefCount(name);
    } else if (level < 0 || level > 31) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf(
            "%s: argument %d is the level %d; levels count from 0 to 31", command,
            targetArg + 1, (int) level));
    } else if (RgTexLevelParameter(by, object, target, level, GL_TEXTURE_WIDTH) <= 0) {
        Tcl_Obj *name = ValueText((uint64_t) target);
        Tcl_IncrRefCount(name);
        Tcl_SetObjResult(interp, Tcl_ObjPrintf(
            "%s: argument %d is the level %d of %s, which has no image", command, targetArg + 1,
            (int) level, Tcl_GetString(name)));
        Tcl_DecrRefCount(name);
    } else {
        return TCL_OK;
    }
    Tcl_SetErrorCode(interp, "RUVEX", "GL", "VALUE", command, (char *) NULL);
    return TCL_ERROR;
}

int
RgRegisterChecking(Tcl_Interp *interp)
{
    Tcl_CreateObjCommand(interp, "ruvexglErrors", ErrorsCmd, NULL, NULL);
    Tcl_CreateObjCommand(interp, "ruvexglEnumName", EnumNameCmd, NULL, NULL);
    return TCL_OK;
}

int
RuvexglAttribRangeCheck(Tcl_Interp *interp, uint32_t index, int32_t count, const char *command)
{
    GLint attributes = 0;

    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    if (glGetError() != GL_NO_ERROR || attributes <= 0) {
        attributes = 16;	/* NV_vertex_program's own count */
    }
    if (count > 0 && (uint64_t) index + (uint64_t) count <= (uint64_t) attributes) {
        return TCL_OK;
    }
    if (count <= 0 && index < (uint32_t) attributes) {
        return TCL_OK;
    }
    Tcl_SetObjResult(interp, Tcl_ObjPrintf(
        "%s: attributes %lu to %lu are beyond the %d the context has", command,
        (unsigned long) index,
        (unsigned long) ((uint64_t) index + (uint64_t) (count > 0 ? count : 1) - 1),
        (int) attributes));
    Tcl_SetErrorCode(interp, "RUVEX", "GL", "VALUE", command, (char *) NULL);
    return TCL_ERROR;
}
