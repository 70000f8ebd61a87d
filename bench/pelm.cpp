// Frame cost of the pelm widget. Loops draw the same empty frame (clear,
// swap) on the same 400 x 400 double-buffered window:
//   C        glClear + glXSwapBuffers from C: the floor
//   script   the display script called directly: glClear and swapbuffers
//            through the GL commands and the widget command
//   widget   postredisplay + the idle loop: the whole widget path
// and the same with an empty display script, where the widget's own
// scheduling and render are all there is. Rounds alternate so drift hits
// every loop alike. The swap of a software server costs hundreds of
// microseconds and varies, so a second table times frames in pairs, each
// against a C frame just before or after it. A third table runs a script
// animation on a 64 x 64 widget in the event loop (display callback:
// glClear, swapbuffers, postredisplay) against its floor, the same frames
// made by an idle callback with the buffer swap in C: best of several
// alternating rounds, and the ratio.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <GL/gl.h>
#include <GL/glx.h>
#include <tk.h>

namespace {

const int FRAMES = 400;
const int ROUNDS = 15;

double Seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// cloop N: N frames of glClear + glXSwapBuffers on the widget's window,
// in the widget's context (current after a render). Returns seconds.
int CLoopCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    int n;
    long window;
    if (objc != 3 || Tcl_GetIntFromObj(interp, objv[1], &n) != TCL_OK
	    || Tcl_GetLongFromObj(interp, objv[2], &window) != TCL_OK) {
	Tcl_WrongNumArgs(interp, 1, objv, "frames windowId");
	return TCL_ERROR;
    }
    Display *display = glXGetCurrentDisplay();
    if (display == NULL || glXGetCurrentDrawable() != (GLXDrawable) window) {
	Tcl_SetResult(interp, (char *) "the widget's context is not current", TCL_STATIC);
	return TCL_ERROR;
    }
    double start = Seconds();
    for (int i = 0; i < n; i++) {
	glClear(GL_COLOR_BUFFER_BIT);
	glXSwapBuffers(display, (GLXDrawable) window);
    }
    glFinish();
    Tcl_SetObjResult(interp, Tcl_NewDoubleObj(Seconds() - start));
    return TCL_OK;
}

// paired N windowId script: N pairs of frames, one from C and one by the
// script followed by the idle loop (for ".w postredisplay" the loop runs
// the display script), each timed on its own, the order alternating. Returns the medians of the C frame, the widget
// frame and of their difference within each pair, in microseconds:
// pairing cancels the drift of the swap's cost.
int PairedCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    int n;
    long window;
    if (objc != 4 || Tcl_GetIntFromObj(interp, objv[1], &n) != TCL_OK
	    || Tcl_GetLongFromObj(interp, objv[2], &window) != TCL_OK || n < 1) {
	Tcl_WrongNumArgs(interp, 1, objv, "frames windowId script");
	return TCL_ERROR;
    }
    Display *display = glXGetCurrentDisplay();
    Tcl_Obj *post = objv[3];
    std::vector<double> cFrame(n), widgetFrame(n), difference(n);
    for (int i = 0; i < n; i++) {
	// Which frame goes first alternates: the second of two swaps may
	// wait for the first.
	for (int half = 0; half < 2; half++) {
	    double t0 = Seconds();
	    if ((i + half) % 2 == 0) {
		glClear(GL_COLOR_BUFFER_BIT);
		glXSwapBuffers(display, (GLXDrawable) window);
		cFrame[i] = (Seconds() - t0) * 1e6;
	    } else {
		if (Tcl_EvalObjEx(interp, post, 0) != TCL_OK) {
				    return TCL_ERROR;
		}
		while (Tcl_DoOneEvent(TCL_IDLE_EVENTS | TCL_DONT_WAIT)) {
		}
		widgetFrame[i] = (Seconds() - t0) * 1e6;
	    }
	}
	difference[i] = widgetFrame[i] - cFrame[i];
    }
    Tcl_Obj *result = Tcl_NewListObj(0, NULL);
    for (std::vector<double> *v : {&cFrame, &widgetFrame, &difference}) {
	std::sort(v->begin(), v->end());
	Tcl_ListObjAppendElement(interp, result, Tcl_NewDoubleObj((*v)[n / 2]));
    }
    Tcl_SetObjResult(interp, result);
    return TCL_OK;
}

