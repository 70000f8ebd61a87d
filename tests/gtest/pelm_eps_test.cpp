// The snapshot file layout, byte for byte, from pixel buffers.

#include "eps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <csignal>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs pixel buffers through PelmEpsWrite and compares the text with expected output. Written
// collects a whole file in memory; Lines splits it, and PreviewLines and DataLines use that to cut
// out the two hex sections, so a test can check one section alone. The EpsFile tests go through
// PelmEpsWriteFile on disk instead, checking its status codes and what it leaves there, with
// Written as the reference for the file's bytes.
std::string
Written(const std::vector<unsigned char> &pixels, int width, int height,
	int components)
{
    char *text = nullptr;
    size_t size = 0;
    // The stream allocates text itself, and text and size are only valid after a flush or close,
    // so fclose has to come before the string is built and free after it.
    FILE *out = open_memstream(&text, &size);
    // Exactly the buffer, so a read past it is a sanitizer error.
    const unsigned char *data = pixels.empty() ? nullptr : pixels.data();
    PelmEpsWrite(out, data, width, height, components);
    fclose(out);
    std::string result(text, size);
    free(text);
    return result;
}

// A final newline adds no empty entry, so lines.back() is the last real line; an empty line in the
// middle is kept as an empty string.
std::vector<std::string>
Lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
	size_t end = text.find('\n', start);
	if (end == std::string::npos) {
	    lines.push_back(text.substr(start));
	    break;
	}
	lines.push_back(text.substr(start, end - start));
	start = end + 1;
    }
    return lines;
}

const char PROLOG_HEAD[] =
    "gsave\n"
    "/bwproc {\n"
    "    rgbproc\n"
    "    dup length 3 idiv string 0 3 0\n"
    "    5 -1 roll {\n"
    "    add 2 1 roll 1 sub dup 0 eq\n"
    "    { pop 3 idiv 3 -1 roll dup 4 -1 roll dup\n"
    "        3 1 roll 5 -1 roll put 1 add 3 0 }\n"
    "    { 2 1 roll } ifelse\n"
    "    } forall\n"
    "    pop pop pop\n"
    "} def\n"
    "systemdict /colorimage known not {\n"
    "    /colorimage {\n"
    "        pop\n"
    "        pop\n"
    "        /rgbproc exch def\n"
    "        { bwproc } image\n"
    "    } def\n"
    "} if\n";

// The preview lines between BeginPreview and EndPreview.
std::vector<std::string>
PreviewLines(const std::string &text)
{
    std::vector<std::string> all = Lines(text), preview;
    // Entries 0 to 3 are the header and entry 4 is %%BeginPreview, so the preview starts at 5.
    size_t i = 5;
    while (i < all.size() && all[i] != "%%EndPreview") {
	preview.push_back(all[i++]);
    }
    EXPECT_LT(i, all.size()) << "no %%EndPreview line";
    return preview;
}

// The hex lines between "colorimage" and "grestore".
std::vector<std::string>
DataLines(const std::string &text)
{
    std::vector<std::string> all = Lines(text), data;
    size_t i = 0;
    // The match is on the whole line, so the prolog's indented /colorimage definition does not
    // stop the search early.
    while (i < all.size() && all[i] != "colorimage") {
	i++;
    }
    // The first i++ steps over the colorimage line itself. If that line was not found, i is
    // already past the end and the result is empty.
    for (i++; i < all.size() && all[i] != "grestore"; i++) {
	data.push_back(all[i]);
    }
    return data;
}

TEST(EpsLayout, WhiteEightByOneColourIsTheWholeFile) {
    std::vector<unsigned char> pixels(8 * 3, 255);
    // Eight bright pixels pack into the single preview byte ff, and 24 data bytes give 48 digits.
    // The last number in %%BeginPreview is 0 although one short line follows: 8 pixels are fewer
    // than the 320 of a full line.
    std::string expected =
	"%!PS-Adobe-2.0 EPSF-1.2\n"
	"%%Creator: OpenGL pixmap render output\n"
	"%%BoundingBox: 0 0 8 1\n"
	"%%EndComments\n"
	"%%BeginPreview: 8 1 1 0\n"
	"%ff\n"
	"%%EndPreview\n";
    expected += PROLOG_HEAD;
    expected +=
	"/picstr 24 string def\n"
	"8 1 scale\n"
	"8 1 8\n"
	"[8 0 0 1 0 0]\n"
	"{currentfile picstr readhexstring pop}\n"
	"false 3\n"
	"colorimage\n";
    expected += std::string(48, 'f') + "\n";
    expected += "grestore\n";
    EXPECT_EQ(Written(pixels, 8, 1, 3), expected);
}

