/*
 * obj_reader.cpp --
 *
 *	kexReadOBJ: the file's bytes in memory, read in pieces on all workers
 *	where every line stands on its own, by the general reading where a
 *	line runs on into the next or the file is refused.  The messages of
 *	the read that stands are written once it is over.
 */

#include "obj_reader.h"

#include "file_text.h"
#include "obj_reader_internal.h"

#include <stdio.h>

#include <new>

namespace {

/* Pieces of the file per task of the parallel passes. */
const size_t defaultPieceSize = size_t(1) << 20;

KEXmodel *readOBJ(const char *filename, size_t pieceSize, int pieces)
{
    kexobj::Messages messages;
    kexobj::FileText text;
    if (text.load(filename) != kexobj::FileText::TEXT_READ) {
        fprintf(stderr, "kexReadOBJ() failed: can't open data file \"%s\".\n", filename);
        return nullptr;
    }
    if (pieces) {
        bool declined = false;
        KEXmodel *model = kexobj::readOBJPieces(filename, text, pieceSize, messages, &declined);
        if (!declined || pieces == 2) {
            if (!declined) {
                messages.write();
            }
            return model;
        }
        messages.clear();
    }
    KEXmodel *model = kexobj::readOBJGeneral(filename, text, messages);
    messages.write();
    return model;
}

}  // namespace

/* The reader's work is sized by the file: out of memory is a failed read. */
KEXmodel *kexReadOBJScan(const char *filename, size_t pieceSize, int pieces)
{
    if (filename == nullptr) {
        return nullptr;
    }
    try {
        return readOBJ(filename, pieceSize, pieces);
    } catch (const std::bad_alloc &) {
        fprintf(stderr, "kexReadOBJ() failed: out of memory reading \"%s\".\n", filename);
        return nullptr;
    }
}

KEXmodel *kexReadOBJBlocks(const char *filename, size_t pieceSize)
{
    return kexReadOBJScan(filename, pieceSize, 1);
}

KEXmodel *kexReadOBJ(char *filename)
{
    return kexReadOBJBlocks(filename, defaultPieceSize);
}
