/*
 * fractal.cpp --
 *
 *	The fractal command: escape counts a row at a time (see
 *	fractal_escape.cpp), coloured into RGB scan lines, bands of rows on
 *	the worker pool; Tk gets the lines in order from the calling thread.
 */

#include "fractal.h"

#include "fractal_internal.h"
#include "image_checks.h"
#include "random.h"
#include "worker_pool.h"

#include <tk.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};

template <typename T>
using Block = std::unique_ptr<T, FreeDeleter>;

template <typename T>
T *allocate(std::size_t count)
{
    return static_cast<T *>(std::malloc(count * sizeof(T) + 1));
}

/* A blended channel: truncated toward zero, saturated to 0 .. 255. */
std::uint8_t channel(double v)
{
    if (!(v > 0.0)) {
        return 0;
    }
    if (v >= 255.0) {
        return 255;
    }
    return static_cast<std::uint8_t>(v);
}

/* The palette of the "Random" colouring: entry numIter is the inside colour. */
struct Palette {
    Block<std::uint8_t> r, g, b;
};

bool drawPalette(Palette &p, int numIter, std::uint8_t br, std::uint8_t bg, std::uint8_t bb)
{
    const std::size_t entries = static_cast<std::size_t>(numIter) + 1;
    std::unique_ptr<RandomGenStruct, FreeDeleter> gen(ruvexNewRandomGen(0));

    p.r.reset(allocate<std::uint8_t>(entries));
    p.g.reset(allocate<std::uint8_t>(entries));
    p.b.reset(allocate<std::uint8_t>(entries));
    if (!gen || !p.r || !p.g || !p.b) {
        return false;
    }
    for (int k = 0; k < numIter; k++) {
        p.r.get()[k] = static_cast<std::uint8_t>(ruvexGetRandomInt(gen.get(), 0, 255));
        p.g.get()[k] = static_cast<std::uint8_t>(ruvexGetRandomInt(gen.get(), 0, 255));
        p.b.get()[k] = static_cast<std::uint8_t>(ruvexGetRandomInt(gen.get(), 0, 255));
    }
    p.r.get()[numIter] = br;
    p.g.get()[numIter] = bg;
    p.b.get()[numIter] = bb;
    return true;
}

int fail(Tcl_Interp *interp, const char *message, const char *photoName)
{
    Tcl_AppendResult(interp, message, photoName, static_cast<char *>(nullptr));
    return TCL_ERROR;
}

/* Pixels a band holds (12 MB of scan lines), and rows a task computes. */
const std::size_t bandPixels = std::size_t(1) << 22;
const std::size_t rowsPerTask = 4;

/* What every row of one call shares; rows only read it. */
struct Render {
    int width;
    int numIter;
    bool random;
    double y0, sy, bandFrequ;
    const double *cr;
    const Palette *palette;
    std::uint8_t b[3], in[3], out[3];
};

/* Row j of the image into px (width x 3 bytes), with the row's escape
 * counts and z in n, zr and zi. */
void renderRow(const Render &r, int j, std::uint8_t *px, int *n, double *zr, double *zi,
               RuvexFractalPath path)
{
    const double ci = r.y0 + j * r.sy;
    const double ln2 = std::log(2.0);

    ruvexFractalEscapeRow(r.cr, ci, r.width, r.numIter, n, r.random ? nullptr : zr,
                          r.random ? nullptr : zi, path);
    for (int i = 0; i < r.width; i++, px += 3) {
        if (r.random) {
            px[0] = r.palette->r.get()[n[i]];
            px[1] = r.palette->g.get()[n[i]];
            px[2] = r.palette->b.get()[n[i]];
        } else if (n[i] == r.numIter) {
            px[0] = r.b[0];
            px[1] = r.b[1];
            px[2] = r.b[2];
        } else {
            double mu = ((n[i] + 1)
                         - std::log(std::log(std::sqrt(zr[i] * zr[i] + zi[i] * zi[i]))) / ln2)
                * r.bandFrequ;
            double wt;
            if (mu > 1.0) {
                mu = 1.0;
                wt = 0.0;
            } else {
                wt = 1.0 - mu;
            }
            px[0] = channel(wt * r.in[0] + mu * r.out[0]);
            px[1] = channel(wt * r.in[1] + mu * r.out[1]);
            px[2] = channel(wt * r.in[2] + mu * r.out[2]);
        }
    }
}

}  // namespace

