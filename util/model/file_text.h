/*
 * file_text.h --
 *
 *	A file's bytes in memory for the text readers: a regular file is
 *	mapped read-only, anything else (a pipe, a device) read whole.  The
 *	bytes are the file's own; nothing follows them.  Internal; C++.
 */

#ifndef RUVEX_FILE_TEXT_H
#define RUVEX_FILE_TEXT_H

#include <stddef.h>

namespace kexobj {

class FileText {
public:
    enum Status {
        TEXT_READ,       /* begin() .. end() hold the file */
        TEXT_UNOPENED,   /* the file cannot be opened */
        TEXT_UNREADABLE  /* opened, but not read (a directory, an error, no memory) */
    };

    FileText() = default;
    ~FileText();
    FileText(const FileText &) = delete;
    FileText &operator=(const FileText &) = delete;

    Status load(const char *path);

    const char *begin() const { return data; }
    const char *end() const { return data + length; }
    size_t size() const { return length; }

    /*
     * Lets the system drop the pages wholly inside [from, to) from this
     * process's memory; they are read again from the page cache when next
     * touched.  Keeps a pass over a mapped file from holding all of it
     * resident.  Does nothing for a file read whole.
     */
    void release(const char *from, const char *to) const;

    /*
     * Maps the pages of [from, to) into this process ahead of a pass that
     * reads them, in one call instead of a fault every few pages.  Does
     * nothing for a file read whole, or where the system cannot.
     */
    void prefault(const char *from, const char *to) const;

    /*
     * The first line start (the text's start or just after a '\n') at
     * or after offset.  A mapped file is read for it, not touched: a
     * touch maps a whole block of the page cache around it, which may
     * take back pages released before.
     */
    const char *lineStart(size_t offset) const;

    /*
     * lineStart(offset) when it lies at or before limit (a line end in
     * the bytes offset - 1 .. limit - 2), else null: the bytes read are
     * bounded by limit - offset, so that cutting a text into pieces
     * reads each byte once however long its lines are.
     */
    const char *lineStartWithin(size_t offset, size_t limit) const;

private:
    char *data = nullptr;
    size_t length = 0;
    bool mapped = false;
    int fd = -1; /* kept open while mapped */
};

}  // namespace kexobj

#endif /* RUVEX_FILE_TEXT_H */
