/*
 * model.cpp --
 *
 *	The model records and the simple editing operations: creating and
 *	deleting models and groups, measuring, unitizing, scaling and
 *	reversing the winding.
 */

#include "kex.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

namespace {

/*
 * Minimum and maximum per axis over vertices 1 .. numvertices.  False for
 * a model without vertices, whose bounds are then left unset.
 */
bool vertexBounds(const KEXmodel *model, GLfloat minimum[3], GLfloat maximum[3])
{
    // The seed below reads vertex 1, so the count and the array are both tested first. Callers
    // must not read the bounds after false.
    if (model == nullptr || model->numvertices == 0 || model->vertices == nullptr) {
        return false;
    }
    const GLfloat *v = model->vertices;
    for (int a = 0; a < 3; a++) {
        // Seeding from vertex 1 keeps the placeholder entry 0 out of the result. A model spanning
        // 5 to 7 on an axis gets 5 and 7, where a start from zero would give 0 and 7.
        minimum[a] = maximum[a] = v[3 + a];
    }
    for (GLuint i = 1; i <= model->numvertices; i++) {
        for (int a = 0; a < 3; a++) {
            GLfloat c = v[3 * i + a];
            if (c > maximum[a]) {
                maximum[a] = c;
            }
            if (c < minimum[a]) {
                minimum[a] = c;
            }
        }
    }
    return true;
}

}  // namespace

KEXmodel *kexNewModel(const char *pathname)
{
    // The zero fill gives null pointers and zero counts, which is what lets kexDeleteModel free a
    // model at any stage of being filled.
    KEXmodel *model = static_cast<KEXmodel *>(calloc(1, sizeof(KEXmodel)));
    if (model != nullptr && pathname != nullptr) {
        model->pathname = strdup(pathname);
    }
    return model;
}

void kexDeleteModel(KEXmodel *model)
{
    if (model == nullptr) {
        return;
    }
    free(model->pathname);
    free(model->mtllibname);
    free(model->vertices);
    free(model->normals);
    free(model->texcoords);
    free(model->facetnorms);
    free(model->triangles);
    // Each material owns its name, so the names go before the array. nummaterials must not exceed
    // the entries allocated.
    if (model->materials != nullptr) {
        for (GLuint i = 0; i < model->nummaterials; i++) {
            free(model->materials[i].name);
        }
        free(model->materials);
    }
    while (model->groups != nullptr) {
        KEXgroup *group = model->groups;
        // The head moves on before the node is freed, since next cannot be read afterwards.
        model->groups = group->next;
        free(group->name);
        free(group->triangles);
        free(group);
    }
    // This reads model->info, so it has to come before the model itself is freed.
    kexFreeModelInfo(model);
    free(model);
}

void kexFreeModelInfo(KEXmodel *model)
{
    if (model == nullptr || model->info == nullptr) {
        return;
    }
    KEXmodelinfo *info = model->info;
    if (info->materials != nullptr) {
        // The side record carries its own count, so this loop stays right even if the model's
        // nummaterials differs. Maps that are not set hold null, which free ignores.
        for (GLuint i = 0; i < info->nummaterials; i++) {
            for (KEXtexmap &map : info->materials[i].maps) {
                free(map.file);
                free(map.path);
                free(map.options);
            }
        }
        free(info->materials);
    }
    if (info->embedded != nullptr) {
        for (GLuint i = 0; i < info->numembedded; i++) {
            free(info->embedded[i].name);
            free(info->embedded[i].data);
        }
        free(info->embedded);
    }
    // Only the array of names goes here. The GL textures themselves live on, so kexFreeTextures
    // has to run before this, while the names are still known.
    free(info->textures);
    free(info);
    // Clearing the pointer makes a second call do nothing.
    model->info = nullptr;
}

void kexDelete(KEXmodel *model)
{
    kexDeleteModel(model);
}

KEXgroup *kexFindGroup(KEXmodel *model, char *name)
{
    if (model == nullptr || name == nullptr) {
        return nullptr;
    }
    for (KEXgroup *group = model->groups; group != nullptr; group = group->next) {
        if (group->name != nullptr && strcmp(group->name, name) == 0) {
            return group;
        }
    }
    return nullptr;
}

namespace {

/* Past the blanks (spaces and tabs) a name read from a file begins with. */
const char *skipBlanks(const char *name)
{
    while (*name == ' ' || *name == '\t') {
        name++;
    }
    return name;
}

}  // namespace

KEXgroup *kexFindGroupName(KEXmodel *model, char *name)
{
    if (model == nullptr || name == nullptr) {
        return nullptr;
    }
    // Only leading blanks are skipped: "top" finds " top" but not "top ". When several groups
    // match, the newest wins, as the list runs newest first.
    const char *wanted = skipBlanks(name);
    for (KEXgroup *group = model->groups; group != nullptr; group = group->next) {
        if (group->name != nullptr && strcmp(skipBlanks(group->name), wanted) == 0) {
            return group;
        }
    }
    return nullptr;
}

