/*
 * mtl_reader.cpp --
 *
 *	Counting pass: one material for every word that begins with n, plus
 *	"default".  Filling pass by each keyword's first character: n names
 *	the next material, N sets the shininess (scaled from 0-1000 to
 *	0-128), Kd, Ks and Ka set colours; everything else is skipped.
 *	Numbers skip line ends before them, so a short colour line takes its
 *	last numbers from the next line, as the C library's scan would.
 */

#include "mtl_reader.h"

#include "file_text.h"
#include "text_scan.h"

#include <stdlib.h>
#include <string.h>

namespace kexobj {

namespace {

void freeMaterials(KEXmodel *model)
{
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

void fillMaterials(kexscan::Scanner &s, KEXmaterial *materials, GLuint count)
{
    GLuint current = 0, last = 0;
    const char *w;
    size_t n;
    while (s.word(w, n)) {
        KEXmaterial *m = &materials[current];
        GLfloat value;
        switch (w[0]) {
        case 'n':
            if (last + 1 >= count) {
                /* Numbers ran on into this line: it was not counted. */
                s.skipLine();
                break;
            }
            current = ++last;
            free(materials[current].name);
            materials[current].name = copyOf(s.firstWordOfLine());
            break;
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
            default: break;
            }
            if (colour == nullptr) {
                s.skipLine();
            } else if (s.scanFloat(&colour[0]) && s.scanFloat(&colour[1])) {
                s.scanFloat(&colour[2]);
            }
            break;
        }
        default:
            s.skipLine();
            break;
        }
    }
}

}  // namespace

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
    while (s.word(w, n)) {
        if (w[0] == 'n' && count < 0xffffffffu) {
            count++;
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
    fillMaterials(s, materials, count);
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
