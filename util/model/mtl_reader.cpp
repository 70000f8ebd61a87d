/*
 * mtl_reader.cpp --
 *
 *	Counting pass: one material for every word that begins with n, plus
 *	"default".  Filling pass by each keyword's first character: n names
 *	the next material, N sets the shininess (scaled from 0-1000 to
 *	0-128), Kd, Ks, Ka and Ke set colours, d and Tr the alpha (d wins
 *	over Tr wherever it stands), illum the illumination model, and the
 *	map keywords the material's maps in the side record; everything else
 *	is skipped.  Numbers skip line ends before them, so a short colour
 *	line takes its last numbers from the next line, as the C library's
 *	scan would.
 *
 *	A library's first newmtl named "default" is material 0 itself rather
 *	than a material after it: that is how the writer writes material 0,
 *	so a written library reads back with the same materials.
 */

#include "mtl_reader.h"

#include "file_text.h"
#include "mtl_maps.h"
#include "text_scan.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

namespace kexobj {

namespace {

void freeMaterials(KEXmodel *model)
{
    freeMaterialInfo(model);
    if (model->materials != nullptr) {
        for (GLuint i = 0; i < model->nummaterials; i++) {
            free(model->materials[i].name);
        }
        free(model->materials);
    }
    model->materials = nullptr;
    model->nummaterials = 0;
}

char *copyOf(const std::string &text)
{
    char *copy = static_cast<char *>(malloc(text.size() + 1));
    if (copy != nullptr) {
        memcpy(copy, text.c_str(), text.size() + 1);
    }
    return copy;
}

/* Whether the first word beginning with n, met now, names the library's
 * own "default"; both passes ask it of the same word. */
bool namesDefault(kexscan::Scanner &s, std::string *name)
{
    *name = s.firstWordOfLine();
    return *name == "default";
}

void fillMaterials(kexscan::Scanner &s, KEXmaterial *materials, KEXmaterialinfo *info, GLuint count,
                   const std::string &folder)
{
    GLuint current = 0, last = 0;
    bool named = false;
    std::vector<bool> alphaFromD(count, false);
    const char *w;
    size_t n;
    while (s.word(w, n)) {
        KEXmaterial *m = &materials[current];
        GLfloat value;
        int kind = -1;
        switch (w[0]) {
        case 'n': {
            std::string name;
            bool first = !named;
            named = true;
            if (namesDefault(s, &name) && first) {
                current = 0;
                break;
            }
            if (last + 1 >= count) {
                /* Numbers ran on into this line: it was not counted. */
                break;
            }
            current = ++last;
            free(materials[current].name);
            materials[current].name = copyOf(name);
            break;
        }
        case 'N':
            if (s.scanFloat(&value)) {
                m->shininess = value;
                m->shininess = static_cast<GLfloat>(m->shininess / 1000.0);
                m->shininess = static_cast<GLfloat>(m->shininess * 128.0);
            }
            break;
        case 'K': {
            GLfloat *colour = nullptr;
            switch (n > 1 ? w[1] : '\0') {
            case 'd': colour = m->diffuse; break;
            case 's': colour = m->specular; break;
            case 'a': colour = m->ambient; break;
            case 'e': colour = m->emmissive; break;
            default: break;
            }
            if (colour == nullptr) {
                s.skipLine();
            } else if (s.scanFloat(&colour[0]) && s.scanFloat(&colour[1])) {
                s.scanFloat(&colour[2]);
            }
            break;
        }
        case 'd':
            if (n == 1) {
                /* "d -halo 0.5" is a plain alpha here. */
                const char *p = kexscan::skipBlanks(s.position(), s.end());
                if (s.end() - p > 5 && strncmp(p, "-halo", 5) == 0 && kexscan::isBlank(p[5])) {
                    s.moveTo(p + 5);
                }
                if (s.scanFloat(&value)) {
                    m->diffuse[3] = value;
                    alphaFromD[current] = true;
                }
                break;
            }
            kind = mapKindOf(w, n);
            if (kind < 0) {
                s.skipLine();
            }
            break;
        case 'T':
            if (n == 2 && w[1] == 'r') {
                if (s.scanFloat(&value) && !alphaFromD[current]) {
                    m->diffuse[3] = 1.0f - value;
                }
                break;
            }
            s.skipLine();
            break;
        case 'i': {
            int model;
            if (n == 5 && strncmp(w, "illum", 5) == 0) {
                if (s.scanInt(&model) && info != nullptr) {
                    info[current].illum = model;
                }
                break;
            }
            s.skipLine();
            break;
        }
        default:
            kind = mapKindOf(w, n);
            if (kind < 0) {
                s.skipLine();
            }
            break;
        }
        if (kind >= 0) {
            const char *line;
            size_t length;
            s.restOfLine(line, length);
            if (info != nullptr) {
                readMapLine(line, length, folder, &info[current].maps[kind]);
            }
        }
    }
}

}  // namespace

void setMaterialDefaults(KEXmaterial *m)
{
    const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const GLfloat specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    memcpy(m->diffuse, diffuse, sizeof(diffuse));
    memcpy(m->ambient, ambient, sizeof(ambient));
    memcpy(m->specular, specular, sizeof(specular));
    m->shininess = 65.0f;
}

void readMTL(KEXmodel *model, const std::string &name, Messages &messages)
{
    free(model->mtllibname);
    model->mtllibname = copyOf(name);
    freeMaterials(model);

    char *dir = kexDirName(model->pathname);
    std::string path = std::string(dir != nullptr ? dir : "") + name;
    free(dir);

    FileText text;
    if (text.load(path.c_str()) != FileText::TEXT_READ) {
        messages.add(stderr, "kexReadMTL() failed: can't open material file \"%s\".\n", path.c_str());
        return;
    }
    kexscan::Scanner s(text.begin(), text.end());
    const char *w;
    size_t n;
    GLuint count = 1;
    bool named = false;
    while (s.word(w, n)) {
        if (w[0] == 'n') {
            std::string name;
            bool own = namesDefault(s, &name) && !named;
            named = true;
            if (!own && count < 0xffffffffu) {
                count++;
            }
            continue;
        }
        s.skipLine();
    }
    s.rewind();

    KEXmaterial *materials = static_cast<KEXmaterial *>(calloc(count, sizeof(KEXmaterial)));
    if (materials == nullptr) {
        messages.add(stderr, "kexReadMTL() failed: out of memory reading \"%s\".\n", path.c_str());
        return;
    }
    for (GLuint i = 0; i < count; i++) {
        setMaterialDefaults(&materials[i]);
    }
    materials[0].name = copyOf("default");
    model->materials = materials;
    model->nummaterials = count;
    /* Without room for the maps the colours are still read. */
    KEXmaterialinfo *info = resetMaterialInfo(model, count) ? model->info->materials : nullptr;
    char *folder = kexDirName(path.c_str());
    fillMaterials(s, materials, info, count, folder != nullptr ? folder : "");
    free(folder);
}

long findMaterialIndex(const KEXmodel *model, const char *name)
{
    for (GLuint i = 0; i < model->nummaterials; i++) {
        const char *have = model->materials[i].name;
        if (have != nullptr && strcmp(have, name) == 0) {
            return long(i);
        }
    }
    return -1;
}

}  // namespace kexobj
