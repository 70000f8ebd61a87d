/*
 * obj_reader_one_pass.cpp --
 *
 *	The OBJ reader on one thread: one pass over the text, the arrays
 *	grown as entries come (large blocks grow in place, the C library
 *	moving their pages by mremap), indices resolved as faces are read and
 *	checked against the totals at the end.  The usual lines (a v, vt or
 *	vn line of plain numbers, a face of single-word references) are read
 *	by a path of their own that scans against the end of the text; any
 *	line that path does not take whole is read again by the rules the
 *	reading in pieces applies, and those give the same model.  Like that
 *	reading it is only right where every line stands on its own, and it
 *	declines (the general reading decides) where that fails or where the
 *	file is refused.
 */

#include "obj_reader_internal.h"

#include "file_text.h"
#include "mtl_reader.h"
#include "obj_face.h"
#include "text_scan.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <deque>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace kexobj {

namespace {

using kexscan::isBlank;
using kexscan::skipBlanks;
using kexscan::skipWord;

/* A keyword that does something when a scan leaves it mid-line. */
inline bool actsMidLine(unsigned char c)
{
    return c == 'v' || c == 'f' || c == 'g' || c == 'u' || c == 'm';
}

/* A blank that does not end the line. */
inline bool inLineBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

#ifdef __SSE2__
/* A bit for each of the 16 × parts bytes at p that is a decimal digit. */
inline uint64_t digitMask(const char *p, int parts)
{
    uint64_t digits = 0;
    for (int part = 0; part < parts; part++) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * part));
        __m128i d = _mm_sub_epi8(x, _mm_set1_epi8('0'));
        __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
        digits |= uint64_t(unsigned(_mm_movemask_epi8(isDigit))) << (16 * part);
    }
    return digits;
}
#endif

struct FreeDeleter {
    void operator()(void *p) const { free(p); }
};

/* An array of T grown by doubling; throws when memory runs out. */
template <typename T>
struct Grown {
    T *data = nullptr;
    size_t count = 0, cap = 0;

    Grown() = default;
    Grown(const Grown &) = delete;
    Grown &operator=(const Grown &) = delete;
    ~Grown() { free(data); }

    void reserve(size_t wanted)
    {
        if (wanted <= cap) {
            return;
        }
        size_t next = cap < 1024 ? 1024 : cap;
        while (next < wanted) {
            next *= 2;
        }
        T *grown = static_cast<T *>(realloc(data, next * sizeof(T)));
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        data = grown;
        cap = next;
        adviseHugePages(data, cap * sizeof(T));
    }

    T *append(size_t n)
    {
        if (count + n > cap) {
            reserve(count + n);
        }
        T *at = data + count;
        count += n;
        return at;
    }

    /* The block cut to n elements (at least one), handed over. */
    T *release(size_t n)
    {
        T *shrunk = static_cast<T *>(realloc(data, (n != 0 ? n : 1) * sizeof(T)));
        T *out = shrunk != nullptr ? shrunk : data;
        data = nullptr;
        count = cap = 0;
        return out;
    }
};

/* A g or usemtl line, kept for the materials settled at the end. */
struct Event {
    bool group;
    KEXgroup *target;  /* group: the group named */
    std::string name;  /* usemtl: the material named */
};

/* The triangle list of one group. */
struct GroupList {
    KEXgroup *group;
    Grown<GLuint> triangles;
};

class OnePassReader {
public:
    OnePassReader(const char *filename, const FileText &file, Messages &sink)
        : path(filename), text(file), end(file.end()), messages(sink) {}

    ~OnePassReader() { kexDeleteModel(model); }

    KEXmodel *read(bool *declined)
    {
        try {
            if (!start() || !readAll() || !finish()) {
                *declined = true;
                return nullptr;
            }
        } catch (const std::bad_alloc &) {
            messages.add(stderr, "kexReadOBJ() failed: out of memory reading \"%s\".\n", path);
            return nullptr;
        }
        KEXmodel *m = model;
        model = nullptr;
        return m;
    }

private:
    bool start()
    {
        model = kexNewModel(path);
        if (model == nullptr) {
            throw std::bad_alloc();
        }
        groups = GroupTable(model);
        KEXgroup *group = groups.add("default");
        if (group == nullptr) {
            throw std::bad_alloc();
        }
        lists.emplace_back();
        lists.back().group = group;
        listOf.emplace(group, 0);
        current = &lists.back();
        /* Room from a guess by the text's size, so that most files grow
         * their arrays a few times at most; entry 0 is the placeholder. */
        size_t guess = text.size() / 96 + 1;
        vertices.reserve(3 * guess);
        triangles.reserve(guess);
        memset(vertices.append(3), 0, 3 * sizeof(GLfloat));
        memset(normals.append(3), 0, 3 * sizeof(GLfloat));
        memset(texcoords.append(2), 0, 2 * sizeof(GLfloat));
        return true;
    }

