/*
 * import_scene.cpp --
 *
 *	kexImportFile: assimp reads the file (triangulated, primitives sorted
 *	by kind, validated, and as the options ask welded, given normals and
 *	flipped), then its scene becomes a model in one walk of the node
 *	graph.  Each mesh instance's vertices are appended to the shared
 *	arrays with the instance's world transform applied, so a mesh used by
 *	two nodes is there twice, where the file shows it.
 *
 *	Nothing from the file is trusted: every face index is checked against
 *	its mesh, every mesh and material number against the scene, and the
 *	node walk is bounded, even though assimp's validation checks most of
 *	it first.
 */

#include "kex_import.h"
#include "mtl_reader.h"
#include "new_message.h"
#include "quiet_streams.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

using kexobj::newMessage;

/* Deeper node graphs than this are refused rather than walked. */
const size_t MAX_NODE_DEPTH = 4096;
/* A count the model's GLuint fields can hold with entry 0 beside it. */
const size_t MAX_COUNT = UINT32_MAX - 1;

// Allocated with malloc so that C code can release it with free. The null returned when memory
// runs out is passed on unreported, so a caller that must fail has to test for it.
char *newString(const std::string &text)
{
    char *copy = static_cast<char *>(malloc(text.size() + 1));
    if (copy != nullptr) {
        memcpy(copy, text.c_str(), text.size() + 1);
    }
    return copy;
}

/* One mesh as one node shows it. */
struct Instance {
    // Points into the aiScene, which the Importer owns; an Instance is of no use once the importer
    // is gone.
    const aiMesh *mesh;
    aiMatrix4x4 transform;
    std::string name;
    // Filled by countInstances. An instance left at 0 here gets no group and adds nothing to the
    // shared arrays.
    size_t triangles;  /* faces of three corners */
    // Whether fillInstance copies the mesh's normals. countInstances sets it from the mesh, and
    // buildModel may clear it again when the options want none or flat ones.
    bool normals;
    bool texcoords;
};

// Totals over the instances, not over the meshes: a mesh of 8 vertices shown by two nodes counts
// 16. They are kept as size_t so that the limit can be tested before buildModel narrows them to
// GLuint.
struct Counts {
    size_t vertices = 0, normals = 0, texcoords = 0, triangles = 0;
    size_t points = 0, lines = 0;
};

// Carries a finished message from wherever the import stops to kexImportFile, which hands the
// pointer to its caller. There is no destructor to free the text, so whoever catches this takes
// over the string.
class ImportFailure {
public:
    explicit ImportFailure(char *message) : text(message) {}
    char *text;
};

/*
 * Group names: the node's, with the mesh's after a '/' where the node
 * shows several; "#2", "#3" ... appended where a name is taken already.
 */
class GroupNames {
public:
    // The fallback group that buildModel makes already has this name, so a node called "default"
    // becomes "default#2".
    GroupNames() { used["default"] = 1; }

    // The number stored with a name is the last suffix tried for it, so many nodes of one name
    // don't each count up from 2 again. Asked for "a", "a", "a#2", "a" in turn, it gives "a",
    // "a#2", "a#2#2" and "a#3".
    std::string unique(const std::string &wanted)
    {
        std::string name = wanted;
        auto found = used.find(name);
        if (found != used.end()) {
            int n = found->second;
            do {
                name = wanted + "#" + std::to_string(++n);
            } while (used.count(name) != 0);
            // Must come before the insertion below, which may rehash the map and leave the
            // iterator invalid.
            found->second = n;
        }
        used[name] = 1;
        return name;
    }

private:
    // Names handed out so far, suffixed ones included, each with the last suffix number tried for
    // it.
    std::unordered_map<std::string, int> used;
};

// The name wanted for a group, not yet made unique. A node without a name lends the mesh's name,
// and a mesh without one is called by its number in the scene, as "mesh3".
std::string instanceName(const aiNode *node, const aiMesh *mesh, unsigned int meshNumber)
{
    std::string nodeName = node->mName.C_Str();
    std::string meshName = mesh->mName.length != 0 ? std::string(mesh->mName.C_Str())
                                                   : "mesh" + std::to_string(meshNumber);
    if (nodeName.empty()) {
        return meshName;
    }
    // With a single mesh the node's name is enough; with several, a node "door" showing the mesh
    // "wood" gives "door/wood".
    return node->mNumMeshes > 1 ? nodeName + "/" + meshName : nodeName;
}

/* Every mesh instance in the node graph, parents before children, in
 * the order of each node's children. */
