/*
 * gl_context.cpp --
 *
 *	The current context's version (see gl_context.h).
 */

#include "gl_context.h"

#include <GL/gl.h>
#include <ctype.h>

int kexContextVersion(void)
{
    /* Without a current context libGL's dispatch answers NULL. */
    const char *text = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    if (text == nullptr) {
        return 0;
    }
    /* "4.5 (Core Profile) Mesa 22.3.6", or "OpenGL ES 3.2 Mesa ...". */
    while (*text != '\0' && !isdigit(static_cast<unsigned char>(*text))) {
        text++;
    }
    int major = 0, minor = 0;
    for (; isdigit(static_cast<unsigned char>(*text)) && major < 100; text++) {
        major = 10 * major + (*text - '0');
    }
    if (*text == '.' && isdigit(static_cast<unsigned char>(text[1]))) {
        minor = text[1] - '0';
    }
    /* A context that answers at all is at least 1.0. */
    return major > 0 ? 10 * major + minor : 10;
}
