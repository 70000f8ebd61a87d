// The image-file reader and writer through their C interface.  Fixtures
// are encoded here by libpng and libjpeg themselves, so every colour
// type, depth, interlacing and JPEG colour space is covered exactly.

#include "image_file.h"
#include "image_file_internal.h"

#include <gtest/gtest.h>

#include <png.h>
#include <jpeglib.h>

#include <zlib.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// One decode result copied out of the C struct, so tests can compare vectors and strings after the
// reader's buffer is gone. The defaults read as a refusal without a code.
struct Decoded {
    int status = -1;
    const char *code = nullptr;
    std::string message;
    int width = 0, height = 0, channels = 0;
    Bytes pixels;
};

// Runs the size-limited memory reader and settles ownership: on success the pixels are copied and
// the reader's buffer is released with free(), so callers never hold it. On failure there is
// nothing to free, which the null check confirms.
Decoded decode(const Bytes &bytes, size_t limit = RUVEX_IMAGE_MAX_BYTES)
{
    Decoded d;
    // Left uninitialised, so the null and zero checks in the failure branch depend on the reader
    // clearing the struct itself.
    RuvexImage image;
    char message[300] = "";
    d.status = ruvexImageReadMemoryLimited(bytes.data(), bytes.size(), limit, &image, message,
                                           sizeof(message), &d.code);
    d.message = message;
    if (d.status == 0) {
        d.width = image.width;
        d.height = image.height;
        d.channels = image.channels;
        d.pixels.assign(image.pixels,
                        image.pixels + (size_t) image.width * image.height * image.channels);
        free(image.pixels);
    } else {
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.width, 0);
    }
    return d;
}

// A file that cannot be opened gives an empty vector, not an error, so callers see it as a
// mismatch or a refused decode.
Bytes fileBytes(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is flushed and closed when the function returns, so the bytes can be read back at
// once. On a FIFO that close is also what gives the reader its end of file.
void writeFile(const std::string &name, const Bytes &bytes)
{
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize) bytes.size());
}

// The process id keeps test processes that run side by side from overwriting each other's files.
std::string scratch(const char *name)
{
    return testing::TempDir() + "ruvex_image_" + std::to_string(getpid()) + "_" + name;
}

// ---- encoders --------------------------------------------------------------

struct PngSpec {
    // Field order matters: the tests fill this struct with positional braces, such as {w, h, type,
    // 8, 0, rows, {}, {}}.
    int width, height, colorType, depth, interlace;
    Bytes rows;                 // packed rows of the file's own samples
    std::vector<png_color> palette;
    Bytes trns;                 // palette alphas, or a grey / RGB 16-bit key
};

