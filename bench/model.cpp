// Model library benchmarks, run by hand:  build/bench/bench_model [dir]
//
// OBJ reading: two generated files of about 2M triangles, one with v, vt,
// vn, "f v/t/n" and a few groups, one with only v and "f a b c".  Ours
// (kexReadOBJ) on one thread (RUVEX_THREADS=1) and on all cores, beside
// tinyobjloader's LoadObj, beside reading the bytes alone and, when the
// peers' sources were given to CMake (-DRUVEX_BENCH_PEERS), beside
// fast_obj (one thread) and rapidobj (all cores, faces triangulated);
// MB/s, best of five rounds in which each reader reads twice in a process
// of its own, the readers taking turns.
// Every vertex we read is checked against strtof of the text written.
// Then a generated file of about 2 GB (deleted afterwards): time and peak
// memory of each reader in a fresh process, against our model's arrays.
// Pass --no-big to skip it.
//
// Welding: 1M distinct vertices each present three times, shuffled (3M
// positions); ours beside meshoptimizer's exact-duplicate remap, each the
// best of three, and the quadratic rule on 20k positions as a check that
// both give one map.  Then a triangle soup of 6M near copies welded at
// 0.02 on 1, 2, 4, 8 and all threads (each count in its own process, the
// counts alternating, best of three), against one thread.

#include "kex.h"

#include <meshoptimizer.h>
#include <tiny_obj_loader.h>
#ifdef RUVEX_BENCH_PEERS
#include <fast_obj.h>
#include <rapidobj.hpp>
#endif

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <math.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

double now()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

long fileSize(const std::string &path)
{
    FILE *fp = fopen(path.c_str(), "rb");
    fseek(fp, 0, SEEK_END);
    long size = ftell(fp);
    fclose(fp);
    return size;
}

// A grid of side n: (n-1)^2 * 2 triangles.  Returns the vertices as the
// C library reads the text written for them.
std::vector<float> writeGrid(const std::string &path, int n, bool full, bool check = true)
{
    FILE *fp = fopen(path.c_str(), "w");
    std::vector<float> expected;
    std::vector<char> buffer(1 << 20);
    setvbuf(fp, buffer.data(), _IOFBF, buffer.size());
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> jitter(-0.001f, 0.001f);
    char text[128];
    for (int j = 0; j < n; j++) {
        for (int i = 0; i < n; i++) {
            float x = i * 0.01f - 5.0f + jitter(rng), y = j * 0.01f - 5.0f, z = sinf(i * 0.05f) * cosf(j * 0.03f);
            int len = snprintf(text, sizeof(text), "v %f %f %f\n", x, y, z);
            fwrite(text, 1, len, fp);
            if (!check) {
                continue;
            }
            float vx, vy, vz;
            sscanf(text + 2, "%f %f %f", &vx, &vy, &vz);
            expected.push_back(vx);
            expected.push_back(vy);
            expected.push_back(vz);
        }
    }
    if (full) {
        for (int j = 0; j < n; j++) {
            for (int i = 0; i < n; i++) {
                fprintf(fp, "vt %f %f\n", i / float(n - 1), j / float(n - 1));
            }
        }
        for (int j = 0; j < n; j++) {
            for (int i = 0; i < n; i++) {
                float a = i * 0.05f, b = j * 0.03f;
                float nx = -0.05f * cosf(a) * cosf(b), ny = 0.03f * sinf(a) * sinf(b);
                float l = sqrtf(nx * nx + ny * ny + 1.0f);
                fprintf(fp, "vn %f %f %f\n", nx / l, ny / l, 1.0f / l);
            }
        }
    }
    for (int j = 0; j + 1 < n; j++) {
        if (full && j % (n / 4) == 0) {
            fprintf(fp, "g strip%d\n", j / (n / 4));
        }
        for (int i = 0; i + 1 < n; i++) {
            int a = j * n + i + 1, b = a + 1, c = a + n, d = c + 1;
            if (full) {
                fprintf(fp, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, d, d, d);
                fprintf(fp, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, d, d, d, c, c, c);
            } else {
                fprintf(fp, "f %d %d %d\nf %d %d %d\n", a, b, d, a, d, c);
            }
        }
    }
    fclose(fp);
    return expected;
}

