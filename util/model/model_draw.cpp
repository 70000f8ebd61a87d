/*
 * model_draw.cpp --
 *
 *	Drawing a model with OpenGL, immediately or into a display list.
 *	Not built yet: both entries say so and draw nothing.
 */

#include "kex.h"

#include <stdio.h>

void kexDraw(KEXmodel *model, GLuint mode)
{
    fprintf(stderr, "kexDraw() not available yet\n");
}

GLuint kexList(KEXmodel *model, GLuint mode)
{
    fprintf(stderr, "kexList() not available yet\n");
    return 0;
}
