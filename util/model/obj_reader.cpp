/*
 * obj_reader.cpp --
 *
 *	kexReadOBJ: the file's bytes in memory, read in one pass on one
 *	thread or in pieces on all workers where every line stands on its
 *	own, by the general reading where a line runs on into the next or the
 *	file is refused.  The messages of
 *	the read that stands are written once it is over.
 */

#include "obj_reader.h"

#include "file_text.h"
#include "obj_reader_internal.h"
#include "../parallel/worker_pool.h"

#include <stdio.h>

#include <new>

namespace {

/* Pieces of the file per task of the parallel passes. */
const size_t defaultPieceSize = size_t(1) << 20;

KEXmodel *readOBJ(const char *filename, size_t pieceSize, KEXobjReading reading)
{
    kexobj::Messages messages;
    kexobj::FileText text;
    if (text.load(filename) != kexobj::FileText::TEXT_READ) {
        fprintf(stderr, "kexReadOBJ() failed: can't open data file \"%s\".\n", filename);
        return nullptr;
    }
    if (reading != KEX_OBJ_GENERAL) {
        bool onePass = reading == KEX_OBJ_ONE_PASS || reading == KEX_OBJ_ONE_PASS_ALONE;
        bool alone = reading == KEX_OBJ_PIECES_ALONE || reading == KEX_OBJ_ONE_PASS_ALONE;
        bool declined = false;
        KEXmodel *model = onePass ? kexobj::readOBJOnePass(filename, text, messages, &declined)
                                  : kexobj::readOBJPieces(filename, text, pieceSize, messages, &declined);
        if (model == nullptr && !declined && reading == KEX_OBJ_PIECES) {
            /* Out of memory on the workers: the calling thread alone
             * needs less, and reads the same model. */
            messages.clear();
            model = kexobj::readOBJOnePass(filename, text, messages, &declined);
        }
        if (!declined || alone) {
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
KEXmodel *kexReadOBJScan(const char *filename, size_t pieceSize, KEXobjReading reading)
{
    if (filename == nullptr) {
        return nullptr;
    }
    try {
        return readOBJ(filename, pieceSize, reading);
    } catch (const std::bad_alloc &) {
        fprintf(stderr, "kexReadOBJ() failed: out of memory reading \"%s\".\n", filename);
        return nullptr;
    }
}

KEXmodel *kexReadOBJBlocks(const char *filename, size_t pieceSize)
{
    return kexReadOBJScan(filename, pieceSize, KEX_OBJ_PIECES);
}

/* One thread reads in one pass; more read in pieces, which costs a pass
 * more but spreads over every worker. */
KEXmodel *kexReadOBJ(char *filename)
{
    return kexReadOBJScan(filename, defaultPieceSize, ruvex::workerCount() == 1 ? KEX_OBJ_ONE_PASS : KEX_OBJ_PIECES);
}
