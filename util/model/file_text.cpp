/*
 * file_text.cpp --
 *
 *	Mapping keeps a large model file out of the heap (its pages come and
 *	go with the page cache) and lets the reader's workers fault its
 *	pieces in side by side.
 */

#include "file_text.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kexobj {

// Undoes whichever way load() obtained the text: a mapping is unmapped and its descriptor closed,
// a heap block is freed. The flag mapped picks the branch, so it must be set only when data came
// from mmap. Pointers handed out by lineStart() die with the object.
FileText::~FileText()
{
    if (mapped) {
        munmap(data, length);
        close(fd);
    } else {
        free(data);
    }
}

namespace {

/* The rest of fd into a heap block; false on a read error or no memory. */
bool readAll(int fd, char **data, size_t *length)
{
    size_t cap = 0, used = 0;
    char *buf = nullptr;
    for (;;) {
        // Growing before each read keeps the requested count above zero, so a read of 0 can only
        // mean end of file.
        if (used == cap) {
            size_t wanted = cap == 0 ? 65536 : cap * 2;
            char *grown = static_cast<char *>(realloc(buf, wanted));
            if (grown == nullptr) {
                free(buf);
                return false;
            }
            buf = grown;
            cap = wanted;
        }
        ssize_t got = read(fd, buf + used, cap - used);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            free(buf);
            return false;
        }
        if (got == 0) {
            break;
        }
        used += static_cast<size_t>(got);
    }
    *data = buf;
    *length = used;
    return true;
}

}  // namespace

// Maps a non-empty regular file. Pipes, files reporting size 0 and failed mappings fall back to
// readAll(), which needs no size beforehand.
FileText::Status FileText::load(const char *path)
{
    fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return TEXT_UNOPENED;
    }
    struct stat st;
    Status status = TEXT_READ;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0
            && uint64_t(st.st_size) <= uint64_t(SIZE_MAX)) {
        void *p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            data = static_cast<char *>(p);
            length = size_t(st.st_size);
            mapped = true;
            madvise(p, length, MADV_SEQUENTIAL);
        }
    }
    if (!mapped && !readAll(fd, &data, &length)) {
        status = TEXT_UNREADABLE;
    }
    // A mapped text keeps fd open, because lineStartWithin() reads through it.
    if (!mapped) {
        close(fd);
        fd = -1;
    }
    return status;
}

void FileText::release(const char *from, const char *to) const
{
    if (!mapped) {
        return;
    }
    // Rounds inward, so a page shared with a neighbouring piece stays. With 4096-byte pages,
    // offsets 5000 to 13000 drop only 8192 to 12288. Dropped pages are read from the file again if
    // touched later.
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    uintptr_t a = (uintptr_t(from) + page - 1) & ~(page - 1);
    uintptr_t b = uintptr_t(to) & ~(page - 1);
    if (a < b) {
        madvise(reinterpret_cast<void *>(a), b - a, MADV_DONTNEED);
    }
}

void FileText::prefault(const char *from, const char *to) const
{
#ifdef MADV_POPULATE_READ
    if (!mapped) {
        return;
    }
    // Rounds the start down, unlike release(), because madvise needs a page-aligned address and
    // partly covered pages are wanted too.
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    uintptr_t a = uintptr_t(from) & ~(page - 1);
    uintptr_t b = uintptr_t(to);
    if (a < b) {
        madvise(reinterpret_cast<void *>(a), b - a, MADV_POPULATE_READ);
    }
#else
    (void) from;
    (void) to;
#endif
}

const char *FileText::lineStart(size_t offset) const
{
    return lineStartWithin(offset, length);
}

// Finds the first line start at or after offset and no later than limit, or null if there is none.
// When limit reaches the text's end, that end is returned instead.
const char *FileText::lineStartWithin(size_t offset, size_t limit) const
{
    if (offset == 0) {
        return data;
    }
    if (offset >= length) {
        return data + length;
    }
    if (limit >= length) {
        limit = length;
    }
    if (limit < offset) {
        return nullptr;
    }
    const char *none = limit == length ? data + length : nullptr;
    if (!mapped) {
        // The search begins one byte early so that an offset already at a line start returns
        // itself: in "ab\ncd", offset 3 finds the newline at 2 and yields 3.
        const char *nl = static_cast<const char *>(memchr(data + offset - 1, '\n', limit - offset + 1));
        return nl != nullptr ? nl + 1 : none;
    }
    char block[4096];
    for (size_t at = offset - 1; at < limit;) {
        size_t want = limit - at < sizeof block ? limit - at : sizeof block;
        // Reading by pread leaves the mapping's pages untouched and moves no shared file position,
        // so concurrent searches don't disturb each other.
        ssize_t got = pread(fd, block, want, off_t(at));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        const char *nl = static_cast<const char *>(memchr(block, '\n', size_t(got)));
        if (nl != nullptr) {
            return data + at + size_t(nl - block) + 1;
        }
        at += size_t(got);
    }
    return none;
}

}  // namespace kexobj