int ruvexFractalToPhotoPath(Tcl_Interp *interp, char const *photoName,
                            char const *coloringMethod, int width, int height, double cx,
                            double cy, double size, int numIter, double bandFrequ,
                            unsigned char br, unsigned char bg, unsigned char bb,
                            unsigned char ir, unsigned char ig, unsigned char ib,
                            unsigned char oR, unsigned char og, unsigned char ob,
                            RuvexFractalPath path, int parallel)
{
    static const char command[] = "ruvexUtilFractalToPhoto";
    const bool random = std::strcmp(coloringMethod, "Random") == 0;
    Tk_PhotoImageBlock block;
    Palette palette;

    if (ruvexImageCheckSize(interp, command, "width", width) != TCL_OK
            || ruvexImageCheckSize(interp, command, "height", height) != TCL_OK) {
        return TCL_ERROR;
    }
    if (numIter < 0) {
        numIter = 0;
    }
    Tk_PhotoHandle photo = ruvexImageFindPhoto(interp, command, photoName);
    if (photo == nullptr) {
        return TCL_ERROR;
    }
    if (Tk_PhotoSetSize(interp, photo, width, height) != TCL_OK) {
        return TCL_ERROR;
    }
    if (width == 0 || height == 0) {
        return TCL_OK;
    }

    /*
     * Rows are computed a band at a time, in parallel, a few rows to a
     * task, each row into its own scan line; the calling thread then
     * hands the band's lines to Tk in order.  The band's height depends
     * only on the width, and a row's pixels only on its own numbers, so
     * the image is the same however many threads share the work.  On
     * one thread a band is one task's rows: its lines stay in cache and
     * no image-sized buffer is faulted in.
     */
    const std::size_t w = static_cast<std::size_t>(width);
    const bool shared = parallel && ruvex::workerCount() > 1;
    const std::size_t bandRows = std::max<std::size_t>(1, std::min<std::size_t>(
        shared ? bandPixels / w : rowsPerTask, static_cast<std::size_t>(height)));
    Block<std::uint8_t> lines(allocate<std::uint8_t>(bandRows * w * 3));
    Block<double> columns(allocate<double>(w));
    if (!lines || !columns) {
        return fail(interp, "cannot alloc scanline bufer for photo: ", photoName);
    }
    if (random && !drawPalette(palette, numIter, br, bg, bb)) {
        return fail(interp, "cannot alloc color tables for photo: ", photoName);
    }

    Render r;
    r.width = width;
    r.numIter = numIter;
    r.random = random;
    r.bandFrequ = bandFrequ;
    r.palette = &palette;
    r.b[0] = br, r.b[1] = bg, r.b[2] = bb;
    r.in[0] = ir, r.in[1] = ig, r.in[2] = ib;
    r.out[0] = oR, r.out[1] = og, r.out[2] = ob;
    const double x0 = cx + size * -0.5;
    r.y0 = cy + size * -0.5;
    const double sx = size / width;
    r.sy = size / height;
    double *cr = columns.get();
    for (int i = 0; i < width; i++) {
        cr[i] = x0 + i * sx;
    }
    r.cr = cr;

    block.width = width;
    block.height = 1;
    block.pitch = width * 3;
    block.pixelSize = 3;
    block.offset[0] = 0;
    block.offset[1] = 1;
    block.offset[2] = 2;
    block.offset[3] = 0;    /* alpha at red's offset: opaque */

    for (int first = 0; first < height; first += static_cast<int>(bandRows)) {
        const std::size_t rows = std::min<std::size_t>(bandRows, static_cast<std::size_t>(height - first));
        const std::size_t tasks = (rows + rowsPerTask - 1) / rowsPerTask;
        std::atomic<bool> failed{false};
        auto task = [&](std::size_t t) {
            /* the rows' escape counts and z */
            Block<int> n(allocate<int>(w));
            Block<double> z(allocate<double>(2 * w));
            if (!n || !z) {
                failed.store(true, std::memory_order_relaxed);
                return;
            }
            for (std::size_t k = t * rowsPerTask; k < std::min(rows, (t + 1) * rowsPerTask); k++) {
                renderRow(r, first + static_cast<int>(k), lines.get() + 3 * w * k, n.get(),
                          z.get(), z.get() + w, path);
            }
        };
        if (parallel) {
            ruvex::parallelFor(tasks, task);
        } else {
            for (std::size_t t = 0; t < tasks; t++) {
                task(t);
            }
        }
        if (failed.load()) {
            return fail(interp, "cannot alloc scanline bufer for photo: ", photoName);
        }
        for (std::size_t k = 0; k < rows; k++) {
            block.pixelPtr = lines.get() + 3 * w * k;
            if (Tk_PhotoPutBlock(interp, photo, &block, 0, height - 1 - first - static_cast<int>(k),
                                 width, 1, TK_PHOTO_COMPOSITE_OVERLAY) != TCL_OK) {
                return TCL_ERROR;
            }
        }
    }
    return TCL_OK;
}

int ruvexUtilFractalToPhoto(Tcl_Interp *interp, char const *photoName,
                            char const *coloringMethod, int width, int height, double cx,
                            double cy, double size, int numIter, double bandFrequ,
                            unsigned char br, unsigned char bg, unsigned char bb,
                            unsigned char ir, unsigned char ig, unsigned char ib,
                            unsigned char oR, unsigned char og, unsigned char ob)
{
    return ruvexFractalToPhotoPath(interp, photoName, coloringMethod, width, height, cx, cy,
                                   size, numIter, bandFrequ, br, bg, bb, ir, ig, ib, oR, og, ob,
                                   RUVEX_FRACTAL_AUTO, 1);
}
