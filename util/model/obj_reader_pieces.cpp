/*
 * obj_reader_pieces.cpp --
 *
 *	The OBJ reader on all workers.  The text is cut into pieces at line
 *	ends; a counting pass over every piece in parallel finds its entries,
 *	triangles and group, material and library lines; a merge in file
 *	order turns the counts into each piece's offsets in the model's
 *	arrays and in each group's list, creates the groups in the order the
 *	general reading creates them, reads the libraries and settles the
 *	materials; a filling pass over every piece in parallel then writes
 *	the arrays in place.  The pieces and the merge depend only on the
 *	text, so the model is the same whatever the number of workers.
 *
 *	This reading is only right where every line stands on its own: no
 *	line's numbers run on into the next, and nothing after them on the
 *	line is read as a keyword that counts.  Where that fails, or where the
 *	file is refused, it declines and the general reading decides; a line
 *	found to continue is never guessed at.
 */

#include "obj_reader_internal.h"

#include "file_text.h"
#include "mtl_reader.h"
#include "obj_face.h"
#include "text_lines.h"
#include "text_scan.h"
#include "../parallel/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace kexobj {

namespace {

using kexscan::skipBlanks;
using kexscan::skipWord;

/* A line of a piece that the merge must see, in file order.  Its name
 * is a span of the text: the workers copy nothing. */
struct Event {
    enum Kind { GROUP, USEMTL, MTLLIB } kind;
    const char *name;
    size_t nameLength;
    unsigned long long trianglesAfter; /* GROUP: up to the next g line of the piece */
    KEXgroup *group;                   /* GROUP: set by the merge */
    GLuint listStart;                  /* GROUP: its first slot in the group's list */

    std::string nameText() const { return std::string(name, nameLength); }
};

/*
 * A piece's events, in blocks taken from memory given before the pass:
 * a worker allocates nothing, so it never makes the C library set up a
 * heap of its own (tens of megabytes of address space a thread, which a
 * limit on the address space turns into a failed read on many threads
 * that one thread would have finished).
 */
struct EventBlock {
    static const size_t size = 30;
    Event events[size];
    size_t used;
    EventBlock *next;
};

/* The events of one piece, in order. */
struct EventList {
    EventBlock *head = nullptr, *tail = nullptr;
    size_t count = 0;

    template <class F>
    void each(F &&f)
    {
        for (EventBlock *b = head; b != nullptr; b = b->next) {
            for (size_t k = 0; k < b->used; k++) {
                f(b->events[k]);
            }
        }
    }
};

/* Walks an EventList from its start. */
struct EventCursor {
    EventBlock *block;
    size_t at = 0;
    explicit EventCursor(const EventList &list) : block(list.head) {}
    Event *next()
    {
        while (block != nullptr && at == block->used) {
            block = block->next;
            at = 0;
        }
        return block != nullptr ? &block->events[at++] : nullptr;
    }
};

/*
 * The blocks for the events: one slab of a size fixed before the pass
 * (taken from by the workers, an atomic count), then, for pieces whose
 * events did not fit, blocks allocated one by one on the calling thread.
 */
class EventStore {
public:
    explicit EventStore(size_t blocks)
        : slab(static_cast<EventBlock *>(calloc(blocks != 0 ? blocks : 1, sizeof(EventBlock)))),
          slabSize(slab != nullptr ? blocks : 0) {}
    ~EventStore()
    {
        free(slab);
        for (EventBlock *b : extra) {
            free(b);
        }
    }
    EventStore(const EventStore &) = delete;
    EventStore &operator=(const EventStore &) = delete;

    /* A block from the slab, or null when it is used up. */
    EventBlock *fromSlab()
    {
        size_t k = taken.fetch_add(1, std::memory_order_relaxed);
        return k < slabSize ? &slab[k] : nullptr;
    }

    /* A block of its own; on the calling thread only.  Throws when out
     * of memory. */
    EventBlock *allocated()
    {
        extra.reserve(extra.size() + 1);
        EventBlock *b = static_cast<EventBlock *>(calloc(1, sizeof(EventBlock)));
        if (b == nullptr) {
            throw std::bad_alloc();
        }
        extra.push_back(b);
        return b;
    }

private:
    EventBlock *slab;
    size_t slabSize;
    std::atomic<size_t> taken{0};
    std::vector<EventBlock *> extra;
};

struct Piece {
    const char *begin = nullptr, *end = nullptr;
    unsigned long long vertices = 0, normals = 0, texcoords = 0, triangles = 0;
    unsigned long long leading = 0; /* triangles before the piece's first g line */
    EventList events;
    bool overflowed = false; /* its events did not fit the slab: counted again */
    /* From the merge: */
    GLuint vertexStart = 0, normalStart = 0, texcoordStart = 0, triangleStart = 0;
    KEXgroup *group = nullptr; /* the current group where the piece begins */
    GLuint listStart = 0;
};

/* A keyword that does something when a scan leaves it mid-line. */
inline bool actsMidLine(unsigned char c)
{
    return c == 'v' || c == 'f' || c == 'g' || c == 'u' || c == 'm';
}

class PieceReader {
public:
    PieceReader(const char *filename, const FileText &file, size_t pieceSize, Messages &sink)
        : path(filename), text(file), piece(pieceSize != 0 ? pieceSize : 1), messages(sink) {}

