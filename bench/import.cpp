// kexImport beside assimp's own ReadFile, run by hand:
//   build/bench/bench_import [scratch directory, default /tmp]
//
// Two generated files of about 1M triangles (a wavy grid of 709 x 709
// vertices written by kexExport): binary PLY and glTF 2 (.gltf + .bin).
// Each file is read by assimp's Importer::ReadFile with the
// post-processing kexImport asks for by default, and by kexImportFile
// (the same reading plus the mapping into a model), alternately, best of
// five each, in this process.  Then each reading once more in a fresh
// process of its own, for its peak memory (the child's maximum resident
// set), against the model's own arrays.

#include "kex_import.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace {

const unsigned int FLAGS = aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_ValidateDataStructure
                           | aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals;

double now()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

/* A grid of n x n vertices with texture coordinates: 2 (n - 1)^2 triangles. */
KEXmodel *grid(int n)
{
    KEXmodel *m = kexNewModel("grid");
    size_t vertices = size_t(n) * n, triangles = 2 * size_t(n - 1) * (n - 1);
    m->numvertices = GLuint(vertices);
    m->vertices = static_cast<GLfloat *>(calloc(3 * (vertices + 1), sizeof(GLfloat)));
    m->numtexcoords = GLuint(vertices);
    m->texcoords = static_cast<GLfloat *>(calloc(2 * (vertices + 1), sizeof(GLfloat)));
    for (int j = 0; j < n; j++) {
        for (int i = 0; i < n; i++) {
            size_t k = size_t(j) * n + i + 1;
            m->vertices[3 * k] = i * 0.01f;
            m->vertices[3 * k + 1] = j * 0.01f;
            m->vertices[3 * k + 2] = sinf(i * 0.05f) * cosf(j * 0.03f);
            m->texcoords[2 * k] = float(i) / (n - 1);
            m->texcoords[2 * k + 1] = float(j) / (n - 1);
        }
    }
    m->numtriangles = GLuint(triangles);
    m->triangles = static_cast<KEXtriangle *>(calloc(triangles, sizeof(KEXtriangle)));
    KEXgroup *g = kexAddGroup(m, const_cast<char *>("grid"));
    g->numtriangles = GLuint(triangles);
    g->triangles = static_cast<GLuint *>(calloc(triangles, sizeof(GLuint)));
    size_t t = 0;
    for (int j = 0; j + 1 < n; j++) {
        for (int i = 0; i + 1 < n; i++) {
            GLuint a = GLuint(j * n + i + 1), b = a + 1, c = a + n, d = c + 1;
            GLuint corners[2][3] = {{a, b, d}, {a, d, c}};
            for (auto &tri : corners) {
                KEXtriangle &out = m->triangles[t];
                for (int k = 0; k < 3; k++) {
                    out.vindices[k] = out.tindices[k] = tri[k];
                }
                g->triangles[t] = GLuint(t);
                t++;
            }
        }
    }
    return m;
}

bool readWithAssimp(const char *file)
{
    Assimp::Importer importer;
    return importer.ReadFile(file, FLAGS) != nullptr;
}

KEXmodel *readWithKex(const char *file)
{
    char *error = nullptr;
    KEXmodel *m = kexImportFile(file, nullptr, &error);
    if (m == nullptr) {
        fprintf(stderr, "%s\n", error);
    }
    free(error);
    return m;
}

size_t modelBytes(const KEXmodel *m)
{
    size_t bytes = sizeof(GLfloat) * (3 * (size_t(m->numvertices) + 1) + 3 * (size_t(m->numnormals) + 1)
                                      + 2 * (size_t(m->numtexcoords) + 1))
                   + sizeof(KEXtriangle) * m->numtriangles;
    for (const KEXgroup *g = m->groups; g != nullptr; g = g->next) {
        bytes += sizeof(GLuint) * g->numtriangles;
    }
    return bytes;
}

/* Peak resident set in MiB of this program run again with the arguments. */
double peakOfChild(const char *self, const char *which, const char *file)
{
    pid_t pid = fork();
    if (pid == 0) {
        execl(self, self, "--one", which, file, static_cast<char *>(nullptr));
        _exit(127);
    }
    int status;
    struct rusage usage;
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1.0;
    }
    return usage.ru_maxrss / 1024.0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && strcmp(argv[1], "--one") == 0) {
        if (strcmp(argv[2], "assimp") == 0) {
            return readWithAssimp(argv[3]) ? 0 : 1;
        }
        KEXmodel *m = readWithKex(argv[3]);
        kexDeleteModel(m);
        return m != nullptr ? 0 : 1;
    }
    std::string dir = argc > 1 ? argv[1] : "/tmp";
    const int n = 709;
    KEXmodel *source = grid(n);
    struct Case {
        const char *name, *format, *extension;
    } cases[] = {{"PLY binary", "plyb", "ply"}, {"glTF 2", "gltf2", "gltf"}};

    printf("kexImport beside assimp's ReadFile (same post-processing), %u triangles, best of 5\n",
           source->numtriangles);
    printf("%-11s %11s %11s %7s %13s %13s %12s\n", "file", "ReadFile s", "kexImport s", "ratio",
           "ReadFile MiB", "kexImport MiB", "model MiB");
    for (const Case &c : cases) {
        std::string file = dir + "/bench_import_grid." + c.extension;
        char *error = nullptr;
        if (kexExportFile(source, file.c_str(), c.format, &error) != KEX_WRITE_OK) {
            fprintf(stderr, "%s\n", error);
            return 1;
        }
        double bestAssimp = 1e30, bestKex = 1e30;
        size_t bytes = 0;
        for (int round = 0; round < 5; round++) {
            double t0 = now();
            if (!readWithAssimp(file.c_str())) {
                return 1;
            }
            double t1 = now();
            KEXmodel *m = readWithKex(file.c_str());
            double t2 = now();
            if (m == nullptr) {
                return 1;
            }
            bytes = modelBytes(m);
            kexDeleteModel(m);
            bestAssimp = std::min(bestAssimp, t1 - t0);
            bestKex = std::min(bestKex, t2 - t1);
        }
        double peakAssimp = peakOfChild(argv[0], "assimp", file.c_str());
        double peakKex = peakOfChild(argv[0], "kex", file.c_str());
        printf("%-11s %11.3f %11.3f %7.3f %13.1f %13.1f %12.1f\n", c.name, bestAssimp, bestKex,
               bestKex / bestAssimp, peakAssimp, peakKex, bytes / 1048576.0);
        unlink(file.c_str());
        if (strcmp(c.format, "gltf2") == 0) {
            unlink((dir + "/bench_import_grid.bin").c_str());
        }
    }
    kexDeleteModel(source);
    return 0;
}