KEXgroup *kexAddGroup(KEXmodel *model, char *name)
{
    if (model == nullptr || name == nullptr) {
        return nullptr;
    }
    // The match is exact, so "top" and " top" become two groups. A group already there comes back
    // with its triangles and material untouched.
    KEXgroup *group = kexFindGroup(model, name);
    if (group != nullptr) {
        return group;
    }
    group = static_cast<KEXgroup *>(calloc(1, sizeof(KEXgroup)));
    if (group == nullptr) {
        return nullptr;
    }
    // The name is copied before the group is linked in, so running out of memory leaves the list
    // and numgroups as they were.
    group->name = strdup(name);
    if (group->name == nullptr) {
        free(group);
        return nullptr;
    }
    group->next = model->groups;
    model->groups = group;
    model->numgroups++;
    return group;
}

void kexDimensions(KEXmodel *model, GLfloat *dimensions)
{
    GLfloat minimum[3], maximum[3];

    if (dimensions == nullptr || !vertexBounds(model, minimum, maximum)) {
        return;
    }
    for (int a = 0; a < 3; a++) {
        dimensions[a] = maximum[a] - minimum[a];
    }
}

// Bounds are taken in full before any vertex moves. With x from 2 to 6 and smaller extents on y
// and z, the centre is 4 and the scale 2 / 4 = 0.5, so x ends up from -1 to 1. One scale for all
// axes keeps the proportions, and normals need no change.
GLfloat kexUnitize(KEXmodel *model)
{
    GLfloat minimum[3], maximum[3], centre[3];

    if (!vertexBounds(model, minimum, maximum)) {
        return 1.0f;
    }
    GLfloat largest = 0.0f;
    for (int a = 0; a < 3; a++) {
        GLfloat extent = maximum[a] - minimum[a];
        if (extent > largest) {
            largest = extent;
        }
        centre[a] = (maximum[a] + minimum[a]) / 2.0f;
    }
    /* A model without extent is only centred: there is nothing to scale. */
    GLfloat scale = largest > 0.0f ? 2.0f / largest : 1.0f;

    GLfloat *v = model->vertices;
    for (GLuint i = 1; i <= model->numvertices; i++) {
        for (int a = 0; a < 3; a++) {
            v[3 * i + a] = (v[3 * i + a] - centre[a]) * scale;
        }
    }
    return scale;
}

void kexScale(KEXmodel *model, GLfloat scale)
{
    if (model == nullptr || model->vertices == nullptr) {
        return;
    }
    GLfloat *v = model->vertices;
    // Floats 0 to 2 are the placeholder. For two vertices the loop covers floats 3 to 8.
    for (GLuint i = 3; i < 3 * (model->numvertices + 1); i++) {
        v[i] *= scale;
    }
}

void kexReverseWinding(KEXmodel *model)
{
    if (model == nullptr) {
        return;
    }
    if (model->triangles != nullptr) {
        for (GLuint t = 0; t < model->numtriangles; t++) {
            KEXtriangle *tri = &model->triangles[t];
            GLuint swap = tri->vindices[0];
            // Swapping the outer corners turns (1, 2, 3) into (3, 2, 1). Normal and texture
            // indices are swapped the same way below, so each corner keeps its own data; findex
            // belongs to the whole triangle and stays.
            tri->vindices[0] = tri->vindices[2];
            tri->vindices[2] = swap;
            if (model->numnormals != 0) {
                swap = tri->nindices[0];
                tri->nindices[0] = tri->nindices[2];
                tri->nindices[2] = swap;
            }
            if (model->numtexcoords != 0) {
                swap = tri->tindices[0];
                tri->tindices[0] = tri->tindices[2];
                tri->tindices[2] = swap;
            }
        }
    }
    // Normals are negated once per array entry, not per corner: corners can share an entry, and
    // negating it twice would undo the change.
    if (model->facetnorms != nullptr) {
        for (GLuint i = 3; i < 3 * (model->numfacetnorms + 1); i++) {
            model->facetnorms[i] = -model->facetnorms[i];
        }
    }
    if (model->normals != nullptr) {
        for (GLuint i = 3; i < 3 * (model->numnormals + 1); i++) {
            model->normals[i] = -model->normals[i];
        }
    }
}

int kexHaveFacetNormals(KEXmodel *model)
{
    return model != nullptr && model->facetnorms != nullptr;
}

int kexHaveVertexNormals(KEXmodel *model)
{
    return model != nullptr && model->normals != nullptr;
}

int kexHaveTexCoords(KEXmodel *model)
{
    return model != nullptr && model->texcoords != nullptr;
}

int kexHaveMaterials(KEXmodel *model)
{
    return model != nullptr && model->materials != nullptr;
}

// The vector is changed in place: (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). The pointer is
// not checked for null.
void kexNormalize(GLfloat *v)
{
    GLfloat length = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);

    /* A zero vector stays zero rather than becoming NaN. */
    if (length == 0.0f) {
        return;
    }
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

char *kexDirName(const char *path)
{
    const char *slash = path != nullptr ? strrchr(path, '/') : nullptr;
    // The slash is counted in, so a file name can be appended directly: "models/a.obj" has its
    // slash at index 6, giving length 7 and "models/". A null path or one without a slash gives
    // length 0.
    size_t length = slash != nullptr ? static_cast<size_t>(slash - path) + 1 : 0;
    char *dir = static_cast<char *>(malloc(length + 1));

    if (dir != nullptr) {
        // path may be null when length is 0, and memcpy must not be given a null pointer even for
        // zero bytes.
        if (length != 0) {
            memcpy(dir, path, length);
        }
        dir[length] = '\0';
    }
    return dir;
}