std::vector<Instance> collectInstances(const aiScene *scene, const char *filename)
{
    std::vector<Instance> instances;
    GroupNames names;
    // A node still to be visited, with the world transform of its parent. Keeping these on a
    // vector instead of recursing means that a deep graph uses heap rather than call stack.
    struct Visit {
        const aiNode *node;
        aiMatrix4x4 parent;
        size_t depth;
    };
    std::vector<Visit> stack;
    if (scene->mRootNode != nullptr) {
        stack.push_back({scene->mRootNode, aiMatrix4x4(), 0});
    }
    while (!stack.empty()) {
        Visit visit = stack.back();
        stack.pop_back();
        const aiNode *node = visit.node;
        // The root has depth 0 and each child one more than its parent, so a path that loops back
        // on itself also ends here instead of running on.
        if (visit.depth > MAX_NODE_DEPTH) {
            throw ImportFailure(newMessage("kexImport() failed: can't read \"%s\": its node graph "
                                           "is more than %zu levels deep.", filename, MAX_NODE_DEPTH));
        }
        // assimp's matrices act on column vectors: the node's own transform is applied to a point
        // first, then those of its ancestors.
        aiMatrix4x4 world = visit.parent * node->mTransformation;
        for (unsigned int i = 0; i < node->mNumMeshes && node->mMeshes != nullptr; i++) {
            unsigned int number = node->mMeshes[i];
            if (number >= scene->mNumMeshes || scene->mMeshes[number] == nullptr) {
                throw ImportFailure(newMessage("kexImport() failed: can't read \"%s\": node \"%s\" "
                                               "names mesh %u of %u.", filename, node->mName.C_Str(),
                                               number, scene->mNumMeshes));
            }
            const aiMesh *mesh = scene->mMeshes[number];
            Instance instance;
            instance.mesh = mesh;
            instance.transform = world;
            instance.name = instanceName(node, mesh, number);
            // Placeholders until countInstances has looked at the mesh's faces.
            instance.triangles = 0;
            instance.normals = false;
            instance.texcoords = false;
            instances.push_back(instance);
        }
        if (node->mChildren != nullptr) {
            // Pushed last to first, since the stack gives back the newest entry: child 0 is then
            // popped first and its whole subtree is walked before child 1.
            for (unsigned int i = node->mNumChildren; i-- > 0;) {
                if (node->mChildren[i] != nullptr) {
                    stack.push_back({node->mChildren[i], world, visit.depth + 1});
                }
            }
        }
    }
    /* Names are given in walking order, so the first instance keeps the
     * plain name. */
    for (Instance &instance : instances) {
        instance.name = names.unique(instance.name);
    }
    return instances;
}

/* Count what each instance adds and check its faces' indices. */
Counts countInstances(std::vector<Instance> &instances, const char *filename)
{
    // Besides adding up the totals, this fills in each instance's triangles, normals and
    // texcoords. It has to run before fillInstance, which reads the face indices without checking
    // them again.
    Counts counts;
    for (Instance &instance : instances) {
        const aiMesh *mesh = instance.mesh;
        if (mesh->mNumFaces != 0 && mesh->mFaces == nullptr) {
            throw ImportFailure(newMessage("kexImport() failed: can't read \"%s\": mesh \"%s\" has "
                                           "no face array.", filename, mesh->mName.C_Str()));
        }
        for (unsigned int f = 0; f < mesh->mNumFaces; f++) {
            const aiFace &face = mesh->mFaces[f];
            // Faces of one or two corners are counted just for the warning in buildModel. A face
            // of any other size is passed over here and in fillInstance alike.
            if (face.mNumIndices == 3) {
                instance.triangles++;
                for (unsigned int c = 0; c < 3; c++) {
                    if (face.mIndices == nullptr || face.mIndices[c] >= mesh->mNumVertices) {
                        throw ImportFailure(newMessage(
                            "kexImport() failed: can't read \"%s\": a face of mesh \"%s\" refers to a "
                            "vertex the mesh does not have.", filename, mesh->mName.C_Str()));
                    }
                }
            } else if (face.mNumIndices == 1) {
                counts.points++;
            } else if (face.mNumIndices == 2) {
                counts.lines++;
            }
        }
        // A mesh of points or lines alone reserves no vertices. buildModel skips the same
        // instances by the same test; if the two differed, its running positions would no longer
        // match the sizes allocated from these counts.
        if (instance.triangles == 0) {
            continue;
        }
        if (mesh->mVertices == nullptr) {
            throw ImportFailure(newMessage("kexImport() failed: can't read \"%s\": mesh \"%s\" has "
                                           "no vertices.", filename, mesh->mName.C_Str()));
        }
        // Taken from the scene after post-processing, so normals that assimp generated count as
        // the mesh's own.
        instance.normals = mesh->mNormals != nullptr;
        instance.texcoords = mesh->mTextureCoords[0] != nullptr;
        counts.vertices += mesh->mNumVertices;
        counts.normals += instance.normals ? mesh->mNumVertices : 0;
        counts.texcoords += instance.texcoords ? mesh->mNumVertices : 0;
        counts.triangles += instance.triangles;
    }
    // Normals and texture coordinates need no test of their own: each total is at most that of the
    // vertices here, and flat normals later number exactly the triangles.
    if (counts.vertices > MAX_COUNT || counts.triangles > MAX_COUNT) {
        throw ImportFailure(newMessage("kexImport() failed: can't read \"%s\": more than %zu vertices "
                                       "or triangles.", filename, MAX_COUNT));
    }
    return counts;
}