    /* Whether a scan that met the end of the line at lineEnd would go on
     * into a later line: the next character that is not a blank could
     * begin the number. */
    bool runsOn(const char *lineEnd, bool (*mayStart)(unsigned char)) const
    {
        const char *p = skipBlanks(lineEnd, end);
        return p < end && mayStart(static_cast<unsigned char>(*p));
    }

    const char *lineEndFrom(const char *p) const
    {
        const char *nl = static_cast<const char *>(memchr(p, '\n', size_t(end - p)));
        return nl != nullptr ? nl : end;
    }

    /* The end of a line skipped unread, a stretch at a time: with letGo
     * each stretch passed is let go of, so that one long comment is never
     * resident whole. */
    const char *skippedLineEnd(const char *p, bool letGo) const
    {
        const size_t stretch = size_t(8) << 20;
        while (size_t(end - p) > stretch) {
            const char *nl = static_cast<const char *>(memchr(p, '\n', stretch));
            if (nl != nullptr) {
                return nl;
            }
            if (letGo) {
                text.release(p, p + stretch);
            }
            p += stretch;
        }
        return lineEndFrom(p);
    }

    bool readAll()
    {
        const char *p = text.begin();
        /* Large files are let go of as they are read: the pass never
         * holds the whole file resident. */
        const bool releasePages = text.size() > (size_t(64) << 20);
        const size_t step = size_t(8) << 20;
        const char *released = p, *mapped = p;
        while (p < end) {
            if (p >= mapped) {
                /* The next stretch mapped at once; the last let go. */
                const char *to = size_t(end - mapped) > step ? mapped + step : end;
                text.prefault(mapped, to);
                mapped = to;
                if (releasePages && released + step < p) {
                    text.release(released, p - step);
                    released = p - step;
                }
            }
            const char *next = nullptr;
            unsigned char c = static_cast<unsigned char>(*p);
            if (c == 'v' && end - p > 2) {
                if (p[1] == ' ') {
                    next = fastEntry(p + 2, vertices, 3);
                } else if (p[2] == ' ' && p[1] == 't') {
                    next = fastEntry(p + 3, texcoords, 2);
                } else if (p[2] == ' ' && p[1] == 'n') {
                    next = fastEntry(p + 3, normals, 3);
                }
            } else if (c == 'f' && end - p > 2 && p[1] == ' ') {
                next = fastFace(p + 2);
                if (failed) {
                    return false;
                }
            } else if (c == '#') {
                const char *lineEnd = skippedLineEnd(p, releasePages);
                next = lineEnd < end ? lineEnd + 1 : end;
            } else if (c == '\n') {
                next = p + 1;
            }
            if (next == nullptr) {
                const char *lineEnd = lineEndFrom(p);
                if (!line(p, lineEnd)) {
                    return false;
                }
                next = lineEnd < end ? lineEnd + 1 : end;
            }
            p = next;
        }
        if (releasePages) {
            text.release(released, end);
        }
        return true;
    }

    /* Counts as the reading in pieces bounds them. */
    static bool tooMany(size_t entries) { return entries > maxEntries; }

    /*
     * An entry of width plain numbers from p to the end of its line; the
     * position after the line, or null (nothing counted) when the line
     * is not that simple.
     */
    __attribute__((always_inline)) const char *fastEntry(const char *p, Grown<GLfloat> &array, int width)
    {
        GLfloat e[3];
        size_t whole = end - p >= 64 ? quickNumbers(p, width, e) : 0;
        if (whole != 0) {
            p += whole;
            memcpy(array.append(size_t(width)), e, size_t(width) * sizeof(GLfloat));
            return p < end ? p + 1 : end;
        }
        for (int k = 0; k < width; k++) {
            while (p < end && *p == ' ') {
                p++;
            }
            size_t used = kexscan::scanFloat(p, end, &e[k]);
            if (used == 0) {
                return nullptr;
            }
            p += used;
        }
        while (p < end && inLineBlank(static_cast<unsigned char>(*p))) {
            p++;
        }
        if (p < end && *p != '\n') {
            return nullptr;
        }
        if (tooMany(array.count / size_t(width) + 1)) {
            return nullptr;  /* the general rules decline it */
        }
        memcpy(array.append(size_t(width)), e, size_t(width) * sizeof(GLfloat));
        return p < end ? p + 1 : end;
    }