double readBytes(const std::string &path)
{
    double start = now();
    FILE *fp = fopen(path.c_str(), "rb");
    std::vector<char> block(1 << 22);
    unsigned long sum = 0;
    size_t got;
    while ((got = fread(block.data(), 1, block.size(), fp)) > 0) {
        sum += static_cast<unsigned char>(block[got - 1]);
    }
    fclose(fp);
    double t = now() - start;
    if (sum == 1) {
        puts("");
    }
    return t;
}

// A reader under test: reads path, returns the triangles it made.
typedef size_t (*ReadFn)(const char *path);

size_t readOurs(const char *path)
{
    KEXmodel *m = kexReadOBJ(const_cast<char *>(path));
    size_t triangles = m != nullptr ? m->numtriangles : 0;
    kexDeleteModel(m);
    return triangles;
}

size_t readTiny(const char *path)
{
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path, nullptr, true);
    size_t triangles = 0;
    for (const tinyobj::shape_t &s : shapes) {
        triangles += s.mesh.num_face_vertices.size();
    }
    return triangles;
}

#ifdef RUVEX_BENCH_PEERS
size_t readFastObj(const char *path)
{
    fastObjMesh *m = fast_obj_read(path);
    size_t triangles = 0;
    for (unsigned int f = 0; m != nullptr && f < m->face_count; f++) {
        triangles += m->face_vertices[f] - 2;
    }
    if (m != nullptr) {
        fast_obj_destroy(m);
    }
    return triangles;
}

size_t readRapidObj(const char *path)
{
    rapidobj::Result r = rapidobj::ParseFile(path);
    if (r.error || !rapidobj::Triangulate(r)) {
        return 0;
    }
    size_t triangles = 0;
    for (const rapidobj::Shape &s : r.shapes) {
        triangles += s.mesh.num_face_vertices.size();
    }
    return triangles;
}
#endif

struct Reader {
    const char *name;
    ReadFn read;
};

const Reader readers[] = {
    {"ours", readOurs},
    {"tiny", readTiny},
#ifdef RUVEX_BENCH_PEERS
    {"fast_obj", readFastObj},
    {"rapidobj", readRapidObj},
#endif
};

ReadFn readerNamed(const char *name)
{
    for (const Reader &r : readers) {
        if (strcmp(r.name, name) == 0) {
            return r.read;
        }
    }
    return nullptr;
}

// Best of runs, in seconds; *triangles from the last run.
double bestTime(ReadFn read, const std::string &path, int runs, size_t *triangles)
{
    double best = 1e9;
    for (int run = 0; run < runs; run++) {
        double start = now();
        *triangles = read(path.c_str());
        best = std::min(best, now() - start);
    }
    return best;
}

std::string selfPath()
{
    return "/proc/" + std::to_string(getpid()) + "/exe";
}

// Output of this program run with args (and env before it) in a fresh process.
std::string child(const std::string &env, const std::string &args)
{
    std::string command = env + " " + selfPath() + " " + args;
    FILE *p = popen(command.c_str(), "r");
    std::string out;
    if (p != nullptr) {
        char line[256];
        while (fgets(line, sizeof line, p) != nullptr) {
            out += line;
        }
        pclose(p);
    }
    return out;
}

// A reader's time in a fresh process (env before it): the better of two
// reads, so that every reader meets the same cold and warm process.
double childTime(const std::string &env, const char *reader, const std::string &path)
{
    double t = 0;
    if (sscanf(child(env, std::string("--time ") + reader + " '" + path + "' 2").c_str(), "%lf", &t) != 1) {
        return 1e9;
    }
    return t;
}

// Our reading on one thread (the pool reads RUVEX_THREADS once).
double oneThreadTime(const std::string &path)
{
    return childTime("RUVEX_THREADS=1", "ours", path);
}