TEST(EpsLayout, FourHundredSquareHasFiveHundredFullPreviewLines) {
    std::vector<unsigned char> pixels(400 * 400, 0);
    for (size_t i = 0; i < pixels.size(); i += 3) {
	pixels[i] = 200;	// every third pixel bright: bytes vary
    }
    std::string text = Written(pixels, 400, 400, 1);
    std::vector<std::string> lines = Lines(text);
    // 160000 pixels at 8 per byte are 20000 bytes, and at 40 bytes per line exactly 500 lines, so
    // no partial line follows.
    EXPECT_EQ(lines[4], "%%BeginPreview: 400 400 1 500");
    std::vector<std::string> preview = PreviewLines(text);
    ASSERT_EQ(preview.size(), 500u);
    for (const std::string &line : preview) {
	ASSERT_EQ(line.size(), 81u);
	ASSERT_EQ(line[0], '%');
    }
    // Pixels 0, 3, 6 give 1001 0010; 9, 12, 15 give 0100 1001; 18, 21 ...
    EXPECT_EQ(preview[0].substr(0, 7), "%924924");
    EXPECT_EQ(lines[5 + 500], "%%EndPreview");
    EXPECT_EQ(lines[5 + 501], "gsave");
}

// Bits follow the buffer (bottom row first) straight across the row end.
TEST(EpsLayout, FourByTwoGreyIsOnePreviewByteInBufferOrder) {
    // Bright is 1 and the first pixel is the top bit: 1001 from the first row and 0111 from the
    // second make 97. Rows padded to whole bytes would give two bytes, 90 and 70.
    std::vector<unsigned char> pixels = {255, 0, 0, 255, 0, 255, 255, 128};
    std::string text = Written(pixels, 4, 2, 1);
    std::vector<std::string> lines = Lines(text);
    EXPECT_EQ(lines[4], "%%BeginPreview: 4 2 1 0");
    EXPECT_EQ(PreviewLines(text), std::vector<std::string>{"%97"});
    EXPECT_EQ(DataLines(text), std::vector<std::string>{"ff0000ff00ffff80"});
    EXPECT_NE(text.find("\n/picstr 4 string def\n4 2 scale\n4 2 8\n"
	    "[4 0 0 2 0 0]\n{currentfile picstr readhexstring pop}\n"
	    "false 1\ncolorimage\n"), std::string::npos);
}

struct ThresholdCase {
    std::vector<unsigned char> pixel;
    int bright;
};

TEST(EpsLayout, BrightnessThresholds) {
    // For greys the cut lies between 127 and 128. Red and blue together stay dark although their
    // plain average is 170, while green alone is bright, so the components are weighted.
    const ThresholdCase cases[] = {
	{{127}, 0}, {{128}, 1}, {{0}, 0}, {{255}, 1},
	{{127, 127, 127}, 0},	// the weighted sum is exactly 127.0
	{{128, 128, 128}, 1},
	{{255, 0, 0}, 0}, {{0, 255, 0}, 1}, {{0, 0, 255}, 0},
	{{255, 0, 255}, 0}, {{255, 255, 0}, 1},
    };
    for (const ThresholdCase &c : cases) {
	int components = (int) c.pixel.size();
	// The pixel first, then seven dark ones.
	std::vector<unsigned char> pixels(8 * components, 0);
	std::copy(c.pixel.begin(), c.pixel.end(), pixels.begin());
	// The tested pixel lands in the top bit and the seven dark ones fill the rest of the byte, so
	// the line is %80 or %00.
	std::vector<std::string> preview = PreviewLines(Written(pixels, 8, 1, components));
	ASSERT_EQ(preview.size(), 1u);
	EXPECT_EQ(preview[0], c.bright ? "%80" : "%00")
	    << "pixel of " << components << " components, first "
	    << (int) c.pixel[0];
    }
}

// The last byte's bits past the buffer are 0, and nothing past it is read.
TEST(EpsLayout, PartialLastPreviewByteIsPaddedWithZeros) {
    // Eleven bright pixels are 8 bits plus 3: ff, then 11100000, which is e0.
    std::vector<unsigned char> grey(11, 255);
    EXPECT_EQ(PreviewLines(Written(grey, 11, 1, 1)),
	    std::vector<std::string>{"%ffe0"});
    std::vector<unsigned char> colour(3 * 3, 255);
    EXPECT_EQ(PreviewLines(Written(colour, 3, 1, 3)),
	    std::vector<std::string>{"%e0"});
}

