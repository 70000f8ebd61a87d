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

/* Which reading kexReadOBJScan uses, to compare them. */
typedef enum KEXobjReading {
    KEX_OBJ_GENERAL = 0,        /* the general reading only */
    KEX_OBJ_PIECES = 1,         /* in pieces; files it declines go to the general reading */
    KEX_OBJ_PIECES_ALONE = 2,   /* in pieces; null and no message for a file it declines */
    KEX_OBJ_ONE_PASS = 3,       /* as KEX_OBJ_PIECES, in one pass (no piece size) */
    KEX_OBJ_ONE_PASS_ALONE = 4  /* as KEX_OBJ_PIECES_ALONE, in one pass */
} KEXobjReading;

/* The same read by the reading chosen. */
KEXmodel *kexReadOBJScan(const char *filename, size_t pieceSize, KEXobjReading reading);

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_OBJ_READER_H */
