/*
 * image_file_read.cpp --
 *
 *	PNG (libpng) and JPEG (libjpeg-turbo) images decoded straight into
 *	the caller's pixel block, rows top first.  Both libraries report
 *	errors by longjmp: the functions that set the jump point hold only
 *	plain data, and what they allocate is reached through volatile
 *	pointers, so a jump frees exactly what exists.  Neither library may
 *	print or end the process: their error and message hooks are ours.
 */

#include "image_file_internal.h"

#include <errno.h>
#include <limits.h>
#include <setjmp.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace {

/* Where a failure is told back to the caller. */
struct Outcome {
    char *message;
    size_t size;
    const char **code;
};

/* The byte count of a width × height × channels block, if within maxBytes. */
int checkSize(const Outcome &out, uint64_t width, uint64_t height, int channels, size_t maxBytes,
              size_t *bytes)
{
    if (width == 0 || height == 0) {
        return ruvexImageFail(out.message, out.size, out.code, "CORRUPT",
                              "the image is %llu x %llu pixels", (unsigned long long) width,
                              (unsigned long long) height);
    }
    /* Each side is below 2^32 in both formats, so the product cannot wrap. */
    uint64_t total = width * height * (uint64_t) channels;
    if (width > INT_MAX || height > INT_MAX || total > maxBytes) {
        return ruvexImageFail(out.message, out.size, out.code, "TOOLARGE",
                              "the image is %llu x %llu pixels of %d bytes: more than the limit "
                              "of %zu bytes", (unsigned long long) width,
                              (unsigned long long) height, channels, maxBytes);
    }
    *bytes = (size_t) total;
    return 0;
}

/* ---- PNG ---- */

struct PngInput {
    const unsigned char *bytes;
    size_t length;
    size_t offset;
    int truncated;        /* the data ended before libpng was done */
    char error[200];      /* libpng's last error message */
    const char *code;     /* the error code of a failure we raise ourselves */
};

void pngRead(png_structp png, png_bytep data, png_size_t length)
{
    PngInput *input = static_cast<PngInput *>(png_get_io_ptr(png));
    if (length > input->length - input->offset) {
        input->truncated = 1;
        png_error(png, "truncated");
    }
    memcpy(data, input->bytes + input->offset, length);
    input->offset += length;
}

void pngError(png_structp png, png_const_charp text)
{
    PngInput *input = static_cast<PngInput *>(png_get_error_ptr(png));
    snprintf(input->error, sizeof(input->error), "%s", text);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp)
{
}

int readPng(const unsigned char *bytes, size_t length, size_t maxBytes, RuvexImage *image,
            const Outcome &out)
{
    PngInput input;
    memset(&input, 0, sizeof(input));
    input.bytes = bytes;
    input.length = length;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &input, pngError, pngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return ruvexImageFail(out.message, out.size, out.code, "NOMEM",
                              "out of memory for the PNG decoder");
    }
    unsigned char *volatile pixels = nullptr;
    png_bytep *volatile rows = nullptr;
    size_t total = 0;

    if (setjmp(png_jmpbuf(png))) {
        free(rows);
        free(pixels);
        png_destroy_read_struct(&png, &info, nullptr);
        if (input.code != nullptr) {
            return -1;   /* message and code already set */
        }
        if (input.truncated) {
            return ruvexImageFail(out.message, out.size, out.code, "CORRUPT",
                                  "truncated PNG data");
        }
        if (strstr(input.error, "memory") != nullptr) {
            return ruvexImageFail(out.message, out.size, out.code, "NOMEM",
                                  "out of memory reading PNG data (%s)", input.error);
        }
        return ruvexImageFail(out.message, out.size, out.code, "CORRUPT",
                              "corrupt PNG data (%s)", input.error);
    }

    png_set_read_fn(png, &input, pngRead);
    /* The byte limit below is ours; libpng's default cap of a million
     * pixels per side would refuse long thin images within it. */
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    if (depth == 16) {
        png_set_scale_16(png);
    }
    png_set_interlace_handling(png);

    /* Checked before libpng's update, which allocates (and clears) rows. */
    int channels = (colorType & PNG_COLOR_MASK_PALETTE) ? 3
                   : (colorType & PNG_COLOR_MASK_COLOR) ? 3 : 1;
    if ((colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS)) {
        channels++;
    }
    if (checkSize(out, width, height, channels, maxBytes, &total) != 0) {
        input.code = *out.code;
        png_longjmp(png, 1);
    }
    png_read_update_info(png, info);
    if (png_get_channels(png, info) != channels || png_get_bit_depth(png, info) != 8
            || png_get_rowbytes(png, info) != (size_t) width * (size_t) channels) {
        snprintf(input.error, sizeof(input.error), "unexpected sample layout");
        png_longjmp(png, 1);
    }
    pixels = static_cast<unsigned char *>(malloc(total));
    rows = static_cast<png_bytep *>(malloc(sizeof(png_bytep) * height));
    if (pixels == nullptr || rows == nullptr) {
        ruvexImageFail(out.message, out.size, out.code, "NOMEM",
                       "out of memory for %zu bytes of pixels", total);
        input.code = *out.code;
        png_longjmp(png, 1);
    }
    size_t stride = (size_t) width * (size_t) channels;
    for (png_uint_32 y = 0; y < height; y++) {
        rows[y] = pixels + y * stride;
    }
    png_read_image(png, rows);

    free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    image->pixels = pixels;
    image->width = (int) width;
    image->height = (int) height;
    image->channels = channels;
    return 0;
}

