/*
 * export_scene.cpp --
 *
 *	kexExportFile: the model becomes an assimp scene (one mesh and one
 *	node per non-empty group, in the order the groups were made, one
 *	material per model material, the embedded textures as the scene's)
 *	and assimp's exporter writes it.
 *
 *	assimp meshes carry one normal and one texture coordinate per vertex,
 *	so each group's corners are made distinct by their (vertex, normal,
 *	texture coordinate) numbers.  Every file the exporter opens goes
 *	through a file system of our own that writes it beside its target and
 *	renames it into place only after the whole export succeeded.
 */

#include "kex_import.h"
#include "new_message.h"
#include "quiet_streams.h"
#include "replace_file.h"

#include <assimp/Exporter.hpp>
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using kexobj::newMessage;

struct ExportFailure {
    int status;
    char *text;
};

/* --- the files the exporter writes ------------------------------------ */

/* A file the exporter has finished with, waiting for the verdict. */
struct Written {
    RuvexReplaceFile file;
    bool failed;
};

class ReplacingFiles;

/* The exporter deletes its streams itself (or through Close): the file
 * then passes to the file system, which decides its fate. */
class ReplacingStream : public Assimp::IOStream {
public:
    ReplacingStream(ReplacingFiles *owner, const RuvexReplaceFile &file) : owner(owner), file(file) {}
    ~ReplacingStream() override;

    size_t Read(void *, size_t, size_t) override { return 0; }

    size_t Write(const void *buffer, size_t size, size_t count) override
    {
        if (size == 0 || count == 0) {
            return 0;
        }
        size_t written = fwrite(buffer, size, count, file.stream);
        if (written != count) {
            failed = true;
        }
        return written;
    }

    aiReturn Seek(size_t offset, aiOrigin origin) override
    {
        int whence = origin == aiOrigin_CUR ? SEEK_CUR : origin == aiOrigin_END ? SEEK_END : SEEK_SET;
        return fseeko(file.stream, off_t(offset), whence) == 0 ? aiReturn_SUCCESS : aiReturn_FAILURE;
    }

    size_t Tell() const override
    {
        off_t at = ftello(file.stream);
        return at < 0 ? 0 : size_t(at);
    }

    size_t FileSize() const override
    {
        fflush(file.stream);
        struct stat st;
        return fstat(fileno(file.stream), &st) == 0 ? size_t(st.st_size) : 0;
    }

    void Flush() override
    {
        if (fflush(file.stream) != 0) {
            failed = true;
        }
    }

private:
    ReplacingFiles *owner;
    RuvexReplaceFile file;
    bool failed = false;
};

/*
 * Writes only, each file to a temporary beside it.  The exporter owns
 * this object and deletes it; before that commit() or abandon() decides
 * what becomes of the files, and the destructor abandons what is left.
 */
class ReplacingFiles : public Assimp::IOSystem {
public:
    /* Relative names are taken in folder (ending in '/', or ""). */
    explicit ReplacingFiles(const std::string &folder) : folder(folder) {}
    ~ReplacingFiles() override { abandon(); }

    bool Exists(const char *name) const override { return access(inFolder(name).c_str(), F_OK) == 0; }

    char getOsSeparator() const override { return '/'; }

    Assimp::IOStream *Open(const char *name, const char *mode) override
    {
        if (name == nullptr || mode == nullptr || strchr(mode, 'r') != nullptr) {
            return nullptr;
        }
        RuvexReplaceFile file;
        std::string path = inFolder(name);
        if (ruvexReplaceOpen(&file, path.c_str()) == nullptr) {
            if (firstError.empty()) {
                firstError = "can't open \"" + path + "\": " + strerror(errno);
            }
            return nullptr;
        }
        open++;
        return new ReplacingStream(this, file);
    }

    void Close(Assimp::IOStream *stream) override { delete stream; }

    void finished(const RuvexReplaceFile &file, bool failed)
    {
        open--;
        written.push_back(Written{file, failed});
    }

    /* Put every file in place; false with why in firstError when a write
     * failed, a stream was left open, or a rename failed (the files not
     * yet renamed are then dropped). */
    bool commit()
    {
        if (open != 0) {
            firstError = "the exporter left a file open";
            abandon();
            return false;
        }
        for (const Written &w : written) {
            if (w.failed) {
                firstError = std::string("error writing \"") + w.file.target + "\"";
                abandon();
                return false;
            }
        }
        while (!written.empty()) {
            Written w = written.front();
            written.erase(written.begin());
            std::string target = w.file.target != nullptr ? w.file.target : "";
            if (ruvexReplaceCommit(&w.file) != 0) {
                firstError = "error writing \"" + target + "\": " + strerror(errno);
                abandon();
                return false;
            }
        }
        return true;
    }

