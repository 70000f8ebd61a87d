/*
 * context_egl.cpp --
 *
 *	The EGL back end of offscreen contexts (see context_egl.h): Mesa's
 *	surfaceless platform, one pbuffer surface per context.
 *
 *	The config is chosen here rather than taken first from
 *	eglChooseConfig, which sorts deeper colour (10-10-10-2, 16-bit
 *	channels) ahead: a context gets 8 bits a channel, as an X screen
 *	gives a widget, so the same frame reads back the same bytes.
 */

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glx.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "context_egl.h"
#include "request.h"

// A plain C record made zeroed by RgEglCreate and freed by RgEglDestroy. The config and the values
// read from it stay fixed for its life; only surface is replaced, by RgEglResize.
struct RgEglContext {
    EGLContext context;
    EGLSurface surface;
    EGLConfig config;
    int samples;
    // The chosen config's pbuffer limits, checked by CreateSurface before EGL is asked; a
    // maxPixels of 0 means no limit on the area.
    int maxWidth, maxHeight, maxPixels;
};

namespace {

/* Process-wide: the display and whether it was tried (see the header);
 * interpreters of several threads may ask first at once. */
std::mutex rgDisplayLock;
// Written only in GetDisplay under the lock. Resize, make-current and destroy read it without the
// lock, since the context they are given exists only after GetDisplay succeeded.
EGLDisplay rgDisplay = EGL_NO_DISPLAY;
bool rgTried;
// Set by the first successful RgEglCreate and never cleared; atomic because it is read without the
// lock.
std::atomic<bool> rgInUse;
RgEglFailure rgDisplayFailure;

// The format may hold one %s for detail, or none. Text beyond the message buffer is cut off. The
// code pointer is stored, not copied, so it must outlive the failure record: pass a literal.
void
Fail(RgEglFailure *failure, const char *code, const char *format, const char *detail = "")
{
    snprintf(failure->message, sizeof(failure->message), format, detail);
    failure->code = code;
}

/* Whether the space-separated list holds name as a whole word. */
bool
HasWord(const char *list, const char *name)
{
    size_t n = strlen(name);

    // A hit inside a longer word is stepped over and the search goes on: "OpenGL" in "OpenGL_ES
    // OpenGL" is refused at the first word (followed by '_') and accepted at the second. A NULL
    // list, as a failed eglQueryString gives, holds nothing.
    for (const char *at = list; at != NULL && (at = strstr(at, name)) != NULL; at += n) {
        if ((at == list || at[-1] == ' ') && (at[n] == ' ' || at[n] == '\0')) {
            return true;
        }
    }
    return false;
}

/* The surfaceless display, initialised once; NULL with *failure set. */
EGLDisplay
GetDisplay(RgEglFailure *failure)
{
    // Held through the whole initialisation, so a second thread waits for the outcome instead of
    // seeing a half-made display.
    std::lock_guard<std::mutex> hold(rgDisplayLock);
    if (rgTried) {
        if (rgDisplay == EGL_NO_DISPLAY) {
            *failure = rgDisplayFailure;
        }
        return rgDisplay;
    }
    // Set before the attempt, so a failure is final too: later callers get the stored message and
    // EGL is not tried again.
    rgTried = true;
    // Asking without a display gives the client extensions, which tell whether the platform exists
    // before a display of it is requested.
    const char *client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (client == NULL) {
        Fail(&rgDisplayFailure, "NOEGL", "EGL is not available (no EGL client extensions)");
    } else if (!HasWord(client, "EGL_MESA_platform_surfaceless")) {
        Fail(&rgDisplayFailure, "NOPLATFORM",
             "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
    } else {
        PFNEGLGETPLATFORMDISPLAYEXTPROC getDisplay = (PFNEGLGETPLATFORMDISPLAYEXTPROC)
            eglGetProcAddress("eglGetPlatformDisplayEXT");
        EGLDisplay display = getDisplay != NULL
            ? getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, NULL)
            : EGL_NO_DISPLAY;
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
            // 1.4 is refused here, 1.5 and 2.0 pass. The display is already initialised at this
            // point, hence the eglTerminate; rgDisplay stays unset.
            Fail(&rgDisplayFailure, "NOEGL", "EGL could not initialise the surfaceless platform");
        } else if (major < 1 || (major == 1 && minor < 5)
                   || !HasWord(eglQueryString(display, EGL_CLIENT_APIS), "OpenGL")) {
            /* 1.5 for the context's version, profile and debug attributes. */
            eglTerminate(display);
            Fail(&rgDisplayFailure, "NOEGL", "EGL 1.5 with OpenGL is not available");
        } else {
            rgDisplay = display;
        }
    }
    if (rgDisplay == EGL_NO_DISPLAY) {
        *failure = rgDisplayFailure;
    }
    return rgDisplay;
}

