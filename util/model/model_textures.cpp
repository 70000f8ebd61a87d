/*
 * model_textures.cpp --
 *
 *	A model's diffuse (Kd) texture maps as OpenGL textures.
 *
 *	Image rows come top first; OpenGL takes a texture's bottom row first,
 *	and OBJ texture coordinates have v pointing up, so the rows are
 *	turned over while they are widened to RGBA: then (u, v) of the file
 *	addresses the texture unchanged, and kexDraw and the shaders hand it
 *	on as it is.
 *
 *	A texture is made once per distinct file (or embedded texture) and
 *	shared by the materials that name it.  The unpack state and the 2D
 *	binding a script set are put back afterwards.
 */

#define GL_GLEXT_PROTOTYPES 1
#include "model_textures.h"

#include <GL/glext.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gl_context.h"
#include "worker_pool.h"

namespace {

/* Rows converted per task. */
const size_t rowGrain = 64;

/* Distinct files decoded at once, at most: each batch's images are held
 * until they are uploaded. */
const unsigned batchLimit = 8;

/* One distinct file (or embedded texture) and what became of it. */
struct Loaded {
    std::string key;        /* the real path, or the embedded texture's name */
    const KEXtexmap *map;   /* of the first material naming it */
    GLuint material;        /* that material */
    RuvexImage image;       /* decoded pixels, until uploaded */
    bool owned;             /* image.pixels is ours to free */
    int status;             /* of the reading: 0 or -1 */
    char message[512];
    GLuint name;            /* 0: it could not be used (warned once) */
};

/* The pixels as RGBA, bottom row first, in a new calloc'd block. */
unsigned char *bottomFirstRGBA(const unsigned char *pixels, int width, int height, int channels)
{
    size_t rowBytes = 4 * (size_t) width;
    unsigned char *rgba = static_cast<unsigned char *>(calloc(rowBytes * height, 1));
    if (rgba == nullptr) {
        return nullptr;
    }
    ruvex::parallelRanges((size_t) height, rowGrain, [&](size_t begin, size_t end) {
        for (size_t y = begin; y < end; y++) {
            const unsigned char *in = pixels + y * (size_t) width * channels;
            unsigned char *out = rgba + ((size_t) height - 1 - y) * rowBytes;
            for (int x = 0; x < width; x++, in += channels, out += 4) {
                switch (channels) {
                case 1:
                    out[0] = out[1] = out[2] = in[0];
                    out[3] = 255;
                    break;
                case 2:
                    out[0] = out[1] = out[2] = in[0];
                    out[3] = in[1];
                    break;
                case 3:
                    out[0] = in[0];
                    out[1] = in[1];
                    out[2] = in[2];
                    out[3] = 255;
                    break;
                default:
                    memcpy(out, in, 4);
                    break;
                }
            }
        }
    });
    return rgba;
}

/* An unpack parameter our rows need at a value, and what it was. */
struct Unpack {
    GLenum pname;
    GLint need;
    GLint was;
};

/*
 * A texture of the image in the current context, or 0 with a message.
 * version is the context's (gl_context.h).
 */
GLuint makeTexture(const RuvexImage &image, bool mipmap, int version, char *message,
                   size_t size)
{
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (image.width < 1 || image.height < 1 || image.channels < 1 || image.channels > 4) {
        snprintf(message, size, "not an image of 1 to 4 channels");
        return 0;
    }
    if (image.width > largest || image.height > largest) {
        snprintf(message, size, "%d x %d is larger than this context's textures (%d)",
                 image.width, image.height, largest);
        return 0;
    }
    unsigned char *rgba = bottomFirstRGBA(image.pixels, image.width, image.height, image.channels);
    if (rgba == nullptr) {
        snprintf(message, size, "out of memory for %d x %d pixels", image.width, image.height);
        return 0;
    }

    /* Rows of RGBA bytes are whole words: any alignment up to 4 reads them. */
    Unpack unpack[] = {
        {GL_UNPACK_ALIGNMENT, 4, 4},  {GL_UNPACK_ROW_LENGTH, 0, 0},
        {GL_UNPACK_SKIP_ROWS, 0, 0},  {GL_UNPACK_SKIP_PIXELS, 0, 0},
        {GL_PIXEL_UNPACK_BUFFER_BINDING, 0, 0},
    };
    size_t numunpack = version >= 21 ? 5 : 4;
    for (size_t i = 0; i < numunpack; i++) {
        Unpack &u = unpack[i];
        glGetIntegerv(u.pname, &u.was);
        bool fits = u.pname == GL_UNPACK_ALIGNMENT ? u.was <= 4 : u.was == u.need;
        if (fits) {
            u.need = u.was;
        } else if (u.pname == GL_PIXEL_UNPACK_BUFFER_BINDING) {
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        } else {
            glPixelStorei(u.pname, u.need);
        }
    }

    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    /* glGenerateMipmap is 3.0; before it, 1.4's automatic generation. */
    bool generate = mipmap && version >= 30;
    bool automatic = mipmap && version >= 14 && version < 30;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    generate || automatic ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (automatic) {
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba);
    if (generate) {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    free(rgba);

    for (size_t i = 0; i < numunpack; i++) {
        const Unpack &u = unpack[i];
        if (u.was == u.need) {
            continue;
        }
        if (u.pname == GL_PIXEL_UNPACK_BUFFER_BINDING) {
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(u.was));
        } else {
            glPixelStorei(u.pname, u.was);
        }
    }
    return name;
}

const KEXembedded *findEmbedded(const KEXmodelinfo *info, const char *file)
{
    if (file == nullptr || info->embedded == nullptr) {
        return nullptr;
    }
    for (GLuint i = 0; i < info->numembedded; i++) {
        if (info->embedded[i].name != nullptr && strcmp(info->embedded[i].name, file) == 0) {
            return &info->embedded[i];
        }
    }
    return nullptr;
}

/*
 * The map's pixels: an embedded texture's (decoded, or its RGBA as it
 * stands, *owned false) or a PNG or JPEG file's.  0, or -1 with a
 * message.  Neither Tcl nor GL: it runs on the workers.
 */
int readMap(const KEXmodelinfo *info, const KEXtexmap &map, RuvexImage *image, bool *owned,
            char *message, size_t size)
{
    *owned = true;
    const KEXembedded *embedded = findEmbedded(info, map.file);
    if (embedded != nullptr) {
        if (embedded->data == nullptr) {
            snprintf(message, size, "the embedded texture holds no data");
            return -1;
        }
        if (embedded->height == 0) {
            return ruvexImageReadMemory(embedded->data, embedded->size, image, message, size,
                                        nullptr);
        }
        /* Raw texels: their count must fit the block, whatever the file claimed. */
        size_t texels = (size_t) embedded->width * embedded->height;
        if (embedded->width > (GLuint) INT32_MAX || embedded->height > (GLuint) INT32_MAX
                || texels > embedded->size / 4) {
            snprintf(message, size, "the embedded texture's %u x %u texels exceed its %zu bytes",
                     embedded->width, embedded->height, embedded->size);
            return -1;
        }
        image->pixels = embedded->data;
        image->width = static_cast<int>(embedded->width);
        image->height = static_cast<int>(embedded->height);
        image->channels = 4;
        *owned = false;
        return 0;
    }
    return ruvexImageReadFile(map.path, image, message, size, nullptr);
}

/* The key that makes two materials share a texture: one file however
 * its path is spelt ("./a.png", "a.png", a link to it). */
std::string mapKey(const KEXmodelinfo *info, const KEXtexmap &map)
{
    if (findEmbedded(info, map.file) != nullptr) {
        return std::string("\x01") + map.file;  /* never a path */
    }
    char *real = realpath(map.path, nullptr);
    std::string key = real != nullptr ? real : map.path;
    free(real);
    return key;
}

}  // namespace

