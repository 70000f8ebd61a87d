/*
 * image_reader.cpp --
 *
 *	The raw RGB image reader.  Nothing from the file reaches the caller
 *	unless the whole file checks out: the size must be non-negative and
 *	fit an int as a byte count, and every promised pixel byte must be
 *	present, so a script never sees an uninitialised pixel or a size
 *	that does not match its block.
 */

#include "image_reader.h"
#include "image_reader_stream.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

std::int32_t bigEndian32(const unsigned char *b)
{
    std::uint32_t u = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16)
        | (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]);
    return static_cast<std::int32_t>(u);
}

/*
 * Bytes left in a regular file after the current position, or -1 when
 * the stream cannot tell (a pipe, say): then the read itself finds out.
 */
long long bytesLeft(FILE *file)
{
    struct stat st;
    long position = std::ftell(file);

    if (position < 0 || fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        return -1;
    }
    return static_cast<long long>(st.st_size) - position;
}

struct FileCloser {
    FILE *file;
    ~FileCloser() { std::fclose(file); }
};

}  // namespace

unsigned char *ruvexReadImageStream(FILE *file, const char *name, int *width, int *height)
{
    unsigned char header[8];

    if (std::fread(header, 1, sizeof(header), file) != sizeof(header)) {
        std::fprintf(stderr, "Image file '%s' is shorter than its 8-byte header\n", name);
        return nullptr;
    }
    std::int32_t w = bigEndian32(header);
    std::int32_t h = bigEndian32(header + 4);
    /*
     * Signs first (two negative sizes make a positive product), then the
     * pixel count, which cannot overflow 64 bits; times 3 it could.
     */
    if (w < 0 || h < 0 || static_cast<long long>(w) * h > INT_MAX / 3) {
        std::fprintf(stderr, "Image file '%s' has an invalid size %d x %d\n", name,
                     static_cast<int>(w), static_cast<int>(h));
        return nullptr;
    }
    long long bytes = static_cast<long long>(w) * h * 3;

    /* A short regular file is refused before a large block is allocated. */
    long long left = bytesLeft(file);
    if (left >= 0 && left < bytes) {
        std::fprintf(stderr, "Image file '%s' is shorter than its header promises\n", name);
        return nullptr;
    }

    /* At least one byte, so an empty image is still a block to free. */
    size_t size = static_cast<size_t>(bytes);
    unsigned char *pixels = static_cast<unsigned char *>(std::calloc(size > 0 ? size : 1, 1));
    if (pixels == nullptr) {
        std::fprintf(stderr, "Unable to malloc() bytes for pixels\n");
        return nullptr;
    }
    if (std::fread(pixels, 1, size, file) != size) {
        std::fprintf(stderr, "Image file '%s' is shorter than its header promises\n", name);
        std::free(pixels);
        return nullptr;
    }
    *width = w;
    *height = h;
    return pixels;
}

GLubyte *ruvexReadImage(const char *filename, GLsizei *width, GLsizei *height)
{
    if (filename == nullptr || width == nullptr || height == nullptr) {
        std::fprintf(stderr, "ruvexReadImage() needs a file name and width and height vectors\n");
        return nullptr;
    }
    FILE *file = std::fopen(filename, "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "Unable to open file '%s'\n", filename);
        return nullptr;
    }
    FileCloser closer{file};
    return ruvexReadImageStream(file, filename, width, height);
}

GLubyte *ruvexReadRedBookImage(const char *filename, GLsizei *width, GLsizei *height)
{
    return ruvexReadImage(filename, width, height);
}
