// Model library benchmarks, run by hand:  build/bench/bench_model [dir]
//
// OBJ reading: two generated files of about 2M triangles, one with v, vt,
// vn, "f v/t/n" and a few groups, one with only v and "f a b c".  Ours
// (kexReadOBJ) beside tinyobjloader's LoadObj and beside reading the
// bytes alone, in MB/s, best of three; our peak memory is measured in a
// child process against the model's own arrays.  Every vertex read is
// checked against strtof of the text written.
//
// Welding: 1M distinct vertices each present three times, shuffled (3M
// positions); ours beside meshoptimizer's exact-duplicate remap, each the
// best of three, and the quadratic rule on 20k positions as a check that
// both give one map.

#include "kex.h"

#include <meshoptimizer.h>
#include <tiny_obj_loader.h>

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
std::vector<float> writeGrid(const std::string &path, int n, bool full)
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

double readOurs(const std::string &path, GLuint *triangles)
{
    double start = now();
    KEXmodel *m = kexReadOBJ(const_cast<char *>(path.c_str()));
    double t = now() - start;
    *triangles = m != nullptr ? m->numtriangles : 0;
    kexDeleteModel(m);
    return t;
}

double readTiny(const std::string &path, size_t *triangles)
{
    double start = now();
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), nullptr, true);
    double t = now() - start;
    *triangles = 0;
    for (const tinyobj::shape_t &s : shapes) {
        *triangles += s.mesh.num_face_vertices.size();
    }
    return t;
}

// Peak memory of a read in a fresh process (this program with --peak):
// its peak resident size beyond what it had before reading.
void measureMemory(const std::string &path, long *peakKiB, long *arraysKiB)
{
    std::string command = "/proc/" + std::to_string(getpid()) + "/exe --peak '" + path + "'";
    FILE *child = popen(command.c_str(), "r");
    *peakKiB = *arraysKiB = -1;
    if (child != nullptr) {
        if (fscanf(child, "%ld %ld", peakKiB, arraysKiB) != 2) {
            *peakKiB = *arraysKiB = -1;
        }
        pclose(child);
    }
}

int peakOfRead(const char *path)
{
    struct rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    KEXmodel *m = kexReadOBJ(const_cast<char *>(path));
    getrusage(RUSAGE_SELF, &after);
    if (m == nullptr) {
        return 1;
    }
    size_t bytes = 3 * (size_t(m->numvertices) + 1) * 4 + size_t(m->numtriangles) * sizeof(KEXtriangle)
        + size_t(m->numtriangles) * 4;
    if (m->normals) {
        bytes += 3 * (size_t(m->numnormals) + 1) * 4;
    }
    if (m->texcoords) {
        bytes += 2 * (size_t(m->numtexcoords) + 1) * 4;
    }
    printf("%ld %ld\n", after.ru_maxrss - before.ru_maxrss, long(bytes / 1024));
    kexDeleteModel(m);
    return 0;
}

bool checkNumbers(const std::string &path, const std::vector<float> &expected)
{
    KEXmodel *m = kexReadOBJ(const_cast<char *>(path.c_str()));
    bool same = m != nullptr && m->numvertices * 3 == expected.size()
        && memcmp(m->vertices + 3, expected.data(), expected.size() * sizeof(float)) == 0;
    kexDeleteModel(m);
    return same;
}

void benchRead(const std::string &dir)
{
    struct File {
        const char *label;
        std::string path;
        bool full;
    } files[] = {{"full v/vt/vn, f v/t/n", dir + "/bench_full.obj", true},
                 {"plain v, f a b c", dir + "/bench_plain.obj", false}};
    const int side = 1001;  // 2M triangles

    printf("%-24s %8s %10s %10s %10s %10s %7s %13s %9s\n", "OBJ file", "MB", "bytes MB/s", "ours MB/s",
           "tiny MB/s", "ours/tiny", "exact", "peak-arrays", "triangles");
    for (File &f : files) {
        std::vector<float> expected = writeGrid(f.path, side, f.full);
        double mb = fileSize(f.path) / 1e6;
        double bytes = 1e9, ours = 1e9, tiny = 1e9;
        GLuint ourTriangles = 0;
        size_t tinyTriangles = 0;
        for (int run = 0; run < 3; run++) {
            bytes = std::min(bytes, readBytes(f.path));
            ours = std::min(ours, readOurs(f.path, &ourTriangles));
            tiny = std::min(tiny, readTiny(f.path, &tinyTriangles));
        }
        long peak = 0, arrays = 0;
        measureMemory(f.path, &peak, &arrays);
        bool exact = checkNumbers(f.path, expected);
        printf("%-24s %8.1f %10.0f %10.0f %10.0f %10.2f %7s %9.1f MiB %9u\n", f.label, mb, mb / bytes, mb / ours,
               mb / tiny, tiny / ours, exact ? "yes" : "NO", (peak - arrays) / 1024.0, ourTriangles);
        if (tinyTriangles != ourTriangles) {
            printf("  (tinyobjloader read %zu triangles)\n", tinyTriangles);
        }
        unlink(f.path.c_str());
    }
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

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "--peak") == 0) {
        return peakOfRead(argv[2]);
    }
    if (argc == 3 && strcmp(argv[1], "--write") == 0) {
        // The two files only, kept, for profiling the reader.
        writeGrid(std::string(argv[2]) + "/bench_full.obj", 1001, true);
        writeGrid(std::string(argv[2]) + "/bench_plain.obj", 1001, false);
        return 0;
    }
    std::string dir = argc > 1 ? argv[1] : "/tmp";
    benchRead(dir);
    benchWeld();
    return 0;
}
