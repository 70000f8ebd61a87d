/*
 * heightmap.cpp --
 *
 *	Photo to height map.  Everything per vertex is single precision, in
 *	the order the mesh's users rely on (the luminance sum in particular),
 *	so a mesh is the same on every build.
 */

#include "heightmap.h"

#include <tk.h>

#include <algorithm>
#include <cmath>

namespace {

/* The six corners of a square, as multiples of the resolution. */
const int cornerDx[6] = {0, 1, 1, 0, 0, 1};
const int cornerDz[6] = {0, 0, 1, 0, 1, 1};

/*
 * Pixel index of a coordinate: truncated, wrapped onto 0 .. n-1.  Done in
 * double so that a corner far past the photo (a huge resolution) wraps
 * instead of overflowing an int.
 */
int wrapIndex(float v, int n)
{
    return static_cast<int>(std::fmod(std::trunc(static_cast<double>(v)), static_cast<double>(n)));
}

}  // namespace

int ruvexDemoUtilPhoto2Heightmap(Tcl_Interp *interp, char *photoName, void *vtxVector,
                                 void *texVector, float flHeightScale, float flResolution)
{
    /* Without Tk's stubs (the package loaded where Tk is not) there are no photos. */
    Tk_PhotoHandle photo = tkStubsPtr != nullptr ? Tk_FindPhoto(interp, photoName) : nullptr;
    if (photo == nullptr) {
        Tcl_AppendResult(interp, "cannot find photo image: ", photoName, (char *) nullptr);
        return 1;
    }
    Tk_PhotoImageBlock block;
    Tk_PhotoGetImage(photo, &block);
    if (block.pixelSize < 3) {
        Tcl_AppendResult(interp, "Photo must have 3 or more channels", (char *) nullptr);
        return 1;
    }
    /* A step of 0 would never leave the first square; nowhere to write to either. */
    if (!(flResolution >= 1.0f) || vtxVector == nullptr || texVector == nullptr) {
        return 1;
    }

    const int w = block.width;
    const int h = block.height;
    const float hw = static_cast<float>(w / 2);
    const float hh = static_cast<float>(h / 2);
    const float r = flResolution;
    /*
     * A step beyond the photo gives one square per row and column, as the
     * truncated resolution would; capping it keeps the step an int.
     */
    const int step = static_cast<int>(std::min(std::trunc(static_cast<double>(r)),
                                               static_cast<double>(std::max(w, h))));
    const unsigned char *pixels = block.pixelPtr;
    float *vtx = static_cast<float *>(vtxVector);
    float *tex = static_cast<float *>(texVector);

    for (long long Z = 0; Z < h; Z += step) {
        for (long long X = 0; X < w; X += step) {
            for (int c = 0; c < 6; c++) {
                float x = static_cast<float>(X) + (cornerDx[c] ? r : 0.0f);
                float z = static_cast<float>(Z) + (cornerDz[c] ? r : 0.0f);
                const unsigned char *p = pixels + wrapIndex(z, h) * block.pitch
                    + wrapIndex(x, w) * block.pixelSize;
                float lum = 0.299f * p[block.offset[0]] + 0.587f * p[block.offset[1]]
                    + 0.114f * p[block.offset[2]];
                *vtx++ = x - hw;
                *vtx++ = lum * flHeightScale;
                *vtx++ = z - hh;
                *tex++ = x / static_cast<float>(w);
                *tex++ = z / static_cast<float>(h);
            }
        }
    }
    return 0;
}