// libpng's write callback. The io pointer is the Bytes that encodePng registers, so the file grows
// in memory.
void pngAppend(png_structp png, png_bytep data, png_size_t length)
{
    Bytes *out = static_cast<Bytes *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Encodes the samples as given, with no conversion. The height must not be zero and rows must hold
// the same number of bytes for each line, because the stride is worked out from the two.
Bytes encodePng(const PngSpec &spec)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << "libpng could not encode the fixture";
        png_destroy_write_struct(&png, &info);
        return Bytes();
    }
    png_set_write_fn(png, &out, pngAppend, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.depth, spec.colorType, spec.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) {
        png_set_PLTE(png, info, spec.palette.data(), (int) spec.palette.size());
    }
    if (!spec.trns.empty()) {
        if (spec.colorType == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, spec.trns.data(), (int) spec.trns.size(), nullptr);
        } else {
            png_color_16 key = {};
            // Each key sample is two bytes, high byte first: {0, 7} gives 0 << 8 | 7 = 7. Green
            // and blue come from the next two pairs and are 0 when those are absent, as for a grey
            // key.
            key.gray = (png_uint_16) (spec.trns[0] << 8 | spec.trns[1]);
            key.red = key.gray;
            key.green = (png_uint_16) (spec.trns.size() > 2 ? spec.trns[2] << 8 | spec.trns[3] : 0);
            key.blue = (png_uint_16) (spec.trns.size() > 4 ? spec.trns[4] << 8 | spec.trns[5] : 0);
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    png_write_info(png, info);
    // Dividing the total avoids working out the packing again for each depth: three rows of five
    // 1-bit pixels take 3 bytes, so the stride is 1.
    size_t stride = spec.rows.size() / (size_t) spec.height;
    std::vector<png_bytep> rows((size_t) spec.height);
    for (int y = 0; y < spec.height; y++) {
        rows[(size_t) y] = const_cast<png_bytep>(spec.rows.data() + (size_t) y * stride);
    }
    // png_write_image makes all the Adam7 passes itself, so interlaced fixtures hand over the same
    // full rows as plain ones.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// "in" is the colour space of pixels and "file" the one stored; libjpeg converts between them. The
// last three fields have defaults, so a positional initialiser may stop after pixels.
struct JpegSpec {
    int width, height, components;
    J_COLOR_SPACE in, file;
    Bytes pixels;
    int quality = 90;
    bool progressive = false;
    bool adobe = true;          // for CMYK: write Adobe's marker
};

// The order of the set-up calls matters. jpeg_set_defaults needs in_color_space and picks a file
// colour space of its own, jpeg_set_colorspace then replaces that choice, and the progressive
// script is built from the final components. A libjpeg error here ends the process, since
// jpeg_std_error's default handler exits.
Bytes encodeJpeg(const JpegSpec &spec)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // With a null buffer and zero size, libjpeg allocates the output with malloc and enlarges it
    // as needed. It does not belong to cinfo, so it outlives jpeg_destroy_compress and must be
    // freed by hand below.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = (JDIMENSION) spec.width;
    cinfo.image_height = (JDIMENSION) spec.height;
    cinfo.input_components = spec.components;
    cinfo.in_color_space = spec.in;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, spec.file);
    jpeg_set_quality(&cinfo, spec.quality, TRUE);
    if (spec.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    // Must come after jpeg_set_colorspace, which sets this flag again for the colour space chosen
    // and turns it on for CMYK.
    if (!spec.adobe) {
        cinfo.write_Adobe_marker = FALSE;
    }
    jpeg_start_compress(&cinfo, TRUE);
    size_t stride = (size_t) spec.width * (size_t) spec.components;
    // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(spec.pixels.data() + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    free(buffer);
    return out;
}

// Repeatable pseudo-random bytes, not a slope: a linear congruential generator in wrapping
// unsigned arithmetic, of which bits 16 to 23 are kept. With seed 3 the first state is 3310558080,
// which gives the byte 83. The same count and seed give the same bytes on each call.
Bytes ramp(size_t count, unsigned seed)
{
    Bytes b(count);
    for (size_t i = 0; i < count; i++) {
        seed = seed * 1103515245u + 12345u;
        b[i] = (unsigned char) (seed >> 16);
    }
    return b;
}

// Red rises with x, green with y, and blue follows the diagonal, so lossy coding stays close to
// the source. At 40 x 24 red ends at 39 * 255 / 40 = 248 and blue runs from 105 to 167, so nothing
// wraps.
Bytes smoothRgb(int width, int height)
{
    Bytes b;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            b.push_back((unsigned char) (x * 255 / width));
            b.push_back((unsigned char) (y * 255 / height));
            b.push_back((unsigned char) (128 + (x - y)));
        }
    }
    return b;
}

// Neither 23 nor 17 is a multiple of 8, so the right and bottom edges end in partly filled blocks.
// It decodes to 23 * 17 * 3 = 1173 bytes, the figure the limit test uses.
Bytes smallJpeg()
{
    return encodeJpeg({23, 17, 3, JCS_RGB, JCS_YCbCr, smoothRgb(23, 17)});
}

PngSpec smallPngSpec()
{
    return {7, 5, PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, ramp(7 * 5 * 3, 3), {}, {}};
}

// ---- PNG -------------------------------------------------------------------