// A failed query reads as 0. For a size limit this means that CreateSurface refuses every size.
EGLint
Attrib(EGLDisplay display, EGLConfig config, EGLint name)
{
    EGLint value = 0;
    eglGetConfigAttrib(display, config, name, &value);
    return value;
}

/* The pixel-format request of the options: at least 8 bits a channel. */
void
BuildRequest(const RgEglWants *wants, int *request)
{
    PelmPixelWants pixel;

    memset(&pixel, 0, sizeof(pixel));
    pixel.rgba = 1;
    pixel.redSize = pixel.greenSize = pixel.blueSize = 8;
    pixel.alpha = wants->alpha;
    pixel.alphaSize = 8;
    pixel.depth = wants->depth;
    pixel.depthSize = 24;
    pixel.stencil = wants->stencil;
    pixel.stencilSize = 8;
    PelmBuildRequest(&pixel, request);
}

/*
 * Of the configs EGL offers for the request, the one closest to it: 8
 * bits a channel, no alpha, depth or stencil buffer that was not asked
 * for.  Multisampling as asked, then with fewer samples, then without, as
 * a widget gets it.  NULL when none fits.
 */
EGLConfig
ChooseConfig(EGLDisplay display, const RgEglWants *wants)
{
    int request[PELM_REQUEST_MAX];
    int attribs[RG_EGL_ATTRIBS_MAX];

    BuildRequest(wants, request);
    // Asking for 8 tries 8, 4, 2, 1, 0; asking for 6 tries 6, 3, 1, 0. The step from 1 down to 0
    // and then -1 is by subtraction, as halving would stay at 0 for ever.
    for (int samples = wants->samples; samples >= 0; samples = samples > 1 ? samples / 2 : samples - 1) {
        RgEglAttributes(request, samples, attribs);
        EGLint count = 0;
        if (!eglChooseConfig(display, attribs, NULL, 0, &count) || count <= 0) {
            continue;
        }
        std::vector<EGLConfig> configs((size_t) count);
        // The second call writes back how many configs it stored, and the loop below goes by that
        // count.
        if (!eglChooseConfig(display, attribs, configs.data(), count, &count)) {
            continue;
        }
        // eglChooseConfig treats these sizes as minimums, so the exact ones are compared here.
        // With no alpha, depth or stencil wanted, an 8-8-8-8 config with 24 depth and 8 stencil
        // bits is 8 + 24 + 8 = 40 away, a bare 8-8-8 one 0.
        const EGLint want[6][2] = {
            {EGL_RED_SIZE, 8}, {EGL_GREEN_SIZE, 8}, {EGL_BLUE_SIZE, 8},
            {EGL_ALPHA_SIZE, wants->alpha ? 8 : 0},
            {EGL_DEPTH_SIZE, wants->depth ? 24 : 0},
            {EGL_STENCIL_SIZE, wants->stencil ? 8 : 0},
        };
        EGLConfig best = NULL;
        long bestDistance = 0;
        for (EGLint i = 0; i < count; i++) {
            long distance = labs((long) Attrib(display, configs[i], EGL_SAMPLES) - samples);
            for (const auto &w : want) {
                distance += labs((long) Attrib(display, configs[i], w[0]) - w[1]);
            }
            // Strictly less, so among equals the one EGL listed first wins.
            if (best == NULL || distance < bestDistance) {
                best = configs[i];
                bestDistance = distance;
            }
        }
        if (best != NULL) {
            return best;
        }
    }
    return NULL;
}

/* The message naming the context that could not be made. */
void
VersionFailure(const RgEglWants *wants, RgEglFailure *failure)
{
    // Holds its own trailing space, so that the message reads well without a version too: "an
    // OpenGL 4.5 core profile debug context" or "an OpenGL core profile context".
    char version[32] = "";

    if (wants->major > 0) {
        snprintf(version, sizeof(version), "%d.%d ", wants->major, wants->minor);
    }
    snprintf(failure->message, sizeof(failure->message),
             "couldn't create an OpenGL %s%s profile%s context", version,
             wants->core ? "core" : "compatibility", wants->debug ? " debug" : "");
    failure->code = "VERSION";
}

