/*
 * weld.cpp --
 *
 *	Vertex welding: every vertex closer than epsilon on every axis to an
 *	earlier kept vertex is merged into the lowest-numbered such one, as
 *	the direct rule (compare each vertex with every vertex kept so far,
 *	in order) would, without its quadratic cost.  Exact copies are found
 *	first by sorting a hash of their bits.  The other vertices are then
 *	decided either in order, looked up in a grid of cells of size epsilon
 *	that holds the kept vertices, or, on the worker pool, from lists of
 *	each vertex's earlier neighbours settled in rounds.  Both give the
 *	rule's answer, so the result is the same whatever the thread count.
 */

#include "kex.h"
#include "worker_pool.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <vector>

namespace {

struct FreeDeleter {
    void operator()(void *p) const { free(p); }
};

/*
 * Allocator for the weld's working tables.  They are read at random, and
 * on small pages most of a weld goes to translating their addresses; a
 * table of a few huge pages or more asks for huge pages, a hint the system
 * may ignore.  Smaller tables start on a cache line.
 */
template <typename T>
struct WorkAllocator {
    using value_type = T;
    WorkAllocator() = default;
    template <typename U>
    WorkAllocator(const WorkAllocator<U> &) {}

    T *allocate(size_t n)
    {
        size_t bytes = n * sizeof(T);
        void *p = nullptr;
#ifdef MADV_HUGEPAGE
        const size_t huge = size_t(2) << 20;
        if (bytes >= 4 * huge) {
            size_t rounded = (bytes + huge - 1) / huge * huge;
            p = aligned_alloc(huge, rounded);
            if (p != nullptr) {
                madvise(p, rounded, MADV_HUGEPAGE);
            }
        }
#endif
        if (p == nullptr) {
            /* whole cache lines, so that a brick's words share one */
            p = aligned_alloc(64, (bytes + 64) / 64 * 64);
        }
        if (p == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T *>(p);
    }

    void deallocate(T *p, size_t) { free(p); }
};

template <typename T, typename U>
bool operator==(const WorkAllocator<T> &, const WorkAllocator<U> &) { return true; }
template <typename T, typename U>
bool operator!=(const WorkAllocator<T> &, const WorkAllocator<U> &) { return false; }

template <typename T>
using WorkVector = std::vector<T, WorkAllocator<T>>;

/* A working table of the same kind left uncleared, for one that is
 * written in full before it is read. */
template <typename T>
using WorkArray = std::unique_ptr<T[], FreeDeleter>;

template <typename T>
WorkArray<T> workArray(size_t count)
{
    return WorkArray<T>(WorkAllocator<T>().allocate(count));
}

/*
 * The grid of kept vertices for welding: cells of size epsilon, each a
 * list of the kept vertices in it (newest first) in an open-addressing
 * table.  Two vertices closer than epsilon on every axis lie in the same
 * or neighbouring cells, so a vertex is compared only with the kept
 * vertices of the cells around it.  A cell's key and list head share a
 * slot: one scattered read per cell.
 */
struct CellKey {
    int32_t x, y, z;
    bool operator==(const CellKey &o) const { return x == o.x && y == o.y && z == o.z; }
};

/* A vertex's cell and the box of cells that can hold its matches. */
struct Reach {
    int32_t lo[3], hi[3];
    CellKey own;
};

inline int32_t clampCell(double cell)
{
    /* Far cells merge at the edge: fewer cells, never a lost match. */
    if (!(cell > -2147483000.0)) {
        return -2147483000;
    }
    if (cell > 2147483000.0) {
        return 2147483000;
    }
    return static_cast<int32_t>(cell);
}

/* The cell range along one axis that can hold a match for c. */
inline void cellSpan(GLfloat eps, GLfloat c, int32_t &lo, int32_t &hi)
{
    /* A margin past the exact bounds absorbs the division's rounding. */
    double q = static_cast<double>(c) / eps;
    double margin = 1e-9 * (fabs(q) + 1.0);
    lo = clampCell(floor(q - 1.0 - margin));
    hi = clampCell(floor(q + 1.0 + margin));
}

inline int32_t cellOfAxis(GLfloat eps, GLfloat c)
{
    return clampCell(floor(static_cast<double>(c) / eps));
}

inline uint64_t cellHash(const CellKey &key)
{
    uint64_t h = (uint64_t(uint32_t(key.x)) * 0x9E3779B97F4A7C15ULL)
        ^ (uint64_t(uint32_t(key.y)) * 0xC2B2AE3D27D4EB4FULL)
        ^ (uint64_t(uint32_t(key.z)) * 0x165667B19E3779F9ULL);
    return h ^ (h >> 29);
}

/*
 * Which cells hold a vertex.  Most cells around a vertex are empty.  One
 * bit per cell, the 512 cells of an 8 x 8 x 8 brick in one cache line (a
 * word per layer along z), answers those without a table, touching a
 * line or two for all 27 neighbours.  Bricks share lines by a hash, so a
 * bit may be set for a cell that holds nothing, never the reverse.
 */
struct Occupancy {
    size_t lineMask;
    WorkVector<uint64_t> words;