/* ---- JPEG ---- */

/* Each scan of a progressive image passes over the whole image, so a
 * small file of repeated scans costs minutes (3000 in 64 KiB: 4 s for a
 * 2048 x 2048 grey image).  Encoders write about 10; libjpeg-turbo's own
 * fuzzing stops at 500. */
const int maxJpegScans = 500;

struct JpegErrors {
    struct jpeg_error_mgr manager;   /* first: libjpeg sees only this */
    struct jpeg_progress_mgr progress;
    jmp_buf jump;
    int truncated;
    int tooManyScans;
};

void jpegErrorExit(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<JpegErrors *>(cinfo->err)->jump, 1);
}

/* Warnings are counted, not printed, except that data ending early is an
 * error: libjpeg would otherwise pad the image with grey and succeed. */
void jpegEmitMessage(j_common_ptr cinfo, int level)
{
    JpegErrors *errors = reinterpret_cast<JpegErrors *>(cinfo->err);
    if (level < 0) {
        if (cinfo->err->msg_code == JWRN_JPEG_EOF) {
            errors->truncated = 1;
            longjmp(errors->jump, 1);
        }
        cinfo->err->num_warnings++;
    }
}

void jpegOutputMessage(j_common_ptr)
{
}

void jpegProgress(j_common_ptr cinfo)
{
    JpegErrors *errors = reinterpret_cast<JpegErrors *>(cinfo->err);
    if (cinfo->is_decompressor
            && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > maxJpegScans) {
        errors->tooManyScans = 1;
        longjmp(errors->jump, 1);
    }
}

int jpegFailure(j_decompress_ptr cinfo, const JpegErrors &errors, const Outcome &out)
{
    char text[JMSG_LENGTH_MAX];

    if (errors.truncated) {
        return ruvexImageFail(out.message, out.size, out.code, "CORRUPT", "truncated JPEG data");
    }
    if (errors.tooManyScans) {
        return ruvexImageFail(out.message, out.size, out.code, "CORRUPT",
                              "corrupt JPEG data (more than %d scans)", maxJpegScans);
    }
    (*cinfo->err->format_message)(reinterpret_cast<j_common_ptr>(cinfo), text);
    switch (cinfo->err->msg_code) {
    case JERR_OUT_OF_MEMORY:
        return ruvexImageFail(out.message, out.size, out.code, "NOMEM",
                              "out of memory reading JPEG data (%s)", text);
    case JERR_NO_BACKING_STORE:
        return ruvexImageFail(out.message, out.size, out.code, "TOOLARGE",
                              "the JPEG decoder needs more memory than the limit allows");
    case JERR_IMAGE_TOO_BIG:
        return ruvexImageFail(out.message, out.size, out.code, "TOOLARGE", "%s", text);
    case JERR_BAD_PRECISION:
    case JERR_CONVERSION_NOTIMPL:
        return ruvexImageFail(out.message, out.size, out.code, "FORMAT",
                              "unsupported JPEG data (%s)", text);
    default:
        return ruvexImageFail(out.message, out.size, out.code, "CORRUPT",
                              "corrupt JPEG data (%s)", text);
    }
}

