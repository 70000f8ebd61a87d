/*
 * image_file_internal.h --
 *
 *	What the image-file reader and writer share, and the reader with a
 *	limit of the caller's choosing, for tests and fuzzing (a fuzzer
 *	would otherwise spend its time on gigabyte images).  Not part of the
 *	interface: C and the C library only, like image_file.h.
 */

#ifndef RUVEX_IMAGE_FILE_INTERNAL_H
#define RUVEX_IMAGE_FILE_INTERNAL_H

#include "image_file.h"

#include <stdarg.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ruvexImageReadMemory with maxBytes in place of RUVEX_IMAGE_MAX_BYTES. */
int ruvexImageReadMemoryLimited(const unsigned char *bytes, size_t length, size_t maxBytes,
                                RuvexImage *image, char *message, size_t size,
                                const char **code);

/* Sets *code and the message as the functions of image_file.h promise; returns -1. */
static inline int __attribute__((format(printf, 5, 6)))
ruvexImageFail(char *message, size_t size, const char **code, const char *word,
               const char *format, ...)
{
    if (code != NULL) {
        *code = word;
    }
    if (message != NULL && size > 0) {
        va_list args;
        va_start(args, format);
        vsnprintf(message, size, format, args);
        va_end(args);
    }
    return -1;
}

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_IMAGE_FILE_INTERNAL_H */
