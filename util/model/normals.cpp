/*
 * normals.cpp --
 *
 *	Facet and vertex normals, the two texture-coordinate mappings and
 *	vertex welding.  Each operation that makes an array frees the one it
 *	replaces and sets the count and the pointer together.  Indices held
 *	by the triangles are checked before they are followed: a script can
 *	set them to anything through the record commands.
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

/* The vertex at a 1-based index, or null when the index names none. */
inline const GLfloat *vertexAt(const KEXmodel *model, GLuint index)
{
    return model->vertices != nullptr && index >= 1 && index <= model->numvertices
        ? &model->vertices[3 * size_t(index)] : nullptr;
}

/* A facet normal's three floats; the zero placeholder for a bad index. */
inline const GLfloat *facetOf(const KEXmodel *model, const KEXtriangle *t)
{
    GLuint f = t->findex <= model->numfacetnorms ? t->findex : 0;
    return &model->facetnorms[3 * size_t(f)];
}

/* Apply fn(triangle) to each triangle of the groups, in list order. */
template <typename Fn>
void eachGroupTriangle(KEXmodel *model, Fn fn)
{
    for (KEXgroup *group = model->groups; group != nullptr; group = group->next) {
        for (GLuint i = 0; group->triangles != nullptr && i < group->numtriangles; i++) {
            GLuint t = group->triangles[i];
            if (model->triangles != nullptr && t < model->numtriangles) {
                fn(&model->triangles[t]);
            }
        }
    }
}

}  // namespace