    /* Resolves a written index against the entries read so far; a
     * positive one is checked against the total at the end. */
    bool resolve(int written, size_t readSoFar, int &highest, GLuint &index)
    {
        if (written > 0) {
            if (written > highest) {
                highest = written;
            }
            index = GLuint(written);
            return true;
        }
        long long i = static_cast<long long>(written) + static_cast<long long>(readSoFar) + 1;
        if (written == 0 || i <= 0) {
            return false;
        }
        index = GLuint(i);
        return true;
    }

    size_t vertexCount() const { return vertices.count / 3 - 1; }
    size_t normalCount() const { return normals.count / 3 - 1; }
    size_t texcoordCount() const { return texcoords.count / 2 - 1; }

    /* The corners of a reference in form; false when it names nothing. */
    bool corner(const FaceRef &ref, FaceForm form, GLuint c[3])
    {
        if (!resolve(ref.v, vertexCount(), highestVertex, c[0])) {
            return false;
        }
        c[1] = c[2] = 0;
        if (hasTexture(form) && !resolve(ref.t, texcoordCount(), highestTexcoord, c[1])) {
            return false;
        }
        if (hasNormal(form) && !resolve(ref.n, normalCount(), highestNormal, c[2])) {
            return false;
        }
        return true;
    }

    /* The fan of a face's triangles, as its references come. */
    struct Fan {
        GLuint c0[3], c1[3];
        size_t count = 0;
        bool ok = true;
    };

    __attribute__((always_inline)) void addCorner(Fan &fan, const FaceRef &ref, FaceForm form)
    {
        if (!fan.ok) {
            return;
        }
        size_t k = fan.count++;
        if (k < 2) {
            fan.ok = corner(ref, form, k == 0 ? fan.c0 : fan.c1);
            return;
        }
        GLuint c2[3];
        if (!corner(ref, form, c2) || tooMany(triangles.count + 1)) {
            fan.ok = false;
            return;
        }
        GLuint number = GLuint(triangles.count);
        KEXtriangle *t = triangles.append(1);
        t->vindices[0] = fan.c0[0];
        t->vindices[1] = fan.c1[0];
        t->vindices[2] = c2[0];
        t->tindices[0] = fan.c0[1];
        t->tindices[1] = fan.c1[1];
        t->tindices[2] = c2[1];
        t->nindices[0] = fan.c0[2];
        t->nindices[1] = fan.c1[2];
        t->nindices[2] = c2[2];
        t->findex = 0;
        *current->triangles.append(1) = number;
        memcpy(fan.c1, c2, sizeof(fan.c1));
    }

    /*
     * A face of single-word references of one form, separated by blanks
     * and ending its line, from p; the position after the line, or null
     * (nothing written) when the face is not that simple.  Sets failed
     * for a face that declines the file.
     */
    __attribute__((always_inline)) const char *fastFace(const char *p)
    {
        const size_t most = 32;
        FaceRef refs[most];
        size_t count = 0;
        FaceForm form = FORM_V;
        while (p < end && *p == ' ') {
            p++;
        }
        size_t whole = end - p >= 48 ? quickTriangle(p, refs) : 0;
        if (whole != 0) {
            p += whole;
            count = 3;
        }
        while (whole == 0) {
            FaceRef &r = refs[count];
            r.v = r.t = r.n = 0;
            FaceForm got = FORM_V;
            /* (one number at a time is quicker for a face of plain
             * numbers, where there is no more than one to read) */
            bool slashes = count != 0 ? form != FORM_V : end - p >= 8 && slashIn8(p);
            size_t quick = slashes && end - p >= 48 ? quickRef(p, r, got) : 0;
            size_t used = quick != 0 ? quick : kexscan::scanInt(p, end, &r.v);
            if (used == 0) {
                return nullptr;
            }
            p += used;
            if (quick == 0 && p < end && *p == '/') {
                p++;
                if (p < end && *p == '/') {
                    used = kexscan::scanInt(++p, end, &r.n);
                    got = FORM_VN;
                } else {
                    used = kexscan::scanInt(p, end, &r.t);
                    got = FORM_VT;
                    if (used != 0 && p + used < end && p[used] == '/') {
                        p += used + 1;
                        used = kexscan::scanInt(p, end, &r.n);
                        got = FORM_VTN;
                    }
                }
                if (used == 0) {
                    return nullptr;
                }
                p += used;
            }
            if (count == 0) {
                form = got;
            } else if (got != form) {
                return nullptr;
            }
            count++;
            const char *q = p;
            while (q < end && inLineBlank(static_cast<unsigned char>(*q))) {
                q++;
            }
            if (q == end || *q == '\n') {
                p = q;
                break;
            }
            if (q == p || count == most) {
                return nullptr;  /* no blank after the reference, or a long face */
            }
            p = q;
        }
        if (count < 3 || runsOn(p, kexscan::mayStartInt)) {
            failed = true;
            return nullptr;
        }
        Fan fan;
        for (size_t k = 0; k < count && fan.ok; k++) {
            addCorner(fan, refs[k], form);
        }
        if (!fan.ok) {
            failed = true;
            return nullptr;
        }
        return p < end ? p + 1 : end;
    }