// Every colour type and depth, interlaced or not: the 8-bit samples a
// viewer shows, rows top first.
TEST(ImageFileRead, PngColourTypesAndDepths) {
    // Five pixels fill no whole number of bytes at 1, 2 or 4 bits (5, 10 and 20 bits), so each
    // packed row ends in padding that the reader must skip.
    const int w = 5, h = 3;
    struct Case {
        const char *what;
        PngSpec spec;
        int channels;
        Bytes expected;
    };
    std::vector<Case> cases;

    Bytes grey8 = ramp(w * h, 1);
    cases.push_back({"grey 8", {w, h, PNG_COLOR_TYPE_GRAY, 8, 0, grey8, {}, {}}, 1, grey8});

    // 1-, 2- and 4-bit grey: rows packed high bits first, each row whole bytes.
    for (int depth : {1, 2, 4}) {
        Bytes rows, expected;
        int max = (1 << depth) - 1;
        for (int y = 0; y < h; y++) {
            unsigned acc = 0;
            int bits = 0;
            for (int x = 0; x < w; x++) {
                int v = (x + 2 * y) % (max + 1);
                // Exact for these depths, since 255 divides by 1, 3 and 15: a 2-bit sample of 2
                // becomes 2 * 255 / 3 = 170.
                expected.push_back((unsigned char) (v * 255 / max));
                acc = acc << depth | (unsigned) v;
                bits += depth;
                // The depths used here all divide 8, so the count lands on 8 exactly and no sample
                // straddles two bytes.
                if (bits == 8) {
                    rows.push_back((unsigned char) acc);
                    acc = 0;
                    bits = 0;
                }
            }
            if (bits > 0) {
                // Moves the leftover samples to the high end of the last byte: at 1 bit five bits
                // remain and shift by 3, at 2 bits two remain and shift by 6.
                rows.push_back((unsigned char) (acc << (8 - bits)));
            }
        }
        cases.push_back({depth == 1 ? "grey 1" : depth == 2 ? "grey 2" : "grey 4",
                         {w, h, PNG_COLOR_TYPE_GRAY, depth, 0, rows, {}, {}}, 1, expected});
    }

    // 16-bit samples b * 257 (+ 100, which rounds back to b) scale to b.
    Bytes rgb8 = ramp(w * h * 3, 2), rgb16;
    for (size_t i = 0; i < rgb8.size(); i++) {
        // The added 100 tells scaling from dropping the low byte. For b = 200 the sample is 51500:
        // its high byte is 201, but 51500 / 257 is about 200.4 and rounds to 200.
        unsigned v = rgb8[i] * 257u + (i % 2 ? 100u : 0u);
        // Only b = 255 with the added 100 gets here; the cap of 65535 still scales to 255.
        if (v > 65535) {
            v = 65535;
        }
        rgb16.push_back((unsigned char) (v >> 8));
        rgb16.push_back((unsigned char) v);
    }
    cases.push_back({"rgb 16", {w, h, PNG_COLOR_TYPE_RGB, 16, 0, rgb16, {}, {}}, 3, rgb8});
    cases.push_back({"rgb 8", {w, h, PNG_COLOR_TYPE_RGB, 8, 0, rgb8, {}, {}}, 3, rgb8});
    cases.push_back({"rgb 8 interlaced", {w, h, PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_ADAM7, rgb8,
                                          {}, {}}, 3, rgb8});

    Bytes ga = ramp(w * h * 2, 4), rgba = ramp(w * h * 4, 5);
    cases.push_back({"grey alpha", {w, h, PNG_COLOR_TYPE_GRAY_ALPHA, 8, 0, ga, {}, {}}, 2, ga});
    cases.push_back({"rgba", {w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, 0, rgba, {}, {}}, 4, rgba});
    cases.push_back({"rgba interlaced", {w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_ADAM7,
                                         rgba, {}, {}}, 4, rgba});

    // A palette of 3 colours, with and without alphas for the first two.
    std::vector<png_color> palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    Bytes indices, rgbOfIndex, rgbaOfIndex;
    for (int i = 0; i < w * h; i++) {
        int k = (i * 7) % 3;
        indices.push_back((unsigned char) k);
        const png_color &c = palette[(size_t) k];
        rgbOfIndex.insert(rgbOfIndex.end(), {c.red, c.green, c.blue});
        // The third colour expects alpha 255 because the tRNS chunk of the case below lists only
        // two alphas, and PNG treats palette entries past its end as opaque.
        rgbaOfIndex.insert(rgbaOfIndex.end(),
                           {c.red, c.green, c.blue, (unsigned char) (k == 0 ? 0 : k == 1 ? 99 : 255)});
    }
    cases.push_back({"palette", {w, h, PNG_COLOR_TYPE_PALETTE, 8, 0, indices, palette, {}}, 3,
                     rgbOfIndex});
    cases.push_back({"palette tRNS", {w, h, PNG_COLOR_TYPE_PALETTE, 8, 0, indices, palette, {0, 99}},
                     4, rgbaOfIndex});

    // A grey key: that grey becomes transparent.
    Bytes greyKeyed, greyKeyedExpected;
    for (int i = 0; i < w * h; i++) {
        unsigned char v = (unsigned char) (i % 3 == 0 ? 7 : 200);
        greyKeyed.push_back(v);
        greyKeyedExpected.insert(greyKeyedExpected.end(), {v, (unsigned char) (v == 7 ? 0 : 255)});
    }
    // The key {0, 7} is the 16-bit value 7. It adds an alpha channel, so a one-channel file is
    // expected back with two: (7, 0) for the keyed grey and (200, 255) for the other.
    cases.push_back({"grey tRNS", {w, h, PNG_COLOR_TYPE_GRAY, 8, 0, greyKeyed, {}, {0, 7}}, 2,
                     greyKeyedExpected});

    for (const Case &c : cases) {
        Decoded d = decode(encodePng(c.spec));
        ASSERT_EQ(d.status, 0) << c.what << ": " << d.message;
        EXPECT_EQ(d.width, w) << c.what;
        EXPECT_EQ(d.height, h) << c.what;
        EXPECT_EQ(d.channels, c.channels) << c.what;
        EXPECT_EQ(d.pixels, c.expected) << c.what;
    }
}

