// What the checked pointers cost, in one run:
//   per call   float_setitem and float_getitem beside hand-written commands
//              of the same arguments (the pointer string parsed by hand each
//              call, Tcl's own conversions, no check), in the same Tcl loop;
//              rounds alternate the loops, the best round of each is shown
//   bulk       float_setvector over 16M floats from Tcl beside the native
//              pass it calls (the check is once per call)
//   models     recording a model read from a 2M-triangle OBJ file (with
//              groups) beside reading it, its update after kexWeld beside
//              the weld (both are what the commands add), and the look at
//              its fields a command takes after the script reached into it
//   registry   bytes per live block and ns per lookup (blocks visited in
//              a scattered order), at a thousand and a million blocks
// Needs no display:
//   build/bench/bench_blocks

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <tcl.h>
#include <unistd.h>

#include "block_registry.h"
#include "kex.h"
#include "model_blocks.h"
#include "typed_vector.h"

namespace {

const int CALLS = 1000000;
const int ROUNDS = 9;

// The address of a pointer string "_<16 hex digits>_p_float", as a
// hand-written extension would read it; null if it is none.
float *handPointer(Tcl_Obj *obj)
{
    const char *text = Tcl_GetString(obj);
    unsigned char bytes[sizeof(void *)];
    if (text[0] != '_') {
        return nullptr;
    }
    for (size_t i = 0; i < sizeof(void *); i++) {
        int hi = text[1 + 2 * i], lo = text[2 + 2 * i];
        auto digit = [](int c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
        bytes[i] = static_cast<unsigned char>(digit(hi) * 16 + digit(lo));
    }
    if (std::strcmp(text + 1 + 2 * sizeof(void *), "_p_float") != 0) {
        return nullptr;
    }
    float *p;
    std::memcpy(&p, bytes, sizeof(p));
    return p;
}

int HandSetitemCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    int index;
    double value;
    float *v;
    if (objc != 4 || !(v = handPointer(objv[1])) || Tcl_GetIntFromObj(interp, objv[2], &index) != TCL_OK
            || Tcl_GetDoubleFromObj(interp, objv[3], &value) != TCL_OK) {
        return TCL_ERROR;
    }
    v[index] = static_cast<float>(value);
    return TCL_OK;
}

int HandGetitemCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    int index;
    float *v;
    if (objc != 3 || !(v = handPointer(objv[1])) || Tcl_GetIntFromObj(interp, objv[2], &index) != TCL_OK) {
        return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, Tcl_NewDoubleObj(v[index]));
    return TCL_OK;
}

const char *script = R"TCL(
package require ruvexutil
set v [new_float 1000]
set big [new_float 16777216]
proc timed {n body} {
    set t0 [clock microseconds]
    uplevel 1 $body
    expr {([clock microseconds] - $t0) * 1000.0 / $n}
}
proc oursSet {n} {global v; timed $n {for {set i 0} {$i < $n} {incr i} {float_setitem $v [expr {$i % 1000}] 1.5}}}
proc handSet {n} {global v; timed $n {for {set i 0} {$i < $n} {incr i} {handSetitem $v [expr {$i % 1000}] 1.5}}}
proc oursGet {n} {global v; timed $n {for {set i 0} {$i < $n} {incr i} {float_getitem $v [expr {$i % 1000}]}}}
proc handGet {n} {global v; timed $n {for {set i 0} {$i < $n} {incr i} {handGetitem $v [expr {$i % 1000}]}}}
proc emptyLoop {n} {timed $n {for {set i 0} {$i < $n} {incr i} {expr {$i % 1000}}}}
proc bulk {n} {global big; timed 1 {float_setvector $big 1.5 0 16777216}}
)TCL";

double Run(Tcl_Interp *interp, const char *loop, int n)
{
    char command[64];
    std::snprintf(command, sizeof(command), "%s %d", loop, n);
    double value = 0;
    if (Tcl_Eval(interp, command) != TCL_OK
            || Tcl_GetDoubleFromObj(interp, Tcl_GetObjResult(interp), &value) != TCL_OK) {
        std::fprintf(stderr, "%s: %s\n", loop, Tcl_GetStringResult(interp));
    }
    return value;
}