// Bytes of the arrays of the model we read from path.
size_t modelBytes(const KEXmodel *m)
{
    size_t bytes = 3 * (size_t(m->numvertices) + 1) * 4 + size_t(m->numtriangles) * sizeof(KEXtriangle)
        + size_t(m->numtriangles) * 4;
    if (m->normals) {
        bytes += 3 * (size_t(m->numnormals) + 1) * 4;
    }
    if (m->texcoords) {
        bytes += 2 * (size_t(m->numtexcoords) + 1) * 4;
    }
    return bytes;
}

// --peak READER PATH, in a fresh process: seconds, peak resident KiB
// beyond what the process had before the read, and triangles.
int peakOfRead(const char *reader, const char *path)
{
    ReadFn read = readerNamed(reader);
    if (read == nullptr) {
        return 1;
    }
    struct rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    double start = now();
    size_t triangles = read(path);
    double t = now() - start;
    getrusage(RUSAGE_SELF, &after);
    printf("%.3f %ld %zu\n", t, after.ru_maxrss - before.ru_maxrss, triangles);
    return 0;
}

bool checkNumbers(const std::string &path, const std::vector<float> &expected, size_t *arrayBytes)
{
    KEXmodel *m = kexReadOBJ(const_cast<char *>(path.c_str()));
    bool same = m != nullptr && m->numvertices * 3 == expected.size()
        && memcmp(m->vertices + 3, expected.data(), expected.size() * sizeof(float)) == 0;
    *arrayBytes = m != nullptr ? modelBytes(m) : 0;
    kexDeleteModel(m);
    return same;
}

const char *fileLabels[] = {"full v/vt/vn, f v/t/n", "plain v, f a b c"};

void benchRead(const std::string &dir)
{
    const int side = 1001;  // 2M triangles
    unsigned cores = std::thread::hardware_concurrency();

    printf("OBJ reading, MB/s (best of 5); ours on 1 thread and on all %u cores\n", cores);
    printf("%-22s %7s %7s %7s %7s %7s", "file", "MB", "bytes", "ours 1", "ours N", "tiny");
#ifdef RUVEX_BENCH_PEERS
    printf(" %8s %8s %9s %9s", "fast_obj", "rapidobj", "1/fastobj", "N/rapid");
#endif
    printf(" %6s %10s\n", "exact", "triangles");
    for (int k = 0; k < 2; k++) {
        std::string path = dir + (k == 0 ? "/bench_full.obj" : "/bench_plain.obj");
        std::vector<float> expected = writeGrid(path, side, k == 0);
        double mb = fileSize(path) / 1e6;
        double bytes = 1e9;
        for (int run = 0; run < 3; run++) {
            bytes = std::min(bytes, readBytes(path));
        }
        // Rounds of one run of each reader, best of five: on a shared
        // machine every reader meets the same spells of load.
        size_t ourTriangles = 0, tinyTriangles = 0;
        double one = 1e9, all = 1e9, tiny = 1e9;
#ifdef RUVEX_BENCH_PEERS
        size_t fastTriangles = 0, rapidTriangles = 0;
        double fast = 1e9, rapid = 1e9;
#endif
        // Each reader in processes of its own, the readers taking turns.
        for (int round = 0; round < 5; round++) {
            one = std::min(one, oneThreadTime(path));
            all = std::min(all, childTime("", "ours", path));
            tiny = std::min(tiny, childTime("", "tiny", path));
#ifdef RUVEX_BENCH_PEERS
            fast = std::min(fast, childTime("", "fast_obj", path));
            rapid = std::min(rapid, childTime("", "rapidobj", path));
#endif
        }
        ourTriangles = readOurs(path.c_str());
        tinyTriangles = readTiny(path.c_str());
#ifdef RUVEX_BENCH_PEERS
        fastTriangles = readFastObj(path.c_str());
        rapidTriangles = readRapidObj(path.c_str());
#endif
        printf("%-22s %7.1f %7.0f %7.0f %7.0f %7.0f", fileLabels[k], mb, mb / bytes, mb / one, mb / all, mb / tiny);
#ifdef RUVEX_BENCH_PEERS
        printf(" %8.0f %8.0f %9.2f %9.2f", mb / fast, mb / rapid, fast / one, rapid / all);
#endif
        size_t arrays = 0;
        bool exact = checkNumbers(path, expected, &arrays);
        printf(" %6s %10zu\n", exact ? "yes" : "NO", ourTriangles);
        if (tinyTriangles != ourTriangles) {
            printf("  (tinyobjloader read %zu triangles)\n", tinyTriangles);
        }
#ifdef RUVEX_BENCH_PEERS
        if (fastTriangles != ourTriangles || rapidTriangles != ourTriangles) {
            printf("  (fast_obj read %zu triangles, rapidobj %zu)\n", fastTriangles, rapidTriangles);
        }
#endif
        unlink(path.c_str());
    }
}

