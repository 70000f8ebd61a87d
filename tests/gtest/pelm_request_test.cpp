// The neutral pixel-format request a widget's options build, and its GLX
// form.

#include <vector>

#include <gtest/gtest.h>
// After gtest: X11's None macro clashes with gtest's own None.
#include <GL/glx.h>
#undef None
// Checks PelmBuildRequest, which turns a PelmPixelWants into a flat list of integers ending in 0,
// and PelmGlxAttributes, which translates that list for GLX. Defaults gives each test a plain
// starting point to change, and Build runs the first step with guard values around the result.
// Both functions return a count that includes the end mark. This constant stands in for the X11
// macro removed above.
const int None = 0;

#include "request.h"

namespace {

// The sizes are 1 even where the matching switch is off, so a size that appears in a request
// without its switch is noticed.
PelmPixelWants Defaults()
{
    PelmPixelWants w = {};
    w.rgba = 1;
    w.redSize = w.greenSize = w.blueSize = 1;
    w.alphaSize = w.depthSize = w.stencilSize = 1;
    w.accumRedSize = w.accumGreenSize = w.accumBlueSize = w.accumAlphaSize = 1;
    return w;
}

std::vector<int> Build(const PelmPixelWants &w)
{
    int request[PELM_REQUEST_MAX + 8];
    for (int &v : request) {
	v = -1;	// catches a write past the count
    }
    int n = PelmBuildRequest(&w, request);
    // The first element after the returned count must still hold the guard value. A count that
    // left out the end mark would find 0 here and fail.
    EXPECT_EQ(request[n], -1);
    return std::vector<int>(request, request + n);
}

// These two take no value and open each expected list below.
const int MIN = PELM_ATTR_MINIMUM_POLICY, ACC = PELM_ATTR_ACCELERATED;

} // namespace

TEST(PelmRequest, OptionsGiveTheRequestInItsFixedOrder)
{
    // The lists use plain numbers, so renumbering a constant fails too. Some keys stand alone,
    // such as 4, and others take a value: "8, 5, 9, 6, 10, 0" are the red, green and blue sizes.
    // In the colour index case "2, 8" is one key with its value, and the alpha switch has no
    // effect.
    struct Case {
	const char *name;
	void (*set)(PelmPixelWants &);
	std::vector<int> want;
    };
    const Case cases[] = {
	{"defaults", [](PelmPixelWants &) {},
	 {MIN, ACC, 4, 8, 1, 9, 1, 10, 1, 0}},
	{"depth and double", [](PelmPixelWants &w) { w.depth = 1; w.doubleBuffer = 1; },
	 {MIN, ACC, 4, 8, 1, 9, 1, 10, 1, 12, 1, 5, 0}},
	{"accum without alpha", [](PelmPixelWants &w) { w.accum = 1; },
	 {MIN, ACC, 4, 8, 1, 9, 1, 10, 1, 14, 1, 15, 1, 16, 1, 0}},
	{"accum with alpha",
	 [](PelmPixelWants &w) { w.accum = 1; w.alpha = 1; w.alphaSize = 8; w.accumAlphaSize = 16; },
	 {MIN, ACC, 4, 8, 1, 9, 1, 10, 1, 11, 8, 14, 1, 15, 1, 16, 1, 17, 16, 0}},
	{"colour index", [](PelmPixelWants &w) { w.rgba = 0; w.alpha = 1; },
	 {MIN, ACC, 2, 8, 0}},
	{"stencil and aux", [](PelmPixelWants &w) { w.stencil = 1; w.stencilSize = 8; w.auxBuffers = 2; },
	 {MIN, ACC, 4, 8, 1, 9, 1, 10, 1, 13, 8, 7, 2, 0}},
	{"sizes are passed as given",
	 [](PelmPixelWants &w) { w.redSize = 5; w.greenSize = 6; w.blueSize = 0; },
	 {MIN, ACC, 4, 8, 5, 9, 6, 10, 0, 0}},
    };
    for (const Case &c : cases) {
	PelmPixelWants w = Defaults();
	c.set(w);
	EXPECT_EQ(Build(w), c.want) << c.name;
    }
}

TEST(PelmRequest, LongestRequestFillsTheRoomExactly)
{
    PelmPixelWants w = Defaults();
    // RGBA stays on because the colour index form is shorter.
    w.alpha = w.depth = w.doubleBuffer = w.stencil = w.accum = 1;
    w.auxBuffers = 4;
    std::vector<int> r = Build(w);
    ASSERT_EQ(r.size(), (size_t) PELM_REQUEST_MAX);
    EXPECT_EQ(r.back(), PELM_ATTR_NONE);
}

TEST(PelmRequest, GlxFormDropsThePolicyAndKeepsValuesOfZero)
{
    PelmPixelWants w = Defaults();
    w.doubleBuffer = 1;
    w.depth = 1;
    w.depthSize = 0;	// a value equal to the end mark must not end the list
    w.accum = 1;
    int request[PELM_REQUEST_MAX];
    PelmBuildRequest(&w, request);
    int attribs[PELM_GLX_ATTRIBS_MAX];
    int n = PelmGlxAttributes(request, attribs);
    std::vector<int> got(attribs, attribs + n);
    std::vector<int> want = {GLX_RGBA, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1,
	GLX_BLUE_SIZE, 1, GLX_DEPTH_SIZE, 0, GLX_DOUBLEBUFFER,
	GLX_ACCUM_RED_SIZE, 1, GLX_ACCUM_GREEN_SIZE, 1, GLX_ACCUM_BLUE_SIZE, 1, None};
    EXPECT_EQ(got, want);

    // The colour index form becomes a buffer size with its value, and GLX_RGBA must be absent.
    w = Defaults();
    w.rgba = 0;
    PelmBuildRequest(&w, request);
    n = PelmGlxAttributes(request, attribs);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(std::vector<int>(attribs, attribs + n),
	      (std::vector<int>{GLX_BUFFER_SIZE, 8, None}));
}

TEST(PelmRequest, GlxFormStopsAtTheEndOfAListWithoutEndMark)
{
    // A list that never ends is read no further than the longest request.
    int request[PELM_REQUEST_MAX];
    for (int i = 0; i < PELM_REQUEST_MAX; i++) {
	request[i] = PELM_ATTR_RED_SIZE;
    }
    int attribs[PELM_GLX_ATTRIBS_MAX];
    int n = PelmGlxAttributes(request, attribs);
    ASSERT_LE(n, PELM_GLX_ATTRIBS_MAX);
    // Even then the output must be closed with the end mark, within the room given.
    EXPECT_EQ(attribs[n - 1], None);
}
