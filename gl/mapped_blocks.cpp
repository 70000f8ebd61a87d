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
    bool range; /* the mapped length is the third argument */
    Tcl_ObjCmdProc *proc;
    ClientData data;
};

Wrapped wrapped[] = {
    {"glMapBuffer", false, false, nullptr, nullptr},
    {"glMapBufferARB", false, false, nullptr, nullptr},
    {"glMapBufferRange", false, true, nullptr, nullptr},
    {"glUnmapBuffer", true, false, nullptr, nullptr},
    {"glUnmapBufferARB", true, false, nullptr, nullptr},
};

/*
 * The buffer targets and the queries of what is bound there: only a
 * target whose binding is known and set is asked about, so the queries
 * raise no GL error of their own (a script's pending error stays its).
 */
struct Target {
    GLenum target, binding;
};
const Target targets[] = {
    {GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING},
    {GL_ELEMENT_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER_BINDING},
    {GL_PIXEL_PACK_BUFFER, GL_PIXEL_PACK_BUFFER_BINDING},
    {GL_PIXEL_UNPACK_BUFFER, GL_PIXEL_UNPACK_BUFFER_BINDING},
    {GL_UNIFORM_BUFFER, GL_UNIFORM_BUFFER_BINDING},
    {GL_TEXTURE_BUFFER, GL_TEXTURE_BUFFER},
    {GL_TRANSFORM_FEEDBACK_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER_BINDING},
    {GL_COPY_READ_BUFFER, GL_COPY_READ_BUFFER},
    {GL_COPY_WRITE_BUFFER, GL_COPY_WRITE_BUFFER},
    {GL_DRAW_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER_BINDING},
    {GL_SHADER_STORAGE_BUFFER, GL_SHADER_STORAGE_BUFFER_BINDING},
    {GL_DISPATCH_INDIRECT_BUFFER, GL_DISPATCH_INDIRECT_BUFFER_BINDING},
    {GL_QUERY_BUFFER, GL_QUERY_BUFFER_BINDING},
    {GL_ATOMIC_COUNTER_BUFFER, GL_ATOMIC_COUNTER_BUFFER_BINDING},
};

/* The memory mapped for the buffer bound at target, and its size; false if none. */
bool mappedAt(Tcl_Obj *targetObj, bool range, Tcl_Obj *lengthObj, void **pointer, size_t *size)
{
    int target;
    if (Tcl_GetIntFromObj(nullptr, targetObj, &target) != TCL_OK) {
        return false;
    }
    const Target *t = nullptr;
    for (const Target &each : targets) {
        if (each.target == static_cast<GLenum>(target)) {
            t = &each;
        }
    }
    GLint bound = 0, mapped = 0;
    if (!t || (glGetIntegerv(t->binding, &bound), bound == 0)) {
        return false;
    }
    glGetBufferParameteriv(t->target, GL_BUFFER_MAPPED, &mapped);
    if (!mapped) {
        return false;
    }
    *pointer = nullptr;
    glGetBufferPointerv(t->target, GL_BUFFER_MAP_POINTER, pointer);
    Tcl_WideInt length = 0;
    if (range) {
        if (!lengthObj || Tcl_GetWideIntFromObj(nullptr, lengthObj, &length) != TCL_OK) {
            return false;
        }
    } else {
        GLint whole = 0;
        glGetBufferParameteriv(t->target, GL_BUFFER_SIZE, &whole);
        length = whole;
    }
    *size = length > 0 ? static_cast<size_t>(length) : 0;
    return *pointer != nullptr;
}

int MappedCmd(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    const Wrapped *w = static_cast<const Wrapped *>(data);
    void *pointer;
    size_t size;

    if (w->unmap && objc == 2 && mappedAt(objv[1], false, nullptr, &pointer, &size)) {
        ruvexBlockRemove(pointer);
    }
    int code = w->proc(w->data, interp, objc, objv);
    if (code == TCL_OK && !w->unmap && objc >= 2
            && std::strcmp(Tcl_GetStringResult(interp), "NULL") != 0
            && mappedAt(objv[1], w->range, objc > 3 ? objv[3] : nullptr, &pointer, &size)) {
        ruvexBlockAdd(pointer, size, "_p_void", &glOwner);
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