// The 2 GB file: each reader once in a fresh process (file in the page
// cache after the first), peak memory against our model's arrays.
void benchBig(const std::string &dir)
{
    std::string path = dir + "/bench_big.obj";
    writeGrid(path, 3000, true, false);
    double mb = fileSize(path) / 1e6;
    size_t arrays = 0;
    {
        std::vector<float> none;
        checkNumbers(path, none, &arrays);
    }
    unsigned cores = std::thread::hardware_concurrency();
    double allowance = arrays / 1048576.0 + 64 + 8.0 * cores;
    printf("\n%.0f MB OBJ file (full form, %u cores): seconds and peak memory in a fresh process\n", mb, cores);
    printf("model arrays %.0f MiB; allowance arrays + 64 MiB + 8 MiB per worker = %.0f MiB\n",
           arrays / 1048576.0, allowance);
    printf("%-20s %8s %8s %10s %12s %12s\n", "reader", "seconds", "MB/s", "peak MiB", "peak/arrays", "peak-arrays");
    struct Run {
        const char *label, *env, *reader;
    } runs[] = {
        {"ours, all cores", "", "ours"},
        {"ours, 1 thread", "RUVEX_THREADS=1", "ours"},
#ifdef RUVEX_BENCH_PEERS
        {"fast_obj", "", "fast_obj"},
        {"rapidobj, all cores", "", "rapidobj"},
#endif
    };
    for (const Run &r : runs) {
        double best = 1e9;
        long peak = -1;
        for (int run = 0; run < 2; run++) {
            double t;
            long kib;
            size_t triangles;
            std::string out = child(r.env, std::string("--peak ") + r.reader + " '" + path + "'");
            if (sscanf(out.c_str(), "%lf %ld %zu", &t, &kib, &triangles) == 3) {
                best = std::min(best, t);
                peak = std::max(peak, kib);
            }
        }
        double peakMiB = peak / 1024.0;
        printf("%-20s %8.2f %8.0f %10.0f %12.2f %12.0f\n", r.label, best, mb / best, peakMiB,
               peakMiB / (arrays / 1048576.0), peakMiB - arrays / 1048576.0);
    }
    unlink(path.c_str());
}

KEXmodel *weldModel(const std::vector<float> &positions)
{
    KEXmodel *m = kexNewModel("weld");
    GLuint n = GLuint(positions.size() / 3);
    m->numvertices = n;
    m->vertices = static_cast<GLfloat *>(calloc(3 * (size_t(n) + 1), sizeof(GLfloat)));
    memcpy(m->vertices + 3, positions.data(), positions.size() * sizeof(float));
    m->numtriangles = n / 3;
    m->triangles = static_cast<KEXtriangle *>(calloc(m->numtriangles, sizeof(KEXtriangle)));
    for (GLuint t = 0; t < m->numtriangles; t++) {
        for (int c = 0; c < 3; c++) {
            m->triangles[t].vindices[c] = 3 * t + c + 1;
        }
    }
    return m;
}

std::vector<float> weldPositions(size_t distinct, std::mt19937 &rng)
{
    std::uniform_real_distribution<float> coord(-1.0f, 1.0f);
    std::vector<float> points(3 * distinct);
    for (float &c : points) {
        c = coord(rng);
    }
    std::vector<size_t> order(3 * distinct);
    for (size_t i = 0; i < order.size(); i++) {
        order[i] = i % distinct;
    }
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<float> positions(9 * distinct);
    for (size_t i = 0; i < order.size(); i++) {
        memcpy(&positions[3 * i], &points[3 * order[i]], 3 * sizeof(float));
    }
    return positions;
}

