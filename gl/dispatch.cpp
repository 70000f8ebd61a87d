/*
 * dispatch.cpp --
 *
 *	Entry points of the registry commands: which functions the current
 *	OpenGL context offers, and their addresses.
 *
 *	glXGetProcAddressARB answers for any name, offered or not, so whether
 *	a function is there is decided from the context's version and its
 *	extension list, read once per context.
 *
 *	Which context is current is asked on every call, so the question must
 *	be cheap: glXGetCurrentContext costs a system call under libglvnd
 *	(its fork check), more than the rest of a command.  Mesa's own
 *	dispatch library answers with a thread-local read
 *	(_glapi_get_context, exported for its drivers); it is used once a
 *	Mesa context has been current, and GLX answers whenever it has no
 *	answer (no context, or another vendor's).  A context's record is
 *	known by that answer; its version text is read again whenever the
 *	current context changes, because the address of a destroyed context
 *	can come back for the next one made (a context of the same version
 *	text from the same driver offers the same extensions).  Only the
 *	first look at a context of 3.0 or later shows in a call trace, as
 *	glGetIntegerv(GL_NUM_EXTENSIONS); the strings are read untraced.
 *	The records of the contexts seen are process-wide and live until the
 *	process ends (nothing says when a context dies).
 *
 *	An offscreen (EGL) context is current where GLX sees none: once one
 *	has been made, EGL is asked when GLX has no answer, and functions of
 *	an EGL context are resolved by eglGetProcAddress.  A context made
 *	after another was destroyed often gets its address, so the offscreen
 *	contexts say when the current one changes and the record is looked up
 *	again.
 */

#include <GL/glx.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "commands.h"
#include "context_egl.h"

#ifndef GL_NUM_EXTENSIONS
#define GL_NUM_EXTENSIONS 0x821D
#endif