    ~PieceReader() { kexDeleteModel(model); }

    KEXmodel *read(bool *declined)
    {
        size_t n = text.size() / piece + (text.size() % piece != 0);
        pieces.resize(n);
        /* Large files are let go of piece by piece, so that the passes
         * never hold the whole file resident. */
        releasePages = text.size() > (size_t(64) << 20);
        findBounds();
        /* Up to 1 MiB of events a worker (some 18000 group and material
         * lines), never more than the text could hold (a line of two
         * bytes each); pieces with more are counted again alone. */
        size_t blocks = std::min(ruvex::workerCount() * ((size_t(1) << 20) / sizeof(EventBlock)),
                                 text.size() / (2 * EventBlock::size) + n);
        EventStore store(blocks);
        ruvex::parallelFor(n, [&](size_t i) {
            guarded([&] { countPiece(pieces[i], [&store] { return store.fromSlab(); }); });
        });
        /* What did not fit is counted again here, in memory of its own. */
        for (Piece &pc : pieces) {
            if (pc.overflowed && !stop.load()) {
                const char *begin = pc.begin, *end = pc.end;
                pc = Piece();
                pc.begin = begin;
                pc.end = end;
                guarded([&] { countPiece(pc, [&store] { return store.allocated(); }); });
            }
        }
        if (exhausted.load()) {
            outOfMemory();
            return nullptr;
        }
        if (stop.load() || !merge()) {
            *declined = stop.load();
            return nullptr;
        }
        ruvex::parallelFor(n, [this](size_t i) { guarded([&] { fillPiece(pieces[i]); }); });
        if (exhausted.load()) {
            outOfMemory();
            return nullptr;
        }
        if (stop.load()) {
            *declined = true;
            return nullptr;
        }
        KEXmodel *m = model;
        model = nullptr;
        return m;
    }

private:
    void decline() { stop.store(true, std::memory_order_relaxed); }

    /* A task on a worker must not throw: memory running out there ends
     * the read as out of memory. */
    template <class F>
    void guarded(F &&task)
    {
        try {
            task();
        } catch (const std::bad_alloc &) {
            exhausted.store(true);
            decline();
        }
    }

    /* Whether a scan that met the end of the line at lineEnd would go on
     * into a later line: the next character that is not a blank could
     * begin the number. */
    bool runsOn(const char *lineEnd, bool (*mayStart)(unsigned char)) const
    {
        const char *p = skipBlanks(lineEnd, text.end());
        return p < text.end() && mayStart(static_cast<unsigned char>(*p));
    }

    /*
     * A face line's reference count, as the counting pass takes it: the
     * number of words where the line holds only numbers (plain, words
     * after the keyword) and cannot run on, else what readFace finds.  0
     * when the line does not stand on its own or the face is short (the
     * general reading decides).
     */
    size_t faceCount(const char *p, const char *lineEnd, bool plain, size_t words) const
    {
        if (runsOn(lineEnd, kexscan::mayStartInt)) {
            return 0;
        }
        if (plain && words >= 3) {
            return words;
        }
        FaceScan scan;
        readFace(p, lineEnd, scan, [](const FaceRef &) {});
        if (!scan.stoppedAtEnd && actsMidLine(static_cast<unsigned char>(*scan.stop))) {
            return 0;
        }
        return scan.count >= 3 ? scan.count : 0;
    }

    size_t faceCount(const char *p, const char *lineEnd) const
    {
        size_t words;
        bool plain = kexobj::countNumberWords(p, lineEnd, &words);
        return faceCount(p, lineEnd, plain, words);
    }