/* Owns the model until it is handed out. */
struct ModelHolder {
    // While this is set, leaving the scope deletes the model, so a throw halfway through
    // buildModel needs no cleanup at the place it is thrown. release() clears it, so the
    // destructor no longer refers to a model that has been handed out.
    KEXmodel *model;
    ~ModelHolder() { kexDeleteModel(model); }
    KEXmodel *release()
    {
        KEXmodel *m = model;
        model = nullptr;
        return m;
    }
};

// Zeroed memory for plain C types; no constructor runs. A count of 0 still asks for one element,
// because calloc may answer null for an empty request and that would look like running out of
// memory. The zeroes also supply entry 0 of the 1-based arrays and the null pointers of structures
// not yet filled.
template <typename T>
T *allocate(size_t count, const char *filename)
{
    T *p = static_cast<T *>(calloc(count != 0 ? count : 1, sizeof(T)));
    if (p == nullptr) {
        throw ImportFailure(newMessage("kexImport() failed: out of memory reading \"%s\".", filename));
    }
    return p;
}

/* The instance's vertices, normals and texture coordinates appended at
 * the given 1-based positions, its triangles at triangle number t. */
void fillInstance(KEXmodel *model, const Instance &instance, GLuint v0, GLuint n0, GLuint t0,
                  GLuint triangle0, GLuint *groupTriangles)
{
    const aiMesh *mesh = instance.mesh;
    const aiMatrix4x4 &m = instance.transform;
    // An identity instance copies its vectors just as the mesh has them, without the rounding of a
    // multiplication or of a new normalisation.
    bool identity = m.IsIdentity();
    // The cast makes the product size_t. In 32 bits, 3 * v0 would wrap once v0 passed about 1.43
    // billion, well inside the count that is allowed.
    GLfloat *vertices = model->vertices + 3 * size_t(v0);
    for (unsigned int i = 0; i < mesh->mNumVertices; i++) {
        aiVector3D p = identity ? mesh->mVertices[i] : m * mesh->mVertices[i];
        vertices[3 * i] = p.x;
        vertices[3 * i + 1] = p.y;
        vertices[3 * i + 2] = p.z;
    }
    aiMatrix3x3 normalMatrix(m);
    // Taken before the matrix is inverted in place below, as its sign decides further down whether
    // the corners are swapped. It is needed even when the instance has no normals.
    float determinant = normalMatrix.Determinant();
    if (instance.normals) {
        // Normals go through the inverse transpose to stay perpendicular to their surface under
        // uneven scaling. Stretching x by 2 turns the plane x + y = 0 into x/2 + y = 0, and the
        // normal (1, 1, 0) rightly becomes (0.5, 1, 0). A matrix of determinant 0 has no inverse
        // and is applied as it is.
        if (determinant != 0.0f) {
            normalMatrix.Inverse().Transpose();
        }
        GLfloat *normals = model->normals + 3 * size_t(n0);
        for (unsigned int i = 0; i < mesh->mNumVertices; i++) {
            aiVector3D n = identity ? mesh->mNormals[i] : normalMatrix * mesh->mNormals[i];
            if (!identity) {
                float length = n.Length();
                // Scaling changes a normal's length, so it is brought back to 1. A zero normal
                // stays zero rather than being divided by zero.
                if (length > 0.0f) {
                    n /= length;
                }
            }
            normals[3 * i] = n.x;
            normals[3 * i + 1] = n.y;
            normals[3 * i + 2] = n.z;
        }
    }
    if (instance.texcoords) {
        GLfloat *texcoords = model->texcoords + 2 * size_t(t0);
        const aiVector3D *uv = mesh->mTextureCoords[0];
        for (unsigned int i = 0; i < mesh->mNumVertices; i++) {
            texcoords[2 * i] = uv[i].x;
            texcoords[2 * i + 1] = uv[i].y;
        }
    }
    /* A mirroring transform turns the faces inside out: the corners are
     * swapped so each face still runs counter-clockwise from its front. */
    bool mirrored = determinant < 0.0f;
    GLuint t = triangle0;
    for (unsigned int f = 0; f < mesh->mNumFaces; f++) {
        const aiFace &face = mesh->mFaces[f];
        // The same test as in countInstances, which sized both the triangle array and this group's
        // list by it.
        if (face.mNumIndices != 3) {
            continue;
        }
        KEXtriangle &tri = model->triangles[t];
        for (int c = 0; c < 3; c++) {
            // Corner 0 stays and corners 1 and 2 change places when mirrored: with v0 = 5, a face
            // 0, 1, 2 is stored as 5, 7, 6. The one index serves position, normal and texture
            // coordinate, since assimp keeps all three per vertex.
            unsigned int index = face.mIndices[mirrored && c != 0 ? 3 - c : c];
            tri.vindices[c] = v0 + index;
            // Index 0 says that the corner has no normal; real entries start at 1. The texture
            // coordinate below follows the same rule.
            tri.nindices[c] = instance.normals ? n0 + index : 0;
            tri.tindices[c] = instance.texcoords ? t0 + index : 0;
        }
        *groupTriangles++ = t++;
    }
}

/*
 * One normal per triangle, shared by its corners.  assimp's own face
 * normals need vertices of their own per face, which welding undoes.
 */
