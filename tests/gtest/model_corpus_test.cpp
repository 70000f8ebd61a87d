// Every model reader over the fuzzers' seeds and regression inputs
// (tests/fuzz/corpus/<reader>/), and a thousand reads and deletes per
// reader, which the leak-checking run (tests/model_leaks.cmake) watches.

#include "kex.h"
#include "obj_reader.h"
#include "../fuzz/model_check.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string sourceDir()
{
    const char *dir = getenv("RUVEX_SOURCE_DIR");
    return dir != nullptr ? dir : ".";
}

std::vector<std::string> inputsOf(const std::string &reader)
{
    std::vector<std::string> paths;
    std::string dir = sourceDir() + "/tests/fuzz/corpus/" + reader;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            if (e->d_name[0] != '.') {
                paths.push_back(dir + "/" + e->d_name);
            }
        }
        closedir(d);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Scratch {
public:
    Scratch()
    {
        char pattern[] = "/tmp/kexreaders-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Scratch() { (void)system(("rm -rf '" + path + "'").c_str()); }
    std::string put(const std::string &name, const std::string &data) const
    {
        std::string p = path + "/" + name;
        std::ofstream(p, std::ios::binary) << data;
        return p;
    }
    std::string path;
};

// An OBJ input as the OBJ fuzzer takes it: a byte choosing the piece
// size, the OBJ text, then optionally the line "%%MTL%%" and the library
// that "mtllib lib.mtl" names; read as kexReadOBJ reads in pieces, or by
// the reading given.
KEXmodel *readObjInput(const Scratch &scratch, const std::string &input,
                       KEXobjReading reading = KEX_OBJ_PIECES)
{
    if (input.empty()) {
        return nullptr;
    }
    unsigned char first = static_cast<unsigned char>(input[0]);
    size_t piece = first < 128 ? size_t(first % 64) + 1 : size_t(1) << 22;
    std::string rest = input.substr(1);
    const std::string separator = "\n%%MTL%%\n";
    size_t split = rest.find(separator);
    std::string obj = scratch.put("m.obj", rest.substr(0, split));
    unlink((scratch.path + "/lib.mtl").c_str());
    if (split != std::string::npos) {
        scratch.put("lib.mtl", rest.substr(split + separator.size()));
    }
    return kexReadOBJScan(obj.c_str(), piece, reading);
}

KEXmodel *readInput(const std::string &reader, const std::string &path, const Scratch &scratch)
{
    if (reader == "sab") {
        return kexReadSAB(const_cast<char *>(path.c_str()));
    }
    if (reader == "pof") {
        return kexReadPOF(const_cast<char *>(path.c_str()));
    }
    return readObjInput(scratch, readFile(path));
}

// Counts and a hash of everything a model holds.
std::string modelText(const KEXmodel *m)
{
    uint64_t h = 1469598103934665603ULL;
    auto bytes = [&](const void *p, size_t n) {
        const unsigned char *b = static_cast<const unsigned char *>(p);
        for (size_t i = 0; p != nullptr && i < n; i++) {
            h = (h ^ b[i]) * 1099511628211ULL;
        }
    };
    bytes(m->vertices, 12 * (size_t(m->numvertices) + 1));
    bytes(m->normals, m->normals ? 12 * (size_t(m->numnormals) + 1) : 0);
    bytes(m->texcoords, m->texcoords ? 8 * (size_t(m->numtexcoords) + 1) : 0);
    bytes(m->triangles, sizeof(KEXtriangle) * m->numtriangles);
    for (const KEXgroup *g = m->groups; g != nullptr; g = g->next) {
        bytes(g->name, strlen(g->name) + 1);
        bytes(&g->material, sizeof g->material);
        bytes(g->triangles, sizeof(GLuint) * g->numtriangles);
    }
    for (GLuint i = 0; i < m->nummaterials; i++) {
        const KEXmaterial &mat = m->materials[i];
        bytes(mat.name, mat.name != nullptr ? strlen(mat.name) + 1 : 0);
        bytes(mat.diffuse, sizeof mat.diffuse);
        bytes(mat.ambient, sizeof mat.ambient);
        bytes(mat.specular, sizeof mat.specular);
        bytes(&mat.shininess, sizeof mat.shininess);
    }
    return std::to_string(m->numvertices) + " " + std::to_string(m->numnormals) + " " +
        std::to_string(m->numtexcoords) + " " + std::to_string(m->numtriangles) + " " +
        std::to_string(m->numgroups) + " " + std::to_string(m->nummaterials) + " " + std::to_string(h) + "\n";
}

// Each OBJ input of the corpus read in one pass, in pieces of its own
// size and by the general reading: one model and one message.
TEST(ObjCorpus, ReadingsAgree)
{
    Scratch scratch;
    for (const std::string &path : inputsOf("obj")) {
        std::string input = readFile(path);
        if (input.empty()) {
            continue;
        }
        const KEXobjReading readings[3] = {KEX_OBJ_GENERAL, KEX_OBJ_PIECES, KEX_OBJ_ONE_PASS};
        std::string said[3];
        for (int k = 0; k < 3; k++) {
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            KEXmodel *m = readObjInput(scratch, input, readings[k]);
            std::string text = m != nullptr ? modelText(m) : "NULL";
            kexDeleteModel(m);
            said[k] = text + testing::internal::GetCapturedStdout()
                + testing::internal::GetCapturedStderr();
        }
        EXPECT_EQ(said[2], said[0]) << path << " in one pass";
        EXPECT_EQ(said[1], said[0]) << path << " in pieces";
    }
}

class Readers : public testing::TestWithParam<const char *> {};

// A model from any input keeps every promise and survives SAB and POF;
// a refused input gives the null model, never a crash.
TEST_P(Readers, CorpusInputsKeepTheirPromises) {
    std::string reader = GetParam();
    std::vector<std::string> inputs = inputsOf(reader);
    ASSERT_FALSE(inputs.empty()) << "no inputs for " << reader << " under " << sourceDir();
    Scratch scratch;
    int read = 0;
    for (const std::string &path : inputs) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        KEXmodel *model = readInput(reader, path, scratch);
        std::string fault;
        if (model != nullptr) {
            read++;
            fault = modelcheck::brokenPromise(model);
            if (fault.empty()) {
                fault = modelcheck::roundTripFault(model, scratch.path);
            }
        }
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(fault, "") << path;
        kexDeleteModel(model);
    }
    EXPECT_GT(read, 0) << "no " << reader << " input read at all";
}

// The first good seed of each reader read and deleted a thousand times;
// a leak shows in the leak-checking run as a thousand lost blocks.
TEST_P(Readers, ReadAndDeleteAThousandTimes) {
    std::string reader = GetParam();
    Scratch scratch;
    const char *seed = reader == "obj" ? "vtn_quad_with_library"
                     : reader == "sab" ? "cube_quads_crlf_no_final_newline"
                                       : "cube";
    std::string path = sourceDir() + "/tests/fuzz/corpus/" + reader + "/" + seed;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 1000; i++) {
        KEXmodel *model = readInput(reader, path, scratch);
        ASSERT_NE(model, nullptr) << path;
        kexDeleteModel(model);
    }
    testing::internal::GetCapturedStdout();
}

INSTANTIATE_TEST_SUITE_P(AllReaders, Readers, testing::Values("obj", "sab", "pof"));

}  // namespace