// ---- JPEG ------------------------------------------------------------------

// Grey stays one channel; a progressive file holds the same coefficients
// as its baseline twin, so it decodes to the same bytes.
TEST(ImageFileRead, JpegGreyColourAndProgressive) {
    Bytes rgb = smoothRgb(40, 24), grey(40 * 24);
    for (size_t i = 0; i < grey.size(); i++) {
        grey[i] = rgb[3 * i];
    }
    Decoded baseline = decode(encodeJpeg({40, 24, 3, JCS_RGB, JCS_YCbCr, rgb}));
    JpegSpec progressive = {40, 24, 3, JCS_RGB, JCS_YCbCr, rgb};
    progressive.progressive = true;
    Decoded prog = decode(encodeJpeg(progressive));
    Decoded g = decode(encodeJpeg({40, 24, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, grey}));
    // Stored as RGB, this file skips the YCbCr conversion and the chroma subsampling that comes
    // with it, so its pixels can be held against the source with a small tolerance.
    Decoded rgbFile = decode(encodeJpeg({40, 24, 3, JCS_RGB, JCS_RGB, rgb}));

    ASSERT_EQ(baseline.status, 0) << baseline.message;
    ASSERT_EQ(prog.status, 0) << prog.message;
    ASSERT_EQ(g.status, 0) << g.message;
    ASSERT_EQ(rgbFile.status, 0) << rgbFile.message;
    EXPECT_EQ(baseline.channels, 3);
    EXPECT_EQ(g.channels, 1);
    EXPECT_EQ(rgbFile.channels, 3);
    EXPECT_EQ(prog.pixels, baseline.pixels);
    // Lossy, but close to the source everywhere (a smooth picture at 90).
    int worst = 0;
    for (size_t i = 0; i < rgb.size(); i++) {
        worst = std::max(worst, std::abs(rgbFile.pixels[i] - rgb[i]));
    }
    EXPECT_LE(worst, 12);
    // worst carries over from the colour loop, so the second check bounds the larger of the two
    // errors.
    for (size_t i = 0; i < grey.size(); i++) {
        worst = std::max(worst, std::abs(g.pixels[i] - grey[i]));
    }
    EXPECT_LE(worst, 12);
}

// CMYK becomes RGB; with Adobe's marker the inks are stored inverted.
TEST(ImageFileRead, JpegCmykToRgb) {
    struct Case {
        const char *what;
        unsigned char cmyk[4];
        bool adobe;
        J_COLOR_SPACE file;
        unsigned char rgb[3];
    };
    // In Adobe's inverted form 255 means no ink, so {255, 0, 0, 255} is full magenta and yellow
    // without black: red. In the plain form 255 is full ink, so {255, 0, 255, 0} is cyan and
    // yellow: green.
    const Case cases[] = {
        {"Adobe red", {255, 0, 0, 255}, true, JCS_CMYK, {255, 0, 0}},
        {"Adobe YCCK half grey", {127, 127, 127, 255}, true, JCS_YCCK, {127, 127, 127}},
        {"Adobe black", {255, 255, 255, 0}, true, JCS_CMYK, {0, 0, 0}},
        {"plain green", {255, 0, 255, 0}, false, JCS_CMYK, {0, 255, 0}},
        {"plain white", {0, 0, 0, 0}, false, JCS_CMYK, {255, 255, 255}},
    };
    for (const Case &c : cases) {
        JpegSpec spec = {16, 16, 4, JCS_CMYK, c.file, Bytes()};
        for (int i = 0; i < 16 * 16; i++) {
            spec.pixels.insert(spec.pixels.end(), c.cmyk, c.cmyk + 4);
        }
        spec.quality = 100;
        spec.adobe = c.adobe;
        Decoded d = decode(encodeJpeg(spec));
        ASSERT_EQ(d.status, 0) << c.what << ": " << d.message;
        // Has to stop the test: the index below reaches (8 * 16 + 8) * 3 = 408, past the 256 bytes
        // that a one-channel result would hold.
        ASSERT_EQ(d.channels, 3) << c.what;
        for (int k = 0; k < 3; k++) {
            // Any pixel would do, as the picture is one flat colour; this one is at (8, 8). The
            // tolerance of 3 leaves room for rounding in the JPEG transform and the colour
            // conversion.
            EXPECT_NEAR(d.pixels[(size_t) (8 * 16 + 8) * 3 + k], c.rgb[k], 3) << c.what << " " << k;
        }
    }
}