void faceNormals(KEXmodel *model)
{
    // Runs after all instances are filled, because it works from the world positions and the final
    // corner order; a mirrored face therefore gets its normal on the proper side. With no
    // triangles the loop never touches model->normals, which is then null.
    const GLfloat *v = model->vertices;
    for (GLuint t = 0; t < model->numtriangles; t++) {
        KEXtriangle &tri = model->triangles[t];
        const GLfloat *a = v + 3 * size_t(tri.vindices[0]);
        const GLfloat *b = v + 3 * size_t(tri.vindices[1]);
        const GLfloat *c = v + 3 * size_t(tri.vindices[2]);
        // The ^ operator is assimp's cross product. Corners (0,0,0), (1,0,0), (0,1,0) give
        // (0,0,1), pointing to the side from which they run counter-clockwise.
        aiVector3D n = aiVector3D(b[0] - a[0], b[1] - a[1], b[2] - a[2])
                       ^ aiVector3D(c[0] - a[0], c[1] - a[1], c[2] - a[2]);
        float length = n.Length();
        // A triangle without area has a zero cross product and keeps a zero normal.
        if (length > 0.0f) {
            n /= length;
        }
        // Triangles are numbered from 0 but normals from 1, so triangle t owns entry t + 1.
        // buildModel made room for one normal per triangle and the unused entry 0.
        GLfloat *out = model->normals + 3 * (size_t(t) + 1);
        out[0] = n.x;
        out[1] = n.y;
        out[2] = n.z;
        tri.nindices[0] = tri.nindices[1] = tri.nindices[2] = t + 1;
    }
}

/* The colour's red, green and blue, and with withAlpha its alpha (the
 * MTL reader likewise keeps the default alpha of all but diffuse). */
bool getColour(const aiMaterial *material, const char *key, unsigned int type, unsigned int index,
               GLfloat out[4], bool withAlpha = false)
{
    // When the material lacks the key, out is left alone, so the defaults set beforehand remain;
    // the result lets the caller try another key. The key, type and index parameters are the three
    // arguments that an AI_MATKEY_ macro expands to.
    aiColor4D colour;
    if (material->Get(key, type, index, colour) != AI_SUCCESS) {
        return false;
    }
    out[0] = colour.r;
    out[1] = colour.g;
    out[2] = colour.b;
    if (withAlpha) {
        out[3] = colour.a;
    }
    return true;
}

/* The map kinds each model map is filled from, in order of preference. */
struct MapSource {
    // A KEX_MAP_ number, used as the index into the material info's maps.
    int map;
    // Tried from left to right until one yields a file; aiTextureType_NONE fills an unused place.
    aiTextureType types[2];
};
const MapSource MAP_SOURCES[] = {
    {KEX_MAP_KD, {aiTextureType_DIFFUSE, aiTextureType_BASE_COLOR}},
    {KEX_MAP_KA, {aiTextureType_AMBIENT, aiTextureType_NONE}},
    {KEX_MAP_KS, {aiTextureType_SPECULAR, aiTextureType_NONE}},
    {KEX_MAP_NS, {aiTextureType_SHININESS, aiTextureType_NONE}},
    {KEX_MAP_D, {aiTextureType_OPACITY, aiTextureType_NONE}},
    {KEX_MAP_BUMP, {aiTextureType_NORMALS, aiTextureType_HEIGHT}},
    {KEX_MAP_KE, {aiTextureType_EMISSIVE, aiTextureType_NONE}},
    {KEX_MAP_DISP, {aiTextureType_DISPLACEMENT, aiTextureType_NONE}},
};

/* The embedded texture a material's map names ("*N", or the file name
 * an FBX gives it), as its number, or -1. */
long embeddedNumber(const aiScene *scene, const char *file)
{
    if (scene->mNumTextures == 0 || scene->mTextures == nullptr) {
        return -1;
    }
    // With 3 textures, "*2" gives 2, while "*3", "*" and "*2x" give -1. A name starting with '*'
    // is not looked up by file name afterwards.
    if (file[0] == '*') {
        char *end;
        unsigned long n = strtoul(file + 1, &end, 10);
        return *end == 0 && end != file + 1 && n < scene->mNumTextures ? long(n) : -1;
    }
    const char *base = strrchr(file, '/');
    const char *back = strrchr(file, '\\');
    // Whichever separator comes last ends the folder part, so both "a/b\c.png" and "a\b/c.png"
    // leave "c.png".
    base = back > base ? back : base;
    base = base != nullptr ? base + 1 : file;
    for (unsigned int i = 0; i < scene->mNumTextures; i++) {
        const aiTexture *t = scene->mTextures[i];
        if (t == nullptr || t->mFilename.length == 0) {
            continue;
        }
        const char *name = t->mFilename.C_Str();
        const char *tb = strrchr(name, '/');
        const char *tback = strrchr(name, '\\');
        tb = tback > tb ? tback : tb;
        tb = tb != nullptr ? tb + 1 : name;
        // Folders are ignored on both sides, and the first texture whose last name component
        // matches wins. Upper and lower case must agree.
        if (strcmp(tb, base) == 0) {
            return long(i);
        }
    }
    return -1;
}