    void abandon()
    {
        for (Written &w : written) {
            ruvexReplaceAbandon(&w.file);
        }
        written.clear();
    }

    std::string firstError;

private:
    std::string inFolder(const char *name) const
    {
        if (name[0] == '/') {
            return name;
        }
        return folder + (strncmp(name, "./", 2) == 0 ? name + 2 : name);
    }

    std::string folder;
    std::vector<Written> written;
    int open = 0;
};

ReplacingStream::~ReplacingStream()
{
    owner->finished(file, failed);
}

/* --- the scene -------------------------------------------------------- */

struct Corner {
    GLuint v, n, t;
    GLuint at; /* corner number in the group */
};

bool validIndex(GLuint index, GLuint count)
{
    return index >= 1 && index <= count;
}

aiMesh *groupMesh(const KEXmodel *model, const KEXgroup *group, GLuint material)
{
    size_t corners = size_t(group->numtriangles) * 3;
    std::vector<Corner> list(corners);
    bool normals = model->normals != nullptr, texcoords = model->texcoords != nullptr;
    for (GLuint i = 0; i < group->numtriangles; i++) {
        GLuint number = group->triangles[i];
        if (number >= model->numtriangles) {
            throw ExportFailure{KEX_WRITE_BAD_INDEX, nullptr};
        }
        const KEXtriangle &t = model->triangles[number];
        for (int c = 0; c < 3; c++) {
            if (!validIndex(t.vindices[c], model->numvertices)) {
                throw ExportFailure{KEX_WRITE_BAD_INDEX, nullptr};
            }
            normals = normals && validIndex(t.nindices[c], model->numnormals);
            texcoords = texcoords && validIndex(t.tindices[c], model->numtexcoords);
            list[3 * i + c] = Corner{t.vindices[c], t.nindices[c], t.tindices[c], GLuint(3 * i + c)};
        }
    }
    /* A group some of whose corners lack a normal (or texture coordinate)
     * is written without any: a mesh has them on every vertex or none. */
    for (Corner &c : list) {
        c.n = normals ? c.n : 0;
        c.t = texcoords ? c.t : 0;
    }
    std::vector<Corner> sorted(list);
    std::sort(sorted.begin(), sorted.end(), [](const Corner &a, const Corner &b) {
        if (a.v != b.v) return a.v < b.v;
        if (a.n != b.n) return a.n < b.n;
        if (a.t != b.t) return a.t < b.t;
        return a.at < b.at;
    });
    std::vector<unsigned int> vertexOf(corners);
    std::vector<const Corner *> distinct;
    for (size_t i = 0; i < sorted.size(); i++) {
        const Corner &c = sorted[i];
        if (i == 0 || c.v != sorted[i - 1].v || c.n != sorted[i - 1].n || c.t != sorted[i - 1].t) {
            distinct.push_back(&c);
        }
        vertexOf[c.at] = unsigned(distinct.size() - 1);
    }

    std::unique_ptr<aiMesh> mesh(new aiMesh());
    mesh->mName.Set(group->name != nullptr ? group->name : "");
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mMaterialIndex = material;
    mesh->mNumVertices = unsigned(distinct.size());
    mesh->mVertices = new aiVector3D[distinct.size()];
    if (normals) {
        mesh->mNormals = new aiVector3D[distinct.size()];
    }
    if (texcoords) {
        mesh->mTextureCoords[0] = new aiVector3D[distinct.size()];
        mesh->mNumUVComponents[0] = 2;
    }
    for (size_t i = 0; i < distinct.size(); i++) {
        const Corner &c = *distinct[i];
        const GLfloat *p = model->vertices + 3 * size_t(c.v);
        mesh->mVertices[i] = aiVector3D(p[0], p[1], p[2]);
        if (normals) {
            const GLfloat *n = model->normals + 3 * size_t(c.n);
            mesh->mNormals[i] = aiVector3D(n[0], n[1], n[2]);
        }
        if (texcoords) {
            const GLfloat *uv = model->texcoords + 2 * size_t(c.t);
            mesh->mTextureCoords[0][i] = aiVector3D(uv[0], uv[1], 0.0f);
        }
    }
    mesh->mNumFaces = group->numtriangles;
    mesh->mFaces = new aiFace[group->numtriangles];
    for (GLuint i = 0; i < group->numtriangles; i++) {
        aiFace &face = mesh->mFaces[i];
        face.mNumIndices = 3;
        face.mIndices = new unsigned int[3];
        for (int c = 0; c < 3; c++) {
            face.mIndices[c] = vertexOf[3 * i + c];
        }
    }
    return mesh.release();
}

