// kexImportFile and kexExportFile on what scripts cannot see: the
// embedded textures' bytes, assimp's broken files read and freed many
// times (the leak-checking run watches NothingLeaks), and an export that
// fails half-way through its files.

#include "kex_import.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string models = "/usr/share/assimp/models";

bool haveModels()
{
    return access(models.c_str(), R_OK) == 0;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::vector<std::string> filesIn(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            if (e->d_name[0] != '.') {
                names.push_back(e->d_name);
            }
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class Scratch {
public:
    Scratch()
    {
        char pattern[] = "/tmp/keximport-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Scratch() { (void)system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

KEXmodel *import(const std::string &path)
{
    char *error = nullptr;
    KEXmodel *model = kexImportFile(path.c_str(), nullptr, &error);
    EXPECT_NE(model, nullptr) << (error != nullptr ? error : "");
    free(error);
    return model;
}

}  // namespace

// The glb and the embedded glTF carry the PNG that the text glTF names
// beside it: the model keeps its bytes as they are, named "*0".
TEST(Import, EmbeddedTexturesKeepTheImageFileBytes) {
    if (!haveModels()) {
        GTEST_SKIP() << "assimp-testmodels is not installed";
    }
    std::string png = readFile(models + "/glTF2/BoxTextured-glTF/CesiumLogoFlat.png");
    for (const char *file : {"/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb",
                             "/glTF2/BoxTextured-glTF-Embedded/BoxTextured.gltf"}) {
        KEXmodel *model = import(models + file);
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->info, nullptr);
        ASSERT_EQ(model->info->numembedded, 1u) << file;
        const KEXembedded &e = model->info->embedded[0];
        EXPECT_STREQ(e.name, "*0");
        EXPECT_EQ(e.height, 0u);
        ASSERT_EQ(e.size, png.size()) << file;
        EXPECT_EQ(memcmp(e.data, png.data(), png.size()), 0) << file;
        EXPECT_STREQ(model->info->materials[1].maps[KEX_MAP_KD].file, "*0");
        kexDeleteModel(model);
    }
}

// Exported as glb2 and read back, the embedded texture is the same.
TEST(Export, GlbKeepsTheEmbeddedTexture) {
    if (!haveModels()) {
        GTEST_SKIP() << "assimp-testmodels is not installed";
    }
    Scratch scratch;
    KEXmodel *model = import(models + "/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb");
    ASSERT_NE(model, nullptr);
    std::string out = scratch.path + "/copy.glb";
    char *error = nullptr;
    ASSERT_EQ(kexExportFile(model, out.c_str(), "glb2", &error), KEX_WRITE_OK) << error;
    KEXmodel *back = import(out);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->info->numembedded, 1u);
    ASSERT_EQ(back->info->embedded[0].size, model->info->embedded[0].size);
    EXPECT_EQ(memcmp(back->info->embedded[0].data, model->info->embedded[0].data,
                     model->info->embedded[0].size), 0);
    EXPECT_STREQ(back->info->materials[1].maps[KEX_MAP_KD].file, "*0");
    EXPECT_EQ(filesIn(scratch.path), std::vector<std::string>{"copy.glb"});
    kexDeleteModel(back);
    kexDeleteModel(model);
}

// Every broken file of assimp's is a failure with a message, many times
// over, and leaves nothing allocated behind (LeakSanitizer and valgrind
// watch this case in the leak-checking run).
TEST(Import, InvalidFilesNothingLeaks) {
    if (!haveModels()) {
        GTEST_SKIP() << "assimp-testmodels is not installed";
    }
    std::string dir = models + "/invalid";
    std::vector<std::string> names = filesIn(dir);
    ASSERT_FALSE(names.empty());
    for (int round = 0; round < 20; round++) {
        for (const std::string &name : names) {
            char *error = nullptr;
            KEXmodel *model = kexImportFile((dir + "/" + name).c_str(), nullptr, &error);
            if (name == "malformed2.obj") {
                /* A missing material is not an error, as for kexReadOBJ. */
                EXPECT_NE(model, nullptr) << (error != nullptr ? error : "");
            } else if (name != "readme.txt") {
                EXPECT_EQ(model, nullptr) << name;
                ASSERT_NE(error, nullptr) << name;
                EXPECT_EQ(strncmp(error, "kexImport() failed: can't read \"", 32), 0) << error;
            }
            kexDeleteModel(model);
            free(error);
        }
    }
}

// A model read and exported many times leaves nothing allocated either.
TEST(Export, RoundTripsNothingLeaks) {
    if (!haveModels()) {
        GTEST_SKIP() << "assimp-testmodels is not installed";
    }
    Scratch scratch;
    for (int round = 0; round < 10; round++) {
        for (auto format : {std::make_pair("gltf2", "gltf"), std::make_pair("glb2", "glb"),
                            std::make_pair("obj", "obj"), std::make_pair("ply", "ply"),
                            std::make_pair("collada", "dae")}) {
            KEXmodel *model = import(models + "/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb");
            ASSERT_NE(model, nullptr);
            std::string out = scratch.path + "/out." + format.second;
            char *error = nullptr;
            EXPECT_EQ(kexExportFile(model, out.c_str(), format.first, &error), KEX_WRITE_OK) << error;
            free(error);
            kexDeleteModel(model);
            kexDeleteModel(import(out));
        }
    }
}

// A write that fails half-way (here the process's file-size limit, in a
// child) leaves the old .gltf and .bin as they were and no temporary
// file beside them.
TEST(Export, FailedWriteKeepsEveryOldFile) {
    Scratch scratch;
    std::string source = scratch.path + "/source.obj";
    {
        std::ofstream out(source);
        for (int j = 0; j < 60; j++) {
            for (int i = 0; i < 60; i++) {
                out << "v " << i << " " << j << " 0\n";
            }
        }
        for (int j = 0; j < 59; j++) {
            for (int i = 0; i < 59; i++) {
                int a = j * 60 + i + 1;
                out << "f " << a << " " << a + 1 << " " << a + 61 << "\n";
            }
        }
    }
    std::string gltf = scratch.path + "/grid.gltf", bin = scratch.path + "/grid.bin";
    writeFile(gltf, "old gltf");
    writeFile(bin, "old bin");
    KEXmodel *model = nullptr;
    model = import(source);
    ASSERT_NE(model, nullptr);
    unlink(source.c_str());

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        /* The .bin of 3600 vertices and 3481 triangles is far above 16 KiB. */
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {16384, 16384};
        setrlimit(RLIMIT_FSIZE, &limit);
        char *error = nullptr;
        int status = kexExportFile(model, gltf.c_str(), "gltf2", &error);
        bool said = error != nullptr && strstr(error, "kexExport() failed: can't write") != nullptr;
        _exit(status != KEX_WRITE_OK && said ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile(gltf), "old gltf");
    EXPECT_EQ(readFile(bin), "old bin");
    EXPECT_EQ(filesIn(scratch.path), (std::vector<std::string>{"grid.bin", "grid.gltf"}));

    /* Without the limit the same export replaces both. */
    char *error = nullptr;
    ASSERT_EQ(kexExportFile(model, gltf.c_str(), "gltf2", &error), KEX_WRITE_OK) << error;
    EXPECT_NE(readFile(gltf), "old gltf");
    EXPECT_GT(readFile(bin).size(), 16384u);
    kexDeleteModel(model);
}
