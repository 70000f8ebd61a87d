/*
 * replace_file.cpp --
 *
 *	Temporary file beside the target, renamed over it once complete.
 */

#include "replace_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/* The file the target names: a link's own target, so the link survives. */
char *resolveTarget(const char *target)
{
    struct stat st;
    // lstat looks at the name itself; stat would follow the link and S_ISLNK could never hold.
    if (lstat(target, &st) == 0 && S_ISLNK(st.st_mode)) {
        char *real = realpath(target, nullptr);
        if (real != nullptr) {
            return real;
        }
    }
    return strdup(target);
}

/* The process's umask, read without changing it where the kernel says
 * (Linux 4.7 on): umask() itself sets it, which another thread could see. */
mode_t currentUmask()
{
    FILE *status = fopen("/proc/self/status", "r");
    if (status != nullptr) {
        char line[256];
        unsigned int mask;
        while (fgets(line, sizeof(line), status) != nullptr) {
            // The value is octal text: "0022" is read as 18, which is 022. The blank in the format
            // matches whatever white space follows the colon.
            if (sscanf(line, "Umask: %o", &mask) == 1) {
                fclose(status);
                return static_cast<mode_t>(mask & 0777);
            }
        }
        fclose(status);
    }
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// Frees the names only: the stream must already be closed and the temporary file renamed or
// unlinked. The nulled fields make a later ruvexReplaceAbandon do nothing but keep errno.
void release(RuvexReplaceFile *file)
{
    free(file->target);
    free(file->temporary);
    file->target = nullptr;
    file->temporary = nullptr;
    file->stream = nullptr;
    file->failed = 0;
}

}  // namespace

FILE *ruvexReplaceOpen(RuvexReplaceFile *file, const char *target)
{
    memset(file, 0, sizeof(*file));
    file->target = resolveTarget(target);
    if (file->target == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }

    struct stat st;
    // A target that does not exist fails stat and takes the temporary file path below, like a
    // regular file.
    if (stat(file->target, &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            release(file);
            errno = EISDIR;
            return nullptr;
        }
        // temporary stays null here, which tells the commit to skip the sync, the mode and the
        // rename, and the abandon to unlink nothing.
        file->stream = fopen(file->target, "wb");
        if (file->stream == nullptr) {
            int saved = errno;
            release(file);
            errno = saved;
        }
        return file->stream;
    }

    size_t length = strlen(file->target);
    // sizeof counts the terminating null: for "a.txt" this is 5 + 8 = 13 bytes. Appending to the
    // full path keeps both files in one folder, so the rename stays within one file system.
    file->temporary = static_cast<char *>(malloc(length + sizeof(".XXXXXX")));
    if (file->temporary == nullptr) {
        release(file);
        errno = ENOMEM;
        return nullptr;
    }
    memcpy(file->temporary, file->target, length);
    memcpy(file->temporary + length, ".XXXXXX", sizeof(".XXXXXX"));
    int fd = mkstemp(file->temporary);
    if (fd < 0) {
        int saved = errno;
        release(file);
        errno = saved;
        return nullptr;
    }
    file->stream = fdopen(fd, "wb");
    if (file->stream == nullptr) {
        int saved = errno;
        // A failed fdopen leaves the descriptor open, so it is closed by hand.
        close(fd);
        unlink(file->temporary);
        release(file);
        errno = saved;
    }
    return file->stream;
}

void ruvexReplaceFail(RuvexReplaceFile *file)
{
    file->failed = 1;
}

int ruvexReplaceCommit(RuvexReplaceFile *file)
{
    int saved = 0;
    /* The flush first: after a failed write it tries the rest again and
     * gives the reason (ENOSPC, EFBIG), which the error flag does not. */
    if (fflush(file->stream) != 0) {
        saved = errno;
    }
    if ((file->failed || ferror(file->stream)) && saved == 0) {
        saved = EIO;
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (file->temporary != nullptr && saved == 0 && fsync(fileno(file->stream)) != 0) {
        saved = errno;
    }
    if (file->temporary != nullptr && saved == 0) {
        // mkstemp creates the file readable and writable by its owner only, so the mode is set
        // here, while the descriptor is still open. A new file under umask 022 gets 0666 & ~022 =
        // 0644.
        struct stat st;
        mode_t mode = stat(file->target, &st) == 0 ? (st.st_mode & 07777)
                                                   : (0666 & ~currentUmask());
        if (fchmod(fileno(file->stream), mode) != 0) {
            saved = errno;
        }
    }
    // The close runs even after an error, but its errno counts only if nothing failed earlier.
    if (fclose(file->stream) != 0 && saved == 0) {
        saved = errno;
    }
    if (file->temporary != nullptr) {
        if (saved == 0 && rename(file->temporary, file->target) != 0) {
            saved = errno;
        }
        if (saved != 0) {
            unlink(file->temporary);
        }
    }
    release(file);
    if (saved != 0) {
        errno = saved;
        return -1;
    }
    return 0;
}

void ruvexReplaceAbandon(RuvexReplaceFile *file)
{
    // Cleaning up may change errno; the caller still sees the error that made it give up.
    int saved = errno;
    if (file->stream != nullptr) {
        fclose(file->stream);
    }
    if (file->temporary != nullptr) {
        unlink(file->temporary);
    }
    release(file);
    errno = saved;
}