const aiTextureType MAP_TYPES[KEX_MAP_COUNT] = {
    aiTextureType_DIFFUSE,  aiTextureType_AMBIENT, aiTextureType_SPECULAR, aiTextureType_SHININESS,
    aiTextureType_OPACITY,  aiTextureType_NORMALS, aiTextureType_EMISSIVE, aiTextureType_DISPLACEMENT,
};

aiMaterial *sceneMaterial(const KEXmaterial *m, const KEXmaterialinfo *info, bool objScale)
{
    std::unique_ptr<aiMaterial> material(new aiMaterial());
    aiString name(m->name != nullptr ? m->name : "");
    material->AddProperty(&name, AI_MATKEY_NAME);
    aiColor3D diffuse(m->diffuse[0], m->diffuse[1], m->diffuse[2]);
    aiColor3D ambient(m->ambient[0], m->ambient[1], m->ambient[2]);
    aiColor3D specular(m->specular[0], m->specular[1], m->specular[2]);
    aiColor3D emissive(m->emmissive[0], m->emmissive[1], m->emmissive[2]);
    material->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
    material->AddProperty(&ambient, 1, AI_MATKEY_COLOR_AMBIENT);
    material->AddProperty(&specular, 1, AI_MATKEY_COLOR_SPECULAR);
    material->AddProperty(&emissive, 1, AI_MATKEY_COLOR_EMISSIVE);
    float opacity = m->diffuse[3];
    material->AddProperty(&opacity, 1, AI_MATKEY_OPACITY);
    /* OBJ's Ns runs from 0 to 1000 (see the import). */
    float shininess = objScale ? m->shininess / 128.0f * 1000.0f : m->shininess;
    material->AddProperty(&shininess, 1, AI_MATKEY_SHININESS);
    int shading = aiShadingMode_Phong;
    material->AddProperty(&shading, 1, AI_MATKEY_SHADING_MODEL);
    if (info != nullptr) {
        for (int k = 0; k < KEX_MAP_COUNT; k++) {
            if (info->maps[k].file == nullptr || info->maps[k].file[0] == 0) {
                continue;
            }
            aiString file(info->maps[k].file);
            material->AddProperty(&file, AI_MATKEY_TEXTURE(MAP_TYPES[k], 0));
            if (k == KEX_MAP_KD) {
                /* glTF's exporters look for the base colour first. */
                material->AddProperty(&file, AI_MATKEY_TEXTURE(aiTextureType_BASE_COLOR, 0));
            }
        }
    }
    return material.release();
}

const char *formatHint(const unsigned char *data, size_t size)
{
    if (size >= 8 && memcmp(data, "\x89PNG", 4) == 0) {
        return "png";
    }
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        return "jpg";
    }
    return "";
}

aiTexture *sceneTexture(const KEXembedded &e)
{
    std::unique_ptr<aiTexture> texture(new aiTexture());
    if (e.data == nullptr) {
        return texture.release();
    }
    if (e.height == 0) {
        if (e.size > UINT32_MAX) {
            throw ExportFailure{KEX_WRITE_TOO_LARGE, nullptr};
        }
        texture->mWidth = unsigned(e.size);
        texture->mHeight = 0;
        texture->pcData = new aiTexel[(e.size + sizeof(aiTexel) - 1) / sizeof(aiTexel)];
        memcpy(texture->pcData, e.data, e.size);
        snprintf(texture->achFormatHint, sizeof(texture->achFormatHint), "%s", formatHint(e.data, e.size));
    } else {
        size_t texels = size_t(e.width) * e.height;
        if (texels * 4 > e.size) {
            throw ExportFailure{KEX_WRITE_BAD_INDEX, nullptr};
        }
        texture->mWidth = e.width;
        texture->mHeight = e.height;
        texture->pcData = new aiTexel[texels];
        for (size_t k = 0; k < texels; k++) {
            texture->pcData[k].r = e.data[4 * k];
            texture->pcData[k].g = e.data[4 * k + 1];
            texture->pcData[k].b = e.data[4 * k + 2];
            texture->pcData[k].a = e.data[4 * k + 3];
        }
        snprintf(texture->achFormatHint, sizeof(texture->achFormatHint), "%s", "rgba8888");
    }
    texture->mFilename.Set(e.name != nullptr ? e.name : "");
    return texture.release();
}