/* Releases a GLX context current on this thread: libglvnd lets only one
 * window-system API have a context current per thread. */
void
ReleaseGlx(void)
{
    if (glXGetCurrentContext() != NULL) {
        ::Display *display = glXGetCurrentDisplay();
        if (display != NULL) {
            glXMakeCurrent(display, None, NULL);
        }
    }
}

// Makes a surface from the context's config and limits, which must be filled in already. It leaves
// context->surface alone: the caller installs the result, so a failed resize loses nothing.
EGLSurface
CreateSurface(EGLDisplay display, RgEglContext *context, int width, int height,
              RgEglFailure *failure)
{
    char size[32];

    snprintf(size, sizeof(size), "%d x %d", width, height);
    // The area is computed in long long, since a product such as 65536 x 65536 does not fit an
    // int.
    if (width < 1 || height < 1 || width > context->maxWidth || height > context->maxHeight
        || (context->maxPixels > 0 && (long long) width * height > context->maxPixels)) {
        snprintf(failure->message, sizeof(failure->message),
                 "the size %s is outside what the driver allows (1 x 1 to %d x %d)", size,
                 context->maxWidth, context->maxHeight);
        failure->code = "SIZE";
        return EGL_NO_SURFACE;
    }
    const EGLint attribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, context->config, attribs);
    if (surface == EGL_NO_SURFACE) {
        Fail(failure, "SURFACE", "EGL could not make a %s pbuffer", size);
    }
    return surface;
}

} // namespace