// The rule as written: every vertex against every kept vertex.
std::vector<GLuint> quadraticWeld(const std::vector<float> &positions, float eps)
{
    size_t n = positions.size() / 3;
    std::vector<float> kept;
    std::vector<GLuint> map(n);
    for (size_t i = 0; i < n; i++) {
        const float *v = &positions[3 * i];
        size_t found = 0;
        for (size_t j = 0; j < kept.size() / 3; j++) {
            const float *w = &kept[3 * j];
            if (fabsf(v[0] - w[0]) < eps && fabsf(v[1] - w[1]) < eps && fabsf(v[2] - w[2]) < eps) {
                found = j + 1;
                break;
            }
        }
        if (found == 0) {
            kept.insert(kept.end(), v, v + 3);
            found = kept.size() / 3;
        }
        map[i] = GLuint(found);
    }
    return map;
}

void benchWeld()
{
    std::mt19937 rng(5);
    const float eps = 1e-5f;
    std::vector<float> positions = weldPositions(1000000, rng);

    double ours = 1e9, meshopt = 1e9, start;
    GLuint kept = 0;
    size_t unique = 0;
    for (int run = 0; run < 3; run++) {
        KEXmodel *m = weldModel(positions);
        start = now();
        kexWeld(m, eps);
        ours = std::min(ours, now() - start);
        kept = m->numvertices;
        kexDeleteModel(m);

        std::vector<unsigned int> remap(positions.size() / 3);
        start = now();
        unique = meshopt_generateVertexRemap(remap.data(), nullptr, remap.size(), positions.data(), remap.size(),
                                             3 * sizeof(float));
        meshopt = std::min(meshopt, now() - start);
    }

    std::vector<float> small = weldPositions(20000 / 3, rng);
    small.resize(3 * 20000, 0.5f);
    // Copies that are near rather than equal: welding chains through cells.
    std::uniform_real_distribution<float> nudge(-0.004f, 0.004f);
    for (float &c : small) {
        c += nudge(rng);
    }
    start = now();
    std::vector<GLuint> want = quadraticWeld(small, 0.01f);
    double quadratic = now() - start;
    KEXmodel *s = weldModel(small);
    start = now();
    kexWeld(s, 0.01f);
    double oursSmall = now() - start;
    bool same = true;
    for (GLuint t = 0; t < s->numtriangles; t++) {
        for (int c = 0; c < 3; c++) {
            same = same && s->triangles[t].vindices[c] == want[3 * t + c];
        }
    }
    kexDeleteModel(s);

    printf("\n%-36s %10s %10s %10s\n", "weld", "seconds", "kept", "same map");
    printf("%-36s %10.3f %10u %10s\n", "kexWeld, 3M positions", ours, kept, "");
    printf("%-36s %10.3f %10zu %10s\n", "meshopt exact remap, 3M positions", meshopt, unique, "");
    printf("%-36s %10.3f %10s %10s\n", "quadratic rule, 20k positions", quadratic, "", "");
    printf("%-36s %10.3f %10s %10s\n", "kexWeld, the same 20k positions", oursSmall, "", same ? "yes" : "NO");
}

// A triangle soup of a 1001 x 1001 grid of spacing 0.1 (2M triangles, 6M
// corners), every corner nudged by less than 0.005: the copies of a grid
// point are near, not equal, and weld at 0.02.
KEXmodel *soupModel()
{
    const int side = 1001;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> nudge(-0.005f, 0.005f);
    std::vector<float> positions;
    positions.reserve(size_t(side - 1) * (side - 1) * 18);
    auto corner = [&](int i, int j) {
        positions.push_back(0.1f * i + nudge(rng));
        positions.push_back(0.1f * j + nudge(rng));
        positions.push_back(0.01f * float((i * 7 + j * 3) % 11) + nudge(rng));
    };
    for (int j = 0; j + 1 < side; j++) {
        for (int i = 0; i + 1 < side; i++) {
            corner(i, j), corner(i + 1, j), corner(i + 1, j + 1);
            corner(i, j), corner(i + 1, j + 1), corner(i, j + 1);
        }
    }
    return weldModel(positions);
}

