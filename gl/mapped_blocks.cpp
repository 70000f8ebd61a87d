/*
 * mapped_blocks.cpp --
 *
 *	The memory GL maps for a buffer is a live block while it is mapped,
 *	so that the typed-vector commands accept pointers into it: the map
 *	commands record it (owned by GL: no delete command frees it), the
 *	unmap commands forget it.  The commands are wrapped after
 *	registration; what they do is unchanged.  Named-buffer maps are not
 *	recorded yet.
 */

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <tcl.h>

#include <cstring>

#include "block_join.h"
#include "block_registry.h"

namespace {

/* The owner of every mapped block: GL, not the script. */
char glOwner;

struct Wrapped {
    const char *name;
    bool unmap;
    Tcl_ObjCmdProc *proc;
    ClientData data;
};

Wrapped wrapped[] = {
    {"glMapBuffer", false, nullptr, nullptr},
    {"glMapBufferARB", false, nullptr, nullptr},
    {"glMapBufferRange", false, nullptr, nullptr},
    {"glUnmapBuffer", true, nullptr, nullptr},
    {"glUnmapBufferARB", true, nullptr, nullptr},
};

/* The buffer mapped at target now, and its mapped length; false if none. */
bool mappedAt(Tcl_Interp *interp, Tcl_Obj *targetObj, void **pointer, GLint *length)
{
    int target;
    if (Tcl_GetIntFromObj(nullptr, targetObj, &target) != TCL_OK) {
        return false;
    }
    *pointer = nullptr;
    *length = 0;
    glGetBufferPointerv(static_cast<GLenum>(target), GL_BUFFER_MAP_POINTER, pointer);
    glGetBufferParameteriv(static_cast<GLenum>(target), GL_BUFFER_MAP_LENGTH, length);
    while (glGetError() != GL_NO_ERROR) {
    }
    return *pointer != nullptr && *length >= 0;
}

int MappedCmd(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    const Wrapped *w = static_cast<const Wrapped *>(data);
    void *pointer;
    GLint length;

    if (w->unmap && objc == 2 && mappedAt(interp, objv[1], &pointer, &length)) {
        ruvexBlockRemove(pointer);
    }
    int code = w->proc(w->data, interp, objc, objv);
    if (code == TCL_OK && !w->unmap && objc >= 2 && mappedAt(interp, objv[1], &pointer, &length)) {
        ruvexBlockAdd(pointer, static_cast<size_t>(length), "_p_void", &glOwner);
    }
    return code;
}

}  // namespace

extern "C" int RuvexglWrapMapCommands(Tcl_Interp *interp)
{
    ruvexJoinBlockRegistry();
    ruvexBlockAdd(&glOwner, 1, "_p_GLowner", nullptr);
    for (Wrapped &w : wrapped) {
        Tcl_CmdInfo info;
        if (!Tcl_GetCommandInfo(interp, w.name, &info) || !info.isNativeObjectProc) {
            continue;
        }
        if (info.objProc != MappedCmd) {
            w.proc = info.objProc;
            w.data = info.objClientData;
        }
        info.objProc = MappedCmd;
        info.objClientData = &w;
        Tcl_SetCommandInfo(interp, w.name, &info);
    }
    return TCL_OK;
}
