/*
 * weld.cpp --
 *
 *	Vertex welding: every vertex closer than epsilon on every axis to an
 *	earlier kept vertex is merged into the lowest-numbered such one, as
 *	the direct rule (compare each vertex with every vertex kept so far,
 *	in order) would, without its quadratic cost.  Exact copies are found
 *	first by sorting a hash of their bits; the other vertices are looked
 *	up in a grid of cells of size epsilon that holds the kept vertices.
 */

#include "kex.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <algorithm>
#include <new>
#include <vector>

namespace {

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

class WeldGrid {
public:
    WeldGrid(size_t expected, GLfloat epsilon) : eps(epsilon)
    {
        size_t size = 16;
        while (size < 2 * expected) {
            size *= 2;
        }
        mask = size - 1;
        slots.assign(size, Slot{{0, 0, 0}, 0});
        /* Most cells around a vertex are empty.  One bit per cell, the 512
         * cells of an 8 x 8 x 8 brick in one cache line (a word per layer
         * along z), answers those without the table, touching a line or
         * two for all 27 neighbours. */
        size_t lines = 8;
        while (8 * lines < expected && lines < (size_t(1) << 19)) {
            lines *= 2;
        }
        lineMask = lines - 1;
        occupied.assign(8 * lines, 0);
    }

    /* The cell range along one axis that can hold a match for c. */
    void span(GLfloat c, int32_t &lo, int32_t &hi) const
    {
        /* A margin past the exact bounds absorbs the division's rounding. */
        double q = static_cast<double>(c) / eps;
        double margin = 1e-9 * (fabs(q) + 1.0);
        lo = clampCell(floor(q - 1.0 - margin));
        hi = clampCell(floor(q + 1.0 + margin));
    }

    int32_t cellOf(GLfloat c) const { return clampCell(floor(static_cast<double>(c) / eps)); }

    /* Apply fn(head) to the list head of each occupied cell in the box
     * lo..hi, a brick's occupied cells of the box found by one mask. */
    template <typename Fn>
    void eachOccupied(const int32_t lo[3], const int32_t hi[3], Fn fn) const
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
                            CellKey key{8 * bx + (b & 7), 8 * by + (b >> 3), 8 * bz + z};
                            GLuint head = slots[slot(key, hashOf(key))].head;
                            if (head != 0) {
                                fn(head);
                            }
                        }
                    }
                }
            }
        }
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
                    sum += *lineOf(CellKey{x, y, z});
                }
            }
        }
        /* and where a new kept vertex would go */
        size_t i = static_cast<size_t>(hashOf(reach.own)) & mask;
        return sum + slots[i].head;
    }

    /* Put kept vertex k at the head of its cell; returns the old head. */
    GLuint push(const CellKey &key, GLuint k)
    {
        CellKey brick{key.x >> 3, key.y >> 3, key.z >> 3};
        size_t word = 8 * (static_cast<size_t>(hashOf(brick)) & lineMask) + static_cast<size_t>(key.z & 7);
        occupied[word] |= uint64_t(1) << ((key.x & 7) | (key.y & 7) << 3);
        Slot &s = slots[slot(key, hashOf(key))];
        GLuint old = s.head;
        s.key = key;
        s.head = k;
        return old;
    }

private:
    static uint64_t hashOf(const CellKey &key)
    {
        uint64_t h = (uint64_t(uint32_t(key.x)) * 0x9E3779B97F4A7C15ULL)
            ^ (uint64_t(uint32_t(key.y)) * 0xC2B2AE3D27D4EB4FULL)
            ^ (uint64_t(uint32_t(key.z)) * 0x165667B19E3779F9ULL);
        return h ^ (h >> 29);
    }

    /* The eight occupancy words of a brick. */
    const uint64_t *lineOf(const CellKey &brick) const
    {
        return &occupied[8 * (static_cast<size_t>(hashOf(brick)) & lineMask)];
    }

    /* Bits 0-7 for the cells of brick b along one axis within lo..hi. */
    static uint64_t axisMask(int32_t lo, int32_t hi, int32_t b)
    {
        int32_t first = std::max(lo, 8 * b) - 8 * b, last = std::min(hi, 8 * b + 7) - 8 * b;
        return ((uint64_t(2) << last) - 1) & ~((uint64_t(1) << first) - 1);
    }

    size_t slot(const CellKey &key, uint64_t h) const
    {
        size_t i = static_cast<size_t>(h) & mask;
        while (slots[i].head != 0 && !(slots[i].key == key)) {
            i = (i + 1) & mask;
        }
        return i;
    }

    static int32_t clampCell(double cell)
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

    GLfloat eps;
    size_t mask, lineMask;
    struct Slot {
        CellKey key;
        GLuint head;
    };
    WorkVector<Slot> slots;
    WorkVector<uint64_t> occupied;
};