namespace {

struct RgContext {
    void *handle;		/* Mesa's context, or the GLXContext */
    int version;		/* major * 10 + minor */
    std::string versionText;
    int extensionTotal;	/* as the context reports them */
    std::vector<unsigned char> hasExtension;	/* by rgExtensionNames index */
    std::vector<void *> entries;	/* by function index; null until resolved */
    bool egl;			/* an EGL context: EGL resolves its functions */
};

std::vector<RgContext *> rgContexts;
RgContext *rgLast;
void *rgLastHandle;

typedef void *(*CurrentContextProc)(void);
CurrentContextProc rgMesaCurrent;	/* Mesa's _glapi_get_context, once loaded */
bool rgMesaSought;			/* looked for while a context was current */

typedef const GLubyte *(*GetStringiProc)(GLenum, GLuint);

void *
ProcAddress(const RgContext *context, const char *name)
{
    return context->egl ? RuvexglEglProcAddress(name)
                        : (void *) glXGetProcAddressARB((const GLubyte *) name);
}

int
ExtensionIndex(const char *name, size_t length)
{
    int lo = 0, hi = rgExtensionCount - 1;

    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        const char *candidate = rgExtensionNames[mid];
        int order = strncmp(candidate, name, length);

        if (order == 0 && candidate[length] != 0) {
            order = 1;
        }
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

/* The version as major * 10 + minor from "4.5 (Compatibility Profile) Mesa ...". */
int
ParseVersion(const char *text)
{
    int major = 0, minor = 0;

    if (!text) {
        return 0;
    }
    while (*text >= '0' && *text <= '9') {
        major = major * 10 + (*text++ - '0');
    }
    if (*text == '.') {
        text++;
        while (*text >= '0' && *text <= '9') {
            minor = minor * 10 + (*text++ - '0');
        }
    }
    return major * 10 + (minor > 9 ? 9 : minor);
}

/* GL_NUM_EXTENSIONS where it exists (3.0 on); the old string otherwise. */
int
ExtensionTotal(int version)
{
    GLint total = 0;

    if (version >= 30) {
        glGetIntegerv(GL_NUM_EXTENSIONS, &total);
        return total;
    }
    const char *all = (const char *) glGetString(GL_EXTENSIONS);
    for (const char *c = all; c && *c; ) {
        while (*c == ' ') c++;
        if (!*c) break;
        total++;
        while (*c && *c != ' ') c++;
    }
    return total;
}

void
ReadExtensions(RgContext *context)
{
    context->hasExtension.assign(rgExtensionCount, 0);
    if (context->version >= 30) {
        GetStringiProc getStringi = (GetStringiProc) ProcAddress(context, "glGetStringi");
        for (int i = 0; getStringi && i < context->extensionTotal; i++) {
            const char *name = (const char *) getStringi(GL_EXTENSIONS, (GLuint) i);
            int index = name ? ExtensionIndex(name, strlen(name)) : -1;
            if (index >= 0) {
                context->hasExtension[index] = 1;
            }
        }
        return;
    }
    const char *all = (const char *) glGetString(GL_EXTENSIONS);
    for (const char *c = all; c && *c; ) {
        while (*c == ' ') c++;
        const char *start = c;
        while (*c && *c != ' ') c++;
        if (c > start) {
            int index = ExtensionIndex(start, (size_t) (c - start));
            if (index >= 0) {
                context->hasExtension[index] = 1;
            }
        }
    }
}

/* (Re)reads what the current context offers into its record. */
void
ReadContext(RgContext *context)
{
    const char *text = (const char *) glGetString(GL_VERSION);

    context->versionText = text ? text : "";
    context->version = ParseVersion(text);
    context->extensionTotal = ExtensionTotal(context->version);
    ReadExtensions(context);
    context->entries.assign(rgFunctionCount, nullptr);
}

/* The current context as Mesa or, failing that, GLX or EGL knows it; null
 * if none.  *egl tells whether it is an EGL context. */
void *
CurrentHandle(bool *egl)
{
    void *mesa = rgMesaCurrent ? rgMesaCurrent() : nullptr;
    *egl = false;
    void *handle = (void *) glXGetCurrentContext();
    if (!handle && RuvexglEglInUse()) {
        handle = RuvexglEglCurrentContext();
        *egl = handle != nullptr;
    }
    if (mesa) {
        return mesa;
    }
    if (handle && !rgMesaSought) {
        rgMesaSought = true;
        void *library = dlopen("libglapi.so.0", RTLD_LAZY | RTLD_NOLOAD);
        if (library) {
            rgMesaCurrent = (CurrentContextProc) dlsym(library, "_glapi_get_context");
            mesa = rgMesaCurrent ? rgMesaCurrent() : nullptr;
            if (mesa) {
                return mesa;
            }
        }
    }
    return handle;
}

RgContext *
FindContext(void *handle, bool egl)
{
    RgContext *context = nullptr;

    for (RgContext *known : rgContexts) {
        if (known->handle == handle) {
            context = known;
            break;
        }
    }
    if (!context) {
        context = new RgContext();
        context->handle = handle;
        context->egl = egl;
        rgContexts.push_back(context);
        ReadContext(context);
        return context;
    }
    const char *text = (const char *) glGetString(GL_VERSION);
    if (context->versionText != (text ? text : "") || context->egl != egl) {
        context->egl = egl;
        ReadContext(context);
    }
    return context;
}

int
Unavailable(Tcl_Interp *interp, int index)
{
    const RgFunctionInfo &info = rgFunctions[index];
    std::string needs;
    int parts = (info.version ? 1 : 0) + info.extensionCount;
    int part = 0;

    auto add = [&](const std::string &what) {
        if (part > 0) {
            needs += part == parts - 1 ? " or " : ", ";
        }
        needs += what;
        part++;
    };
    if (info.version) {
        add("OpenGL " + std::to_string(info.version / 10) + "." + std::to_string(info.version % 10));
    }
    for (int i = 0; i < info.extensionCount; i++) {
        add(rgExtensionNames[rgFunctionExtensions[info.firstExtension + i]]);
    }
    Tcl_SetObjResult(interp, Tcl_ObjPrintf(
        "%s: not available in the current OpenGL context (needs %s)", info.name, needs.c_str()));
    Tcl_SetErrorCode(interp, "RUVEX", "GL", "UNAVAILABLE", info.name, (char *) NULL);
    return TCL_ERROR;
}

void *
Resolve(Tcl_Interp *interp, RgContext *context, int index)
{
    const RgFunctionInfo &info = rgFunctions[index];
    bool offered = info.version != 0 && context->version >= info.version;

    for (int i = 0; !offered && i < info.extensionCount; i++) {
        offered = context->hasExtension[rgFunctionExtensions[info.firstExtension + i]] != 0;
    }
    void *entry = offered ? ProcAddress(context, info.name) : nullptr;
    if (!entry) {
        Unavailable(interp, index);
        return nullptr;
    }
    context->entries[index] = entry;
    return entry;
}

} /* namespace */

void
RuvexglForgetCurrent(void)
{
    rgLast = nullptr;
    rgLastHandle = nullptr;
}

void *
RgEntryPoint(Tcl_Interp *interp, int index)
{
    void *handle = rgMesaCurrent ? rgMesaCurrent() : nullptr;

    if (!handle || handle != rgLastHandle || !rgLast) {
        /* Without Mesa's answer GLX is asked on every call, but the record
         * is looked up (and its version read) only when the answer changes. */
        bool egl;
        handle = CurrentHandle(&egl);
        if (handle != rgLastHandle || !rgLast) {
            rgLast = handle ? FindContext(handle, egl) : nullptr;
            rgLastHandle = handle;
        }
    }
    if (!rgLast) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s: no current OpenGL context",
                                               rgFunctions[index].name));
        Tcl_SetErrorCode(interp, "RUVEX", "GL", "NOCONTEXT", rgFunctions[index].name,
                         (char *) NULL);
        return nullptr;
    }
    void *entry = rgLast->entries[index];
    return entry ? entry : Resolve(interp, rgLast, index);
}