// cswap: glXSwapBuffers on what is current, nothing else.
int CSwapCmd(ClientData, Tcl_Interp *, int, Tcl_Obj *const[])
{
    glXSwapBuffers(glXGetCurrentDisplay(), glXGetCurrentDrawable());
    return TCL_OK;
}

int CFrameCmd(ClientData, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    glClear(GL_COLOR_BUFFER_BIT);
    glXSwapBuffers(glXGetCurrentDisplay(), glXGetCurrentDrawable());
    return TCL_OK;
}

// idle: runs what is queued at idle time, as the event loop does, without
// the XSync that Tk's `update idletasks` adds (a server round trip).
int IdleCmd(ClientData, Tcl_Interp *, int, Tcl_Obj *const[])
{
    while (Tcl_DoOneEvent(TCL_IDLE_EVENTS | TCL_DONT_WAIT)) {
    }
    return TCL_OK;
}

const char *script = R"TCL(
package require Tk
package require ruvexpelm
package require ruvexgl
wm geometry . +0+0
proc draw {w} {
    glClear $::GL_COLOR_BUFFER_BIT
    $w swapbuffers
}
proc nothing {w} {}
pelm .w -width 400 -height 400 -double true -displayproc draw
pack .w
update
.w render
set id [winfo id .w]

proc timed {n body} {
    set start [clock microseconds]
    for {set i 0} {$i < $n} {incr i} $body
    glFinish
    expr {([clock microseconds] - $start) * 1e-6}
}
proc widgetLoop {n} {timed $n {.w postredisplay; idle}}
proc updateLoop {n} {timed $n {.w postredisplay; update idletasks}}
proc scriptLoop {n} {timed $n {draw .w}}
proc emptyWidgetLoop {n} {
    .w configure -displayproc nothing
    set t [timed $n {.w postredisplay; idle}]
    .w configure -displayproc draw
    return $t
}
proc emptyScriptLoop {n} {timed $n {nothing .w}}