// ---- refusals --------------------------------------------------------------

bool isCode(const char *code, const char *word)
{
    // A missing code counts as a mismatch, so a refusal that sets none fails the expectation
    // instead of crashing in strcmp.
    return code != nullptr && std::strcmp(code, word) == 0;
}

// Every prefix of a file: refused as corrupt (or, too short to know, as not
// an image), never read past; a JPEG cut after its last scan still reads.
TEST(ImageFileRead, EveryTruncationIsRefused) {
    Bytes png = encodePng(smallPngSpec());
    Decoded whole = decode(png);
    ASSERT_EQ(whole.status, 0);
    // libpng stops after the image data: only the IEND chunk may be lost.
    for (size_t n = 0; n + 12 < png.size(); n++) {
        Bytes cut(png.begin(), png.begin() + (long) n);
        Decoded d = decode(cut);
        EXPECT_EQ(d.status, -1) << n;
        EXPECT_TRUE(isCode(d.code, n < 4 ? "FORMAT" : "CORRUPT")) << n << ": " << d.message;
    }

    Bytes jpeg = smallJpeg();
    Decoded full = decode(jpeg);
    ASSERT_EQ(full.status, 0);
    size_t refused = 0;
    for (size_t n = 0; n < jpeg.size(); n++) {
        Bytes cut(jpeg.begin(), jpeg.begin() + (long) n);
        Decoded d = decode(cut);
        if (d.status == 0) {
            // The end marker is two bytes, so only the prefixes of size - 2 and size - 1 may
            // decode, and they must give the full picture.
            EXPECT_GE(n, jpeg.size() - 2) << "only the end marker may be missing";
            EXPECT_EQ(d.pixels, full.pixels);
            continue;
        }
        refused++;
        EXPECT_TRUE(isCode(d.code, n < 3 ? "FORMAT" : "CORRUPT")) << n << ": " << d.message;
    }
    // Keeps the loop from passing by accepting too much: at most two of the prefixes may have been
    // read.
    EXPECT_GE(refused, jpeg.size() - 2);
}

