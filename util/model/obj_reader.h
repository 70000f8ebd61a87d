/*
 * obj_reader.h --
 *
 *	Internal entry of the OBJ reader for tests and fuzzers: the same read
 *	as kexReadOBJ with a chosen block size, so that tokens and lines that
 *	straddle block boundaries can be exercised with small files.
 */

#ifndef RUVEX_OBJ_READER_H
#define RUVEX_OBJ_READER_H

#include "kex.h"

#ifdef __cplusplus
extern "C" {
#endif

/* kexReadOBJ reading blockSize bytes at a time (at least 1). */
KEXmodel *kexReadOBJBlocks(const char *filename, size_t blockSize);

/* The same with the one-step reading of plain lines on (fastPaths 1) or
 * off (0, every line by the general scan), to compare the two. */
KEXmodel *kexReadOBJScan(const char *filename, size_t blockSize, int fastPaths);

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_OBJ_READER_H */
