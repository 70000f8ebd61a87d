/*
 * image_reader_stream.h --
 *
 *	The image reader on an open stream, for the fuzzer and the tests;
 *	not exported from the package.
 */

#ifndef RUVEX_IMAGE_READER_STREAM_H
#define RUVEX_IMAGE_READER_STREAM_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * As ruvexReadImage, on a stream opened for binary reading; name is
 * used only in messages.  The stream is left open, at an unspecified
 * position.
 */
__attribute__((visibility("hidden")))
unsigned char *ruvexReadImageStream(FILE *file, const char *name, int *width, int *height);

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_IMAGE_READER_STREAM_H */