std::unique_ptr<aiScene> buildScene(const KEXmodel *model, bool objScale)
{
    std::vector<const KEXgroup *> groups;
    for (const KEXgroup *g = model->groups; g != nullptr; g = g->next) {
        if (g->numtriangles != 0) {
            if (g->triangles == nullptr) {
                throw ExportFailure{KEX_WRITE_BAD_INDEX, nullptr};
            }
            groups.push_back(g);
        }
    }
    /* The list is newest first: the scene gets them in order of making,
     * so that reading the file back makes the same list. */
    std::reverse(groups.begin(), groups.end());
    if (groups.empty() || model->vertices == nullptr) {
        throw ExportFailure{KEX_WRITE_BAD_INDEX, newMessage("the model has no triangles")};
    }

    std::unique_ptr<aiScene> scene(new aiScene());
    /* The PBRT exporter reads the scene's metadata without asking
     * whether there is any. */
    scene->mMetaData = new aiMetadata();
    const KEXmodelinfo *info = model->info;
    GLuint materials = model->materials != nullptr && model->nummaterials != 0 ? model->nummaterials : 1;
    scene->mMaterials = new aiMaterial *[materials]();
    scene->mNumMaterials = materials;
    for (GLuint i = 0; i < materials; i++) {
        KEXmaterial fallback;
        memset(&fallback, 0, sizeof(fallback));
        const KEXmaterial *m = &fallback;
        if (model->materials != nullptr) {
            m = &model->materials[i];
        } else {
            const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
            const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
            memcpy(fallback.diffuse, diffuse, sizeof(diffuse));
            memcpy(fallback.ambient, ambient, sizeof(ambient));
            fallback.specular[3] = fallback.emmissive[3] = 1.0f;
            fallback.shininess = 65.0f;
            fallback.name = const_cast<char *>("default");
        }
        const KEXmaterialinfo *mi = info != nullptr && info->materials != nullptr && i < info->nummaterials
                                        ? &info->materials[i] : nullptr;
        scene->mMaterials[i] = sceneMaterial(m, mi, objScale);
    }

    scene->mMeshes = new aiMesh *[groups.size()]();
    scene->mNumMeshes = unsigned(groups.size());
    scene->mRootNode = new aiNode("root");
    aiNode *root = scene->mRootNode;
    root->mChildren = new aiNode *[groups.size()]();
    for (size_t i = 0; i < groups.size(); i++) {
        const KEXgroup *g = groups[i];
        GLuint material = g->material < materials ? g->material : 0;
        scene->mMeshes[i] = groupMesh(model, g, material);
        aiNode *node = new aiNode(g->name != nullptr ? g->name : "");
        node->mParent = root;
        root->mChildren[i] = node;
        root->mNumChildren = unsigned(i + 1);
        node->mMeshes = new unsigned int[1];
        node->mMeshes[0] = unsigned(i);
        node->mNumMeshes = 1;
    }

    if (info != nullptr && info->embedded != nullptr && info->numembedded != 0) {
        scene->mTextures = new aiTexture *[info->numembedded]();
        for (GLuint i = 0; i < info->numembedded; i++) {
            scene->mTextures[i] = sceneTexture(info->embedded[i]);
            scene->mNumTextures = i + 1;
        }
    }
    return scene;
}

bool knownFormat(Assimp::Exporter &exporter, const char *format)
{
    for (size_t i = 0; i < exporter.GetExportFormatCount(); i++) {
        const aiExportFormatDesc *d = exporter.GetExportFormatDescription(i);
        if (d != nullptr && strcmp(d->id, format) == 0) {
            return true;
        }
    }
    return false;
}

std::string formatIds(Assimp::Exporter &exporter, const char *separator)
{
    std::string list;
    for (size_t i = 0; i < exporter.GetExportFormatCount(); i++) {
        const aiExportFormatDesc *d = exporter.GetExportFormatDescription(i);
        if (d != nullptr) {
            list += (list.empty() ? "" : separator) + std::string(d->id);
        }
    }
    return list;
}

/* The 3MF exporter writes its archive itself, past any file system it is
 * given, so it is pointed at a temporary beside the target instead. */
bool writesItself(const char *format)
{
    return strcmp(format, "3mf") == 0;
}

int exportWritingItself(Assimp::Exporter &exporter, const aiScene *scene, const char *filename,
                        const char *format, std::string &why)
{
    RuvexReplaceFile file;
    if (ruvexReplaceOpen(&file, filename) == nullptr) {
        why = std::string("can't open \"") + filename + "\": " + strerror(errno);
        return KEX_WRITE_OBJ_FAILED;
    }
    std::string temporary = file.temporary != nullptr ? file.temporary : filename;
    fflush(file.stream);
    if (exporter.Export(scene, format, temporary, aiProcess_ValidateDataStructure) != AI_SUCCESS) {
        why = exporter.GetErrorString();
        ruvexReplaceAbandon(&file);
        return KEX_WRITE_IO_FAILED;
    }
    /* The archive went to the temporary's name; the stream holds nothing
     * of its own, so the commit only syncs and renames it. */
    if (ruvexReplaceCommit(&file) != 0) {
        why = std::string("error writing \"") + filename + "\": " + strerror(errno);
        return KEX_WRITE_IO_FAILED;
    }
    return KEX_WRITE_OK;
}

}  // namespace