template <typename F>
double bestMs(int runs, F f)
{
    double best = 1e30;
    for (int r = 0; r < runs; r++) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - t0;
        best = std::min(best, took.count());
    }
    return best;
}

// A grid OBJ of side n in groups of rows: (n-1)^2 * 2 triangles.
void writeGroupedGrid(const std::string &path, int n, int rowsPerGroup)
{
    FILE *fp = std::fopen(path.c_str(), "w");
    for (int j = 0; j < n; j++) {
        for (int i = 0; i < n; i++) {
            std::fprintf(fp, "v %f %f %f\n", i * 0.01, j * 0.01, std::sin(i * 0.05) * std::cos(j * 0.03));
        }
    }
    for (int j = 0; j + 1 < n; j++) {
        if (j % rowsPerGroup == 0) {
            std::fprintf(fp, "g rows%d\n", j);
        }
        for (int i = 0; i + 1 < n; i++) {
            int a = j * n + i + 1, b = a + 1, c = a + n, d = c + 1;
            std::fprintf(fp, "f %d %d %d\nf %d %d %d\n", a, b, d, a, d, c);
        }
    }
    std::fclose(fp);
}

}  // namespace

int main(int argc, char *argv[])
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // --- per call, and the bulk pass, through Tcl ---
    Tcl_FindExecutable(argv[0]);
    Tcl_Interp *interp = Tcl_CreateInterp();
    Tcl_CreateObjCommand(interp, "handSetitem", HandSetitemCmd, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "handGetitem", HandGetitemCmd, nullptr, nullptr);
    Tcl_SetVar(interp, "auto_path", RUVEX_BUILD_DIR, TCL_GLOBAL_ONLY | TCL_APPEND_VALUE | TCL_LIST_ELEMENT);
    if (Tcl_Init(interp) != TCL_OK || Tcl_Eval(interp, script) != TCL_OK) {
        std::fprintf(stderr, "%s\n", Tcl_GetStringResult(interp));
        return 1;
    }
    // The native code linked here uses the registry the package published.
    ruvexBlockUse(reinterpret_cast<const RuvexBlockTable *>(Tcl_GetObjType(ruvexBlockTableName)));
    const char *loops[] = {"oursSet", "handSet", "oursGet", "handGet", "emptyLoop"};
    const int LOOPS = sizeof(loops) / sizeof(loops[0]);
    double best[LOOPS];
    std::fill(best, best + LOOPS, 1e30);
    for (int l = 0; l < LOOPS; l++) {
        Run(interp, loops[l], CALLS / 10);
    }
    for (int round = 0; round < ROUNDS; round++) {
        for (int k = 0; k < LOOPS; k++) {
            int l = round % 2 ? LOOPS - 1 - k : k;
            best[l] = std::min(best[l], Run(interp, loops[l], CALLS));
        }
    }
    std::printf("Tcl loop of %d calls, best of %d rounds, ns per iteration\n", CALLS, ROUNDS);
    std::printf("%-40s %10s %10s %8s\n", "call", "ruvexutil", "hand", "ratio");
    std::printf("%-40s %10.1f %10.1f %8.2f\n", "float_setitem $v $i 1.5", best[0], best[1],
                best[0] / best[1]);
    std::printf("%-40s %10.1f %10.1f %8.2f\n", "float_getitem $v $i", best[2], best[3],
                best[2] / best[3]);
    std::printf("%-40s %10.1f\n", "loop and index arithmetic alone", best[4]);

    float *native = new_float(16777216);
    double tclBulk = 1e30, nativeBulk = 1e30;
    for (int round = 0; round < 7; round++) {
        tclBulk = std::min(tclBulk, Run(interp, "bulk", 1) / 1e6);
        nativeBulk = std::min(nativeBulk, bestMs(1, [&] { float_setvector(native, 1.5f, 0, 16777216); }));
    }
    delete_float(native);
    std::printf("\n%-40s %10s %10s %8s\n", "bulk pass, 16M floats", "Tcl ms", "native ms", "ratio");
    std::printf("%-40s %10.2f %10.2f %8.3f\n", "float_setvector", tclBulk, nativeBulk,
                tclBulk / nativeBulk);

    // --- models: what the commands add to reading and welding ---
    std::string path = "/tmp/bench_blocks_" + std::to_string(getpid()) + ".obj";
    writeGroupedGrid(path, 1001, 10);
    double read = 1e30, record = 1e30, weld = 1e30, sync = 1e30, check = 1e30;
    size_t children = 0;
    for (int round = 0; round < 3; round++) {
        KEXmodel *m = nullptr;
        read = std::min(read, bestMs(1, [&] { m = kexReadOBJ(const_cast<char *>(path.c_str())); }));
        record = std::min(record, bestMs(1, [&] { ruvexModelAdd(m); }));
        weld = std::min(weld, bestMs(1, [&] { kexWeld(m, 0.00001f); }));
        sync = std::min(sync, bestMs(1, [&] { ruvexModelSync(m, 0); }));
        ruvexBlockTouch(m);
        check = std::min(check, bestMs(1, [&] { ruvexModelCheck(interp, m, "kexWeld"); }));
        children = ruvexBlockChildren(m, nullptr, 0);
        ruvexModelForget(m);
        kexDeleteModel(m);
    }
    std::remove(path.c_str());
    std::printf("\n%-40s %10s %10s %8s   (%zu blocks recorded)\n", "model of 2M triangles, 100 groups",
                "work ms", "record ms", "added", children);
    std::printf("%-40s %10.2f %10.3f %7.2f%%\n", "kexReadOBJ, then recorded", read, record,
                100.0 * record / read);
    std::printf("%-40s %10.2f %10.3f %7.2f%%\n", "kexWeld, then brought up to date", weld, sync,
                100.0 * sync / weld);
    std::printf("%-40s %10.2f %10.3f %7.2f%%\n", "kexWeld, looked at first (once touched)", weld,
                check, 100.0 * check / weld);

    // --- the registry itself, with a thousand and a million live blocks ---
    std::printf("\n%-40s %10s %10s\n", "registry", "1K blocks", "1M blocks");
    double figures[2][5];
    const int sizes[2] = {1000, 1000000};
    for (int k = 0; k < 2; k++) {
        const int N = sizes[k];
        std::vector<float *> blocks(N);
        for (int i = 0; i < N; i++) {
            blocks[i] = new_float(4);
        }
        size_t live = 0, bytes = ruvexBlockMemory(&live);
        RuvexBlockInfo info;
        const int LOOKUPS = 1000000;
        figures[k][0] = double(bytes) / live;
        figures[k][1] = bestMs(3, [&] {
            for (int i = 0; i < LOOKUPS; i++) {
                ruvexBlockFind(blocks[(static_cast<long long>(i) * 7919) % N], &info);
            }
        }) * 1e6 / LOOKUPS;
        figures[k][2] = bestMs(3, [&] {
            for (int i = 0; i < LOOKUPS; i++) {
                ruvexBlockFind(blocks[(static_cast<long long>(i) * 7919) % N] + 2, &info);
            }
        }) * 1e6 / LOOKUPS;
        figures[k][3] = bestMs(1, [&] {
            for (int i = 0; i < LOOKUPS; i++) {
                int j = i % N;
                delete_float(blocks[j]);
                blocks[j] = new_float(4);
            }
        }) * 1e6 / LOOKUPS;
        for (float *b : blocks) {
            delete_float(b);
        }
    }
    const char *names[] = {"bytes per block (all it holds)", "ns per lookup at a block's start",
                           "ns per lookup inside a block", "ns per new_float 4 + delete_float"};
    for (int f = 0; f < 4; f++) {
        std::printf("%-40s %10.1f %10.1f\n", names[f], figures[0][f], figures[1][f]);
    }
    return 0;
}