    explicit Occupancy(size_t expected)
    {
        size_t lines = 8;
        while (8 * lines < expected && lines < (size_t(1) << 19)) {
            lines *= 2;
        }
        lineMask = lines - 1;
        words.assign(8 * lines, 0);
    }

    /* The eight occupancy words of a brick. */
    const uint64_t *lineOf(const CellKey &brick) const
    {
        return &words[8 * (static_cast<size_t>(cellHash(brick)) & lineMask)];
    }

    /* Marks the cell; with shared, other threads may mark at once. */
    void mark(const CellKey &key, bool shared)
    {
        CellKey brick{key.x >> 3, key.y >> 3, key.z >> 3};
        uint64_t &word = words[8 * (static_cast<size_t>(cellHash(brick)) & lineMask)
                               + static_cast<size_t>(key.z & 7)];
        uint64_t bit = uint64_t(1) << ((key.x & 7) | (key.y & 7) << 3);
        if (shared) {
            __atomic_fetch_or(&word, bit, __ATOMIC_RELAXED);
        } else {
            word |= bit;
        }
    }

    /* Apply fn(key) to each marked cell in the box lo..hi, a brick's
     * marked cells of the box found by one mask. */
    template <typename Fn>
    void eachMarked(const int32_t lo[3], const int32_t hi[3], Fn fn) const
    {
        for (int32_t bx = lo[0] >> 3; bx <= hi[0] >> 3; bx++) {
            uint64_t xs = axisMask(lo[0], hi[0], bx);
            for (int32_t by = lo[1] >> 3; by <= hi[1] >> 3; by++) {
                uint64_t ys = axisMask(lo[1], hi[1], by), layer = 0;
                for (int y = 0; y < 8; y++) {
                    layer |= (ys >> y & 1) != 0 ? xs << (8 * y) : 0;
                }
                for (int32_t bz = lo[2] >> 3; bz <= hi[2] >> 3; bz++) {
                    const uint64_t *line = lineOf(CellKey{bx, by, bz});
                    for (uint64_t zs = axisMask(lo[2], hi[2], bz); zs != 0; zs &= zs - 1) {
                        int z = __builtin_ctzll(zs);
                        for (uint64_t cells = line[z] & layer; cells != 0; cells &= cells - 1) {
                            int b = __builtin_ctzll(cells);
                            fn(CellKey{8 * bx + (b & 7), 8 * by + (b >> 3), 8 * bz + z});
                        }
                    }
                }
            }
        }
    }

    /* Bits 0-7 for the cells of brick b along one axis within lo..hi. */
    static uint64_t axisMask(int32_t lo, int32_t hi, int32_t b)
    {
        int32_t first = std::max(lo, 8 * b) - 8 * b, last = std::min(hi, 8 * b + 7) - 8 * b;
        return ((uint64_t(2) << last) - 1) & ~((uint64_t(1) << first) - 1);
    }
};

class WeldGrid {
public:
    WeldGrid(size_t expected, GLfloat epsilon) : eps(epsilon), occupancy(expected)
    {
        size_t size = 16;
        while (size < 2 * expected) {
            size *= 2;
        }
        mask = size - 1;
        slots.assign(size, Slot{{0, 0, 0}, 0});
    }