// Stores the map's name as the file gives it, and beside it a path to open. With folder "models/",
// the name "tex\wood.png" gets the path "models/tex/wood.png". folder is put in front as it
// stands, so it has to bring its own closing slash.
void fillMap(KEXtexmap &map, const aiScene *scene, const std::string &folder, const char *given,
             const char *filename)
{
    std::string file = given;
    std::string path;
    long embedded = embeddedNumber(scene, given);
    if (embedded >= 0) {
        // An embedded texture found by file name is also written as "*N", the name fillEmbedded
        // gives that entry, so the two can be matched by string.
        file = "*" + std::to_string(embedded);
        path = file;
    } else {
        path = file;
        for (char &c : path) {
            if (c == '\\') {
                c = '/';
            }
        }
        if (!path.empty() && path[0] != '/') {
            path = folder + path;
        }
    }
    // All three are stored in the model before any is tested, so those that succeeded already
    // belong to it when this throws.
    map.file = newString(file);
    map.path = newString(path);
    map.options = newString("");
    if (map.file == nullptr || map.path == nullptr || map.options == nullptr) {
        throw ImportFailure(newMessage("kexImport() failed: out of memory reading \"%s\".", filename));
    }
}

void fillMaterials(KEXmodel *model, const aiScene *scene, const char *filename, bool objScale)
{
    // Entry 0 is the model's own "default", and the scene's material k goes to entry k + 1.
    // buildModel numbers the groups' materials by the same shift.
    GLuint count = scene->mNumMaterials + 1;
    model->materials = allocate<KEXmaterial>(count, filename);
    model->nummaterials = count;
    KEXmodelinfo *info = model->info;
    info->materials = allocate<KEXmaterialinfo>(count, filename);
    info->nummaterials = count;
    char *dir = kexDirName(filename);
    // Without a folder name, relative map paths are left relative to the current directory. The
    // string is a copy, so dir can be freed at once.
    std::string folder = dir != nullptr ? dir : "";
    free(dir);
    for (GLuint i = 0; i < count; i++) {
        KEXmaterial *m = &model->materials[i];
        // Has to precede the lookups below, as a colour or value the material lacks is simply not
        // written.
        kexobj::setMaterialDefaults(m);  /* as the MTL reader starts them */
        info->materials[i].illum = -1;
        if (i == 0) {
            m->name = newString("default");
        } else {
            const aiMaterial *material = scene->mMaterials != nullptr ? scene->mMaterials[i - 1] : nullptr;
            aiString name;
            if (material == nullptr || material->Get(AI_MATKEY_NAME, name) != AI_SUCCESS) {
                // The number is that of the model's entry: the scene's material 2 without a name
                // becomes "material3".
                name.Set("material" + std::to_string(i));
            }
            m->name = newString(name.C_Str());
            if (material != nullptr) {
                // The base colour of physically based materials stands in where there is no
                // diffuse colour.
                if (!getColour(material, AI_MATKEY_COLOR_DIFFUSE, m->diffuse, true)) {
                    getColour(material, AI_MATKEY_BASE_COLOR, m->diffuse, true);
                }
                getColour(material, AI_MATKEY_COLOR_AMBIENT, m->ambient);
                getColour(material, AI_MATKEY_COLOR_SPECULAR, m->specular);
                getColour(material, AI_MATKEY_COLOR_EMISSIVE, m->emmissive);
                float value;
                // Read after the diffuse colour, so an explicit opacity replaces the alpha that
                // came with it.
                if (material->Get(AI_MATKEY_OPACITY, value) == AI_SUCCESS) {
                    m->diffuse[3] = value;
                }
                if (material->Get(AI_MATKEY_SHININESS, value) == AI_SUCCESS) {
                    /* OBJ's Ns runs from 0 to 1000, as kexReadOBJ reads it;
                     * every other format gives the exponent itself. */
                    value = objScale ? value / 1000.0f * 128.0f : value;
                    // Kept within 0 to 128, the range OpenGL accepts for GL_SHININESS. An OBJ's Ns
                    // of 500 arrives here as 64; an exponent of 500 from another format is cut to
                    // 128.
                    m->shininess = value < 0.0f ? 0.0f : value > 128.0f ? 128.0f : value;
                }
                // Just the first texture of each kind is taken. The break leaves the inner loop
                // alone, so a diffuse map hides a base colour map while the remaining kinds are
                // still looked up.
                for (const MapSource &source : MAP_SOURCES) {
                    for (aiTextureType type : source.types) {
                        aiString file;
                        if (type != aiTextureType_NONE
                                && material->GetTexture(type, 0, &file) == AI_SUCCESS && file.length != 0) {
                            fillMap(info->materials[i].maps[source.map], scene, folder, file.C_Str(),
                                    filename);
                            break;
                        }
                    }
                }
            }
        }
        if (m->name == nullptr) {
            throw ImportFailure(newMessage("kexImport() failed: out of memory reading \"%s\".", filename));
        }
    }
}

