/*
 * image_file_write.cpp --
 *
 *	PNG files written through libpng into a temporary file beside the
 *	target (util/files/replace_file.h), so a failed write keeps the old
 *	file.  Needs nothing of the reader: libraries that only write
 *	(the GL package's screenshots) compile this file and replace_file.cpp
 *	alone.
 */

#include "image_file_internal.h"
#include "replace_file.h"

#include <errno.h>
#include <setjmp.h>
#include <stdint.h>
#include <string.h>

#include <png.h>

namespace {

// Holds the state that one encode() call shares with its libpng callbacks. Its address is given to
// libpng twice, as the error pointer and as the I/O pointer, so pngWrite and pngError reach the
// same object. A failure in either one jumps back into encode(), which reads error and text to
// choose the code and the message.
struct PngOutput {
    FILE *stream;
    int error;         /* errno of the failed write, or 0 */
    char text[200];    /* libpng's last error message */
};

// A short write does not return to libpng: png_error calls pngError, which jumps back to encode().
void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    PngOutput *output = static_cast<PngOutput *>(png_get_io_ptr(png));
    if (fwrite(data, 1, length, output->stream) != length) {
        // EIO stands in when errno is 0, because encode() takes a nonzero error to mean that the
        // stream failed.
        output->error = errno != 0 ? errno : EIO;
        png_error(png, "write failed");
    }
}

/* The commit flushes and syncs once, at the end. */
void pngFlush(png_structp)
{
}

// libpng requires that an error handler never return, hence the jump. The text is copied first,
// cut to 199 characters, so encode() can still read it afterwards.
void pngError(png_structp png, png_const_charp text)
{
    PngOutput *output = static_cast<PngOutput *>(png_get_error_ptr(png));
    snprintf(output->text, sizeof(output->text), "%s", text);
    png_longjmp(png, 1);
}

// An empty handler is needed because libpng prints warnings to stderr when it is given none.
void pngWarning(png_structp, png_const_charp)
{
}

/* Encode into file's stream; on failure the temporary file is abandoned. */
int encode(RuvexReplaceFile *file, const unsigned char *pixels, int width, int height,
           int channels, int flipRows, char *message, size_t size, const char **code)
{
    // Indexed by channels - 1: 3 channels pick entry 2, RGB. ruvexImageWritePNG has already
    // refused counts outside 1 to 4.
    static const int colorTypes[4] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA,
                                      PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA};
    PngOutput output;
    memset(&output, 0, sizeof(output));
    output.stream = file->stream;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, pngError,
                                              pngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        ruvexReplaceAbandon(file);
        return ruvexImageFail(message, size, code, "NOMEM", "out of memory for the PNG encoder");
    }
    // Errors raised by the libpng calls below come back here. png and info are set before the jump
    // point and not reassigned until they are destroyed, so both are still usable here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ruvexReplaceAbandon(file);
        // Tested first because a failed write also leaves its own text through pngError, and the
        // errno gives the actual reason.
        if (output.error != 0) {
            return ruvexImageFail(message, size, code, "WRITE", "can't write the file: %s",
                                  strerror(output.error));
        }
        return ruvexImageFail(message, size, code, strstr(output.text, "memory") ? "NOMEM" : "WRITE",
                              "can't encode the PNG data (%s)", output.text);
    }
    png_set_write_fn(png, &output, pngWrite, pngFlush);
    // Must come before png_set_IHDR, which checks the size against these limits and would refuse a
    // side above libpng's default of a million pixels.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);   /* the byte limit is ours */
    png_set_IHDR(png, info, (png_uint_32) width, (png_uint_32) height, 8,
                 colorTypes[channels - 1], PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    size_t stride = (size_t) width * (size_t) channels;
    for (int y = 0; y < height; y++) {
        // With flipRows set, the last row in memory becomes the top of the PNG: for height 3, y =
        // 0, 1, 2 reads rows 2, 1, 0.
        size_t row = flipRows ? (size_t) (height - 1 - y) : (size_t) y;
        /* libpng's row type is not const; it only reads the row. */
        png_write_row(png, const_cast<png_bytep>(pixels + row * stride));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);

    // Reached only when every row and the end chunk went through without a jump, so a partly
    // encoded image is not committed.
    if (ruvexReplaceCommit(file) != 0) {
        return ruvexImageFail(message, size, code, "WRITE", "can't write the file: %s",
                              strerror(errno));
    }
    return 0;
}

}  // namespace

extern "C" int ruvexImageWritePNG(const char *filename, const unsigned char *pixels, int width,
                                  int height, int channels, int flipRows, char *message,
                                  size_t size, const char **code)
{
    const char *word = nullptr;
    if (code == nullptr) {
        code = &word;
    }
    if (pixels == nullptr) {
        return ruvexImageFail(message, size, code, "FORMAT", "no pixels (NULL)");
    }
    if (channels < 1 || channels > 4) {
        return ruvexImageFail(message, size, code, "FORMAT",
                              "channels must be 1, 2, 3 or 4, not %d", channels);
    }
    if (width < 1 || height < 1) {
        return ruvexImageFail(message, size, code, "FORMAT",
                              "the image is %d x %d pixels: both must be at least 1", width,
                              height);
    }
    // Both sides are known to be positive here, so the casts keep their values. Even two sides of
    // 2^31 - 1 with 4 channels stay below 2^64, so the product cannot wrap.
    if ((uint64_t) width * (uint64_t) height * (uint64_t) channels > RUVEX_IMAGE_MAX_BYTES) {
        return ruvexImageFail(message, size, code, "TOOLARGE",
                              "the image is %d x %d pixels of %d bytes: more than the limit of "
                              "%zu bytes", width, height, channels, RUVEX_IMAGE_MAX_BYTES);
    }

    // Opened only after the arguments pass, so a refused call creates no file. From here encode()
    // must finish it, by abandon or by commit, on each of its paths.
    RuvexReplaceFile file;
    if (ruvexReplaceOpen(&file, filename) == nullptr) {
        return ruvexImageFail(message, size, code, "WRITE", "can't create the file: %s",
                              strerror(errno));
    }
    return encode(&file, pixels, width, height, channels, flipRows, message, size, code);
}
