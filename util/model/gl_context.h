/*
 * gl_context.h --
 *
 *	What the current OpenGL context offers, asked of the context itself:
 *	the functions of a newer version are exported by libGL whether or
 *	not the context has them, so they may be called only once its
 *	version says so.  Not part of the public interface.
 */

#ifndef RUVEX_GL_CONTEXT_H
#define RUVEX_GL_CONTEXT_H

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The version of the context current on this thread (GLX or EGL) as
 * major * 10 + minor, e.g. 33 for 3.3; 0 when no context is current.
 */
int kexContextVersion(void);

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_GL_CONTEXT_H */