    /*
     * The face "a b c" ending its line, of numbers without signs of one
     * to seven digits each and single blanks between them, from one look
     * at its 32 bytes (48 readable); returns the bytes up to the line end
     * and sets the references as scanInt would, or 0 for anything else.
     */
    static size_t quickTriangle(const char *p, FaceRef refs[3])
    {
#ifdef __SSE2__
        uint64_t digits = digitMask(p, 2);
        uint64_t other = ~digits;
        unsigned a = unsigned(__builtin_ctzll(other));
        unsigned b = unsigned(__builtin_ctzll(other >> (a + 1)));
        unsigned cStart = a + 1 + b + 1;
        unsigned c = unsigned(__builtin_ctzll(other >> cStart));
        unsigned stop = cStart + c;
        if (a - 1 > 6 || b - 1 > 6 || c - 1 > 6 || p[a] != ' ' || p[a + 1 + b] != ' '
                || (p[stop] != '\n' && !(p[stop] == '\r' && p[stop + 1] == '\n'))) {
            return 0;
        }
        refs[0] = FaceRef{int(digitsAt(p, a)), 0, 0};
        refs[1] = FaceRef{int(digitsAt(p + a + 1, b)), 0, 0};
        refs[2] = FaceRef{int(digitsAt(p + cStart, c)), 0, 0};
        return p[stop] == '\n' ? stop : stop + 1;
#else
        (void) p;
        (void) refs;
        return 0;
#endif
    }