// --weld-soup, in a fresh process: seconds of kexWeld on the soup, the
// vertices kept and a hash of the triangles' indices after it.
int weldSoupOnce()
{
    KEXmodel *m = soupModel();
    double start = now();
    kexWeld(m, 0.02f);
    double t = now() - start;
    uint64_t h = 1469598103934665603ULL;
    for (GLuint k = 0; k < m->numtriangles; k++) {
        for (int c = 0; c < 3; c++) {
            h = (h ^ m->triangles[k].vindices[c]) * 1099511628211ULL;
        }
    }
    printf("%.6f %u %016llx\n", t, m->numvertices, (unsigned long long)h);
    kexDeleteModel(m);
    return 0;
}

void benchWeldThreads()
{
    unsigned cores = std::thread::hardware_concurrency();
    std::vector<unsigned> counts = {1, 2, 4, 8};
    if (cores != 1 && cores != 2 && cores != 4 && cores != 8) {
        counts.push_back(cores);
    }
    std::vector<double> best(counts.size(), 1e9);
    std::vector<std::string> result(counts.size());
    std::vector<GLuint> kept(counts.size(), 0);
    for (int round = 0; round < 3; round++) {
        for (size_t k = 0; k < counts.size(); k++) {
            std::string out = child("RUVEX_THREADS=" + std::to_string(counts[k]), "--weld-soup");
            double t;
            unsigned n;
            char hash[32];
            if (sscanf(out.c_str(), "%lf %u %31s", &t, &n, hash) == 3) {
                best[k] = std::min(best[k], t);
                kept[k] = n;
                result[k] = hash;
            }
        }
    }
    printf("\nweld of a 6M-vertex soup at 0.02, best of 3 (each count in its own process, alternating)\n");
    printf("%8s %10s %10s %10s %12s\n", "threads", "seconds", "vs 1", "kept", "same result");
    for (size_t k = 0; k < counts.size(); k++) {
        printf("%8u %10.3f %10.2f %10u %12s\n", counts[k], best[k], best[k] / best[0], kept[k],
               result[k] == result[0] && !result[k].empty() ? "yes" : "NO");
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && strcmp(argv[1], "--weld-soup") == 0) {
        return weldSoupOnce();
    }
    if (argc == 2 && strcmp(argv[1], "--weld-threads") == 0) {
        benchWeldThreads();
        return 0;
    }
    if (argc == 4 && strcmp(argv[1], "--peak") == 0) {
        return peakOfRead(argv[2], argv[3]);
    }
    if ((argc == 4 || argc == 5) && strcmp(argv[1], "--time") == 0) {
        // --time READER PATH [RUNS]: the best of RUNS (3) reads, in seconds.
        ReadFn read = readerNamed(argv[2]);
        size_t triangles = 0;
        if (read == nullptr) {
            return 1;
        }
        printf("%.6f\n", bestTime(read, argv[3], argc == 5 ? atoi(argv[4]) : 3, &triangles));
        return 0;
    }
    if ((argc == 3 || argc == 4) && strcmp(argv[1], "--write") == 0) {
        // The two files only, kept, for profiling the reader (of a grid
        // of side 1001, 2M triangles, unless given).
        int side = argc == 4 ? atoi(argv[3]) : 1001;
        writeGrid(std::string(argv[2]) + "/bench_full.obj", side, true, false);
        writeGrid(std::string(argv[2]) + "/bench_plain.obj", side, false, false);
        return 0;
    }
    bool big = true;
    std::string dir = "/tmp";
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--no-big") == 0) {
            big = false;
        } else {
            dir = argv[i];
        }
    }
    benchRead(dir);
    if (big) {
        benchBig(dir);
    }
    benchWeld();
    benchWeldThreads();
    return 0;
}