    /*
     * Calls line(keyword, afterKeyword, lineEnd, words) for every line
     * that holds a word; stops early when it returns false.  words is
     * the number of words after the one-letter keyword counted at the
     * start of a line when they hold only numbers, else -1 (not known).
     */
    template <int counted, class Line>
    static void eachLine(const char *begin, const char *end, Line &&line)
    {
        kexscan::forEachLine<counted>(begin, end, [&](const char *start, const char *lineEnd, size_t words, size_t others) {
            const char *kw = skipBlanks(start, lineEnd);
            if (kw == lineEnd) {
                return true;
            }
            const char *q = skipWord(kw, lineEnd);
            bool known = kw == start && q == kw + 1 && others == 1;
            return line(kw, q, lineEnd, known ? long(words) - 1 : -1L);
        });
    }

    /*
     * Each piece's bounds: the first line start at or after each multiple
     * of the piece size.  A piece's own bytes are searched for it; where
     * they hold no line end, the piece starts where the next one does.  So
     * every byte is read once, however long the lines.
     */
    void findBounds()
    {
        size_t n = pieces.size();
        std::vector<const char *> start(n + 1, nullptr);
        start[n] = text.end();
        ruvex::parallelFor(n, [&](size_t i) {
            start[i] = i == 0 ? text.begin() : text.lineStartWithin(i * piece, (i + 1) * piece);
        });
        for (size_t i = n; i-- > 0;) {
            if (start[i] == nullptr) {
                start[i] = start[i + 1];
            }
            pieces[i].begin = start[i];
            pieces[i].end = start[i + 1];
        }
    }

    static Event event(Event::Kind kind, const char *name, const char *nameEnd)
    {
        return Event{kind, name, size_t(nameEnd - name), 0, nullptr, 0};
    }

    static Event firstWord(Event::Kind kind, const char *p, const char *lineEnd)
    {
        p = skipBlanks(p, lineEnd);
        return event(kind, p, skipWord(p, lineEnd));
    }

    /* Appends e to the piece's events, in a block from take(); false when
     * take has none. */
    template <class Take>
    static bool addEvent(Piece &pc, const Event &e, Take &take)
    {
        EventList &list = pc.events;
        if (list.tail == nullptr || list.tail->used == EventBlock::size) {
            EventBlock *b = take();
            if (b == nullptr) {
                return false;
            }
            b->used = 0;
            b->next = nullptr;
            (list.tail != nullptr ? list.tail->next : list.head) = b;
            list.tail = b;
        }
        list.tail->events[list.tail->used++] = e;
        list.count++;
        return true;
    }

    template <class Take>
    void countPiece(Piece &pc, Take &&take)
    {
        if (stop.load(std::memory_order_relaxed)) {
            return;
        }
        Event *run = nullptr; /* the group line whose triangles these are; none yet */
        eachLine<'f'>(pc.begin, pc.end, [&](const char *kw, const char *q, const char *lineEnd, long words) {
            switch (kw[0]) {
            case 'v':
                switch (q - kw > 1 ? kw[1] : '\0') {
                case '\0': pc.vertices++; break;
                case 'n': pc.normals++; break;
                case 't': pc.texcoords++; break;
                default: decline(); return false;
                }
                return true;
            case 'f': {
                size_t refs = words >= 0 ? faceCount(q, lineEnd, true, size_t(words)) : faceCount(q, lineEnd);
                if (refs == 0) {
                    decline();
                    return false;
                }
                pc.triangles += refs - 2;
                (run == nullptr ? pc.leading : run->trianglesAfter) += refs - 2;
                return true;
            }
            case 'g': {
                const char *stop = lineEnd;
                if (stop > q && stop[-1] == '\r') {
                    stop--;
                }
                if (!addEvent(pc, event(Event::GROUP, q, stop), take)) {
                    pc.overflowed = true;
                    return false;
                }
                run = &pc.events.tail->events[pc.events.tail->used - 1];
                return true;
            }
            case 'm':
            case 'u':
                if (!addEvent(pc, firstWord(kw[0] == 'm' ? Event::MTLLIB : Event::USEMTL, q, lineEnd), take)) {
                    pc.overflowed = true;
                    return false;
                }
                return true;
            default:
                return true;
            }
        });
        if (pc.overflowed) {
            return;
        }
        if (releasePages) {
            text.release(pc.begin, pc.end);
        }
    }

    bool outOfMemory()
    {
        messages.add(stderr, "kexReadOBJ() failed: out of memory reading \"%s\".\n", path);
        return false;
    }

