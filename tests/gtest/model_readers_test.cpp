// Every model reader over the fuzzers' seeds and regression inputs
// (tests/fuzz/<reader>/), and a thousand reads and deletes per reader,
// which the leak-checking run (tests/model_leaks.cmake) watches.

#include "kex.h"
#include "../fuzz/model_check.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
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
    std::string dir = sourceDir() + "/tests/fuzz/" + reader;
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

// An OBJ input is the OBJ text, then optionally a NUL and its library
// (m.mtl), as the OBJ fuzzer takes it.
std::string placeObj(const Scratch &scratch, const std::string &input)
{
    size_t split = input.find('\0');
    std::string obj = scratch.put("m.obj", input.substr(0, split));
    unlink((scratch.path + "/m.mtl").c_str());
    if (split != std::string::npos) {
        scratch.put("m.mtl", input.substr(split + 1));
    }
    return obj;
}

KEXmodel *readInput(const std::string &reader, const std::string &path, const Scratch &scratch)
{
    if (reader == "sab") {
        return kexReadSAB(const_cast<char *>(path.c_str()));
    }
    if (reader == "pof") {
        return kexReadPOF(const_cast<char *>(path.c_str()));
    }
    std::string obj = placeObj(scratch, readFile(path));
    return kexReadOBJ(const_cast<char *>(obj.c_str()));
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
    const char *seed = reader == "obj" ? "quad-groups-materials.obj"
                     : reader == "sab" ? "cube-quads-crlf-no-final-newline.sab"
                                       : "cube.pof";
    std::string path = sourceDir() + "/tests/fuzz/" + reader + "/" + seed;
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