int kexLoadTexturesWith(KEXmodel *model, GLboolean mipmap, KexImageFallback fallback,
                        void *clientData)
{
    int version = kexContextVersion();
    if (version == 0) {
        return KEX_GL_NO_CONTEXT;
    }
    if (model == nullptr) {
        return KEX_GL_OK;
    }
    int status = kexFreeTextures(model);
    if (status != KEX_GL_OK) {
        return status;
    }
    KEXmodelinfo *info = model->info;
    if (info == nullptr || info->materials == nullptr || model->materials == nullptr) {
        return KEX_GL_OK;
    }
    GLuint count = model->nummaterials;
    GLuint *textures = static_cast<GLuint *>(calloc((size_t) count + 1, sizeof(GLuint)));
    if (textures == nullptr) {
        return KEX_GL_NO_MEMORY;
    }

    /* The distinct maps in material order, and each material's. */
    std::vector<Loaded> loaded;
    std::vector<size_t> which(count, SIZE_MAX);
    for (GLuint i = 0; i < count && i < info->nummaterials; i++) {
        const KEXtexmap &map = info->materials[i].maps[KEX_MAP_KD];
        if (map.file == nullptr || (map.path == nullptr && findEmbedded(info, map.file) == nullptr)) {
            continue;
        }
        std::string key = mapKey(info, map);
        size_t k = 0;
        while (k < loaded.size() && loaded[k].key != key) {
            k++;
        }
        if (k == loaded.size()) {
            loaded.emplace_back();
            loaded[k].key = key;
            loaded[k].map = &map;
            loaded[k].material = i;
        }
        which[i] = k;
    }

    /* Decoded on all cores a batch at a time, uploaded in order. */
    for (size_t first = 0; first < loaded.size(); first += batchLimit) {
        size_t last = std::min(loaded.size(), first + batchLimit);
        ruvex::parallelFor(last - first, [&](size_t j) {
            Loaded &l = loaded[first + j];
            l.status = readMap(info, *l.map, &l.image, &l.owned, l.message, sizeof l.message);
        });
        for (size_t k = first; k < last; k++) {
            Loaded &l = loaded[k];
            /* The built-in readers' message says more than a fallback's refusal. */
            char other[256];
            if (l.status != 0 && fallback != nullptr && l.map->path != nullptr
                    && fallback(clientData, l.map->path, &l.image, other, sizeof other) == 0) {
                l.status = 0;
                l.owned = true;
            }
            if (l.status == 0) {
                l.name = makeTexture(l.image, mipmap != GL_FALSE, version, l.message,
                                     sizeof l.message);
                if (l.owned) {
                    free(l.image.pixels);
                }
                l.image.pixels = nullptr;
            }
            if (l.name == 0) {
                const char *material = model->materials[l.material].name;
                printf("kexLoadTextures() warning: can't use texture \"%s\" of material \"%s\": %s.\n",
                       l.map->path != nullptr ? l.map->path : l.map->file,
                       material != nullptr ? material : "", l.message);
                fflush(stdout);
            }
        }
    }

    bool any = false;
    for (GLuint i = 0; i < count; i++) {
        textures[i] = which[i] != SIZE_MAX ? loaded[which[i]].name : 0;
        any = any || textures[i] != 0;
    }

    /* No texture made: drawing stays exactly as without any. */
    if (!any) {
        free(textures);
        return KEX_GL_OK;
    }
    info->textures = textures;
    info->numtextures = count;
    return KEX_GL_OK;
}

int kexLoadTextures(KEXmodel *model, GLboolean mipmap)
{
    return kexLoadTexturesWith(model, mipmap, nullptr, nullptr);
}

int kexFreeTextures(KEXmodel *model)
{
    if (kexContextVersion() == 0) {
        return KEX_GL_NO_CONTEXT;
    }
    if (model == nullptr || model->info == nullptr || model->info->textures == nullptr) {
        return KEX_GL_OK;
    }
    KEXmodelinfo *info = model->info;
    /* A name shared by several materials is deleted once; GL ignores the rest. */
    glDeleteTextures(static_cast<GLsizei>(info->numtextures), info->textures);
    free(info->textures);
    info->textures = nullptr;
    info->numtextures = 0;
    return KEX_GL_OK;
}