TEST(EpsLayout, LinesBreakAfterFortyBytes) {
    // 41 grey pixels: a full data line and one of a single pixel.
    std::vector<unsigned char> grey(41, 0x5a);
    std::vector<std::string> data = DataLines(Written(grey, 41, 1, 1));
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].size(), 80u);
    EXPECT_EQ(data[1], "5a");

    // 14 colour pixels: 80 digits are 13 pixels and one component more.
    std::vector<unsigned char> colour(14 * 3);
    // Each byte holds its own index, so the digits show where the line broke: hex 27 is byte 39,
    // the fortieth, and 28 and 29 are the last two components of the final pixel.
    for (size_t i = 0; i < colour.size(); i++) {
	colour[i] = (unsigned char) i;
    }
    data = DataLines(Written(colour, 14, 1, 3));
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].substr(0, 8), "00010203");
    EXPECT_EQ(data[0].substr(78), "27");
    EXPECT_EQ(data[1], "2829");

    // 50 preview bytes: one full line with the next "%" and a line of ten.
    std::vector<unsigned char> many(400, 255);
    std::vector<std::string> preview = PreviewLines(Written(many, 400, 1, 1));
    ASSERT_EQ(preview.size(), 2u);
    EXPECT_EQ(preview[0], "%" + std::string(80, 'f'));
    EXPECT_EQ(preview[1], "%" + std::string(20, 'f'));
}

TEST(EpsLayout, EmptyImageEndsThePreviewAtOnce) {
    std::string text = Written({}, 0, 5, 3);
    std::vector<std::string> lines = Lines(text);
    EXPECT_EQ(lines[4], "%%BeginPreview: 0 5 1 0");
    EXPECT_EQ(lines[5], "%%EndPreview");
    // With grestore directly after colorimage there is no data line, not even an empty one.
    EXPECT_EQ(lines[lines.size() - 2], "colorimage");
    EXPECT_EQ(lines.back(), "grestore");
}

TEST(EpsFile, WritesTheStreamFormAndReportsOpenFailure) {
    // mkdtemp writes the generated name over the Xs, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/pelm_eps_testXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string name = std::string(dir) + "/shot.eps";
    std::vector<unsigned char> pixels = {1, 2, 3, 250, 251, 252};

    ASSERT_EQ(PelmEpsWriteFile(name.c_str(), pixels.data(), 2, 1, 3), PELM_EPS_OK);
    FILE *in = fopen(name.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::string got;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), in)) > 0) {
	got.append(buffer, n);
    }
    fclose(in);
    EXPECT_EQ(got, Written(pixels, 2, 1, 3));
    unlink(name.c_str());

    std::string missing = std::string(dir) + "/no/such/dir/shot.eps";
    EXPECT_EQ(PelmEpsWriteFile(missing.c_str(), pixels.data(), 2, 1, 3),
	    PELM_EPS_CANT_OPEN);
    struct stat st;
    EXPECT_NE(stat(missing.c_str(), &st), 0);
    rmdir(dir);
}

// Output that cannot be flushed must not be reported as written.
TEST(EpsFile, FailedCloseIsStatusOne) {
    // Opening /dev/full succeeds and writing to it fails with ENOSPC, which is why the expected
    // status is PELM_EPS_FAILED and not PELM_EPS_CANT_OPEN.
    if (access("/dev/full", W_OK) != 0) {
	GTEST_SKIP() << "no /dev/full";
    }
    std::vector<unsigned char> pixels(8 * 3, 255);
    EXPECT_EQ(PelmEpsWriteFile("/dev/full", pixels.data(), 8, 1, 3), PELM_EPS_FAILED);
}

// A write cut short (here by a file-size limit, EFBIG, in a child) is a
// failure, and the snapshot that was there stays whole.
TEST(EpsFile, FailedWriteKeepsTheOldFile) {
    char dir[] = "/tmp/pelm_eps_testXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string name = std::string(dir) + "/shot.eps";
    FILE *old = fopen(name.c_str(), "wb");
    ASSERT_NE(old, nullptr);
    fputs("old snapshot\n", old);
    fclose(old);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
	// By default SIGXFSZ kills the process; when it is ignored, the write returns EFBIG instead.
	signal(SIGXFSZ, SIG_IGN);
	struct rlimit limit = {8192, 8192};
	setrlimit(RLIMIT_FSIZE, &limit);
	// 120000 bytes of pixels give 240000 hex digits, far past the 8192-byte limit.
	std::vector<unsigned char> pixels(200 * 200 * 3, 128);
	// _exit hands the status to the parent without running exit handlers or flushing stdio buffers
	// copied from the parent.
	_exit(PelmEpsWriteFile(name.c_str(), pixels.data(), 200, 200, 3));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), PELM_EPS_FAILED);

    std::vector<std::string> left;
    DIR *d = opendir(dir);
    ASSERT_NE(d, nullptr);
    while (struct dirent *e = readdir(d)) {
	if (e->d_name[0] != '.') {
	    left.push_back(e->d_name);
	}
    }
    closedir(d);
    EXPECT_EQ(left, std::vector<std::string>{"shot.eps"});
    FILE *in = fopen(name.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    char text[64] = {0};
    size_t n = fread(text, 1, sizeof(text) - 1, in);
    fclose(in);
    EXPECT_EQ(std::string(text, n), "old snapshot\n");
    unlink(name.c_str());
    rmdir(dir);
}

} // namespace