void kexFacetNormals(KEXmodel *model)
{
    if (model == nullptr || (model->triangles == nullptr && model->numtriangles != 0)) {
        return;
    }
    GLfloat *normals = static_cast<GLfloat *>(calloc(3 * (size_t(model->numtriangles) + 1), sizeof(GLfloat)));
    if (normals == nullptr) {
        return;
    }
    free(model->facetnorms);
    model->facetnorms = normals;
    model->numfacetnorms = model->numtriangles;

    for (GLuint t = 0; t < model->numtriangles; t++) {
        KEXtriangle *tri = &model->triangles[t];
        GLfloat *n = &normals[3 * (size_t(t) + 1)];
        tri->findex = t + 1;
        const GLfloat *p0 = vertexAt(model, tri->vindices[0]);
        const GLfloat *p1 = vertexAt(model, tri->vindices[1]);
        const GLfloat *p2 = vertexAt(model, tri->vindices[2]);
        if (p0 == nullptr || p1 == nullptr || p2 == nullptr) {
            continue;
        }
        GLfloat u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        GLfloat w[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        n[0] = u[1] * w[2] - u[2] * w[1];
        n[1] = u[2] * w[0] - u[0] * w[2];
        n[2] = u[0] * w[1] - u[1] * w[0];
        /* A degenerate triangle keeps the zero normal. */
        kexNormalize(n);
    }
}

static void vertexNormals(KEXmodel *model, GLfloat angle)
{
    if (model == nullptr || (model->triangles == nullptr && model->numtriangles != 0)) {
        return;
    }
    if (model->facetnorms == nullptr) {
        kexFacetNormals(model);
        if (model->facetnorms == nullptr) {
            return;
        }
    }
    const GLfloat threshold = static_cast<GLfloat>(cos(angle * 3.141592653589793 / 180.0));
    const GLuint numvertices = model->numvertices;
    const GLuint numtriangles = model->numtriangles;

    /*
     * The corners that use each vertex, as one flat array: vertex i's run
     * starts at first[i] and lists the newest corner first, the order in
     * which putting each corner at the head of a list would leave them.
     */
    std::vector<GLuint> first(size_t(numvertices) + 2, 0);
    for (GLuint t = 0; t < numtriangles; t++) {
        for (int c = 0; c < 3; c++) {
            GLuint v = model->triangles[t].vindices[c];
            if (v >= 1 && v <= numvertices) {
                first[v + 1]++;
            }
        }
    }
    for (size_t i = 1; i < first.size(); i++) {
        first[i] += first[i - 1];
    }
    std::vector<GLuint> corners(first[numvertices + 1]);
    std::vector<GLuint> fillAt(first.begin() + 1, first.end());
    for (GLuint t = 0; t < numtriangles; t++) {
        for (int c = 0; c < 3; c++) {
            GLuint v = model->triangles[t].vindices[c];
            if (v >= 1 && v <= numvertices) {
                corners[--fillAt[v]] = t;
            }
        }
    }
    fillAt.clear();
    fillAt.shrink_to_fit();

    GLfloat *work = static_cast<GLfloat *>(calloc(3 * (3 * size_t(numtriangles) + 1), sizeof(GLfloat)));
    if (work == nullptr) {
        return;
    }
    std::vector<unsigned char> averaged;
    GLuint k = 1;

    for (GLuint i = 1; i <= numvertices; i++) {
        const GLuint begin = first[i], end = first[i + 1];
        if (begin == end) {
            fprintf(stderr, "kexVertexNormals(): vertex w/o a triangle\n");
            continue;
        }
        const GLfloat *reference = facetOf(model, &model->triangles[corners[begin]]);
        GLfloat sum[3] = {0.0f, 0.0f, 0.0f};
        bool any = false;
        averaged.assign(end - begin, 0);
        for (GLuint j = begin; j < end; j++) {
            const GLfloat *f = facetOf(model, &model->triangles[corners[j]]);
            GLfloat dot = f[0] * reference[0] + f[1] * reference[1] + f[2] * reference[2];
            if (dot > threshold) {
                averaged[j - begin] = 1;
                sum[0] += f[0];
                sum[1] += f[1];
                sum[2] += f[2];
                any = true;
            }
        }
        GLuint shared = 0;
        if (any) {
            kexNormalize(sum);
            memcpy(&work[3 * size_t(k)], sum, sizeof(sum));
            shared = k++;
        }
        for (GLuint j = begin; j < end; j++) {
            KEXtriangle *tri = &model->triangles[corners[j]];
            GLuint index;
            if (averaged[j - begin]) {
                index = shared;
            } else if (j > begin && corners[j - 1] == corners[j]) {
                /* The same triangle at another corner: it has its copy. */
                continue;
            } else {
                memcpy(&work[3 * size_t(k)], facetOf(model, tri), 3 * sizeof(GLfloat));
                index = k++;
            }
            /* Every corner of the triangle that uses vertex i. */
            for (int c = 0; c < 3; c++) {
                if (tri->vindices[c] == i) {
                    tri->nindices[c] = index;
                }
            }
        }
    }

    GLfloat *normals = static_cast<GLfloat *>(realloc(work, 3 * size_t(k) * sizeof(GLfloat)));
    free(model->normals);
    model->normals = normals != nullptr ? normals : work;
    model->numnormals = k - 1;
}

void kexLinearTexture(KEXmodel *model)
{
    if (model == nullptr) {
        return;
    }
    GLfloat *texcoords = static_cast<GLfloat *>(calloc(2 * (size_t(model->numvertices) + 1), sizeof(GLfloat)));
    if (texcoords == nullptr) {
        return;
    }
    free(model->texcoords);
    model->texcoords = texcoords;
    model->numtexcoords = model->numvertices;

    GLfloat dimensions[3] = {0.0f, 0.0f, 0.0f};
    kexDimensions(model, dimensions);
    GLfloat largest = fabsf(dimensions[0]);
    if (fabsf(dimensions[1]) > largest) {
        largest = fabsf(dimensions[1]);
    }
    if (fabsf(dimensions[2]) > largest) {
        largest = fabsf(dimensions[2]);
    }
    /* A model without extent is mapped unscaled rather than by 2 / 0. */
    GLfloat scale = largest > 0.0f ? 2.0f / largest : 1.0f;

    for (GLuint i = 1; model->vertices != nullptr && i <= model->numvertices; i++) {
        const GLfloat *v = &model->vertices[3 * size_t(i)];
        texcoords[2 * size_t(i)] = (scale * v[0] + 1.0f) / 2.0f;
        texcoords[2 * size_t(i) + 1] = (scale * v[2] + 1.0f) / 2.0f;
    }
    eachGroupTriangle(model, [](KEXtriangle *t) {
        for (int c = 0; c < 3; c++) {
            t->tindices[c] = t->vindices[c];
        }
    });
}

void kexSpheremapTexture(KEXmodel *model)
{
    if (model == nullptr) {
        return;
    }
    if (model->normals == nullptr) {
        fprintf(stderr, "kexSpheremapTexture() failed: no normals defined.\n");
        return;
    }
    GLfloat *texcoords = static_cast<GLfloat *>(calloc(2 * (size_t(model->numnormals) + 1), sizeof(GLfloat)));
    if (texcoords == nullptr) {
        return;
    }
    free(model->texcoords);
    model->texcoords = texcoords;
    model->numtexcoords = model->numnormals;

    const double pi = 3.14159265;
    for (GLuint i = 1; i <= model->numnormals; i++) {
        const GLfloat *n = &model->normals[3 * size_t(i)];
        GLfloat z = n[0], y = n[1], x = n[2];
        GLfloat r = sqrtf(x * x + y * y);
        GLfloat rho = sqrtf(r * r + z * z);
        GLfloat theta, phi;
        if (r == 0.0f) {
            theta = 0.0f;
            phi = 0.0f;
        } else {
            phi = z == 0.0f ? static_cast<GLfloat>(pi / 2.0) : acosf(z / rho);
            theta = y == 0.0f ? static_cast<GLfloat>(pi / 2.0)
                              : static_cast<GLfloat>(asin(static_cast<double>(y / r)) + pi / 2.0);
        }
        texcoords[2 * size_t(i)] = static_cast<GLfloat>(theta / pi);
        texcoords[2 * size_t(i) + 1] = static_cast<GLfloat>(phi / pi);
    }
    eachGroupTriangle(model, [](KEXtriangle *t) {
        for (int c = 0; c < 3; c++) {
            t->tindices[c] = t->nindices[c];
        }
    });
}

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
 * The working arrays of the two functions above are sized by the model;
 * running out of memory leaves the model as it was and is reported, so no
 * exception reaches a C caller.
 */
void kexVertexNormals(KEXmodel *model, GLfloat angle)
{
    try {
        vertexNormals(model, angle);
    } catch (const std::bad_alloc &) {
        fprintf(stderr, "kexVertexNormals() failed: out of memory.\n");
    }
}

void kexWeld(KEXmodel *model, GLfloat epsilon)
{
    try {
        weld(model, epsilon);
    } catch (const std::bad_alloc &) {
        fprintf(stderr, "kexWeld() failed: out of memory.\n");
    }
}