extern "C" {

// The limits are those of the config chosen for a request with no options at all. When no config
// fits, the size is 0 x 0 and the call still succeeds.
int
RgEglMaximumSize(int *width, int *height, RgEglFailure *failure)
{
    EGLDisplay display = GetDisplay(failure);
    if (display == EGL_NO_DISPLAY) {
        return -1;
    }
    RgEglWants plain;
    memset(&plain, 0, sizeof(plain));
    EGLConfig config = ChooseConfig(display, &plain);
    *width = config != NULL ? Attrib(display, config, EGL_MAX_PBUFFER_WIDTH) : 0;
    *height = config != NULL ? Attrib(display, config, EGL_MAX_PBUFFER_HEIGHT) : 0;
    return 0;
}

// Acquires in the order display, config, record, surface, context, and each failure releases what
// was made before it. The new context is not made current.
RgEglContext *
RgEglCreate(const RgEglWants *wants, int width, int height, RgEglContext *share,
            RgEglFailure *failure)
{
    EGLDisplay display = GetDisplay(failure);
    if (display == EGL_NO_DISPLAY) {
        return NULL;
    }
    EGLConfig config = ChooseConfig(display, wants);
    if (config == NULL) {
        Fail(failure, "CONFIG", "EGL has no pbuffer config for the options given");
        return NULL;
    }
    RgEglContext *context = static_cast<RgEglContext *>(calloc(1, sizeof(RgEglContext)));
    if (context == NULL) {
        Fail(failure, "NOMEM", "out of memory");
        return NULL;
    }
    context->config = config;
    context->samples = Attrib(display, config, EGL_SAMPLES);
    context->maxWidth = Attrib(display, config, EGL_MAX_PBUFFER_WIDTH);
    context->maxHeight = Attrib(display, config, EGL_MAX_PBUFFER_HEIGHT);
    context->maxPixels = Attrib(display, config, EGL_MAX_PBUFFER_PIXELS);

    /* The size first: a refused one asks nothing more of EGL. */
    context->surface = CreateSurface(display, context, width, height, failure);
    if (context->surface == EGL_NO_SURFACE) {
        free(context);
        return NULL;
    }

    int major = wants->major, minor = wants->minor;
    if (wants->core && major == 0) {
        /* The first version with profiles; drivers give their newest. */
        major = 3;
        minor = 2;
    }
    // At most 9 entries are used: 4 for the version, 2 for the profile, 2 for debug and the
    // closing EGL_NONE.
    EGLint attribs[12], n = 0;
    if (major > 0) {
        attribs[n++] = EGL_CONTEXT_MAJOR_VERSION;
        attribs[n++] = major;
        attribs[n++] = EGL_CONTEXT_MINOR_VERSION;
        attribs[n++] = minor;
    }
    // Profiles exist from 3.2 on, so a lower version, or none, is requested without a mask.
    if (major > 3 || (major == 3 && minor >= 2)) {
        attribs[n++] = EGL_CONTEXT_OPENGL_PROFILE_MASK;
        attribs[n++] = wants->core ? EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT
                                   : EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT;
    }
    if (wants->debug) {
        attribs[n++] = EGL_CONTEXT_OPENGL_DEBUG;
        attribs[n++] = EGL_TRUE;
    }
    attribs[n] = EGL_NONE;
    // The bound API is per thread and starts as OpenGL ES; eglCreateContext makes a context of
    // whichever is bound.
    eglBindAPI(EGL_OPENGL_API);
    context->context = eglCreateContext(display, config,
                                        share != NULL ? share->context : EGL_NO_CONTEXT, attribs);
    if (context->context == EGL_NO_CONTEXT) {
        // Read before the cleanup below, because the next EGL call replaces the error.
        EGLint error = eglGetError();
        // Sharing is blamed only when the two configs differ as well; otherwise the version or
        // profile is reported.
        if (share != NULL && (error == EGL_BAD_CONTEXT || error == EGL_BAD_MATCH)
            && share->config != config) {
            Fail(failure, "SHARE", "couldn't create a context sharing objects with the one given");
        } else {
            VersionFailure(wants, failure);
        }
        eglDestroySurface(display, context->surface);
        free(context);
        return NULL;
    }
    rgInUse = true;
    return context;
}

int
RgEglResize(RgEglContext *context, int width, int height, RgEglFailure *failure)
{
    EGLSurface surface = CreateSurface(rgDisplay, context, width, height, failure);
    if (surface == EGL_NO_SURFACE) {
        return -1;
    }
    // Asked while context->surface is still the old one, because RgEglIsCurrent compares the
    // surface too.
    int wasCurrent = RgEglIsCurrent(context);
    if (wasCurrent && !eglMakeCurrent(rgDisplay, surface, surface, context->context)) {
        eglDestroySurface(rgDisplay, surface);
        Fail(failure, "MAKECURRENT", "EGL could not make the context current");
        return -1;
    }
    // By now the old surface is no longer bound here; EGL puts off destroying a surface while it
    // is current.
    eglDestroySurface(rgDisplay, context->surface);
    context->surface = surface;
    return 0;
}

int
RgEglMakeCurrent(RgEglContext *context, RgEglFailure *failure)
{
    if (RgEglIsCurrent(context)) {
        return 0;
    }
    ReleaseGlx();
    eglBindAPI(EGL_OPENGL_API);
    // Forgotten before the attempt, not after success: ReleaseGlx may already have changed what is
    // current, even if eglMakeCurrent then fails.
    RuvexglForgetCurrent();
    if (!eglMakeCurrent(rgDisplay, context->surface, context->surface, context->context)) {
        Fail(failure, "MAKECURRENT", "EGL could not make the context current");
        return -1;
    }
    return 0;
}

// The draw surface must match as well, so a context bound to another surface counts as not current
// and RgEglMakeCurrent binds it again.
int
RgEglIsCurrent(const RgEglContext *context)
{
    return eglGetCurrentContext() == context->context
        && eglGetCurrentSurface(EGL_DRAW) == context->surface;
}

void
RgEglDestroy(RgEglContext *context)
{
    if (context == NULL) {
        return;
    }
    // Only the context is compared, whatever surface it is bound to. It is unbound first because
    // EGL keeps a current context alive until it is released.
    if (eglGetCurrentContext() == context->context) {
        eglMakeCurrent(rgDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    // Called even if the context was not current, as a later context may come back at the same
    // address and be taken for this one.
    RuvexglForgetCurrent();
    eglDestroySurface(rgDisplay, context->surface);
    eglDestroyContext(rgDisplay, context->context);
    free(context);
}

// The count of the config found, which can be lower than the one asked for; a resize keeps the
// config and so the count.
int
RgEglSamples(const RgEglContext *context)
{
    return context->samples;
}

int
RuvexglEglInUse(void)
{
    return rgInUse;
}

// Before the first context is made this answers NULL without calling EGL.
void *
RuvexglEglCurrentContext(void)
{
    EGLContext current = rgInUse ? eglGetCurrentContext() : EGL_NO_CONTEXT;
    return current != EGL_NO_CONTEXT ? (void *) current : NULL;
}

void *
RuvexglEglProcAddress(const char *name)
{
    return (void *) eglGetProcAddress(name);
}

} // extern "C"