/* One row of CMYK into RGB.  Adobe's files (and only theirs, in practice)
 * store the inks inverted: 255 means no ink. */
void cmykToRgb(const unsigned char *cmyk, unsigned char *rgb, JDIMENSION width, int inverted)
{
    for (JDIMENSION x = 0; x < width; x++, cmyk += 4, rgb += 3) {
        unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int c = 0; c < 3; c++) {
            unsigned ink = inverted ? cmyk[c] : 255u - cmyk[c];
            rgb[c] = static_cast<unsigned char>((ink * k + 127u) / 255u);
        }
    }
}

int readJpeg(const unsigned char *bytes, size_t length, size_t maxBytes, RuvexImage *image,
             const Outcome &out)
{
    struct jpeg_decompress_struct cinfo;
    JpegErrors errors;
    unsigned char *volatile pixels = nullptr;
    unsigned char *volatile cmykRow = nullptr;
    volatile int channels = 3;   /* volatile: set after the jump point */
    size_t total = 0;

    memset(&errors, 0, sizeof(errors));
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegErrorExit;
    errors.manager.emit_message = jpegEmitMessage;
    errors.manager.output_message = jpegOutputMessage;
    if (setjmp(errors.jump)) {
        int status = jpegFailure(&cinfo, errors, out);
        jpeg_destroy_decompress(&cinfo);
        free(cmykRow);
        free(pixels);
        return status;
    }
    jpeg_create_decompress(&cinfo);
    errors.progress.progress_monitor = jpegProgress;
    cinfo.progress = &errors.progress;
    /* A progressive image holds every coefficient (2 bytes a sample, up to
     * 8 a pixel for CMYK) until its last scan: allow what an image within
     * the limit needs, and no more, before anything is allocated. */
    cinfo.mem->max_memory_to_use = (long) (3 * maxBytes + ((size_t) 16 << 20));
    jpeg_mem_src(&cinfo, bytes, (unsigned long) length);
    jpeg_read_header(&cinfo, TRUE);

    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        cinfo.out_color_space = JCS_GRAYSCALE;
        channels = 1;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        cinfo.out_color_space = JCS_EXT_RGB;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo.out_color_space = JCS_CMYK;
        break;
    default: {
        int components = cinfo.num_components;
        jpeg_destroy_decompress(&cinfo);
        return ruvexImageFail(out.message, out.size, out.code, "FORMAT",
                              "unsupported JPEG colour space (%d components)", components);
    }
    }
    if (checkSize(out, cinfo.image_width, cinfo.image_height, channels, maxBytes, &total) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return -1;
    }
    pixels = static_cast<unsigned char *>(malloc(total));
    if (pixels == nullptr) {
        jpeg_destroy_decompress(&cinfo);
        return ruvexImageFail(out.message, out.size, out.code, "NOMEM",
                              "out of memory for %zu bytes of pixels", total);
    }
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != cinfo.image_width || cinfo.output_height != cinfo.image_height) {
        ERREXIT(&cinfo, JERR_CONVERSION_NOTIMPL);
    }

    size_t stride = (size_t) cinfo.output_width * (size_t) channels;
    if (cinfo.out_color_space == JCS_CMYK) {
        cmykRow = static_cast<unsigned char *>(malloc((size_t) cinfo.output_width * 4));
        if (cmykRow == nullptr) {
            ERREXIT1(&cinfo, JERR_OUT_OF_MEMORY, 0);
        }
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = cmykRow;
            unsigned char *dest = pixels + (size_t) cinfo.output_scanline * stride;
            if (jpeg_read_scanlines(&cinfo, &row, 1) == 1) {
                cmykToRgb(cmykRow, dest, cinfo.output_width, cinfo.saw_Adobe_marker);
            }
        }
    } else {
        /* Several rows a call where the decoder offers them: fewer calls. */
        JSAMPROW rows[16];
        while (cinfo.output_scanline < cinfo.output_height) {
            JDIMENSION count = cinfo.output_height - cinfo.output_scanline;
            if (count > 16) {
                count = 16;
            }
            for (JDIMENSION i = 0; i < count; i++) {
                rows[i] = pixels + (size_t) (cinfo.output_scanline + i) * stride;
            }
            jpeg_read_scanlines(&cinfo, rows, count);
        }
    }
    /* The image is complete: what follows it (up to the end marker) is
     * not read, so a file cut after its last scan still reads. */
    image->pixels = pixels;
    image->width = (int) cinfo.output_width;
    image->height = (int) cinfo.output_height;
    image->channels = channels;
    jpeg_destroy_decompress(&cinfo);
    free(cmykRow);
    return 0;
}