// A header may claim any size: refused before anything of that size exists.
TEST(ImageFileRead, ClaimedSizesOverTheLimit) {
    // A PNG IHDR claiming 2^31-1 square, its checksum right.
    Bytes png = encodePng(smallPngSpec());
    const unsigned char side[4] = {0x7f, 0xff, 0xff, 0xff};
    // After the 8-byte signature and the 4-byte length, the IHDR type is at 12, the width at 16
    // and the height at 20, both high byte first. The checksum at 29 covers the type and 13 data
    // bytes, hence 17 bytes from 12. Without a new checksum the file could be refused as corrupt
    // before its size is judged.
    std::memcpy(&png[16], side, 4);
    std::memcpy(&png[20], side, 4);
    unsigned long crc = crc32(0, &png[12], 17);
    for (int i = 0; i < 4; i++) {
        png[29 + (size_t) i] = (unsigned char) (crc >> (24 - 8 * i));
    }
    Decoded d = decode(png);
    EXPECT_EQ(d.status, -1);
    EXPECT_TRUE(isCode(d.code, "TOOLARGE")) << d.message;
    // The product is about 1.38e19, more than a signed 64-bit integer holds, so the size check has
    // to cope with that as well as with the limit.
    EXPECT_EQ(d.message, "the image is 2147483647 x 2147483647 pixels of 3 bytes: more than the "
                         "limit of 1073741824 bytes");

    // A JPEG frame header claiming 65500 x 65500.
    Bytes jpeg = smallJpeg();
    size_t sof = 0;
    // Finds the baseline frame header, FF C0. Its precision is at offset 4, its height at 5 and 6
    // and its width at 7 and 8; the bound i + 9 keeps all of these inside the file.
    for (size_t i = 2; i + 9 < jpeg.size(); i++) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    }
    ASSERT_NE(sof, 0u);
    // 0xFFDC is 65500, the largest side libjpeg accepts, so the refusal has to come from the byte
    // limit: 65500 * 65500 * 3 is about 12.9 billion.
    jpeg[sof + 5] = 0xFF;
    jpeg[sof + 6] = 0xDC;
    jpeg[sof + 7] = 0xFF;
    jpeg[sof + 8] = 0xDC;
    d = decode(jpeg);
    EXPECT_EQ(d.status, -1);
    EXPECT_TRUE(isCode(d.code, "TOOLARGE")) << d.message;

    // 12-bit samples: a JPEG kind the 8-bit library does not decode.
    Bytes twelve = smallJpeg();
    // The offset found in the other copy still holds, because smallJpeg() encodes the same input
    // in the same way each time.
    twelve[sof + 4] = 12;
    d = decode(twelve);
    EXPECT_TRUE(isCode(d.code, "FORMAT")) << d.message;
    EXPECT_EQ(d.message, "unsupported JPEG data (Unsupported JPEG data precision 12)");

    // The limit itself is allowed; one byte more is not.
    Bytes small = encodePng(smallPngSpec());
    EXPECT_EQ(decode(small, 7 * 5 * 3).status, 0);
    d = decode(small, 7 * 5 * 3 - 1);
    EXPECT_TRUE(isCode(d.code, "TOOLARGE")) << d.message;
    d = decode(smallJpeg(), 23 * 17 * 3 - 1);
    EXPECT_TRUE(isCode(d.code, "TOOLARGE")) << d.message;
}

// A progressive file of repeated scans: each costs a pass over the image,
// so past 500 the file is refused rather than decoded for minutes.
TEST(ImageFileRead, JpegScanCountIsLimited) {
    JpegSpec spec = {64, 64, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, ramp(64 * 64, 12)};
    spec.progressive = true;
    Bytes jpeg = encodeJpeg(spec);
    size_t last = 0;
    // The last FF DA starts the final scan: inside scan data an FF byte is followed by a stuffed
    // 00, so the pair cannot turn up there by chance.
    for (size_t i = 0; i + 1 < jpeg.size(); i++) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
            last = i;
        }
    }
    ASSERT_NE(last, 0u);
    // The scan's header and data without the two-byte end marker. Huffman tables stay in force
    // until replaced, so copies of the scan need none of their own.
    Bytes scan(jpeg.begin() + (long) last, jpeg.end() - 2);
    for (int copies : {400, 600}) {
        Bytes repeated(jpeg.begin(), jpeg.end() - 2);
        for (int k = 0; k < copies; k++) {
            repeated.insert(repeated.end(), scan.begin(), scan.end());
        }
        // The end marker goes back on, so the file is complete and the 600-copy case is refused
        // for its scan count, not as cut short.
        repeated.insert(repeated.end(), {0xFF, 0xD9});
        Decoded d = decode(repeated);
        if (copies == 400) {
            EXPECT_EQ(d.status, 0) << d.message;
        } else {
            EXPECT_TRUE(isCode(d.code, "CORRUPT")) << d.message;
            EXPECT_EQ(d.message, "corrupt JPEG data (more than 500 scans)");
        }
    }
}

// Each byte of a file changed in turn: a result or a refusal with a code,
// and a one-line message.
TEST(ImageFileRead, DamagedBytesGiveAnImageOrACode) {
    const char *words[] = {"FORMAT", "CORRUPT", "TOOLARGE", "NOMEM"};
    for (const Bytes &original : {encodePng(smallPngSpec()), smallJpeg()}) {
        for (size_t i = 0; i < original.size(); i++) {
            Bytes damaged = original;
            damaged[i] ^= (unsigned char) (0x5A + i);
            Decoded d = decode(damaged);
            if (d.status == 0) {
                EXPECT_EQ(d.pixels.size(), (size_t) d.width * d.height * d.channels);
                continue;
            }
            bool known = false;
            for (const char *w : words) {
                known = known || isCode(d.code, w);
            }
            EXPECT_TRUE(known) << i << ": " << (d.code ? d.code : "(none)");
            EXPECT_FALSE(d.message.empty()) << i;
            EXPECT_EQ(d.message.find('\n'), std::string::npos) << i;
        }
    }
}

