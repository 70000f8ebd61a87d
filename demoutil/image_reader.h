/*
 * image_reader.h --
 *
 *	The raw RGB image reader of the demo package.  A file is an 8-byte
 *	header, width then height as big-endian 32-bit signed integers,
 *	followed by width × height × 3 pixel bytes, copied unchanged.
 */

#ifndef RUVEX_IMAGE_READER_H
#define RUVEX_IMAGE_READER_H

#include <GL/gl.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What this header declares is exported; the build hides the rest. */
#pragma GCC visibility push(default)

/*
 * Reads the file named filename into a new block of exactly width ×
 * height × 3 bytes (calloc; the caller frees it, delete_GLubyte from a
 * script) and stores the size in width[0] and height[0].  On any failure
 * (no such file, a negative size, a size whose byte count exceeds the
 * 32-bit integer range, a file shorter than its header promises, no
 * memory) it writes a message to standard error, returns NULL and leaves
 * width[0] and height[0] untouched.  A zero width or height gives a
 * valid one-byte block.  The two names are one reader.
 */
GLubyte *ruvexReadRedBookImage(const char *filename, GLsizei *width, GLsizei *height);
GLubyte *ruvexReadImage(const char *filename, GLsizei *width, GLsizei *height);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_IMAGE_READER_H */
