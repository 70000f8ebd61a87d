/*
 * obj_reader.h --
 *
 *	Internal entries of the OBJ reader for tests and fuzzers: the same
 *	read as kexReadOBJ with a chosen piece size, so that pieces cut in
 *	the middle of what a file holds can be exercised with small files,
 *	and the general reading alone, to compare with.
 */

#ifndef RUVEX_OBJ_READER_H
#define RUVEX_OBJ_READER_H

#include "kex.h"

#ifdef __cplusplus
extern "C" {
#endif

/* kexReadOBJ cutting the file into pieces of about pieceSize bytes (at
 * least 1) for its parallel reading. */
KEXmodel *kexReadOBJBlocks(const char *filename, size_t pieceSize);

/* The same with the reading in pieces on (pieces 1: files it declines go
 * to the general reading), alone (2: null and no message for a file it
 * declines) or off (0: the general reading only), to compare them; 3 and
 * 4 are 1 and 2 with the one-pass reading (which takes no piece size)
 * in place of the reading in pieces. */
KEXmodel *kexReadOBJScan(const char *filename, size_t pieceSize, int pieces);

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_OBJ_READER_H */
