/*
 * heightmap.cpp --
 *
 *	Photo to height map.  Everything per vertex is single precision, in
 *	the order the mesh's users rely on (the luminance sum in particular),
 *	so a mesh is the same on every build.
 */

#include "heightmap.h"
#include "tk_present.h"

#include <tk.h>

#include <algorithm>
#include <cmath>

namespace {

/*
 * The six vertices of a square (two triangles), as its corners 0 (X, Z),
 * 1 (X + r, Z), 2 (X + r, Z + r) and 3 (X, Z + r).
 */
const int vertexCorner[6] = {0, 1, 2, 0, 3, 2};

/*
 * Pixel index of a coordinate (never negative): truncated, wrapped onto
 * 0 .. n-1.  A corner far past the photo (a huge resolution) wraps in
 * double precision instead of overflowing an integer.
 */
int wrapIndex(float v, int n)
{
    if (v < 2147483648.0f) {
        return static_cast<int>(v) % n;
    }
    return static_cast<int>(std::fmod(std::trunc(static_cast<double>(v)), static_cast<double>(n)));
}

}  // namespace

int ruvexDemoUtilPhoto2Heightmap(Tcl_Interp *interp, char *photoName, void *vtxVector,
                                 void *texVector, float flHeightScale, float flResolution)
{
    if (ruvexRequireTk(interp, "ruvexDemoUtilPhoto2Heightmap") != TCL_OK) {
        return 1;
    }
    Tk_PhotoHandle photo = Tk_FindPhoto(interp, photoName);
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
            /* Each corner is sampled once, though two of them serve two vertices. */
            float cx[4], cz[4], cy[4];
            cx[0] = cx[3] = static_cast<float>(X);
            cx[1] = cx[2] = static_cast<float>(X) + r;
            cz[0] = cz[1] = static_cast<float>(Z);
            cz[2] = cz[3] = static_cast<float>(Z) + r;
            for (int c = 0; c < 4; c++) {
                const unsigned char *p = pixels + wrapIndex(cz[c], h) * block.pitch
                    + wrapIndex(cx[c], w) * block.pixelSize;
                float lum = 0.299f * p[block.offset[0]] + 0.587f * p[block.offset[1]]
                    + 0.114f * p[block.offset[2]];
                cy[c] = lum * flHeightScale;
            }
            for (int v = 0; v < 6; v++) {
                int c = vertexCorner[v];
                *vtx++ = cx[c] - hw;
                *vtx++ = cy[c];
                *vtx++ = cz[c] - hh;
                *tex++ = cx[c] / static_cast<float>(w);
                *tex++ = cz[c] / static_cast<float>(h);
            }
        }
    }
    return 0;
}