/* The whole file in memory (the decoders' input); NULL on failure. */
unsigned char *readWholeFile(const char *filename, size_t maxBytes, size_t *length,
                             const Outcome &out)
{
    FILE *file = fopen(filename, "rb");
    if (file == nullptr) {
        ruvexImageFail(out.message, out.size, out.code, "UNREADABLE", "can't open the file: %s",
                       strerror(errno));
        return nullptr;
    }
    /* An image within the limit never needs a file twice its size. */
    size_t maxFile = 2 * maxBytes + ((size_t) 1 << 20);
    struct stat st;
    size_t capacity = 1 << 16;
    if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode)) {
        if ((uint64_t) st.st_size > maxFile) {
            fclose(file);
            ruvexImageFail(out.message, out.size, out.code, "TOOLARGE",
                           "the file is larger than %zu bytes", maxFile);
            return nullptr;
        }
        /* + 1: the end is seen in the first read */
        capacity = (size_t) st.st_size + 1 > capacity ? (size_t) st.st_size + 1 : capacity;
    }
    unsigned char *bytes = static_cast<unsigned char *>(malloc(capacity));
    size_t used = 0;
    while (bytes != nullptr) {
        used += fread(bytes + used, 1, capacity - used, file);
        if (used < capacity) {
            break;
        }
        if (capacity > maxFile) {
            free(bytes);
            fclose(file);
            ruvexImageFail(out.message, out.size, out.code, "TOOLARGE",
                           "the file is larger than %zu bytes", maxFile);
            return nullptr;
        }
        unsigned char *grown = static_cast<unsigned char *>(realloc(bytes, capacity * 2));
        if (grown == nullptr) {
            free(bytes);
        }
        bytes = grown;
        capacity *= 2;
    }
    if (bytes == nullptr) {
        fclose(file);
        ruvexImageFail(out.message, out.size, out.code, "NOMEM",
                       "out of memory reading the file");
        return nullptr;
    }
    if (ferror(file)) {
        int error = errno;
        free(bytes);
        fclose(file);
        ruvexImageFail(out.message, out.size, out.code, "UNREADABLE", "can't read the file: %s",
                       strerror(error));
        return nullptr;
    }
    fclose(file);
    *length = used;
    return bytes;
}

}  // namespace

extern "C" int ruvexImageReadMemoryLimited(const unsigned char *bytes, size_t length,
                                           size_t maxBytes, RuvexImage *image, char *message,
                                           size_t size, const char **code)
{
    static const unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const char *word = nullptr;
    Outcome out = {message, size, code != nullptr ? code : &word};

    memset(image, 0, sizeof(*image));
    if (bytes != nullptr && length >= 4
            && memcmp(bytes, pngSignature, length < 8 ? length : 8) == 0) {
        return readPng(bytes, length, maxBytes, image, out);
    }
    if (bytes != nullptr && length >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8
            && bytes[2] == 0xFF) {
        return readJpeg(bytes, length, maxBytes, image, out);
    }
    return ruvexImageFail(out.message, out.size, out.code, "FORMAT",
                          "not a PNG or JPEG image");
}

extern "C" int ruvexImageReadMemory(const unsigned char *bytes, size_t length, RuvexImage *image,
                                    char *message, size_t size, const char **code)
{
    return ruvexImageReadMemoryLimited(bytes, length, RUVEX_IMAGE_MAX_BYTES, image, message,
                                       size, code);
}

extern "C" int ruvexImageReadFile(const char *filename, RuvexImage *image, char *message,
                                  size_t size, const char **code)
{
    const char *word = nullptr;
    Outcome out = {message, size, code != nullptr ? code : &word};
    size_t length = 0;

    memset(image, 0, sizeof(*image));
    unsigned char *bytes = readWholeFile(filename, RUVEX_IMAGE_MAX_BYTES, &length, out);
    if (bytes == nullptr) {
        return -1;
    }
    int status = ruvexImageReadMemoryLimited(bytes, length, RUVEX_IMAGE_MAX_BYTES, image,
                                             message, size, out.code);
    free(bytes);
    return status;
}
