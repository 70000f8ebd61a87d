// libFuzzer target for kexImport (assimp's readers and our mapping of
// their scenes).  The input's first byte chooses the file's extension
// (which picks assimp's reader), or RUVEX_FUZZ_FORMAT=EXT in the
// environment fixes it, to fuzz one format at a time; the rest is the
// file.  A model read must
// keep every index inside its array, its side record must match its
// materials, and it must survive an export as glb2 and the operations
// that rebuild its arrays.  Crashes inside assimp's readers are assimp's
// (reported as known limits in kex(n)); faults in what we make of a
// scene are ours.
// Built by tools/fuzz-models (reader "import"), seeded from the test
// models of assimp-testmodels.

#include "kex_import.h"
#include "fuzz_scratch.h"
#include "model_check.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

const char *const EXTENSIONS[] = {"gltf", "glb", "fbx", "ply", "stl", "dae", "3ds", "obj", "off", "x"};
const size_t NUM_EXTENSIONS = sizeof(EXTENSIONS) / sizeof(EXTENSIONS[0]);

void check(const std::string &fault, const char *stage)
{
    if (!fault.empty()) {
        fprintf(stderr, "import model fault %s: %s\n", stage, fault.c_str());
        abort();
    }
}

std::string sideRecordFault(const KEXmodel *m)
{
    const KEXmodelinfo *info = m->info;
    if (info == nullptr) {
        return "no side record";
    }
    if (info->nummaterials != m->nummaterials || (m->nummaterials != 0 && info->materials == nullptr)) {
        return "the side record's materials differ from the model's";
    }
    for (GLuint i = 0; i < info->nummaterials; i++) {
        for (const KEXtexmap &map : info->materials[i].maps) {
            if ((map.file == nullptr) != (map.path == nullptr) || (map.file != nullptr && map.options == nullptr)) {
                return "a map without its path or options";
            }
        }
    }
    for (GLuint i = 0; i < info->numembedded; i++) {
        const KEXembedded &e = info->embedded[i];
        if (e.name == nullptr || (e.height != 0 && e.size != size_t(e.width) * e.height * 4)) {
            return "an embedded texture of the wrong size";
        }
    }
    for (const KEXgroup *g = m->groups; g != nullptr; g = g->next) {
        if (g->material >= m->nummaterials) {
            return "a group's material is outside the materials";
        }
    }
    return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    static const char *fixed = getenv("RUVEX_FUZZ_FORMAT");
    std::string name = std::string("m.") + (fixed != nullptr ? fixed : EXTENSIONS[data[0] % NUM_EXTENSIONS]);
    std::string path = fuzzscratch::put(name.c_str(), data + 1, size - 1);
    char *error = nullptr;
    KEXmodel *model = kexImportFile(path.c_str(), nullptr, &error);
    if (model == nullptr) {
        if (error == nullptr) {
            fprintf(stderr, "import failed without a message\n");
            abort();
        }
        free(error);
        return 0;
    }
    check(modelcheck::brokenPromise(model), "as read");
    check(sideRecordFault(model), "in its side record");
    std::string out = fuzzscratch::dir() + "/out.glb";
    if (kexExportFile(model, out.c_str(), "glb2", &error) != KEX_WRITE_OK && error == nullptr) {
        fprintf(stderr, "export failed without a message\n");
        abort();
    }
    free(error);
    kexFacetNormals(model);
    kexVertexNormals(model, 90.0f);
    kexWeld(model, 0.01f);
    check(modelcheck::brokenPromise(model), "after normals and welding");
    kexDeleteModel(model);
    return 0;
}
