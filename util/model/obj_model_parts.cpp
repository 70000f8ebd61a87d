/*
 * obj_model_parts.cpp --
 *
 *	What the readings of an OBJ file build the same way: the groups by
 *	name, created in the order of their first g lines, the materials by
 *	name, and the arrays allocated once at their counted sizes.
 */

#include "obj_reader_internal.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

namespace kexobj {

namespace {

/*
 * The group a g line's name stands for: the name up to a NUL, except
 * that "g default" (any blanks before the word) is the group "default"
 * the reader makes first, which is how the writer writes that group.
 */
std::string groupKey(const std::string &name)
{
    std::string key(name.c_str());
    size_t word = key.find_first_not_of(" \t");
    if (word != 0 && word != std::string::npos && key.compare(word, std::string::npos, "default") == 0) {
        key.erase(0, word);
    }
    return key;
}

}  // namespace

KEXgroup *GroupTable::add(const std::string &name)
{
    std::string key = groupKey(name);
    auto found = groups.find(key);
    if (found != groups.end()) {
        return found->second;
    }
    KEXgroup *group = kexAddGroup(model, const_cast<char *>(key.c_str()));
    if (group != nullptr) {
        groups.emplace(key, group);
    }
    return group;
}

KEXgroup *GroupTable::find(const std::string &name) const
{
    auto found = groups.find(groupKey(name));
    return found != groups.end() ? found->second : nullptr;
}

MaterialNames::MaterialNames(const KEXmodel *model)
{
    for (GLuint i = model->nummaterials; i-- > 0;) {
        if (model->materials[i].name != nullptr) {
            byName[model->materials[i].name] = i;
        }
    }
}

GLuint MaterialNames::find(const std::string &name, Messages &messages) const
{
    auto found = byName.find(std::string(name.c_str()));
    if (found == byName.end()) {
        messages.add(stdout, "kexFindMaterial():  can't find material \"%s\".\n", name.c_str());
        return 0;
    }
    return found->second;
}

void adviseHugePages(void *block, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const uintptr_t huge = uintptr_t(2) << 20;
    if (block != nullptr && bytes >= 2 * huge) {
        uintptr_t a = (uintptr_t(block) + huge - 1) & ~(huge - 1);
        uintptr_t b = (uintptr_t(block) + bytes) & ~(huge - 1);
        if (a < b) {
            madvise(reinterpret_cast<void *>(a), b - a, MADV_HUGEPAGE);
        }
    }
#else
    (void) block;
    (void) bytes;
#endif
}

namespace {

/*
 * calloc for the model's big arrays, offered huge pages, so the workers
 * that first touch them take a few faults instead of one per page.  Still
 * a calloc block, freed with free().
 */
void *callocArray(size_t count, size_t size)
{
    void *p = calloc(count, size);
    adviseHugePages(p, count * size);
    return p;
}

}  // namespace

bool allocateArrays(KEXmodel *model)
{
    model->vertices = static_cast<GLfloat *>(callocArray(3 * (size_t(model->numvertices) + 1), sizeof(GLfloat)));
    if (model->numnormals != 0) {
        model->normals = static_cast<GLfloat *>(callocArray(3 * (size_t(model->numnormals) + 1), sizeof(GLfloat)));
    }
    if (model->numtexcoords != 0) {
        model->texcoords = static_cast<GLfloat *>(callocArray(2 * (size_t(model->numtexcoords) + 1), sizeof(GLfloat)));
    }
    if (model->numtriangles != 0) {
        model->triangles = static_cast<KEXtriangle *>(callocArray(model->numtriangles, sizeof(KEXtriangle)));
    }
    if (model->vertices == nullptr || (model->numnormals != 0 && model->normals == nullptr)
            || (model->numtexcoords != 0 && model->texcoords == nullptr)
            || (model->numtriangles != 0 && model->triangles == nullptr)) {
        return false;
    }
    for (KEXgroup *g = model->groups; g != nullptr; g = g->next) {
        if (g->numtriangles != 0) {
            g->triangles = static_cast<GLuint *>(callocArray(g->numtriangles, sizeof(GLuint)));
            if (g->triangles == nullptr) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace kexobj