# The animation and its floor, each n frames in the event loop.
proc animate {w} {
    glClear $::GL_COLOR_BUFFER_BIT
    $w swapbuffers
    if {[incr ::left -1] > 0} {$w postredisplay}
}
proc floorFrame {} {
    glClear $::GL_COLOR_BUFFER_BIT
    cswap
    if {[incr ::left -1] > 0} {after idle floorFrame}
}
proc untilDone {n start} {
    set ::left $n
    set t0 [clock microseconds]
    eval $start
    while {$::left > 0} {vwait ::left}
    glFinish
    expr {([clock microseconds] - $t0) * 1e-6}
}
pelm .small -width 64 -height 64 -double true -displayproc animate
pack .small
update
proc animationLoop {n} {untilDone $n {.small postredisplay}}
proc floorLoop {n} {.small makecurrent; untilDone $n {after idle floorFrame}}
)TCL";

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    Tcl_FindExecutable(argv[0]);
    Tcl_Interp *interp = Tcl_CreateInterp();
    Tcl_SetVar(interp, "auto_path", RUVEX_BUILD_DIR,
	    TCL_GLOBAL_ONLY | TCL_APPEND_VALUE | TCL_LIST_ELEMENT);
    if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK
	    || Tcl_Eval(interp, script) != TCL_OK) {
	fprintf(stderr, "bench_pelm: %s\n", Tcl_GetStringResult(interp));
	return 1;
    }
    Tcl_CreateObjCommand(interp, "cloop", CLoopCmd, NULL, NULL);
    Tcl_CreateObjCommand(interp, "idle", IdleCmd, NULL, NULL);
    Tcl_CreateObjCommand(interp, "cframe", CFrameCmd, NULL, NULL);
    Tcl_CreateObjCommand(interp, "paired", PairedCmd, NULL, NULL);
    Tcl_CreateObjCommand(interp, "cswap", CSwapCmd, NULL, NULL);

    {
	// The animation against its floor, alternating, best of the rounds.
	const int animationFrames = 300, animationRounds = 9;
	double best[2] = {1e9, 1e9};
	const char *animationLoops[2] = {"floorLoop %d", "animationLoop %d"};
	for (int round = 0; round < animationRounds; round++) {
	    for (int k = 0; k < 2; k++) {
		char text[64];
		double t;
		snprintf(text, sizeof(text), animationLoops[(k + round) % 2], animationFrames);
		if (Tcl_Eval(interp, text) != TCL_OK
			|| Tcl_GetDoubleFromObj(interp, Tcl_GetObjResult(interp), &t) != TCL_OK) {
		    fprintf(stderr, "bench_pelm: %s\n", Tcl_GetStringResult(interp));
		    return 1;
		}
		int which = (k + round) % 2;
		best[which] = std::min(best[which], t * 1e6 / animationFrames);
	    }
	}
	printf("script animation, 64 x 64, %d frames in the event loop, best of %d alternating rounds\n",
		animationFrames, animationRounds);
	printf("%-52s %10s %10s\n", "loop", "us/frame", "ratio");
	printf("%-52s %10.2f %10.2f\n", "floor: idle callback, glClear + swap in C", best[0], 1.0);
	printf("%-52s %10.2f %10.2f\n", "widget: glClear, swapbuffers, postredisplay", best[1],
		best[1] / best[0]);
	printf("\n");
	// The loops below draw on the large widget's context.
	Tcl_Eval(interp, ".w render");
    }

    enum { C, SCRIPT, WIDGET, UPDATE, EMPTY_SCRIPT, EMPTY_WIDGET, LOOPS };
    const char *loops[LOOPS] = {"cloop %d $id", "scriptLoop %d", "widgetLoop %d",
	"updateLoop %d", "emptyScriptLoop %d", "emptyWidgetLoop %d"};
    std::vector<double> times[LOOPS], scheduling;
    for (int round = 0; round < ROUNDS; round++) {
	double t[LOOPS];
	for (int k = 0; k < LOOPS; k++) {
	    char text[64];
	    snprintf(text, sizeof(text), loops[k], FRAMES);
	    if (Tcl_Eval(interp, text) != TCL_OK
		    || Tcl_GetDoubleFromObj(interp, Tcl_GetObjResult(interp), &t[k]) != TCL_OK) {
		fprintf(stderr, "bench_pelm: %s\n", Tcl_GetStringResult(interp));
		return 1;
	    }
	    t[k] *= 1e6 / FRAMES;
	    times[k].push_back(t[k]);
	}
	scheduling.push_back(t[EMPTY_WIDGET] - t[EMPTY_SCRIPT]);
    }

    printf("pelm frame cost, 400 x 400 double-buffered, %d frames x %d rounds (medians)\n",
	    FRAMES, ROUNDS);
    printf("%-52s %10s %10s\n", "loop", "us/frame", "frames/s");
    const char *names[LOOPS] = {
	"C: glClear + glXSwapBuffers",
	"script: draw .w called directly",
	"widget: postredisplay + idle loop + draw",
	"widget driven by update idletasks (adds an XSync)",
	"empty script called directly",
	"widget with the empty script: postredisplay + idle",
    };
    for (int k = 0; k < LOOPS; k++) {
	double m = Median(times[k]);
	printf("%-52s %10.2f %10.0f\n", names[k], m, 1e6 / m);
    }
    printf("%-52s %10.2f\n", "  difference of the medians (widget - C)",
	    Median(times[WIDGET]) - Median(times[C]));
    printf("%-52s %10.2f\n", "  scheduling and render alone (empty: widget - script)",
	    Median(scheduling));

    char text[128];
    double paired[3];
    printf("paired frames, %d pairs, order alternating (medians, us)\n", FRAMES * ROUNDS);
    printf("%-40s %10s %10s %10s\n", "frame against a C frame", "C", "this", "this - C");
    const char *pairedScripts[3][2] = {
	{"C frame as a Tcl command (the floor)", "cframe"},
	{"script: draw .w called directly", "draw .w"},
	{"widget: postredisplay + idle loop", ".w postredisplay"},
    };
    for (int k = 0; k < 3; k++) {
	snprintf(text, sizeof(text), "paired %d $id {%s}", FRAMES * ROUNDS, pairedScripts[k][1]);
	Tcl_Obj **items;
	int count;
	if (Tcl_Eval(interp, text) != TCL_OK
		|| Tcl_ListObjGetElements(interp, Tcl_GetObjResult(interp), &count, &items) != TCL_OK
		|| count != 3) {
	    fprintf(stderr, "bench_pelm: %s\n", Tcl_GetStringResult(interp));
	    return 1;
	}
	for (int j = 0; j < 3; j++) {
	    Tcl_GetDoubleFromObj(NULL, items[j], &paired[j]);
	}
	printf("%-40s %10.2f %10.2f %10.2f\n", pairedScripts[k][0], paired[0], paired[1], paired[2]);
    }
    Tcl_Eval(interp, "destroy .w");
    Tcl_DeleteInterp(interp);
    return 0;
}
