// The EGL form of the neutral pixel-format request that offscreen
// contexts build: an OpenGL pbuffer config with the sizes asked for,
// samples when wanted, nothing EGL cannot mean.

#include <vector>

#include <EGL/egl.h>
#include <gtest/gtest.h>

#include "context_egl.h"
#include "request.h"

namespace {

std::vector<int> Map(const std::vector<int> &request, int samples)
{
    std::vector<int> padded(request);
    padded.resize(PELM_REQUEST_MAX, PELM_ATTR_NONE);
    int attribs[RG_EGL_ATTRIBS_MAX + 8];
    for (int &v : attribs) {
        v = -1;  // catches a write past the count
    }
    int n = RgEglAttributes(padded.data(), samples, attribs);
    EXPECT_LE(n, RG_EGL_ATTRIBS_MAX);
    EXPECT_EQ(attribs[n], -1);
    return std::vector<int>(attribs, attribs + n);
}

const std::vector<int> PBUFFER = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_BIT, EGL_COLOR_BUFFER_TYPE, EGL_RGB_BUFFER};

std::vector<int> Pbuffer(std::vector<int> rest)
{
    std::vector<int> all(PBUFFER);
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

}  // namespace

TEST(EglRequest, SizesMapOneToOnePolicyAndDoubleBufferDrop)
{
    PelmPixelWants w = {};
    w.rgba = 1;
    w.redSize = w.greenSize = w.blueSize = 8;
    w.alpha = w.depth = w.stencil = w.doubleBuffer = 1;
    w.alphaSize = 8;
    w.depthSize = 24;
    w.stencilSize = 8;
    int request[PELM_REQUEST_MAX];
    int n = PelmBuildRequest(&w, request);
    std::vector<int> built(request, request + n);
    EXPECT_EQ(Map(built, 0), Pbuffer({EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                      EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8,
                                      EGL_NONE}));
}

TEST(EglRequest, SamplesAskForOneSampleBuffer)
{
    std::vector<int> request = {PELM_ATTR_RGBA, PELM_ATTR_RED_SIZE, 8, PELM_ATTR_NONE};
    EXPECT_EQ(Map(request, 4), Pbuffer({EGL_RED_SIZE, 8, EGL_SAMPLE_BUFFERS, 1, EGL_SAMPLES, 4,
                                        EGL_NONE}));
    EXPECT_EQ(Map(request, 0), Pbuffer({EGL_RED_SIZE, 8, EGL_NONE}));
}

TEST(EglRequest, AnAttributeWithoutEglMeaningEndsTheList)
{
    // Accumulation, auxiliary buffers and colour index have no EGL form.
    for (int stop : {PELM_ATTR_ACCUM_RED_SIZE, PELM_ATTR_AUX_BUFFERS, PELM_ATTR_BUFFER_SIZE,
                     PELM_ATTR_STEREO}) {
        std::vector<int> request = {PELM_ATTR_RED_SIZE, 8, stop, 4, PELM_ATTR_DEPTH_SIZE, 24};
        EXPECT_EQ(Map(request, 0), Pbuffer({EGL_RED_SIZE, 8, EGL_NONE})) << stop;
    }
}

TEST(EglRequest, AMalformedListStaysInsideBothArrays)
{
    // No end mark, and a name that takes a value as the last entry.
    std::vector<int> request(PELM_REQUEST_MAX, PELM_ATTR_RGBA);
    request[PELM_REQUEST_MAX - 1] = PELM_ATTR_DEPTH_SIZE;
    EXPECT_EQ(Map(request, 64), Pbuffer({EGL_SAMPLE_BUFFERS, 1, EGL_SAMPLES, 64, EGL_NONE}));
    std::vector<int> sizes;
    for (int i = 0; i + 1 < PELM_REQUEST_MAX; i += 2) {
        sizes.push_back(PELM_ATTR_RED_SIZE);
        sizes.push_back(i);
    }
    EXPECT_LE(Map(sizes, 8).size(), static_cast<size_t>(RG_EGL_ATTRIBS_MAX));
}
