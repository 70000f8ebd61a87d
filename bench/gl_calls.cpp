// Per-call cost of the ruvexgl commands against a minimal hand-written
// command taking the same arguments, in the same Tcl loop:
//   glVertex3f   a function libGL exports, called directly
//   glUniform1f  a function resolved at run time, through the context's
//                table of entry points
//   glLightfv    a pointer argument: a vector's pointer string, checked
//                against the block registry and the length of the pname
//                (the hand-written command only decodes the address), or
//                a list of four numbers converted into a temporary block
// The hand-written commands read their arguments with Tcl's own
// conversions and call the same GL function (glUniform1f through a
// pointer fetched once).  The "checked" column is the ruvexgl command
// with `ruvexglErrors on` (glGetError after each call); checking off
// costs one test of a global per call, so the "ruvexgl" column is what it
// was before checked mode existed.  Rounds alternate the loops so that drift hits
// both alike; the best round of each is reported.  Needs a display:
//   xvfb-run -a build/bench/bench_gl_calls

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <GL/gl.h>
#include <GL/glx.h>
#include <tcl.h>

namespace {

// Times five Tcl loops and prints nanoseconds per iteration for each pair of commands and for an
// empty loop. main makes a GL context current, fetches uniform1f, registers the hand-written
// commands and evaluates the script, which builds a shader program and defines one procedure per
// loop. Run then calls those procedures by name, and main keeps the lowest figure of each. The
// context has to come first, because the script and both kinds of command make GL calls on this
// thread.
const int CALLS = 1000000;
const int ROUNDS = 9;

typedef void (*Uniform1fProc)(GLint, GLfloat);
Uniform1fProc uniform1f;

// objv[0] is the command name, so three coordinates mean objc is 4. Tcl keeps the converted double
// inside the argument object, so a literal such as 1.0 is parsed from text once and later
// iterations mostly measure the call.
int HandVertex3fCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    double x, y, z;
    if (objc != 4 || Tcl_GetDoubleFromObj(interp, objv[1], &x) != TCL_OK
	    || Tcl_GetDoubleFromObj(interp, objv[2], &y) != TCL_OK
	    || Tcl_GetDoubleFromObj(interp, objv[3], &z) != TCL_OK) {
	return TCL_ERROR;
    }
    glVertex3f((GLfloat) x, (GLfloat) y, (GLfloat) z);
    return TCL_OK;
}

// Calls through uniform1f, which main must have set before any script uses this command.
int HandUniform1fCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    int location;
    double v;
    if (objc != 3 || Tcl_GetIntFromObj(interp, objv[1], &location) != TCL_OK
	    || Tcl_GetDoubleFromObj(interp, objv[2], &v) != TCL_OK) {
	return TCL_ERROR;
    }
    uniform1f(location, (GLfloat) v);
    return TCL_OK;
}

// The address of a pointer string "_<bytes in memory order>_p_...", unchecked.
bool HandPointer(Tcl_Obj *obj, void **ptr)
{
    const char *text = Tcl_GetString(obj);
    unsigned char bytes[sizeof(void *)];
    if (text[0] != '_') {
	return false;
    }
    for (size_t i = 0; i < 2 * sizeof(bytes); i++) {
	char c = text[1 + i];
	int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
	if (digit < 0) {
	    return false;
	}
	bytes[i / 2] = (unsigned char) (i % 2 ? bytes[i / 2] | digit : digit << 4);
    }
    memcpy(ptr, bytes, sizeof(bytes));
    return true;
}

int HandLightfvCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    int light, pname;
    void *params;
    if (objc != 4 || Tcl_GetIntFromObj(interp, objv[1], &light) != TCL_OK
	    || Tcl_GetIntFromObj(interp, objv[2], &pname) != TCL_OK
	    || !HandPointer(objv[3], &params)) {
	return TCL_ERROR;
    }
    glLightfv((GLenum) light, (GLenum) pname, (const GLfloat *) params);
    return TCL_OK;
}

int HandLightfvListCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    int light, pname, count;
    Tcl_Obj **elements;
    GLfloat values[4];
    if (objc != 4 || Tcl_GetIntFromObj(interp, objv[1], &light) != TCL_OK
	    || Tcl_GetIntFromObj(interp, objv[2], &pname) != TCL_OK
	    || Tcl_ListObjGetElements(interp, objv[3], &count, &elements) != TCL_OK || count != 4) {
	return TCL_ERROR;
    }
    for (int i = 0; i < 4; i++) {
	double d;
	if (Tcl_GetDoubleFromObj(interp, elements[i], &d) != TCL_OK) {
	    return TCL_ERROR;
	}
	values[i] = (GLfloat) d;
    }
    glLightfv((GLenum) light, (GLenum) pname, values);
    return TCL_OK;
}

// An offscreen context made current for the whole run.
bool MakeContext()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
	return false;
    }
    // GLX attribute lists are name and value pairs ended by None.
    const int configAttribs[] = {
	GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
	GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None
    };
    // Only the calls are timed and no pixels are read back, so a tiny surface is enough to make
    // the context current.
    const int pbufferAttribs[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
    int count = 0;
    GLXFBConfig *configs = glXChooseFBConfig(display, DefaultScreen(display), configAttribs,
					     &count);
    if (!configs || count == 0) {
	return false;
    }
    GLXPbuffer pbuffer = glXCreatePbuffer(display, configs[0], pbufferAttribs);
    GLXContext context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
    // Frees just the array of configs, after its last use. The display, pbuffer and context stay
    // open, since the context must remain current after this function returns.
    XFree(configs);
    return context && glXMakeContextCurrent(display, pbuffer, pbuffer, context);
}

// Evaluated at global level, so location is a global that the uniform procedures must declare. The
// shader has to use level, as the linker may drop an unused uniform and its location would be -1,
// which raises the error. timed runs the loop in its caller's frame, where n, i and location live,
// and turns microseconds into nanoseconds per iteration: 250000 us over 1000000 calls is 250.
const char *script = R"TCL(
package require ruvexgl
set program [glCreateProgram]
foreach {kind source} [list $GL_VERTEX_SHADER {#version 330 core
void main() { gl_Position = vec4(0.0); }
} $GL_FRAGMENT_SHADER {#version 330 core
uniform float level;
out vec4 colour;
void main() { colour = vec4(level); }
}] {
    set shader [glCreateShader $kind]
    glShaderSource $shader 1 [list $source] NULL
    glCompileShader $shader
    glAttachShader $program $shader
}
glLinkProgram $program
glUseProgram $program
set location [glGetUniformLocation $program level]
if {$location < 0} {error "no uniform: [ruvexGetProgramInfoLog $program]"}

proc timed {n body} {
    set t0 [clock microseconds]
    uplevel 1 $body
    expr {([clock microseconds] - $t0) * 1000.0 / $n}
}
proc oursVertex {n} {timed $n {for {set i 0} {$i < $n} {incr i} {glVertex3f 1.0 2.0 3.0}}}
proc handVertex {n} {timed $n {for {set i 0} {$i < $n} {incr i} {handVertex3f 1.0 2.0 3.0}}}
proc oursUniform {n} {
    global location
    timed $n {for {set i 0} {$i < $n} {incr i} {glUniform1f $location 0.5}}
}
proc handUniform {n} {
    global location
    timed $n {for {set i 0} {$i < $n} {incr i} {handUniform1f $location 0.5}}
}
proc emptyLoop {n} {timed $n {for {set i 0} {$i < $n} {incr i} {}}}
proc checked {loop n} {
    ruvexglErrors on
    set t [$loop $n]
    ruvexglErrors off
    return $t
}
package require ruvexutil
set position [ruvexVectorFromList GLfloat {1 1 2 0}]
set positionList [list 1.0 1.0 2.0 0.0]
proc oursLightVector {n} {
    global position GL_LIGHT0 GL_POSITION
    timed $n {for {set i 0} {$i < $n} {incr i} {glLightfv $GL_LIGHT0 $GL_POSITION $position}}
}
proc handLightVector {n} {
    global position GL_LIGHT0 GL_POSITION
    timed $n {for {set i 0} {$i < $n} {incr i} {handLightfv $GL_LIGHT0 $GL_POSITION $position}}
}
proc oursLightList {n} {
    global positionList GL_LIGHT0 GL_POSITION
    timed $n {for {set i 0} {$i < $n} {incr i} {glLightfv $GL_LIGHT0 $GL_POSITION $positionList}}
}
proc handLightList {n} {
    global positionList GL_LIGHT0 GL_POSITION
    timed $n {for {set i 0} {$i < $n} {incr i} {handLightfvList $GL_LIGHT0 $GL_POSITION $positionList}}
}
proc checkedVertex {n} {checked oursVertex $n}
proc checkedUniform {n} {checked oursUniform $n}
)TCL";