int kexExportFile(KEXmodel *model, const char *filename, const char *format, char **error)
{
    char *ignored = nullptr;
    char **message = error != nullptr ? error : &ignored;
    *message = nullptr;
    int status = KEX_WRITE_OK;
    const char *name = filename != nullptr ? filename : "";
    const char *id = format != nullptr ? format : "";
    try {
        Assimp::Exporter exporter;
        if (!knownFormat(exporter, id)) {
            throw ExportFailure{KEX_WRITE_OBJ_FAILED,
                                newMessage("kexExport() failed: unknown format \"%s\": must be one of %s",
                                           id, formatIds(exporter, ", ").c_str())};
        }
        if (model == nullptr || filename == nullptr) {
            throw ExportFailure{KEX_WRITE_BAD_INDEX, newMessage("kexExport() failed: no model or file name.")};
        }
        bool objScale = strcmp(id, "obj") == 0 || strcmp(id, "objnomtl") == 0;
        std::unique_ptr<aiScene> scene = buildScene(model, objScale);
        std::string why;
        kexassimp::QuietStreams quiet;
        if (writesItself(id)) {
            status = exportWritingItself(exporter, scene.get(), name, id, why);
        } else {
            /* The glTF 1 writers are given the bare file name (given a
             * path, they name their .bin by that whole path, which their
             * reader cannot follow), and so is PBRT's (given a path, it
             * opens the path's folder); the files of a bare name are taken
             * in the target's folder.  The others need the path: Collada
             * puts its texture files in the folder of the name it is given. */
            bool bare = strcmp(id, "gltf") == 0 || strcmp(id, "glb") == 0 || strcmp(id, "pbrt") == 0;
            char *dir = kexDirName(name);
            std::string folder = bare && dir != nullptr ? dir : "";
            free(dir);
            ReplacingFiles *files = new ReplacingFiles(folder);
            exporter.SetIOHandler(files);
            std::string given = std::string(name).substr(folder.size());
            if (exporter.Export(scene.get(), id, given, aiProcess_ValidateDataStructure) != AI_SUCCESS) {
                why = !files->firstError.empty() ? files->firstError : std::string(exporter.GetErrorString());
                status = files->firstError.empty() ? KEX_WRITE_IO_FAILED : KEX_WRITE_OBJ_FAILED;
                files->abandon();
            } else if (!files->commit()) {
                why = files->firstError;
                status = KEX_WRITE_IO_FAILED;
            }
        }
        if (status != KEX_WRITE_OK) {
            *message = newMessage("kexExport() failed: can't write \"%s\" as %s: %s", name, id, why.c_str());
        }
    } catch (const ExportFailure &failure) {
        status = failure.status;
        if (failure.text != nullptr && strncmp(failure.text, "kexExport()", 11) == 0) {
            *message = failure.text;
        } else {
            const char *why = failure.text != nullptr ? failure.text
                              : status == KEX_WRITE_TOO_LARGE ? "an embedded texture is too large"
                                                               : "a triangle refers to a vertex the model does not have";
            *message = newMessage("kexExport() failed: can't write \"%s\": %s.", name, why);
            free(failure.text);
        }
    } catch (const std::bad_alloc &) {
        status = KEX_WRITE_IO_FAILED;
        *message = newMessage("kexExport() failed: out of memory writing \"%s\".", name);
    } catch (const std::exception &e) {
        status = KEX_WRITE_IO_FAILED;
        *message = newMessage("kexExport() failed: can't write \"%s\" as %s: %s", name, id, e.what());
    } catch (...) {
        status = KEX_WRITE_IO_FAILED;
        *message = newMessage("kexExport() failed: can't write \"%s\" as %s.", name, id);
    }
    free(ignored);
    return status;
}

char *kexExportFormatList(void)
{
    try {
        Assimp::Exporter exporter;
        std::string list = formatIds(exporter, " ");
        char *copy = static_cast<char *>(malloc(list.size() + 1));
        if (copy != nullptr) {
            memcpy(copy, list.c_str(), list.size() + 1);
        }
        return copy;
    } catch (...) {
        return nullptr;
    }
}