    void span(GLfloat c, int32_t &lo, int32_t &hi) const { cellSpan(eps, c, lo, hi); }
    int32_t cellOf(GLfloat c) const { return cellOfAxis(eps, c); }

    /* Apply fn(head) to the list head of each occupied cell in the box
     * lo..hi. */
    template <typename Fn>
    void eachOccupied(const int32_t lo[3], const int32_t hi[3], Fn fn) const
    {
        occupancy.eachMarked(lo, hi, [&](const CellKey &key) {
            GLuint head = slots[slot(key, cellHash(key))].head;
            if (head != 0) {
                fn(head);
            }
        });
    }

    /* Read the occupancy words of the cells in reach of v and the slot a
     * new kept vertex would take, the only scattered reads of a search that
     * finds nothing.  Done for a batch of vertices before their searches,
     * plain independent loads that the processor overlaps, where
     * prefetches issued ahead were mostly lost.  The cells go to reach for
     * the search.  Returns a value only so that the loads are kept. */
    uint64_t touch(const GLfloat *v, Reach &reach) const
    {
        uint64_t sum = 0;
        const int32_t *lo = reach.lo, *hi = reach.hi;
        for (int a = 0; a < 3; a++) {
            span(v[a], reach.lo[a], reach.hi[a]);
        }
        reach.own = CellKey{cellOf(v[0]), cellOf(v[1]), cellOf(v[2])};
        for (int32_t x = lo[0] >> 3; x <= hi[0] >> 3; x++) {
            for (int32_t y = lo[1] >> 3; y <= hi[1] >> 3; y++) {
                for (int32_t z = lo[2] >> 3; z <= hi[2] >> 3; z++) {
                    sum += *occupancy.lineOf(CellKey{x, y, z});
                }
            }
        }
        /* and where a new kept vertex would go */
        size_t i = static_cast<size_t>(cellHash(reach.own)) & mask;
        return sum + slots[i].head;
    }

    /* Put kept vertex k at the head of its cell; returns the old head. */
    GLuint push(const CellKey &key, GLuint k)
    {
        occupancy.mark(key, false);
        Slot &s = slots[slot(key, cellHash(key))];
        GLuint old = s.head;
        s.key = key;
        s.head = k;
        return old;
    }

private:
    size_t slot(const CellKey &key, uint64_t h) const
    {
        size_t i = static_cast<size_t>(h) & mask;
        while (slots[i].head != 0 && !(slots[i].key == key)) {
            i = (i + 1) & mask;
        }
        return i;
    }

    GLfloat eps;
    Occupancy occupancy;
    size_t mask;
    struct Slot {
        CellKey key;
        GLuint head;
    };
    WorkVector<Slot> slots;
};

/* Vertices per piece of a parallel pass. */
const size_t grain = 65536;

/* Threads from which welding in rounds beats the rule in order (measured
 * on a 6M-vertex soup: two threads in rounds took 1.09 times one thread
 * in order, four 0.62 times). */
const unsigned roundsFromThreads = 4;

/* Thrown inside a task, an allocation failure is kept and thrown again
 * on the calling thread: no exception may leave a task. */
struct TaskFailure {
    std::atomic<bool> failed{false};

    template <typename Fn>
    void run(Fn fn)
    {
        try {
            fn();
        } catch (const std::bad_alloc &) {
            failed.store(true, std::memory_order_relaxed);
        }
    }

    void rethrow() const
    {
        if (failed.load(std::memory_order_relaxed)) {
            throw std::bad_alloc();
        }
    }
};

/*
 * Vertices sorted by a 32-bit hash and, within a hash, by index; those a
 * hash function declines are left out.  The top bits of the hash choose
 * one of the buckets, which are filled and sorted on the worker pool:
 * every step is fixed by the vertices, not by the threads.
 */
struct HashRecord {
    uint32_t hash, index;
};

struct HashIndex {
    static const int bucketBits = 12;
    static const size_t buckets = size_t(1) << bucketBits;
    WorkArray<HashRecord> records;
    std::vector<size_t> start;    /* bucket b is records start[b] .. start[b + 1] */

    static size_t bucketOf(uint32_t hash) { return hash >> (32 - bucketBits); }

