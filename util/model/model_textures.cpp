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

#include <string>
#include <vector>

#include "gl_context.h"
#include "worker_pool.h"

namespace {

/* Rows converted per task. */
const size_t rowGrain = 64;

/* One distinct file and what became of it. */
struct Loaded {
    std::string key; /* the resolved path, or the embedded texture's name */
    GLuint name;     /* 0: it could not be read (warned once) */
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
 * stands, *owned false) or a file's.  0, or -1 with a message.
 */
int readMap(const KEXmodelinfo *info, const KEXtexmap &map, KexImageFallback fallback,
            void *clientData, RuvexImage *image, bool *owned, char *message, size_t size)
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
    if (ruvexImageReadFile(map.path, image, message, size, nullptr) == 0) {
        return 0;
    }
    /* The built-in readers' message says more than a fallback's refusal. */
    char other[256];
    if (fallback != nullptr && fallback(clientData, map.path, image, other, sizeof other) == 0) {
        return 0;
    }
    return -1;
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

    std::vector<Loaded> loaded;
    bool any = false;
    for (GLuint i = 0; i < count && i < info->nummaterials; i++) {
        const KEXtexmap &map = info->materials[i].maps[KEX_MAP_KD];
        if (map.file == nullptr || (map.path == nullptr && findEmbedded(info, map.file) == nullptr)) {
            continue;
        }
        std::string key = mapKey(info, map);
        const Loaded *seen = nullptr;
        for (const Loaded &l : loaded) {
            if (l.key == key) {
                seen = &l;
                break;
            }
        }
        if (seen != nullptr) {
            textures[i] = seen->name;
            continue;
        }

        RuvexImage image = {nullptr, 0, 0, 0};
        bool owned = true;
        char message[512] = "";
        GLuint name = 0;
        if (readMap(info, map, fallback, clientData, &image, &owned, message, sizeof message) == 0) {
            name = makeTexture(image, mipmap != GL_FALSE, version, message, sizeof message);
            if (owned) {
                free(image.pixels);
            }
        }
        if (name == 0) {
            const char *material = model->materials[i].name;
            printf("kexLoadTextures() warning: can't use texture \"%s\" of material \"%s\": %s.\n",
                   map.path != nullptr ? map.path : map.file, material != nullptr ? material : "",
                   message);
            fflush(stdout);
        }
        loaded.push_back(Loaded{key, name});
        textures[i] = name;
        any = any || name != 0;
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
