// Image utilities against memcpy of the same bytes, and the fractal's
// command, on one thread and on the worker pool, against its scalar path
// on one thread, in one run.  Best of several runs.

#include "fractal.h"
#include "fractal_internal.h"
#include "photo_vector.h"
#include "vector_manip.h"
#include "worker_pool.h"

#include <tcl.h>
#include <tk.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Prints three groups of timings: photo and vector copies beside memcpy, whole fractal images by
// path and threading, and the bare escape loop. main starts Tcl and Tk, creates the photos p, q
// and f, and fills p from buffer a, while b receives copies and is modified. Each measured call is
// a closure given to bestSeconds, with Tcl status codes going through check. The memcpy time is
// taken first because each row of the first group is divided by it.
const int side = 4096;
const int repeats = 7;

// Returns the shortest run. The fractal and escape timings pass 5 for runs instead of the default.
double bestSeconds(const std::function<void()> &work, int runs = repeats)
{
    double best = 1e30;
    for (int r = 0; r < runs; r++) {
        auto t0 = std::chrono::steady_clock::now();
        work();
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

// Both rates use the same byte count, so the last column equals memcpySeconds / seconds. For this
// image, 67108864 bytes in 10 ms print as 6711 MB/s.
void row(const char *name, double bytes, double seconds, double memcpySeconds)
{
    double mbs = bytes / seconds / 1e6;
    double peer = bytes / memcpySeconds / 1e6;
    std::printf("%-36s %10.0f MB/s %8.2f ms   %5.2f x memcpy\n", name, mbs, seconds * 1e3,
                mbs / peer);
}

// Reports the interpreter's message and carries on, so one failing call doesn't end the benchmark.
// It runs inside the timed closures, where success costs one comparison.
void check(int code, Tcl_Interp *interp, const char *what)
{
    if (code != TCL_OK) {
        std::fprintf(stderr, "%s failed: %s\n", what, Tcl_GetStringResult(interp));
    }
}

}  // namespace

int main(int argc, char **argv)
{
    Tcl_FindExecutable(argv[0]);
    Tcl_Interp *interp = Tcl_CreateInterp();
    // Tk_Init opens the main window, which is why a display is needed. Photo images exist only
    // once Tk is loaded.
    if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
        std::fprintf(stderr, "bench_image needs Tcl, Tk and a display: %s\n",
                     Tcl_GetStringResult(interp));
        return 1;
    }
    Tcl_Eval(interp, "wm withdraw .");
    check(Tcl_Eval(interp, "image create photo p; image create photo q; image create photo f"),
          interp, "image create");

    const std::size_t pixels = static_cast<std::size_t>(side) * side;
    // 4096 * 4096 * 4 is 67108864 bytes, shown as 64 MB after the shift by 20.
    const std::size_t bytes = pixels * 4;
    std::vector<std::uint8_t> a(bytes), b(bytes);
    for (std::size_t i = 0; i < bytes; i++) {
        // A fixed pattern, so every run of the program works on the same image.
        a[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
        if (i % 4 == 3) {
            a[i] = 255;    // opaque, like a photo read from a file
        }
    }
    // The ruvexPhotoToVector rows read p, so it needs its pixels and size before them.
    check(ruvexVectorToPhoto(interp, a.data(), "p", side, side, 4), interp, "fill");

    // Constructing b zeroed it, so its memory has already been touched and first-use page faults
    // stay out of the baseline.
    double memcpyTime = bestSeconds([&] { std::memcpy(b.data(), a.data(), bytes); });
    std::printf("%d x %d RGBA image, %zu MB, best of %d\n\n", side, side, bytes >> 20, repeats);
    row("memcpy", bytes, memcpyTime, memcpyTime);
    row("ruvexPhotoToVector (1.0, 0.0)", bytes, bestSeconds([&] {
        check(ruvexPhotoToVector(interp, (char *) "p", b.data(), 4, 1.0f, 0.0f), interp, "p2v");
    }), memcpyTime);
    row("ruvexPhotoToVector (0.5, 10.0)", bytes, bestSeconds([&] {
        check(ruvexPhotoToVector(interp, (char *) "p", b.data(), 4, 0.5f, 10.0f), interp, "p2v");
    }), memcpyTime);
    row("ruvexVectorToPhoto (4 channels)", bytes, bestSeconds([&] {
        check(ruvexVectorToPhoto(interp, a.data(), "q", side, side, 4), interp, "v2p");
    }), memcpyTime);
    // b isn't restored between runs or rows, so each run starts from the bytes the one before left
    // there.
    row("ruvexVectorManip (0.5, 10.0)", bytes, bestSeconds([&] {
        check(ruvexVectorManip(interp, b.data(), side, side, 4, 0.5f, 10.0f), interp, "manip");
    }), memcpyTime);
    row("ruvexVectorManipChannel (alpha)", bytes, bestSeconds([&] {
        check(ruvexVectorManipChannel(interp, b.data(), side, side, 4, 3, 0.5f, 10.0f), interp,
              "manipchannel");
    }), memcpyTime);
    row("ruvexVectorCopyChannel (R -> A)", bytes, bestSeconds([&] {
        check(ruvexVectorCopyChannel(interp, a.data(), b.data(), 0, 3, side, side, 4, 4), interp,
              "copychannel");
    }), memcpyTime);
    row("ruvexVectorCopy", bytes, bestSeconds([&] {
        check(ruvexVectorCopy(interp, a.data(), b.data(), side, side, 4), interp, "copy");
    }), memcpyTime);

    std::printf("\nfractal 1024 x 1024, 256 iterations, centre (-0.5, 0), size 3, best of 5"
                " (AVX2 %s)\n\n", ruvexFractalHasAvx2() ? "present" : "absent");
    std::printf("%-8s %16s %16s %16s %9s %9s\n", "", "scalar, 1 thread", "command, 1 thread",
                "command, pool", "1 thread", "pool");
    const char *methods[] = {"Smooth", "Random"};
    for (const char *method : methods) {
        // Same image and colours as the command timed below. Only the path and the parallel flag
        // vary, so the columns can be compared directly.
        auto render = [&](RuvexFractalPath path, int parallel) {
            return bestSeconds([&] {
                check(ruvexFractalToPhotoPath(interp, "f", method, 1024, 1024, -0.5, 0.0, 3.0, 256,
                                              0.05, 0, 0, 0, 0, 0, 255, 255, 255, 0, path, parallel),
                      interp, "fractal");
            }, 5);
        };
        double command = bestSeconds([&] {
            check(ruvexUtilFractalToPhoto(interp, "f", method, 1024, 1024, -0.5, 0.0, 3.0, 256,
                                          0.05, 0, 0, 0, 0, 0, 255, 255, 255, 0),
                  interp, "fractal");
        }, 5);
        double one = render(RUVEX_FRACTAL_AUTO, 0);
        double scalar = render(RUVEX_FRACTAL_SCALAR, 0);
        // The last two columns divide the scalar time by the others: 80 ms scalar against 20 ms
        // prints 4.00 x.
        std::printf("%-8s %13.2f ms %14.2f ms %13.2f ms %7.2f x %7.2f x\n", method, scalar * 1e3,
                    one * 1e3, command * 1e3, scalar / one, scalar / command);
    }
    std::printf("(ruvexUtilFractalToPhoto on %u threads; x: faster than the scalar path)\n\n",
                ruvex::workerCount());

    // The escape loop alone, without colouring or Tk: what the paths differ in.
    std::vector<double> cr(1024), zr(1024), zi(1024);
    std::vector<int> n(1024);
    for (int i = 0; i < 1024; i++) {
        // Real parts of one row, from the left edge at -0.5 - 1.5 = -2.0 in steps of 3 / 1024.
        // Index 512 falls on the centre, -0.5, and the last stops one step short of 1.0.
        cr[i] = (-0.5 + 3.0 * -0.5) + i * (3.0 / 1024);
    }
    auto escape = [&](RuvexFractalPath path, bool withZ) {
        return bestSeconds([&] {
            for (int j = 0; j < 1024; j++) {
                // The imaginary part runs from -1.5 and reaches 0 at j = 512. Null zr and zi
                // request counts alone, so the two variants show what storing z adds. Each row
                // overwrites the same arrays, as only the time matters.
                ruvexFractalEscapeRow(cr.data(), (3.0 * -0.5) + j * (3.0 / 1024), 1024, 256,
                                      n.data(), withZ ? zr.data() : nullptr,
                                      withZ ? zi.data() : nullptr, path);
            }
        }, 5);
    };
    for (bool withZ : {false, true}) {
        double simd = escape(RUVEX_FRACTAL_AVX2, withZ);
        double scalar = escape(RUVEX_FRACTAL_SCALAR, withZ);
        std::printf("escape loop %-12s AVX2 %8.2f ms   scalar      %8.2f ms   %5.2f x\n",
                    withZ ? "(counts, z)" : "(counts)", simd * 1e3, scalar * 1e3, scalar / simd);
    }
    // check reads this interpreter's result in the closures above, so it is released last.
    Tcl_DeleteInterp(interp);
    return 0;
}
