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

#include <atomic>
#include <new>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace kexobj {

namespace {

using kexscan::skipBlanks;
using kexscan::skipWord;

/* A line of a piece that the merge must see, in file order. */
struct Event {
    enum Kind { GROUP, USEMTL, MTLLIB } kind;
    std::string name;
    unsigned long long trianglesAfter = 0; /* GROUP: up to the next g line of the piece */
    KEXgroup *group = nullptr;             /* GROUP: set by the merge */
    GLuint listStart = 0;                  /* GROUP: its first slot in the group's list */
};

struct Piece {
    const char *begin = nullptr, *end = nullptr;
    unsigned long long vertices = 0, normals = 0, texcoords = 0, triangles = 0;
    unsigned long long leading = 0; /* triangles before the piece's first g line */
    std::vector<Event> events;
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
        ruvex::parallelFor(n, [this](size_t i) { guarded([&] { countPiece(i); }); });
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

    static std::string firstWord(const char *p, const char *lineEnd)
    {
        p = skipBlanks(p, lineEnd);
        return std::string(p, skipWord(p, lineEnd));
    }

    void countPiece(size_t i)
    {
        Piece &pc = pieces[i];
        pc.begin = text.lineStart(i * piece);
        pc.end = text.lineStart((i + 1) * piece);
        if (stop.load(std::memory_order_relaxed)) {
            return;
        }
        size_t run = SIZE_MAX; /* the group line whose triangles these are; none yet */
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
                (run == SIZE_MAX ? pc.leading : pc.events[run].trianglesAfter) += refs - 2;
                return true;
            }
            case 'g': {
                const char *stop = lineEnd;
                if (stop > q && stop[-1] == '\r') {
                    stop--;
                }
                pc.events.push_back(Event{Event::GROUP, std::string(q, stop)});
                run = pc.events.size() - 1;
                return true;
            }
            case 'm':
                pc.events.push_back(Event{Event::MTLLIB, firstWord(q, lineEnd)});
                return true;
            case 'u':
                pc.events.push_back(Event{Event::USEMTL, firstWord(q, lineEnd)});
                return true;
            default:
                return true;
            }
        });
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
            for (Event &e : pc.events) {
                switch (e.kind) {
                case Event::GROUP:
                    current = groups.add(e.name);
                    if (current == nullptr) {
                        return outOfMemory();
                    }
                    e.group = current;
                    e.listStart = current->numtriangles;
                    current->numtriangles += GLuint(e.trianglesAfter);
                    break;
                case Event::MTLLIB:
                    readMTL(model, e.name, messages);
                    break;
                case Event::USEMTL:
                    break;
                }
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
        std::unordered_map<std::string, GLuint> byName;
        for (GLuint i = model->nummaterials; i-- > 0;) {
            if (model->materials[i].name != nullptr) {
                byName[model->materials[i].name] = i;
            }
        }
        KEXgroup *current = pieces.empty() ? model->groups : pieces[0].group;
        GLuint material = 0;
        for (Piece &pc : pieces) {
            for (Event &e : pc.events) {
                if (e.kind == Event::GROUP) {
                    current = e.group;
                    current->material = material;
                } else if (e.kind == Event::USEMTL) {
                    auto found = byName.find(std::string(e.name.c_str()));
                    if (found == byName.end()) {
                        messages.add(stdout, "kexFindMaterial():  can't find material \"%s\".\n", e.name.c_str());
                        material = 0;
                    } else {
                        material = found->second;
                    }
                    current->material = material;
                }
            }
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
        Filler(PieceReader &reader, Piece &piece) : r(reader), pc(piece), m(reader.model)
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
            case 'g':
                if (slot != runEnd || next >= pc.events.size()) {
                    return fail();
                }
                while (pc.events[next].kind != Event::GROUP) {
                    if (++next >= pc.events.size()) {
                        return fail();
                    }
                }
                group = pc.events[next].group;
                slot = pc.events[next].listStart;
                runEnd = slot + GLuint(pc.events[next].trianglesAfter);
                next++;
                return true;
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

        /* Writes the triangles of the face's references, a fan around
         * the first. */
        bool emit(const FaceRef *refs, size_t count, FaceForm form)
        {
            if (count - 2 > pc.triangleStart + pc.triangles - triangle || count - 2 > runEnd - slot) {
                return false;
            }
            GLuint c0[3] = {0, 0, 0}, c1[3] = {0, 0, 0}, c2[3] = {0, 0, 0};
            if (!corner(refs[0], form, c0) || !corner(refs[1], form, c1)) {
                return false;
            }
            bool texture = hasTexture(form), normal = hasNormal(form);
            for (size_t k = 2; k < count; k++) {
                if (!corner(refs[k], form, c2)) {
                    return false;
                }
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
                memcpy(c1, c2, sizeof(c1));
            }
            return true;
        }

        bool face(const char *p, const char *lineEnd)
        {
            FaceScan scan;
            FaceRef few[16];
            std::vector<FaceRef> many;
            size_t k = 0;
            readFace(p, lineEnd, scan, [&](const FaceRef &ref) {
                if (k < 16) {
                    few[k] = ref;
                } else {
                    if (k == 16) {
                        many.assign(few, few + 16);
                    }
                    many.push_back(ref);
                }
                k++;
            });
            if (scan.count < 3 || !emit(k <= 16 ? few : many.data(), scan.count, scan.form)) {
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
        GLuint slot, runEnd;
        GLuint vertex, normal, texcoord, triangle;
        size_t next = 0;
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