// Entry i is the scene's texture i, whatever it holds, so that the number in a "*N" map name is
// also the index into this array.
void fillEmbedded(KEXmodel *model, const aiScene *scene, const char *filename)
{
    if (scene->mNumTextures == 0 || scene->mTextures == nullptr) {
        return;
    }
    KEXmodelinfo *info = model->info;
    info->embedded = allocate<KEXembedded>(scene->mNumTextures, filename);
    info->numembedded = scene->mNumTextures;
    for (unsigned int i = 0; i < scene->mNumTextures; i++) {
        const aiTexture *t = scene->mTextures[i];
        KEXembedded &e = info->embedded[i];
        e.name = newString("*" + std::to_string(i));
        if (e.name == nullptr) {
            throw ImportFailure(newMessage("kexImport() failed: out of memory reading \"%s\".", filename));
        }
        // A texture without data keeps its named entry, with size 0 and null data; leaving it out
        // would shift the numbers of those after it.
        if (t == nullptr || t->pcData == nullptr) {
            continue;
        }
        // width and height stay 0 for a compressed image, which tells it apart from the plain
        // texels stored below.
        if (t->mHeight == 0) {
            /* A compressed image: mWidth is its size in bytes. */
            e.size = t->mWidth;
            e.data = allocate<unsigned char>(e.size, filename);
            memcpy(e.data, t->pcData, e.size);
        } else {
            // Widened before multiplying, so that large dimensions don't wrap in 32 bits. A 2 by 2
            // texture has 4 texels and takes 16 bytes.
            size_t texels = size_t(t->mWidth) * t->mHeight;
            e.size = texels * 4;
            e.width = t->mWidth;
            e.height = t->mHeight;
            e.data = allocate<unsigned char>(e.size, filename);
            for (size_t k = 0; k < texels; k++) {
                // Copied channel by channel because aiTexel lies in memory as blue, green, red,
                // alpha, while the model's data is red, green, blue, alpha.
                e.data[4 * k] = t->pcData[k].r;
                e.data[4 * k + 1] = t->pcData[k].g;
                e.data[4 * k + 2] = t->pcData[k].b;
                e.data[4 * k + 3] = t->pcData[k].a;
            }
        }
    }
}

// Compares what follows the last dot, ignoring case: "cube.OBJ" matches "obj", and a name without
// a dot matches nothing.
bool hasExtension(const char *filename, const char *extension)
{
    const char *dot = strrchr(filename, '.');
    return dot != nullptr && strcasecmp(dot + 1, extension) == 0;
}

// Works in two passes: the instances are collected and counted first, then each array is allocated
// once at its final size and filled by running positions. Throws ImportFailure when something is
// wrong, and the holder then deletes what was built.
KEXmodel *buildModel(const aiScene *scene, const char *filename, const KEXimportoptions &options)
{
    std::vector<Instance> instances = collectInstances(scene, filename);
    Counts counts = countInstances(instances, filename);
    bool flat = options.normals == KEX_IMPORT_NORMALS_FLAT;
    // Clearing the flag makes fillInstance write normal index 0 at each corner. For flat normals
    // the array is sized by the triangles instead, and faceNormals sets the indices at the end.
    if (options.normals == KEX_IMPORT_NORMALS_NONE || flat) {
        counts.normals = flat ? counts.triangles : 0;
        for (Instance &instance : instances) {
            instance.normals = false;
        }
    }

    ModelHolder holder{kexNewModel(filename)};
    KEXmodel *model = holder.model;
    if (model == nullptr) {
        throw ImportFailure(newMessage("kexImport() failed: out of memory reading \"%s\".", filename));
    }
    model->info = allocate<KEXmodelinfo>(1, filename);
    // One entry more than numvertices, since vertices are numbered from 1 and entry 0 stays zero.
    // Normals and texture coordinates are laid out the same way, but their arrays stay null when
    // no instance has any.
    model->vertices = allocate<GLfloat>(3 * (counts.vertices + 1), filename);
    model->numvertices = GLuint(counts.vertices);
    if (counts.normals != 0) {
        model->normals = allocate<GLfloat>(3 * (counts.normals + 1), filename);
        model->numnormals = GLuint(counts.normals);
    }
    if (counts.texcoords != 0) {
        model->texcoords = allocate<GLfloat>(2 * (counts.texcoords + 1), filename);
        model->numtexcoords = GLuint(counts.texcoords);
    }
    // Triangles are numbered from 0, so no extra entry is needed.
    model->triangles = allocate<KEXtriangle>(counts.triangles, filename);
    model->numtriangles = GLuint(counts.triangles);

    /* "default" first, so it ends the list; it stays empty. */
    KEXgroup *fallback = allocate<KEXgroup>(1, filename);
    fallback->name = newString("default");
    // Linked before its name is tested, so that the model already owns the group if the test
    // throws.
    model->groups = fallback;
    model->numgroups = 1;
    if (fallback->name == nullptr) {
        throw ImportFailure(newMessage("kexImport() failed: out of memory reading \"%s\".", filename));
    }

    // Where the next instance starts in each array. Two instances of a mesh with 8 vertices and 12
    // triangles get vertices 1 to 8 and 9 to 16, and triangles 0 to 11 and 12 to 23.
    GLuint v = 1, n = 1, t = 1, triangle = 0;
    for (const Instance &instance : instances) {
        if (instance.triangles == 0) {
            continue;
        }
        KEXgroup *group = allocate<KEXgroup>(1, filename);
        // Groups are put at the head, so the list runs from the last instance walked back to the
        // first, with "default" after them.
        group->next = model->groups;
        model->groups = group;
        model->numgroups++;
        group->name = newString(instance.name);
        group->triangles = allocate<GLuint>(instance.triangles, filename);
        group->numtriangles = GLuint(instance.triangles);
        if (group->name == nullptr) {
            throw ImportFailure(newMessage("kexImport() failed: out of memory reading \"%s\".", filename));
        }
        unsigned int material = instance.mesh->mMaterialIndex;
        // A material number the scene doesn't have falls back to entry 0, the default material.
        group->material = material < scene->mNumMaterials ? material + 1 : 0;
        fillInstance(model, instance, v, n, t, triangle, group->triangles);
        v += instance.mesh->mNumVertices;
        // An instance without normals reserved none in the count, so the position must not advance
        // for it. The same holds for texture coordinates.
        n += instance.normals ? instance.mesh->mNumVertices : 0;
        t += instance.texcoords ? instance.mesh->mNumVertices : 0;
        triangle += GLuint(instance.triangles);
    }

    if (flat) {
        faceNormals(model);
    }
    // The extension decides how shininess is scaled, as an OBJ's values run to 1000.
    fillMaterials(model, scene, filename, hasExtension(filename, "obj"));
    fillEmbedded(model, scene, filename);

    if (counts.points != 0 || counts.lines != 0) {
        printf("kexImport() warning: \"%s\": %zu points and %zu lines dropped (triangles only).\n",
               filename, counts.points, counts.lines);
    }
    return holder.release();
}