/*
 * For each vertex, the first earlier vertex at exactly the same place (the
 * same bits), or 0: found by sorting the vertices by a hash of their bits,
 * so that the copies of a place lie side by side.  Non-finite vertices get
 * 0: they equal nothing, themselves included.
 */
WorkVector<GLuint> firstCopies(const GLfloat *vertices, GLuint numvertices)
{
    /* The bits are compared at the vertex itself: the records sorted
     * stay small, and the sort moves far fewer bytes. */
    struct Record {
        uint32_t hash, index;
    };
    WorkVector<Record> records, spare;
    records.reserve(numvertices);
    for (GLuint i = 1; i <= numvertices; i++) {
        const GLfloat *v = &vertices[3 * size_t(i)];
        if (!(isfinite(v[0]) && isfinite(v[1]) && isfinite(v[2]))) {
            continue;
        }
        uint32_t bits[3];
        memcpy(bits, v, sizeof(bits));
        uint64_t h = (bits[0] * 0x9E3779B97F4A7C15ULL) ^ (bits[1] * 0xC2B2AE3D27D4EB4FULL)
            ^ (bits[2] * 0x165667B19E3779F9ULL);
        Record r;
        r.hash = static_cast<uint32_t>((h ^ (h >> 29)) >> 32);
        r.index = i;
        records.push_back(r);
    }
    /* Least significant digit first: stable, so equal hashes keep their
     * vertices in increasing order. */
    spare.resize(records.size());
    std::vector<size_t> count(65537);
    for (int shift = 0; shift < 32; shift += 16) {
        std::fill(count.begin(), count.end(), 0);
        for (const Record &r : records) {
            count[((r.hash >> shift) & 0xffff) + 1]++;
        }
        for (size_t b = 0; b < 65536; b++) {
            count[b + 1] += count[b];
        }
        for (const Record &r : records) {
            spare[count[(r.hash >> shift) & 0xffff]++] = r;
        }
        records.swap(spare);
    }

    WorkVector<GLuint> first(size_t(numvertices) + 1, 0);
    for (size_t run = 0; run < records.size();) {
        size_t end = run + 1;
        while (end < records.size() && records[end].hash == records[run].hash) {
            end++;
        }
        for (size_t k = run + 1; k < end; k++) {
            for (size_t j = run; j < k; j++) {
                if (memcmp(&vertices[3 * size_t(records[k].index)], &vertices[3 * size_t(records[j].index)],
                           3 * sizeof(GLfloat)) == 0) {
                    GLuint e = records[j].index;
                    first[records[k].index] = first[e] != 0 ? first[e] : e;
                    break;
                }
            }
        }
        run = end;
    }
    return first;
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
        WeldGrid grid(places, epsilon);
        /* indexed by kept vertex, of which there are at most places */
        WorkVector<GLuint> next(places + 1, 0);

        const GLuint batch = 96;
        Reach reaches[batch];
        uint64_t touched = 0;
        for (GLuint i = 1; i <= numvertices; i++) {
            if ((i - 1) % batch == 0) {
                for (GLuint k = i; k <= numvertices && k - i < batch; k++) {
                    const GLfloat *v = &vertices[3 * size_t(k)];
                    if (copies[k] == 0 && isfinite(v[0]) && isfinite(v[1]) && isfinite(v[2])) {
                        touched += grid.touch(v, reaches[k - i]);
                    }
                }
            }
            if (copies[i] != 0) {
                continue;
            }
            const GLfloat *v = &vertices[3 * size_t(i)];
            const Reach &reach = reaches[(i - 1) % batch];
            bool finite = isfinite(v[0]) && isfinite(v[1]) && isfinite(v[2]);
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
        /* A copy of an earlier vertex: the kept vertex that one found is
         * still the lowest-numbered one in reach. */
        for (GLuint i = 1; i <= numvertices; i++) {
            if (copies[i] != 0) {
                map[i] = map[copies[i]];
            }
        }
        /* Keeps the batch loads, whose values nothing needs. */
        asm volatile("" : : "r"(touched));
    }

    for (GLuint t = 0; model->triangles != nullptr && t < model->numtriangles; t++) {
        for (int c = 0; c < 3; c++) {
            GLuint &index = model->triangles[t].vindices[c];
            if (index <= numvertices) {
                index = map[index];
            }
        }
    }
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