TEST(ImageFileRead, NotAnImageAndSmallMessageBuffers) {
    const char *code = nullptr;
    RuvexImage image;
    char tiny[8];
    const unsigned char gif[] = "GIF89a....";
    EXPECT_EQ(ruvexImageReadMemory(gif, sizeof(gif), &image, tiny, sizeof(tiny), &code), -1);
    EXPECT_STREQ(code, "FORMAT");
    // Seven characters and the terminator fill the 8-byte buffer: a long message is cut, but still
    // ends properly.
    EXPECT_STREQ(tiny, "not a P");
    // No data, no message buffer and no place for the code: the call must still refuse and clear
    // the image.
    EXPECT_EQ(ruvexImageReadMemory(nullptr, 0, &image, nullptr, 0, nullptr), -1);
    EXPECT_EQ(image.pixels, nullptr);
}

// The fuzzer's seeds (png_*, jpeg_*: each reads) and regression inputs (each
// reads or is refused with a code), in every build.
TEST(ImageFileRead, FuzzCorpus) {
    const char *source = getenv("RUVEX_SOURCE_DIR");
    std::string dir = std::string(source != nullptr ? source : ".") + "/tests/fuzz/corpus/image";
    DIR *d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr) << dir;
    int seeds = 0;
    while (struct dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name[0] == '.') {
            continue;
        }
        Decoded image = decode(fileBytes(dir + "/" + name));
        // rfind with position 0 only tests whether the name starts with the prefix.
        bool seed = name.rfind("png_", 0) == 0 || name.rfind("jpeg_", 0) == 0;
        if (seed) {
            seeds++;
            EXPECT_EQ(image.status, 0) << name << ": " << image.message;
        } else if (image.status != 0) {
            EXPECT_NE(image.code, nullptr) << name;
        }
    }
    closedir(d);
    // A lower bound, so a corpus directory that has lost its seeds cannot pass by having nothing
    // to read.
    EXPECT_GE(seeds, 10);
}

// ---- files -----------------------------------------------------------------