/*
 * assimp 5.2's OFF reader allocates what the header's counts promise
 * before it reads a vertex: 309 bytes claiming 353535235358 vertices cost
 * 11 GB and seconds.  Each vertex and face takes bytes of the file, so a
 * header whose numbers exceed the file's size is refused first.  The
 * header is the keyword line (OFF, COFF, 4OFF ..., or none) and the line
 * after it, comment lines skipped; every integer on them is checked, as
 * the reader takes its counts from wherever the keyword leaves off.
 */
bool offCountsExceedFile(const char *filename)
{
    FILE *fp = fopen(filename, "rb");
    if (fp == nullptr) {
        return false; /* assimp says why */
    }
    char text[512];
    size_t n = fread(text, 1, sizeof(text), fp);
    // The file's length is what the header's numbers are measured against. If it cannot be told,
    // ftell gives -1 and the header is not judged.
    fseek(fp, 0, SEEK_END);
    long size = ftell(fp);
    fclose(fp);
    if (size < 0) {
        return false;
    }
    const char *p = text, *end = text + n;
    int lines = 0;
    // Runs on over both lines, so integers on the keyword line are part of it.
    unsigned long long sum = 0;
    while (p < end && lines < 2) {
        const char *eol = static_cast<const char *>(memchr(p, '\n', size_t(end - p)));
        const char *stop = eol != nullptr ? eol : end;
        const char *q = p;
        while (q < stop && (*q == ' ' || *q == '\t' || *q == '\r')) {
            q++;
        }
        // Blank lines and comments are passed over without counting as one of the two header
        // lines.
        if (q < stop && *q != '#') {
            lines++;
            for (; q < stop; q++) {
                // Stops just at the first digit of a number. In "1.25" the 1 is looked at and
                // dropped as a decimal, the 2 is skipped for following a point and the 5 for
                // following a digit.
                if (*q < '0' || *q > '9' || (q > p && (q[-1] == '.' || (q[-1] >= '0' && q[-1] <= '9')))) {
                    continue;
                }
                /* An integer: digits not after a point or another digit. */
                unsigned long long value = 0;
                const char *d = q;
                while (d < stop && *d >= '0' && *d <= '9') {
                    // Stays at the largest value instead of wrapping, so that a very long number
                    // cannot come out small and pass the test.
                    value = value > (ULLONG_MAX - 9) / 10 ? ULLONG_MAX : value * 10 + unsigned(*d - '0');
                    d++;
                }
                if (d < stop && *d == '.') {
                    continue; /* a decimal */
                }
                sum = sum > ULLONG_MAX - value ? ULLONG_MAX : sum + value;
                // A single number larger than the file is enough on either line; the sum is tested
                // from the second line on. In a file of 309 bytes, "200 150 0" is refused at 150:
                // neither number exceeds 309, but together they make 350.
                if (value > (unsigned long long) size || (lines == 2 && sum > (unsigned long long) size)) {
                    return true;
                }
            }
        }
        p = stop + 1;
    }
    return false;
}

