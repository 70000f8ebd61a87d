/*
 * fractal.cpp --
 *
 *	The fractal command: escape counts a row at a time (see
 *	fractal_escape.cpp), coloured into one RGB scan line that is handed
 *	to Tk before the next row is computed.
 */

#include "fractal.h"

#include "fractal_internal.h"
#include "image_checks.h"
#include "random.h"

#include <tk.h>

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

}  // namespace

int ruvexFractalToPhotoPath(Tcl_Interp *interp, char const *photoName,
                            char const *coloringMethod, int width, int height, double cx,
                            double cy, double size, int numIter, double bandFrequ,
                            unsigned char br, unsigned char bg, unsigned char bb,
                            unsigned char ir, unsigned char ig, unsigned char ib,
                            unsigned char oR, unsigned char og, unsigned char ob,
                            RuvexFractalPath path)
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

    /* The scan line and the row's work: columns' c, escape counts and z. */
    const std::size_t w = static_cast<std::size_t>(width);
    Block<std::uint8_t> line(allocate<std::uint8_t>(w * 3));
    Block<double> work(allocate<double>(w * 3));
    Block<int> counts(allocate<int>(w));
    if (!line || !work || !counts) {
        return fail(interp, "cannot alloc scanline bufer for photo: ", photoName);
    }
    if (random && !drawPalette(palette, numIter, br, bg, bb)) {
        return fail(interp, "cannot alloc color tables for photo: ", photoName);
    }
    double *cr = work.get();
    double *zr = cr + w;
    double *zi = zr + w;
    int *n = counts.get();

    block.pixelPtr = line.get();
    block.width = width;
    block.height = 1;
    block.pitch = width * 3;
    block.pixelSize = 3;
    block.offset[0] = 0;
    block.offset[1] = 1;
    block.offset[2] = 2;
    block.offset[3] = 0;    /* alpha at red's offset: opaque */

    const double x0 = cx + size * -0.5;
    const double y0 = cy + size * -0.5;
    const double sx = size / width;
    const double sy = size / height;
    const double ln2 = std::log(2.0);
    for (int i = 0; i < width; i++) {
        cr[i] = x0 + i * sx;
    }

    for (int j = 0; j < height && width > 0; j++) {
        const double ci = y0 + j * sy;
        std::uint8_t *px = line.get();

        ruvexFractalEscapeRow(cr, ci, width, numIter, n, random ? nullptr : zr,
                              random ? nullptr : zi, path);
        for (int i = 0; i < width; i++, px += 3) {
            if (random) {
                px[0] = palette.r.get()[n[i]];
                px[1] = palette.g.get()[n[i]];
                px[2] = palette.b.get()[n[i]];
            } else if (n[i] == numIter) {
                px[0] = br;
                px[1] = bg;
                px[2] = bb;
            } else {
                double mu = ((n[i] + 1)
                             - std::log(std::log(std::sqrt(zr[i] * zr[i] + zi[i] * zi[i]))) / ln2)
                    * bandFrequ;
                double wt;
                if (mu > 1.0) {
                    mu = 1.0;
                    wt = 0.0;
                } else {
                    wt = 1.0 - mu;
                }
                px[0] = channel(wt * ir + mu * oR);
                px[1] = channel(wt * ig + mu * og);
                px[2] = channel(wt * ib + mu * ob);
            }
        }
        if (Tk_PhotoPutBlock(interp, photo, &block, 0, height - 1 - j, width, 1,
                             TK_PHOTO_COMPOSITE_OVERLAY) != TCL_OK) {
            return TCL_ERROR;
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
                                   RUVEX_FRACTAL_AUTO);
}