    /* Offsets, groups, libraries and materials, in file order. */
    bool merge()
    {
        model = kexNewModel(path);
        groups = GroupTable(model);
        if (model == nullptr) {
            return outOfMemory();
        }
        KEXgroup *current = groups.add("default");
        if (current == nullptr) {
            return outOfMemory();
        }
        unsigned long long v = 0, n = 0, t = 0, tri = 0;
        for (Piece &pc : pieces) {
            pc.vertexStart = GLuint(v);
            pc.normalStart = GLuint(n);
            pc.texcoordStart = GLuint(t);
            pc.triangleStart = GLuint(tri);
            v += pc.vertices;
            n += pc.normals;
            t += pc.texcoords;
            tri += pc.triangles;
            if (v > maxEntries || n > maxEntries || t > maxEntries || tri > maxEntries) {
                decline();
                return false;
            }
            pc.group = current;
            pc.listStart = current->numtriangles;
            current->numtriangles += GLuint(pc.leading);
            bool exhausted = false;
            pc.events.each([&](Event &e) {
                if (exhausted) {
                    return;
                }
                switch (e.kind) {
                case Event::GROUP:
                    current = groups.add(e.nameText());
                    if (current == nullptr) {
                        exhausted = true;
                        return;
                    }
                    e.group = current;
                    e.listStart = current->numtriangles;
                    current->numtriangles += GLuint(e.trianglesAfter);
                    break;
                case Event::MTLLIB:
                    readMTL(model, e.nameText(), messages);
                    break;
                case Event::USEMTL:
                    break;
                }
            });
            if (exhausted) {
                return outOfMemory();
            }
        }
        model->numvertices = GLuint(v);
        model->numnormals = GLuint(n);
        model->numtexcoords = GLuint(t);
        model->numtriangles = GLuint(tri);
        if (!allocateArrays(model)) {
            return outOfMemory();
        }
        settleMaterials();
        return true;
    }

    /* Each group's material: that of its last g or usemtl line. */
    void settleMaterials()
    {
        MaterialNames materials(model);
        KEXgroup *current = pieces.empty() ? model->groups : pieces[0].group;
        GLuint material = 0;
        for (Piece &pc : pieces) {
            pc.events.each([&](Event &e) {
                if (e.kind == Event::GROUP) {
                    current = e.group;
                    current->material = material;
                } else if (e.kind == Event::USEMTL) {
                    material = materials.find(e.nameText(), messages);
                    current->material = material;
                }
            });
        }
    }

    /* The filling pass over one piece; declines on anything the counting
     * pass did not foresee. */
    void fillPiece(Piece &pc)
    {
        if (stop.load(std::memory_order_relaxed)) {
            return;
        }
        Filler f(*this, pc);
        eachLine<-1>(pc.begin, pc.end, [&](const char *kw, const char *q, const char *lineEnd, long) {
            return f.line(kw, q, lineEnd);
        });
        if (!f.failed && !f.complete()) {
            f.failed = true;
        }
        if (f.failed) {
            decline();
        }
        if (releasePages) {
            text.release(pc.begin, pc.end);
        }
    }

    class Filler {
    public:
        Filler(PieceReader &reader, Piece &piece) : r(reader), pc(piece), m(reader.model), events(piece.events)
        {
            group = pc.group;
            slot = pc.listStart;
            runEnd = slot + GLuint(pc.leading);
            vertex = pc.vertexStart;
            normal = pc.normalStart;
            texcoord = pc.texcoordStart;
            triangle = pc.triangleStart;
        }

        bool failed = false;

        bool complete() const
        {
            return slot == runEnd && vertex == pc.vertexStart + pc.vertices
                && normal == pc.normalStart + pc.normals && texcoord == pc.texcoordStart + pc.texcoords
                && triangle == pc.triangleStart + pc.triangles;
        }

        bool line(const char *kw, const char *q, const char *lineEnd)
        {
            switch (kw[0]) {
            case 'v':
                switch (q - kw > 1 ? kw[1] : '\0') {
                case '\0':
                    return entry(m->vertices, vertex, m->numvertices, 3, q, lineEnd);
                case 'n':
                    return entry(m->normals, normal, m->numnormals, 3, q, lineEnd);
                case 't':
                    return entry(m->texcoords, texcoord, m->numtexcoords, 2, q, lineEnd);
                default:
                    return fail();
                }
            case 'f':
                return face(q, lineEnd);
            case 'g': {
                if (slot != runEnd) {
                    return fail();
                }
                Event *e;
                while ((e = events.next()) != nullptr && e->kind != Event::GROUP) {
                }
                if (e == nullptr) {
                    return fail();
                }
                group = e->group;
                slot = e->listStart;
                runEnd = slot + GLuint(e->trianglesAfter);
                return true;
            }
            default:
                return true;
            }
        }

    private:
        bool fail()
        {
            failed = true;
            return false;
        }