unsigned int postProcessing(const KEXimportoptions &options, Assimp::Importer &importer)
{
    // Always asked for: triangulation turns polygons into the three-cornered faces the model
    // takes, and sorting leaves points and lines in meshes of their own, which then add no
    // vertices.
    unsigned int flags = aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_ValidateDataStructure;
    if (options.weld) {
        flags |= aiProcess_JoinIdenticalVertices;
    }
    if (options.flip) {
        flags |= aiProcess_FlipUVs;
    }
    switch (options.normals) {
    case KEX_IMPORT_NORMALS_KEEP:
        // assimp generates normals just for meshes that have none, so those in the file are kept.
        flags |= aiProcess_GenSmoothNormals;
        break;
    case KEX_IMPORT_NORMALS_NONE:
        flags |= aiProcess_RemoveComponent;
        break;
    case KEX_IMPORT_NORMALS_SMOOTH:
        // The file's normals must go first, or the generating step would leave them in place.
        // assimp runs its steps in its own order, whatever the order of the flags.
        flags |= aiProcess_RemoveComponent | aiProcess_GenSmoothNormals;
        break;
    case KEX_IMPORT_NORMALS_FLAT:
        // faceNormals computes them later. With the file's normals gone, vertices that differed by
        // normal alone can be welded.
        flags |= aiProcess_RemoveComponent;
        break;
    }
    if (flags & aiProcess_RemoveComponent) {
        // aiProcess_RemoveComponent removes what this property names, so it has to be set before
        // ReadFile runs.
        importer.SetPropertyInteger(AI_CONFIG_PP_RVC_FLAGS, aiComponent_NORMALS);
    }
    return flags;
}

}  // namespace

void kexImportDefaults(KEXimportoptions *options)
{
    if (options != nullptr) {
        options->normals = KEX_IMPORT_NORMALS_KEEP;
        options->weld = 1;
        options->flip = 0;
    }
}

// Returns the model, or null with a message in *error that the caller then owns. Every exception
// is caught here, so none crosses into C callers.
KEXmodel *kexImportFile(const char *filename, const KEXimportoptions *options, char **error)
{
    // Takes the message when the caller passed no error pointer, so the code below can store one
    // without asking; it is freed at the end.
    char *ignored = nullptr;
    char **message = error != nullptr ? error : &ignored;
    *message = nullptr;
    KEXimportoptions chosen;
    kexImportDefaults(&chosen);
    if (options != nullptr) {
        chosen = *options;
    }
    KEXmodel *model = nullptr;
    try {
        if (filename == nullptr) {
            throw ImportFailure(newMessage("kexImport() failed: no file name given."));
        }
        // Has to happen before ReadFile, as the memory would be claimed inside it.
        if (hasExtension(filename, "off") && offCountsExceedFile(filename)) {
            throw ImportFailure(newMessage("kexImport() failed: can't read \"%s\": its header counts "
                                           "more vertices and faces than the file could hold.", filename));
        }
        // Owns the scene and its error text, so it must live until buildModel has copied what the
        // model needs. Both go when the try block is left.
        Assimp::Importer importer;
        unsigned int flags = postProcessing(chosen, importer);
        const aiScene *scene;
        {
            // The inner block ends the stream redirection straight after the read, so buildModel's
            // warning is printed outside it.
            kexassimp::QuietStreams quiet;
            scene = importer.ReadFile(filename, flags);
        }
        if (scene == nullptr) {
            throw ImportFailure(newMessage("kexImport() failed: can't read \"%s\": %s", filename,
                                           importer.GetErrorString()));
        }
        model = buildModel(scene, filename, chosen);
    } catch (const ImportFailure &failure) {
        *message = failure.text;
    } catch (const std::bad_alloc &) {
        *message = newMessage("kexImport() failed: out of memory reading \"%s\".", filename);
    } catch (const std::exception &e) {
        *message = newMessage("kexImport() failed: can't read \"%s\": %s", filename, e.what());
    } catch (...) {
        *message = newMessage("kexImport() failed: can't read \"%s\".", filename);
    }
    // Still null when the caller gave an error pointer, and free does nothing with null.
    free(ignored);
    return model;
}

// The caller owns the returned string. Null means that the list could not be made; no exception
// leaves this function.
char *kexImportFormatList(void)
{
    try {
        Assimp::Importer importer;
        std::string extensions;
        importer.GetExtensionList(extensions);
        /* "*.3ds;*.obj;..." becomes "3ds obj ...", lower case. */
        std::string list;
        size_t start = 0;
        // start ends up one past the text's length after the last piece, which stops the loop even
        // where no ';' closes the list.
        while (start <= extensions.size()) {
            size_t end = extensions.find(';', start);
            if (end == std::string::npos) {
                end = extensions.size();
            }
            std::string one = extensions.substr(start, end - start);
            if (one.compare(0, 2, "*.") == 0) {
                one.erase(0, 2);
            }
            for (char &c : one) {
                c = char(tolower(static_cast<unsigned char>(c)));
            }
            // An empty piece, as a closing ';' leaves, is dropped so that the list has no double
            // or trailing space.
            if (!one.empty()) {
                list += (list.empty() ? "" : " ") + one;
            }
            start = end + 1;
        }
        return newString(list);
    } catch (...) {
        return nullptr;
    }
}