TEST(ImageFileRead, FilesAndPipes) {
    Bytes png = encodePng(smallPngSpec());
    std::string name = scratch("read.png");
    writeFile(name, png);
    RuvexImage image;
    char message[200];
    const char *code = nullptr;
    ASSERT_EQ(ruvexImageReadFile(name.c_str(), &image, message, sizeof(message), &code), 0)
        << message;
    EXPECT_EQ(Bytes(image.pixels, image.pixels + 7 * 5 * 3), decode(png).pixels);
    free(image.pixels);
    std::remove(name.c_str());

    // A pipe has no size to ask: read until its end.
    std::string fifo = scratch("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // 180000 pseudo-random bytes hardly compress, so the file is larger than a Linux pipe normally
    // holds and the reader has to take it in several reads.
    Bytes big = encodePng({300, 200, PNG_COLOR_TYPE_RGB, 8, 0, ramp(300 * 200 * 3, 9), {}, {}});
    // Opening a FIFO blocks until the other end is opened too, so writer and reader need separate
    // threads. The join comes before the ASSERT because returning with an unjoined std::thread
    // would terminate the process.
    std::thread writer([&] { writeFile(fifo, big); });
    int status = ruvexImageReadFile(fifo.c_str(), &image, message, sizeof(message), &code);
    writer.join();
    ASSERT_EQ(status, 0) << message;
    EXPECT_EQ(image.width, 300);
    free(image.pixels);
    std::remove(fifo.c_str());

    EXPECT_EQ(ruvexImageReadFile(scratch("missing.png").c_str(), &image, message,
                                 sizeof(message), &code), -1);
    EXPECT_STREQ(code, "UNREADABLE");
    EXPECT_STREQ(message, "can't open the file: No such file or directory");
}

// ---- writing ---------------------------------------------------------------

TEST(ImageFileWrite, RoundTripsEveryChannelCountAndFlips) {
    std::string name = scratch("write.png");
    for (int channels = 1; channels <= 4; channels++) {
        const int w = 9, h = 4;
        Bytes pixels = ramp((size_t) w * h * channels, (unsigned) channels);
        char message[200];
        const char *code = nullptr;
        // The second round writes over the file left by the first, so replacing an existing file
        // is covered too.
        for (int flip = 0; flip <= 1; flip++) {
            ASSERT_EQ(ruvexImageWritePNG(name.c_str(), pixels.data(), w, h, channels, flip,
                                         message, sizeof(message), &code), 0) << message;
            Decoded d = decode(fileBytes(name));
            ASSERT_EQ(d.status, 0) << d.message;
            EXPECT_EQ(d.channels, channels);
            Bytes expected = pixels;
            if (flip) {
                size_t stride = (size_t) w * channels;
                for (int y = 0; y < h; y++) {
                    // With four rows, row 0 of the file must be row 3 of the source, row 1 must be
                    // row 2, and so on.
                    std::memcpy(&expected[(size_t) y * stride],
                                &pixels[(size_t) (h - 1 - y) * stride], stride);
                }
            }
            EXPECT_EQ(d.pixels, expected) << channels << " channels, flip " << flip;
        }
    }
    std::remove(name.c_str());
}

TEST(ImageFileWrite, RefusesWhatItCannotWrite) {
    unsigned char pixel[4] = {1, 2, 3, 4};
    std::string name = scratch("refused.png");
    struct Case {
        const unsigned char *pixels;
        int width, height, channels;
        const char *code;
    };
    // pixel holds only 4 bytes, so the large cases must be refused before any sample is read.
    // 32768 * 32768 * 2 is 2^31, twice the limit; the last product falls just short of 2^64.
    const Case cases[] = {
        {nullptr, 1, 1, 1, "FORMAT"}, {pixel, 1, 1, 0, "FORMAT"}, {pixel, 1, 1, 5, "FORMAT"},
        {pixel, 0, 1, 1, "FORMAT"},   {pixel, 1, -1, 1, "FORMAT"},
        {pixel, 32768, 32768, 2, "TOOLARGE"}, {pixel, 2147483647, 2147483647, 4, "TOOLARGE"},
    };
    for (const Case &c : cases) {
        char message[200];
        const char *code = nullptr;
        EXPECT_EQ(ruvexImageWritePNG(name.c_str(), c.pixels, c.width, c.height, c.channels, 0,
                                     message, sizeof(message), &code), -1);
        EXPECT_STREQ(code, c.code) << message;
        EXPECT_NE(access(name.c_str(), F_OK), 0) << "nothing is created";
    }
    char message[200];
    const char *code = nullptr;
    EXPECT_EQ(ruvexImageWritePNG((scratch("nodir") + "/a.png").c_str(), pixel, 1, 1, 1, 0,
                                 message, sizeof(message), &code), -1);
    EXPECT_STREQ(code, "WRITE");
}

// A file-size limit makes the write fail part way: the old file stays and
// no temporary file is left beside it.
TEST(ImageFileWrite, FailedWriteKeepsTheOldFile) {
    std::string dir = scratch("keep");
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    std::string name = dir + "/old.png";
    Bytes old = {'o', 'l', 'd'};
    writeFile(name, old);
    Bytes noise = ramp(128 * 128 * 4, 11);   // does not compress below the limit

    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit limited = saved;
    // Only the soft limit is lowered; the hard limit stays, so the process may raise it again
    // without privileges.
    limited.rlim_cur = 4096;
    // Writing past the limit raises SIGXFSZ, which by default kills the process. Ignored, it lets
    // the write fail with the "File too large" error checked below, so it has to be set before the
    // limit.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    char message[200];
    const char *code = nullptr;
    int status = ruvexImageWritePNG(name.c_str(), noise.data(), 128, 128, 4, 0, message,
                                    sizeof(message), &code);
    // Limit and signal handler are put back before any expectation runs, so that test output and
    // later tests are not held to 4096 bytes.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_EQ(status, -1);
    EXPECT_STREQ(code, "WRITE");
    EXPECT_STREQ(message, "can't write the file: File too large");
    EXPECT_EQ(fileBytes(name), old);
    int entries = 0;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d)) {
            entries += std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0;
        }
        closedir(d);
    }
    // The one entry is old.png; a second would be a temporary file left by the failed write.
    EXPECT_EQ(entries, 1);
    std::remove(name.c_str());
    rmdir(dir.c_str());
}

}  // namespace
