/*
 * obj_reader_internal.h --
 *
 *	The two ways the OBJ reader reads a file's text, and what they share.
 *	Internal; C++.
 *
 *	readOBJGeneral is the reference: the file read as a sequence of words
 *	and scans, as the format's two passes over a stream read it, so a
 *	line whose numbers run on into the next line reads as the C library
 *	would read it.  readOBJPieces reads the same text in pieces on all
 *	workers and gives the same model and messages, but only for text in
 *	which every line stands on its own; for any other text (and for any
 *	text that is refused) it reports that it cannot, and the caller reads
 *	the text with readOBJGeneral instead.
 */

#ifndef RUVEX_OBJ_READER_INTERNAL_H
#define RUVEX_OBJ_READER_INTERNAL_H

#include "kex.h"
#include "read_messages.h"

#include <stddef.h>

#include <string>
#include <unordered_map>

namespace kexobj {

class FileText;

/* The model of the text of path, or null with the refusal in messages. */
KEXmodel *readOBJGeneral(const char *path, const FileText &text, Messages &messages);

/*
 * The model of the text of path read in pieces of about pieceSize bytes
 * (cut at line ends); null with *declined set when the text needs the
 * general reading, null without it when memory ran out (the message is
 * in messages).  Messages of a declined read are to be dropped.
 */
KEXmodel *readOBJPieces(const char *path, const FileText &text, size_t pieceSize, Messages &messages,
                        bool *declined);

/*
 * The model of the text of path read in one pass on the calling thread;
 * null with *declined set when the text needs the general reading, null
 * without it when memory ran out (the message is in messages).  Gives
 * what readOBJPieces gives.
 */
KEXmodel *readOBJOnePass(const char *path, const FileText &text, Messages &messages, bool *declined);

/* Index as written, resolved against the entries read so far; false
 * when it names no entry of the total. */
inline bool resolveIndex(int written, GLuint readSoFar, GLuint total, GLuint *index)
{
    long long i = written;
    if (i < 0) {
        i += static_cast<long long>(readSoFar) + 1;
    }
    if (i <= 0 || i > static_cast<long long>(total)) {
        return false;
    }
    *index = static_cast<GLuint>(i);
    return true;
}

/*
 * The model's groups by name (up to a NUL, as the C string compares),
 * each created with kexAddGroup when its name is first added, so the
 * list runs from the file's last new g name back to "default".  The
 * name of a line "g default" is the group "default" itself.
 */
class GroupTable {
public:
    explicit GroupTable(KEXmodel *m) : model(m) {}
    /* The group of that name, created when new; null when out of memory. */
    KEXgroup *add(const std::string &name);
    KEXgroup *find(const std::string &name) const;

private:
    KEXmodel *model;
    std::unordered_map<std::string, KEXgroup *> groups;
};

/*
 * The model's materials by name (up to a NUL), the first of a name
 * standing, as kexFindMaterial finds them; built once for the usemtl
 * lines of a read.
 */
class MaterialNames {
public:
    explicit MaterialNames(const KEXmodel *model);
    /* The index of the material of that name, or 0 (the default) after
     * saying in messages that there is none. */
    GLuint find(const std::string &name, Messages &messages) const;

private:
    std::unordered_map<std::string, GLuint> byName;
};

/*
 * Allocates the model's arrays for its counts (vertices always, normals,
 * texture coordinates and triangles when counted) and each group's list
 * for its numtriangles, zero-filled.  False when memory runs out; what
 * was allocated is the model's to free.
 */
bool allocateArrays(KEXmodel *model);

/* Offers the whole huge pages inside a block of at least 4 MiB to the
 * system, a hint it may ignore: most of a large array's cost is faulting
 * its pages in, and a few huge ones are far cheaper. */
void adviseHugePages(void *block, size_t bytes);

/* Largest count of any one kind of entry or of triangles a model holds. */
const unsigned long long maxEntries = 0xfffffff0u;

}  // namespace kexobj

#endif /* RUVEX_OBJ_READER_INTERNAL_H */
