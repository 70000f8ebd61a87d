/*
 * offscreen_peer.c --
 *
 *	The peer of bench/offscreen.tcl: the same frame (clear, 10000
 *	triangles from a buffer by one draw call, read 512 x 512 RGBA) in a
 *	C program that uses EGL's surfaceless platform directly.  Prints the
 *	best of `runs` runs of `frames` frames, in milliseconds per frame.
 *
 *	    offscreen_peer ?frames? ?runs?
 */

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

/* Renders a fixed scene into an off-screen pbuffer and times it together with its readback. The
   setup runs in a strict order: EGL display, config, surface and current context come first,
   because every GL call after them acts on that context. The program, the vertex array and the
   buffer are then built once, outside the timed part. The timed loops repeat only clear, draw and
   read, and the result goes to stdout as the best time and one sample byte. */
enum { SIZE = 512, COLUMNS = 100, ROWS = 50 };	/* 100 x 50 quads: 10000 triangles */

/* Monotonic, so setting the system clock during a run cannot distort a difference of two readings;
   only such differences mean anything. */
static double
Now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

static GLuint
Shader(GLenum kind, const char *source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, NULL);
    glCompileShader(shader);
    return shader;
}

int
main(int argc, char **argv)
{
    int frames = argc > 1 ? atoi(argv[1]) : 50;
    int runs = argc > 2 ? atoi(argv[2]) : 5;
    /* The function belongs to an EGL extension, so its address is looked up at run time. */
    PFNEGLGETPLATFORMDISPLAYEXTPROC getDisplay =
        (PFNEGLGETPLATFORMDISPLAYEXTPROC) eglGetProcAddress("eglGetPlatformDisplayEXT");
    EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, NULL);
    EGLint major, minor, count = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        fprintf(stderr, "offscreen_peer: no surfaceless EGL\n");
        return 1;
    }
    const EGLint configAttribs[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 0,
        EGL_DEPTH_SIZE, 0, EGL_NONE
    };
    EGLConfig configs[64], config = NULL;
    eglChooseConfig(display, configAttribs, configs, 64, &count);
    /* The sizes requested from eglChooseConfig are minimums, so the list may hold configs with
       deeper colour or with alpha. This loop takes the first that has exactly 8 bits of red, no
       alpha and no multisampling. */
    for (EGLint i = 0; i < count && config == NULL; i++) {
        EGLint red, alpha, samples;
        eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &red);
        eglGetConfigAttrib(display, configs[i], EGL_ALPHA_SIZE, &alpha);
        eglGetConfigAttrib(display, configs[i], EGL_SAMPLES, &samples);
        if (red == 8 && alpha == 0 && samples == 0) {
            config = configs[i];
        }
    }
    const EGLint surfaceAttribs[] = {EGL_WIDTH, SIZE, EGL_HEIGHT, SIZE, EGL_NONE};
    const EGLint contextAttribs[] = {
        EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE
    };
    /* Must come before eglCreateContext: the API bound by default is OpenGL ES, and the context is
       created for the bound one. */
    eglBindAPI(EGL_OPENGL_API);
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttribs);
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (config == NULL || surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT
        || !eglMakeCurrent(display, surface, surface, context)) {
        fprintf(stderr, "offscreen_peer: no context\n");
        return 1;
    }

    GLuint program = glCreateProgram();
    glAttachShader(program, Shader(GL_VERTEX_SHADER,
        "#version 330 core\n"
        "layout(location = 0) in vec2 position;\n"
        "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n"));
    glAttachShader(program, Shader(GL_FRAGMENT_SHADER,
        "#version 330 core\n"
        "out vec4 colour;\n"
        "void main() { colour = vec4(1.0, 0.5, 0.0, 1.0); }\n"));
    glLinkProgram(program);

    /* The grid of the Tcl side: each quad two triangles, a small gap
     * between quads so that every triangle has edges to rasterise. */
    float *corners = malloc(sizeof(float) * COLUMNS * ROWS * 12);
    int n = 0;
    for (int row = 0; row < ROWS; row++) {
        for (int column = 0; column < COLUMNS; column++) {
            float x0 = -1.0f + 2.0f * column / COLUMNS, x1 = x0 + 1.8f / COLUMNS;
            float y0 = -1.0f + 2.0f * row / ROWS, y1 = y0 + 1.8f / ROWS;
            /* Two triangles sharing the diagonal from x0, y0 to x1, y1. A quad fills 0.9 of its
               cell, about 4.6 of 5.12 pixels across and 9.2 of 10.24 up. */
            float quad[12] = {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1};
            for (int i = 0; i < 12; i++) {
                corners[n++] = quad[i];
            }
        }
    }
    GLuint vao, vbo;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(float) * n, corners, GL_STATIC_DRAW);
    /* Records the buffer bound at this moment in the vertex array; the NULL is an offset of zero
       into that buffer. */
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, NULL);
    glEnableVertexAttribArray(0);
    /* glBufferData has already copied the corners. */
    free(corners);

    unsigned char *pixels = malloc((size_t) SIZE * SIZE * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    double best = 1e30;
    for (int run = 0; run <= runs; run++) {	/* run 0 warms up */
        double start = Now();
        for (int frame = 0; frame < frames; frame++) {
            glViewport(0, 0, SIZE, SIZE);
            glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glUseProgram(program);
            glDrawArrays(GL_TRIANGLES, 0, COLUMNS * ROWS * 6);
            /* Reading into client memory returns only once the pixels are there, so each frame's
               rendering is finished inside the timed span. */
            glReadPixels(0, 0, SIZE, SIZE, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        }
        double ms = (Now() - start) * 1000.0 / frames;
        if (run > 0 && ms < best) {
            best = ms;
        }
    }
    /* The byte is the red of pixel 256, 256, which lies in the quad of column 50, row 25; a drawn
       frame gives 255 there, the clear colour only about a tenth of that. */
    printf("%.4f %u\n", best, pixels[(SIZE / 2 * SIZE + SIZE / 2) * 4]);
    free(pixels);
    /* Releases the context first, since EGL puts off destroying a context or surface that is still
       current. */
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglDestroySurface(display, surface);
    eglTerminate(display);
    return 0;
}
