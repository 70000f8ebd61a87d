// libFuzzer target for the raw image reader: any bytes as an image file.
// The input goes through a memory file, a regular file to the reader, so
// the size check before allocating is exercised as in real use.
// Built and run by tools/fuzz-image-reader.

#include "image_reader_stream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static int fd = memfd_create("image", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) {
        std::abort();
    }
    FILE *file = fdopen(dup(fd), "rb");
    if (file == nullptr) {
        std::abort();
    }
    int width = -7, height = -7;
    unsigned char *pixels = ruvexReadImageStream(file, "fuzz", &width, &height);
    std::fclose(file);
    if (pixels != nullptr) {
        // The block holds exactly width x height x 3 bytes, all from the file.
        std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
        if (width < 0 || height < 0 || size < 8 + bytes) {
            std::abort();
        }
        for (std::size_t i = 0; i < bytes; i++) {
            if (pixels[i] != data[8 + i]) {
                std::abort();
            }
        }
        std::free(pixels);
    } else if (width != -7 || height != -7) {
        std::abort();  // a refused file must leave the size untouched
    }
    return 0;
}