// Calls one of the script's procedures with n iterations and reads its result, the time per
// iteration, as a double.
double Run(Tcl_Interp *interp, const char *loop, int n)
{
    char command[64];
    snprintf(command, sizeof(command), "%s %d", loop, n);
    double value = 0;
    if (Tcl_Eval(interp, command) != TCL_OK
	    || Tcl_GetDoubleFromObj(interp, Tcl_GetObjResult(interp), &value) != TCL_OK) {
	fprintf(stderr, "%s: %s\n", loop, Tcl_GetStringResult(interp));
    }
    return value;
}

} // namespace

int main(int argc, char *argv[])
{
    Tcl_FindExecutable(argv[0]);
    Tcl_Interp *interp = Tcl_CreateInterp();
    if (!MakeContext()) {
	fprintf(stderr, "no GLX context (is DISPLAY set?)\n");
	return 1;
    }
    uniform1f = (Uniform1fProc) glXGetProcAddressARB((const GLubyte *) "glUniform1f");
    Tcl_CreateObjCommand(interp, "handVertex3f", HandVertex3fCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "handUniform1f", HandUniform1fCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "handLightfv", HandLightfvCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "handLightfvList", HandLightfvListCmd, nullptr, nullptr);
    Tcl_SetVar(interp, "auto_path", RUVEX_BUILD_DIR, TCL_GLOBAL_ONLY | TCL_APPEND_VALUE
	       | TCL_LIST_ELEMENT);
    if (Tcl_Init(interp) != TCL_OK || Tcl_Eval(interp, script) != TCL_OK) {
	fprintf(stderr, "%s\n", Tcl_GetStringResult(interp));
	return 1;
    }

    const char *loops[] = {"oursVertex", "handVertex", "oursUniform", "handUniform", "emptyLoop",
			   "checkedVertex", "checkedUniform", "oursLightVector", "handLightVector",
			   "oursLightList", "handLightList"};
    const int LOOPS = sizeof(loops) / sizeof(loops[0]);
    double best[LOOPS];
    std::fill(best, best + LOOPS, 1e30);
    for (int l = 0; l < LOOPS; l++) {
	Run(interp, loops[l], CALLS / 10);	// compile the procedures, warm up
    }
    for (int round = 0; round < ROUNDS; round++) {
	for (int k = 0; k < LOOPS; k++) {
	    int l = round % 2 ? LOOPS - 1 - k : k;
	    best[l] = std::min(best[l], Run(interp, loops[l], CALLS));
	}
    }

    printf("Tcl loop of %d calls, best of %d rounds, ns per iteration\n", CALLS, ROUNDS);
    printf("%-34s %10s %10s %8s %10s\n", "call", "ruvexgl", "hand", "ratio", "checked");
    printf("%-34s %10.1f %10.1f %8.2f %10.1f\n", "glVertex3f 1.0 2.0 3.0 (exported)", best[0],
	   best[1], best[0] / best[1], best[5]);
    printf("%-34s %10.1f %10.1f %8.2f %10.1f\n", "glUniform1f $loc 0.5 (resolved)", best[2],
	   best[3], best[2] / best[3], best[6]);
    printf("%-34s %10.1f %10.1f %8.2f\n", "glLightfv ... $vector (checked)", best[7],
	   best[8], best[7] / best[8]);
    printf("%-34s %10.1f %10.1f %8.2f\n", "glLightfv ... {1 1 2 0} (a list)", best[9],
	   best[10], best[9] / best[10]);
    printf("%-34s %10.1f\n", "empty loop", best[4]);
    return 0;
}