    /*
     * The line rest "x y z" (width numbers) of decimals such as -12.375,
     * one to seven digits before the point and up to seven after, single
     * blanks between them, ending the line: found from one look at its 48
     * bytes (64 readable), then converted side by side, each as scanFloat
     * converts it.  Returns the bytes up to the line end, or 0 for
     * anything else.
     */
    static size_t quickNumbers(const char *p, int width, GLfloat *e)
    {
#ifdef __SSE2__
        static const float powers[8] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
        static const uint32_t scales[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
        uint64_t digits = digitMask(p, 3);
        uint64_t other = ~digits;
        unsigned at = 0;
        for (int k = 0; k < width; k++) {
            bool negative = p[at] == '-';
            unsigned start = at + negative;
            unsigned w = unsigned(__builtin_ctzll(other >> start));
            unsigned stop = start + w, f = 0;
            if (w - 1 > 6) {
                return 0;
            }
            if (p[stop] == '.') {
                f = unsigned(__builtin_ctzll(other >> (stop + 1)));
                if (f - 1 > 6) {
                    return 0;
                }
                stop += 1 + f;
            }
            uint64_t mantissa = uint64_t(digitsAt(p + start, w)) * scales[f]
                + (f != 0 ? digitsAt(p + start + w + 1, f) : 0);
            char next = p[stop];
            bool last = k == width - 1;
            if (stop >= 40 || mantissa > (1u << 24)
                    || (last ? next != '\n' && !(next == '\r' && p[stop + 1] == '\n') : next != ' ')) {
                return 0;
            }
            float v = static_cast<float>(mantissa) / powers[f];
            e[k] = negative ? -v : v;
            at = last ? (next == '\n' ? stop : stop + 1) : stop + 1;
        }
        return at;
#else
        (void) p;
        (void) width;
        (void) e;
        return 0;
#endif
    }

    /* Whether the eight bytes at p hold a '/'. */
    static bool slashIn8(const char *p)
    {
        uint64_t x;
        memcpy(&x, p, 8);
        x ^= 0x2f2f2f2f2f2f2f2fULL;
        return ((x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL) != 0;
    }

    /* The value of the n (1 to 7) digits at p, eight bytes readable. */
    static uint32_t digitsAt(const char *p, unsigned n)
    {
        uint64_t x;
        memcpy(&x, p, 8);
        x -= 0x3030303030303030ULL;
        x <<= 8 * (8 - n);
        x = (x & 0x0F0F0F0F0F0F0F0FULL) * 2561 >> 8;
        x = (x & 0x00FF00FF00FF00FFULL) * 6553601 >> 16;
        x = (x & 0x0000FFFF0000FFFFULL) * 42949672960001ULL >> 32;
        return static_cast<uint32_t>(x);
    }

    /*
     * A reference of numbers without signs, of one to seven digits each,
     * found from one look at its 32 bytes (48 readable): the numbers are
     * then read side by side rather than each after the last.  Returns
     * the bytes read and sets the form and numbers as scanInt would, or 0
     * for anything else (the scan of one number at a time decides).
     */
    static size_t quickRef(const char *p, FaceRef &r, FaceForm &form)
    {
#ifdef __SSE2__
        uint64_t digits = digitMask(p, 2);
        /* a bit for every byte that is not a digit, and for all past 32 */
        uint64_t other = ~digits;
        unsigned a = unsigned(__builtin_ctzll(other));
        if (a == 0 || a > 7) {
            return 0;
        }
        if (p[a] != '/') {
            r.v = int(digitsAt(p, a));
            form = FORM_V;
            return a;
        }
        unsigned bStart = p[a + 1] == '/' ? a + 2 : a + 1;
        unsigned b = unsigned(__builtin_ctzll(other >> bStart));
        if (b == 0 || b > 7) {
            return 0;
        }
        r.v = int(digitsAt(p, a));
        if (bStart == a + 2) {
            r.n = int(digitsAt(p + bStart, b));
            form = FORM_VN;
            return bStart + b;
        }
        r.t = int(digitsAt(p + bStart, b));
        unsigned cStart = bStart + b + 1;
        if (p[bStart + b] != '/') {
            form = FORM_VT;
            return bStart + b;
        }
        unsigned c = unsigned(__builtin_ctzll(other >> cStart));
        if (c == 0 || c > 7 || cStart + c >= 32) {
            return 0;
        }
        r.n = int(digitsAt(p + cStart, c));
        form = FORM_VTN;
        return cStart + c;
#else
        (void) p;
        (void) r;
        (void) form;
        return 0;
#endif
    }

    /* A line by the rules of the reading in pieces. */
    bool line(const char *start, const char *lineEnd)
    {
        const char *kw = skipBlanks(start, lineEnd);
        if (kw == lineEnd) {
            return true;
        }
        const char *q = skipWord(kw, lineEnd);
        switch (kw[0]) {
        case 'v':
            switch (q - kw > 1 ? kw[1] : '\0') {
            case '\0': return entry(vertices, 3, q, lineEnd);
            case 'n': return entry(normals, 3, q, lineEnd);
            case 't': return entry(texcoords, 2, q, lineEnd);
            default: return false;
            }
        case 'f':
            return face(q, lineEnd);
        case 'g': {
            const char *stop = lineEnd;
            if (stop > q && stop[-1] == '\r') {
                stop--;
            }
            KEXgroup *group = groups.add(std::string(q, stop));
            if (group == nullptr) {
                throw std::bad_alloc();
            }
            auto found = listOf.find(group);
            if (found == listOf.end()) {
                found = listOf.emplace(group, lists.size()).first;
                lists.emplace_back();
                lists.back().group = group;
            }
            current = &lists[found->second];
            events.push_back(Event{true, group, std::string()});
            return true;
        }
        case 'm':
            readMTL(model, firstWord(q, lineEnd), messages);
            return true;
        case 'u':
            events.push_back(Event{false, nullptr, firstWord(q, lineEnd)});
            return true;
        default:
            return true;
        }
    }

    static std::string firstWord(const char *p, const char *lineEnd)
    {
        p = skipBlanks(p, lineEnd);
        return std::string(p, skipWord(p, lineEnd));
    }

    /* An entry of width numbers; the line must stand on its own. */
    bool entry(Grown<GLfloat> &array, int width, const char *p, const char *lineEnd)
    {
        if (tooMany(array.count / size_t(width) + 1)) {
            return false;
        }
        GLfloat *e = array.append(size_t(width));
        memset(e, 0, size_t(width) * sizeof(GLfloat));
        for (int k = 0; k < width; k++) {
            p = skipBlanks(p, lineEnd);
            if (p == lineEnd) {
                return !runsOn(lineEnd, kexscan::mayStartFloat);
            }
            size_t used = kexscan::scanFloat(p, end, &e[k]);
            if (used == 0) {
                return !actsMidLine(static_cast<unsigned char>(*p));
            }
            p += used;
        }
        p = skipBlanks(p, lineEnd);
        return p == lineEnd || !actsMidLine(static_cast<unsigned char>(*p));
    }

    /* The reference count the reading in pieces counts for a face line:
     * 0 when the line does not stand on its own or the face is short. */
    size_t faceCount(const char *p, const char *lineEnd) const
    {
        if (runsOn(lineEnd, kexscan::mayStartInt)) {
            return 0;
        }
        size_t words;
        if (countNumberWords(p, lineEnd, &words) && words >= 3) {
            return words;
        }
        FaceScan scan;
        readFace(p, lineEnd, scan, [](const FaceRef &) {});
        if (!scan.stoppedAtEnd && actsMidLine(static_cast<unsigned char>(*scan.stop))) {
            return 0;
        }
        return scan.count >= 3 ? scan.count : 0;
    }

    bool face(const char *p, const char *lineEnd)
    {
        FaceScan scan;
        Fan fan;
        readFace(p, lineEnd, scan, [&](const FaceRef &ref) { addCorner(fan, ref, scan.form); });
        if (scan.count < 3 || !fan.ok) {
            return false;
        }
        /* What the counting would have made of the line must agree. */
        return faceCount(p, lineEnd) == scan.count;
    }

    bool finish()
    {
        size_t nv = vertexCount(), nn = normalCount(), nt = texcoordCount(), ntri = triangles.count;
        if (size_t(highestVertex) > nv || size_t(highestNormal) > nn || size_t(highestTexcoord) > nt) {
            return false;
        }
        model->numvertices = GLuint(nv);
        model->numnormals = GLuint(nn);
        model->numtexcoords = GLuint(nt);
        model->numtriangles = GLuint(ntri);
        model->vertices = vertices.release(vertices.count);
        if (nn != 0) {
            model->normals = normals.release(normals.count);
        }
        if (nt != 0) {
            model->texcoords = texcoords.release(texcoords.count);
        }
        if (ntri != 0) {
            model->triangles = triangles.release(ntri);
        }
        for (GroupList &list : lists) {
            list.group->numtriangles = GLuint(list.triangles.count);
            if (list.triangles.count != 0) {
                list.group->triangles = list.triangles.release(list.triangles.count);
            }
        }
        settleMaterials();
        return true;
    }

    /* Each group's material: that of its last g or usemtl line. */
    void settleMaterials()
    {
        MaterialNames materials(model);
        KEXgroup *group = lists[0].group;
        GLuint material = 0;
        for (const Event &e : events) {
            if (e.group) {
                group = e.target;
            } else {
                material = materials.find(e.name, messages);
            }
            group->material = material;
        }
    }

    const char *path;
    const FileText &text;
    const char *end;
    Messages &messages;
    KEXmodel *model = nullptr;
    GroupTable groups{nullptr};
    Grown<GLfloat> vertices, normals, texcoords;
    Grown<KEXtriangle> triangles;
    std::deque<GroupList> lists; /* stays put as it grows: current points in */
    std::unordered_map<KEXgroup *, size_t> listOf;
    GroupList *current = nullptr;
    std::vector<Event> events;
    int highestVertex = 0, highestNormal = 0, highestTexcoord = 0;
    bool failed = false;
};

}  // namespace

KEXmodel *readOBJOnePass(const char *path, const FileText &text, Messages &messages, bool *declined)
{
    *declined = false;
    OnePassReader reader(path, text, messages);
    return reader.read(declined);
}

}  // namespace kexobj
