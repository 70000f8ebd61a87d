/*
 * replace_file.h --
 *
 *	Writing a file so that a failed write never loses the file that was
 *	there: the data go to a temporary file in the target's folder, which
 *	is renamed over the target only once every write, the flush, the
 *	sync and the close have succeeded.  A target that exists and is not
 *	a regular file (a device such as /dev/full, a pipe) is written in
 *	place, since it cannot be replaced; its write errors still count.
 *	A symbolic link is followed: the file it names is replaced, the link
 *	stays.
 *
 *	Not thread-safe for one RuvexReplaceFile; distinct ones are
 *	independent.  Used by every writer of every package, so it depends
 *	on nothing but the C library.
 */

#ifndef RUVEX_REPLACE_FILE_H
#define RUVEX_REPLACE_FILE_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct RuvexReplaceFile {
    FILE *stream;    /* what the caller writes to */
    char *target;    /* the file that is replaced (links resolved) */
    char *temporary; /* the file written, or NULL when writing in place */
    int failed;      /* set by ruvexReplaceFail: the commit only cleans up */
} RuvexReplaceFile;

/* Open a temporary file beside target for writing ("wb").  Returns the
 * stream, or NULL with errno set and nothing created. */
FILE *ruvexReplaceOpen(RuvexReplaceFile *file, const char *target);

/* Mark the write as failed (for example after a short fwrite): the commit
 * then leaves the target alone and reports failure. */
void ruvexReplaceFail(RuvexReplaceFile *file);

/* Flush, sync and close the stream, then rename the temporary file over
 * the target, keeping the target's permission bits (or the umask's for a
 * new file).  Returns 0, or -1 with errno set after removing the
 * temporary file: the target is then as it was.  Always releases file. */
int ruvexReplaceCommit(RuvexReplaceFile *file);

/* Close the stream and remove the temporary file; the target is as it
 * was.  Releases file. */
void ruvexReplaceAbandon(RuvexReplaceFile *file);

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_REPLACE_FILE_H */