        /* An entry of width numbers; the line must stand on its own. */
        bool entry(GLfloat *array, GLuint &filled, GLuint total, int width, const char *p, const char *lineEnd)
        {
            if (filled >= total) {
                return fail();
            }
            GLfloat *e = &array[size_t(width) * ++filled];
            for (int k = 0; k < width; k++) {
                p = skipBlanks(p, lineEnd);
                if (p == lineEnd) {
                    return !r.runsOn(lineEnd, kexscan::mayStartFloat) || fail();
                }
                /* A number never runs over the newline at lineEnd, so the
                 * scan may be given the whole text, as the general reading
                 * gives it: it then reads eight bytes at once up to the
                 * line's end too. */
                size_t used = kexscan::scanFloat(p, r.text.end(), &e[k]);
                if (used == 0) {
                    return !actsMidLine(static_cast<unsigned char>(*p)) || fail();
                }
                p += used;
            }
            p = skipBlanks(p, lineEnd);
            return p == lineEnd || !actsMidLine(static_cast<unsigned char>(*p)) || fail();
        }

        bool corner(const FaceRef &ref, FaceForm form, GLuint c[3])
        {
            if (!resolveIndex(ref.v, vertex, m->numvertices, &c[0])) {
                return false;
            }
            if (hasTexture(form) && !resolveIndex(ref.t, texcoord, m->numtexcoords, &c[1])) {
                return false;
            }
            if (hasNormal(form) && !resolveIndex(ref.n, normal, m->numnormals, &c[2])) {
                return false;
            }
            return true;
        }

        /* The triangles of a face as its references come, a fan around
         * the first; a face that fails leaves the read failed, so what it
         * wrote before does not matter. */
        struct Fan {
            GLuint c0[3] = {0, 0, 0}, c1[3] = {0, 0, 0};
            size_t count = 0;
            bool ok = true;
        };

        void addCorner(Fan &fan, const FaceRef &ref, FaceForm form)
        {
            if (!fan.ok) {
                return;
            }
            size_t k = fan.count++;
            if (k < 2) {
                fan.ok = corner(ref, form, k == 0 ? fan.c0 : fan.c1);
                return;
            }
            GLuint c2[3] = {0, 0, 0};
            if (triangle >= pc.triangleStart + pc.triangles || slot >= runEnd || !corner(ref, form, c2)) {
                fan.ok = false;
                return;
            }
            bool texture = hasTexture(form), normal = hasNormal(form);
            const GLuint *c0 = fan.c0, *c1 = fan.c1;
            {
                KEXtriangle t;
                t.vindices[0] = c0[0];
                t.vindices[1] = c1[0];
                t.vindices[2] = c2[0];
                t.tindices[0] = texture ? c0[1] : 0;
                t.tindices[1] = texture ? c1[1] : 0;
                t.tindices[2] = texture ? c2[1] : 0;
                t.nindices[0] = normal ? c0[2] : 0;
                t.nindices[1] = normal ? c1[2] : 0;
                t.nindices[2] = normal ? c2[2] : 0;
                t.findex = 0;
                m->triangles[triangle] = t;
                group->triangles[slot++] = triangle++;
            }
            memcpy(fan.c1, c2, sizeof(fan.c1));
        }

        bool face(const char *p, const char *lineEnd)
        {
            FaceScan scan;
            Fan fan;
            readFace(p, lineEnd, scan, [&](const FaceRef &ref) { addCorner(fan, ref, scan.form); });
            if (scan.count < 3 || !fan.ok) {
                return fail();
            }
            /* The counting pass may have taken the words for the count. */
            if (!(scan.oneWordEach && scan.stoppedAtEnd) && r.faceCount(p, lineEnd) != scan.count) {
                return fail();
            }
            return true;
        }

        PieceReader &r;
        Piece &pc;
        KEXmodel *m;
        KEXgroup *group;
        EventCursor events;
        GLuint slot, runEnd;
        GLuint vertex, normal, texcoord, triangle;
    };

    const char *path;
    const FileText &text;
    size_t piece;
    Messages &messages;
    bool releasePages = false;
    std::vector<Piece> pieces;
    std::atomic<bool> stop{false};
    std::atomic<bool> exhausted{false};
    KEXmodel *model = nullptr;
    GroupTable groups{nullptr};
};

}  // namespace

KEXmodel *readOBJPieces(const char *path, const FileText &text, size_t pieceSize, Messages &messages,
                        bool *declined)
{
    *declined = false;
    PieceReader reader(path, text, pieceSize, messages);
    return reader.read(declined);
}

}  // namespace kexobj