    /* The records of one hash. */
    const HashRecord *find(uint32_t hash, const HashRecord *&end) const
    {
        size_t b = bucketOf(hash);
        const HashRecord *first = records.get() + start[b], *last = records.get() + start[b + 1];
        first = std::lower_bound(first, last, hash,
                                 [](const HashRecord &r, uint32_t h) { return r.hash < h; });
        end = first;
        while (end != last && end->hash == hash) {
            end++;
        }
        return first;
    }
};

/*
 * One stable pass of a radix sort by the 16 bits of the hash from shift:
 * runs of records of a fixed length count their digits on the pool, the
 * counts give each run its place for each digit, and the runs move their
 * records there in order.
 */
void radixPass(const HashRecord *from, HashRecord *to, size_t count, int shift)
{
    const size_t digits = 65536;
    /* Below four threads the records are one run, as on one thread: one
     * table of counts to clear and sum, and the same order, the only one
     * a stable sort has. */
    const size_t run = ruvex::workerCount() < roundsFromThreads ? std::max(count, size_t(1)) : size_t(1) << 18;
    const size_t runs = (count + run - 1) / run;
    std::vector<uint32_t> place(runs * digits, 0);

    /* Each run's counts lie together: they are hit at random.  The
     * bounds and the shift are copied first, where the stores to the
     * counts cannot reach them and make them be read again. */
    ruvex::parallelFor(runs, [&](size_t r) {
        uint32_t *c = &place[r * digits];
        const HashRecord *in = from;
        const int s = shift;
        for (size_t k = r * run, end = std::min(count, (r + 1) * run); k < end; k++) {
            c[(in[k].hash >> s) & 0xffff]++;
        }
    });
    /* Digit d of run r goes after all smaller digits and after digit d
     * of the runs before: summed run by run, each in order. */
    std::vector<uint32_t> next(digits, 0);
    for (size_t r = 0; r < runs; r++) {
        for (size_t d = 0; d < digits; d++) {
            next[d] += place[r * digits + d];
        }
    }
    uint32_t at = 0;
    for (uint32_t &n : next) {
        uint32_t c = n;
        n = at;
        at += c;
    }
    for (size_t r = 0; r < runs; r++) {
        for (size_t d = 0; d < digits; d++) {
            uint32_t c = place[r * digits + d];
            place[r * digits + d] = next[d];
            next[d] += c;
        }
    }
    ruvex::parallelFor(runs, [&](size_t r) {
        uint32_t *c = &place[r * digits];
        const HashRecord *in = from;
        HashRecord *out = to;
        const int s = shift;
        for (size_t k = r * run, end = std::min(count, (r + 1) * run); k < end; k++) {
            out[c[(in[k].hash >> s) & 0xffff]++] = in[k];
        }
    });
}

/* hashOf(i, h) for vertices 1 .. n: false leaves vertex i out. */
template <typename HashFn>
void buildHashIndex(GLuint n, HashFn hashOf, HashIndex &index)
{
    size_t count = 0;
    if (ruvex::workerCount() < roundsFromThreads) {
        /* Below four threads each vertex is hashed once, as on one
         * thread, into room for all of them. */
        index.records = workArray<HashRecord>(n);
        HashRecord *records = index.records.get();
        uint32_t h;
        for (GLuint i = 1; i <= n; i++) {
            if (hashOf(i, h)) {
                records[count++] = HashRecord{h, i};
            }
        }
    } else {
        const size_t pieces = (size_t(n) + grain - 1) / grain;
        auto pieceEnd = [n](size_t p) { return std::min(size_t(n), (p + 1) * grain); };
        std::vector<size_t> first(pieces + 1, 0);

        /* Hashes are cheap beside a table to keep them in: made twice, so
         * that each piece knows where its records go. */
        ruvex::parallelFor(pieces, [&](size_t p) {
            size_t c = 0;
            uint32_t h;
            for (size_t i = p * grain + 1; i <= pieceEnd(p); i++) {
                c += hashOf(GLuint(i), h);
            }
            first[p + 1] = c;
        });
        for (size_t p = 0; p < pieces; p++) {
            first[p + 1] += first[p];
        }
        count = first[pieces];
        index.records = workArray<HashRecord>(count);
        HashRecord *records = index.records.get();
        ruvex::parallelFor(pieces, [&](size_t p) {
            size_t k = first[p];
            uint32_t h;
            for (size_t i = p * grain + 1; i <= pieceEnd(p); i++) {
                if (hashOf(GLuint(i), h)) {
                    records[k++] = HashRecord{h, uint32_t(i)};
                }
            }
        });
    }
    WorkArray<HashRecord> spare = workArray<HashRecord>(count);
    HashRecord *records = index.records.get();
    /* Least significant digit first: stable, so equal hashes keep their
     * vertices in increasing order. */
    radixPass(records, spare.get(), count, 0);
    radixPass(spare.get(), records, count, 16);

    const size_t B = HashIndex::buckets;
    index.start.assign(B + 1, count);
    for (size_t b = 0; b < B; b++) {
        index.start[b] = static_cast<size_t>(
            std::lower_bound(records, records + count, uint32_t(b << (32 - HashIndex::bucketBits)),
                             [](const HashRecord &r, uint32_t h) { return r.hash < h; })
            - records);
    }
}

inline bool finiteVertex(const GLfloat *v)
{
    return isfinite(v[0]) && isfinite(v[1]) && isfinite(v[2]);
}

/*
 * For each vertex, the first earlier vertex at exactly the same place (the
 * same bits), or 0: found by sorting the vertices by a hash of their bits,
 * so that the copies of a place lie side by side.  Non-finite vertices get
 * 0: they equal nothing, themselves included.  The answer is one whatever
 * the order of the search.
 */
WorkVector<GLuint> firstCopies(const GLfloat *vertices, GLuint numvertices)
{
    HashIndex index;
    buildHashIndex(numvertices, [vertices](GLuint i, uint32_t &hash) {
        const GLfloat *v = &vertices[3 * size_t(i)];
        if (!finiteVertex(v)) {
            return false;
        }
        uint32_t bits[3];
        memcpy(bits, v, sizeof(bits));
        uint64_t h = (bits[0] * 0x9E3779B97F4A7C15ULL) ^ (bits[1] * 0xC2B2AE3D27D4EB4FULL)
            ^ (bits[2] * 0x165667B19E3779F9ULL);
        hash = static_cast<uint32_t>((h ^ (h >> 29)) >> 32);
        return true;
    }, index);

    WorkVector<GLuint> first(size_t(numvertices) + 1, 0);
    const HashRecord *records = index.records.get();
    ruvex::parallelRanges(HashIndex::buckets, 64, [&](size_t firstBucket, size_t lastBucket) {
        const size_t endAll = index.start[lastBucket];
        for (size_t run = index.start[firstBucket]; run < endAll;) {
            size_t end = run + 1;
            while (end < endAll && records[end].hash == records[run].hash) {
                end++;
            }
            for (size_t k = run + 1; k < end; k++) {
                for (size_t j = run; j < k; j++) {
                    if (memcmp(&vertices[3 * size_t(records[k].index)],
                               &vertices[3 * size_t(records[j].index)], 3 * sizeof(GLfloat)) == 0) {
                        GLuint e = records[j].index;
                        first[records[k].index] = first[e] != 0 ? first[e] : e;
                        break;
                    }
                }
            }
            run = end;
        }
    });
    return first;
}

/*
 * The rule in order: each vertex that is no copy is compared with the
 * kept vertices of the cells in its reach and kept when none is within
 * epsilon.  Fills map and kept for those vertices; returns the number
 * kept.
 */
GLuint weldInOrder(const GLfloat *vertices, GLuint numvertices, GLfloat epsilon,
                   const GLuint *copies, size_t places, GLfloat *kept, GLuint *map)
{
    WeldGrid grid(places, epsilon);
    /* indexed by kept vertex, of which there are at most places */
    WorkVector<GLuint> next(places + 1, 0);
    GLuint numkept = 0;

    const GLuint batch = 96;
    Reach reaches[batch];
    uint64_t touched = 0;
    for (GLuint i = 1; i <= numvertices; i++) {
        if ((i - 1) % batch == 0) {
            for (GLuint k = i; k <= numvertices && k - i < batch; k++) {
                const GLfloat *v = &vertices[3 * size_t(k)];
                if (copies[k] == 0 && finiteVertex(v)) {
                    touched += grid.touch(v, reaches[k - i]);
                }
            }
        }
        if (copies[i] != 0) {
            continue;
        }
        const GLfloat *v = &vertices[3 * size_t(i)];
        const Reach &reach = reaches[(i - 1) % batch];
        bool finite = finiteVertex(v);
        GLuint found = 0;
        if (finite) {
            grid.eachOccupied(reach.lo, reach.hi, [&](GLuint head) {
                for (GLuint j = head; j != 0; j = next[j]) {
                    if (found != 0 && j > found) {
                        continue;
                    }
                    const GLfloat *w = &kept[3 * size_t(j)];
                    if (fabsf(v[0] - w[0]) < epsilon && fabsf(v[1] - w[1]) < epsilon
                            && fabsf(v[2] - w[2]) < epsilon) {
                        found = j;
                    }
                }
            });
        }
        if (found == 0) {
            found = ++numkept;
            memcpy(&kept[3 * size_t(found)], v, 3 * sizeof(GLfloat));
            if (finite) {
                next[found] = grid.push(reach.own, found);
            }
        }
        map[i] = found;
    }
    /* Keeps the batch loads, whose values nothing needs. */
    asm volatile("" : : "r"(touched));
    return numkept;
}

/* A cell's hash for the index of places: the top bits from its 8 x 8 x 8
 * brick, so that the cells around a vertex mostly share a bucket. */
uint32_t placeHash(const CellKey &key)
{
    uint32_t brick = static_cast<uint32_t>(cellHash(CellKey{key.x >> 3, key.y >> 3, key.z >> 3}) >> 32);
    uint32_t cell = static_cast<uint32_t>(cellHash(key) >> 32);
    return (brick & 0xfff00000u) | (cell & 0x000fffffu);
}

/* A vertex's state while the weld is decided in rounds. */
enum : uint8_t { OPEN = 0, KEPT = 1, MERGED = 2, COPY = 3 };

/*
 * The same rule on the worker pool.  A vertex is kept exactly when none
 * of the earlier vertices within epsilon of it (its neighbours) is kept,
 * and is otherwise merged into the lowest-numbered kept one: so once its
 * neighbours are settled, so is the vertex, whatever thread looks at it.
 * The neighbours are listed first (those in the cells of its reach, as in
 * the rule in order); then rounds over all open vertices settle every
 * vertex whose neighbours are settled, each round at least the lowest
 * open one, until none is left.  The kept vertices are then numbered in
 * vertex order.  Returns false, having changed nothing, when the
 * vertices have more than 16 neighbours each on average (dense clusters,
 * for which the rule in order costs less than the lists).
 */
bool weldInRounds(const GLfloat *vertices, GLuint numvertices, GLfloat epsilon,
                  const WorkVector<GLuint> &copies, size_t places, GLfloat *kept,
                  WorkVector<GLuint> &map, GLuint &numkept)
{
    const size_t pieces = (size_t(numvertices) + grain - 1) / grain;
    auto pieceEnd = [numvertices](size_t p) { return std::min(size_t(numvertices), (p + 1) * grain); };
    auto ownCell = [vertices, epsilon](GLuint i) {
        const GLfloat *v = &vertices[3 * size_t(i)];
        return CellKey{cellOfAxis(epsilon, v[0]), cellOfAxis(epsilon, v[1]), cellOfAxis(epsilon, v[2])};
    };
    HashIndex cells;
    buildHashIndex(numvertices, [&](GLuint i, uint32_t &hash) {
        if (copies[i] != 0 || !finiteVertex(&vertices[3 * size_t(i)])) {
            return false;
        }
        hash = placeHash(ownCell(i));
        return true;
    }, cells);

    Occupancy occupancy(places);
    ruvex::parallelRanges(numvertices, grain, [&](size_t begin, size_t end) {
        for (size_t i = begin + 1; i <= end; i++) {
            if (copies[i] == 0 && finiteVertex(&vertices[3 * i])) {
                occupancy.mark(ownCell(GLuint(i)), true);
            }
        }
    });

    /* Each piece's neighbour lists: vertex i's are list[from[k]] up to
     * list[from[k + 1]], k its place in the piece. */
    struct Neighbours {
        std::vector<GLuint> list, from;
    };
    std::vector<Neighbours> lists(pieces);
    const size_t budget = 16 * places + grain;
    std::atomic<size_t> listed{0};
    TaskFailure failure;
    ruvex::parallelFor(pieces, [&](size_t p) {
        failure.run([&] {
            Neighbours &mine = lists[p];
            mine.from.reserve(grain + 1);
            size_t counted = 0;
            for (size_t i = p * grain + 1; i <= pieceEnd(p); i++) {
                mine.from.push_back(GLuint(mine.list.size()));
                const GLfloat *v = &vertices[3 * i];
                if (copies[i] != 0 || !finiteVertex(v)) {
                    continue;
                }
                int32_t lo[3], hi[3];
                for (int a = 0; a < 3; a++) {
                    cellSpan(epsilon, v[a], lo[a], hi[a]);
                }
                occupancy.eachMarked(lo, hi, [&](const CellKey &key) {
                    const HashRecord *end;
                    for (const HashRecord *r = cells.find(placeHash(key), end); r != end; r++) {
                        if (r->index >= i) {
                            break;
                        }
                        const GLfloat *w = &vertices[3 * size_t(r->index)];
                        if (fabsf(v[0] - w[0]) < epsilon && fabsf(v[1] - w[1]) < epsilon
                                && fabsf(v[2] - w[2]) < epsilon && ownCell(r->index) == key) {
                            mine.list.push_back(r->index);
                        }
                    }
                });
                if ((i & 1023) == 0) {
                    size_t added = mine.list.size() - counted;
                    counted = mine.list.size();
                    if (listed.fetch_add(added) + added > budget) {
                        return;
                    }
                }
            }
            mine.from.push_back(GLuint(mine.list.size()));
            listed.fetch_add(mine.list.size() - counted);
        });
    });
    failure.rethrow();
    if (listed.load() > budget) {
        return false;
    }

    /*
     * Settle the vertices: two rounds on the pool, in which a piece waits
     * for no other and leaves open what depends on an open vertex of an
     * earlier piece, then one sweep in order over what is left, in which
     * every earlier vertex is settled when a vertex's turn comes.
     */
    std::vector<uint8_t> state(size_t(numvertices) + 1, OPEN);
    std::vector<size_t> open(pieces, 1);
    auto settle = [&](size_t p, size_t i) {
        if (__atomic_load_n(&state[i], __ATOMIC_RELAXED) != OPEN) {
            return true;
        }
        uint8_t now = KEPT;
        if (copies[i] != 0) {
            now = COPY;
        } else {
            const Neighbours &mine = lists[p];
            size_t k = i - p * grain - 1;
            for (GLuint n = mine.from[k]; n < mine.from[k + 1]; n++) {
                uint8_t s = __atomic_load_n(&state[mine.list[n]], __ATOMIC_RELAXED);
                if (s == KEPT) {
                    now = MERGED;
                    break;
                }
                if (s == OPEN) {
                    now = OPEN;
                }
            }
        }
        if (now == OPEN) {
            return false;
        }
        __atomic_store_n(&state[i], now, __ATOMIC_RELAXED);
        return true;
    };
    for (int round = 0; round < 2; round++) {
        ruvex::parallelFor(pieces, [&](size_t p) {
            if (open[p] == 0) {
                return;
            }
            size_t left = 0;
            for (size_t i = p * grain + 1; i <= pieceEnd(p); i++) {
                left += !settle(p, i);
            }
            open[p] = left;
        });
    }
    for (size_t p = 0; p < pieces; p++) {
        for (size_t i = p * grain + 1; open[p] != 0 && i <= pieceEnd(p); i++) {
            settle(p, i);
        }
    }

    /* Number the kept vertices in order, then point the merged ones at
     * their lowest-numbered kept neighbour. */
    std::vector<GLuint> firstKept(pieces + 1, 0);
    ruvex::parallelFor(pieces, [&](size_t p) {
        GLuint n = 0;
        for (size_t i = p * grain + 1; i <= pieceEnd(p); i++) {
            n += state[i] == KEPT;
        }
        firstKept[p + 1] = n;
    });
    for (size_t p = 0; p < pieces; p++) {
        firstKept[p + 1] += firstKept[p];
    }
    ruvex::parallelFor(pieces, [&](size_t p) {
        GLuint k = firstKept[p];
        for (size_t i = p * grain + 1; i <= pieceEnd(p); i++) {
            if (state[i] == KEPT) {
                map[i] = ++k;
                memcpy(&kept[3 * size_t(k)], &vertices[3 * i], 3 * sizeof(GLfloat));
            }
        }
    });
    ruvex::parallelFor(pieces, [&](size_t p) {
        const Neighbours &mine = lists[p];
        for (size_t i = p * grain + 1; i <= pieceEnd(p); i++) {
            if (state[i] != MERGED) {
                continue;
            }
            size_t k = i - p * grain - 1;
            GLuint lowest = 0;
            for (GLuint n = mine.from[k]; n < mine.from[k + 1]; n++) {
                GLuint j = mine.list[n];
                if (state[j] == KEPT && (lowest == 0 || j < lowest)) {
                    lowest = j;
                }
            }
            map[i] = map[lowest];
        }
    });
    numkept = firstKept[pieces];
    return true;
}

}  // namespace

static void weld(KEXmodel *model, GLfloat epsilon)
{
    if (model == nullptr || model->vertices == nullptr) {
        return;
    }
    const GLuint numvertices = model->numvertices;
    const GLfloat *vertices = model->vertices;
    GLfloat *kept = static_cast<GLfloat *>(calloc(3 * (size_t(numvertices) + 1), sizeof(GLfloat)));
    if (kept == nullptr) {
        return;
    }
    std::unique_ptr<GLfloat, FreeDeleter> keptOwner(kept);
    WorkVector<GLuint> map(size_t(numvertices) + 1, 0);
    GLuint numkept = 0;

    if (!(epsilon > 0.0f)) {
        /* No difference is below epsilon: every vertex is kept. */
        memcpy(kept, vertices, 3 * (size_t(numvertices) + 1) * sizeof(GLfloat));
        for (GLuint i = 1; i <= numvertices; i++) {
            map[i] = i;
        }
        numkept = numvertices;
    } else {
        WorkVector<GLuint> copies = firstCopies(vertices, numvertices);
        size_t places = 0;
        for (GLuint i = 1; i <= numvertices; i++) {
            places += copies[i] == 0;
        }
        /* The rounds do about twice the work of the rule in order, so
         * they pay only from four threads up; for a small model the rule
         * in order is the faster way to the same answer anyway. */
        if (ruvex::workerCount() < roundsFromThreads || numvertices <= grain
                || !weldInRounds(vertices, numvertices, epsilon, copies, places, kept, map, numkept)) {
            numkept = weldInOrder(vertices, numvertices, epsilon, copies.data(), places, kept, map.data());
        }
        /* A copy of an earlier vertex: the kept vertex that one found is
         * still the lowest-numbered one in reach. */
        ruvex::parallelRanges(numvertices, grain, [&](size_t begin, size_t end) {
            for (size_t i = begin + 1; i <= end; i++) {
                if (copies[i] != 0) {
                    map[i] = map[copies[i]];
                }
            }
        });
    }

    KEXtriangle *triangles = model->triangles;
    if (triangles != nullptr) {
        ruvex::parallelRanges(model->numtriangles, grain, [&](size_t begin, size_t end) {
            for (size_t t = begin; t < end; t++) {
                for (int c = 0; c < 3; c++) {
                    GLuint &index = triangles[t].vindices[c];
                    if (index <= numvertices) {
                        index = map[index];
                    }
                }
            }
        });
    }
    keptOwner.release();
    GLfloat *shrunk = static_cast<GLfloat *>(realloc(kept, 3 * (size_t(numkept) + 1) * sizeof(GLfloat)));
    free(model->vertices);
    model->vertices = shrunk != nullptr ? shrunk : kept;
    model->numvertices = numkept;
}

/*
 * The working tables are sized by the model; running out of memory
 * leaves the model as it was and is reported, so no exception reaches a
 * C caller.
 */
void kexWeld(KEXmodel *model, GLfloat epsilon)
{
    try {
        weld(model, epsilon);
    } catch (const std::bad_alloc &) {
        fprintf(stderr, "kexWeld() failed: out of memory.\n");
    }
}
