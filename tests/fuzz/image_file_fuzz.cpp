// libFuzzer target: the PNG/JPEG reader over arbitrary bytes.  A read
// image must be a block of exactly width x height x channels bytes
// (every byte is touched, so the sanitizer sees a short block), and a
// refusal must carry a known code and a one-line message.  The limit is
// 64 MiB so that the fuzzer explores headers rather than gigabyte blocks.
// Built and run by tools/fuzz-image-files.

#include "image_file_internal.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char *const words[] = {"FORMAT", "CORRUPT", "TOOLARGE", "NOMEM"};
    RuvexImage image;
    char message[300];
    const char *code = nullptr;

    if (ruvexImageReadMemoryLimited(data, size, (size_t) 64 << 20, &image, message,
                                    sizeof(message), &code) != 0) {
        bool known = false;
        for (const char *w : words) {
            known = known || (code != nullptr && strcmp(code, w) == 0);
        }
        if (!known || message[0] == '\0' || strchr(message, '\n') != nullptr
                || image.pixels != nullptr) {
            fprintf(stderr, "bad refusal: code %s, message \"%s\"\n", code ? code : "(none)",
                    message);
            abort();
        }
        return 0;
    }
    if (image.width < 1 || image.height < 1 || image.channels < 1 || image.channels > 4) {
        fprintf(stderr, "bad image %d x %d x %d\n", image.width, image.height, image.channels);
        abort();
    }
    size_t bytes = (size_t) image.width * (size_t) image.height * (size_t) image.channels;
    unsigned sum = 0;
    for (size_t i = 0; i < bytes; i++) {
        sum += image.pixels[i];
    }
    free(image.pixels);
    return sum == 0xFFFFFFFFu;   /* keeps the loop; libFuzzer wants 0 */
}
