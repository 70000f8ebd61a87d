/*
 * model_draw.cpp --
 *
 *	Drawing a model with OpenGL in immediate mode, or recording the same
 *	drawing in a display list.  With texture coordinates and textures
 *	loaded (kexLoadTextures), each group binds its material's texture;
 *	without textures the calls are those of untextured drawing.
 *
 *	Indices are used as they stand, 0 naming the zero placeholder entry
 *	of its array; but a model edited from a script may hold any number,
 *	so every index is checked against its array before anything of its
 *	triangle is sent, and a triangle with an index past its array is
 *	left out whole.  A group's material past the materials array sets no
 *	material or colour for that group.  Nothing is ever read outside an
 *	array.
 */

#include "kex.h"
#include "model_mode.h"

namespace {

/* What one call draws, after the mode checks. */
struct DrawArrays {
    const GLfloat *vertices, *normals, *texcoords, *facetnorms;
    GLuint numvertices, numnormals, numtexcoords, numfacetnorms;
    bool flat, smooth, texture, line;
};

/* Index i names an entry of an array of count + 1 entries that exists. */
inline bool inArray(const GLfloat *array, GLuint count, GLuint i)
{
    return array != nullptr && i <= count;
}

/* Whether every index the chosen mode reads from t lies in its array. */
bool triangleInArrays(const DrawArrays &a, const KEXtriangle &t)
{
    if (a.flat && !inArray(a.facetnorms, a.numfacetnorms, t.findex)) {
        return false;
    }
    for (int c = 0; c < 3; c++) {
        if (!inArray(a.vertices, a.numvertices, t.vindices[c])
                || (a.smooth && !inArray(a.normals, a.numnormals, t.nindices[c]))
                || (a.texture && !inArray(a.texcoords, a.numtexcoords, t.tindices[c]))) {
            return false;
        }
    }
    return true;
}

void drawTriangle(const DrawArrays &a, const KEXtriangle &t)
{
    if (a.line) {
        glBegin(GL_LINE_LOOP);
    }
    if (a.flat) {
        glNormal3fv(&a.facetnorms[3 * (size_t) t.findex]);
    }
    for (int c = 0; c < 3; c++) {
        if (a.smooth) {
            glNormal3fv(&a.normals[3 * (size_t) t.nindices[c]]);
        }
        if (a.texture) {
            glTexCoord2fv(&a.texcoords[2 * (size_t) t.tindices[c]]);
        }
        glVertex3fv(&a.vertices[3 * (size_t) t.vindices[c]]);
    }
    if (a.line) {
        glEnd();
    }
}

/* What this drawing last did to GL_TEXTURE_2D; before the first group,
 * whatever the caller left. */
enum TextureState { TEXTURING_UNKNOWN, TEXTURING_ON, TEXTURING_OFF };

/* A group's texture bound (0 for none), 2D texturing switched to match. */
TextureState bindTexture(GLuint name, TextureState state)
{
    glBindTexture(GL_TEXTURE_2D, name);
    if (name != 0 && state != TEXTURING_ON) {
        glEnable(GL_TEXTURE_2D);
        return TEXTURING_ON;
    }
    if (name == 0 && state != TEXTURING_OFF) {
        glDisable(GL_TEXTURE_2D);
        return TEXTURING_OFF;
    }
    return state;
}

}  // namespace

void kexDraw(KEXmodel *model, GLuint mode)
{
    if (model == nullptr) {
        return;
    }
    mode = kexCheckMode(model, mode, KEX_MODE_DRAW);

    if (mode & KEX_COLOR) {
        glEnable(GL_COLOR_MATERIAL);
    } else if (mode & KEX_MATERIAL) {
        glDisable(GL_COLOR_MATERIAL);
    }

    DrawArrays a;
    a.vertices = model->vertices;
    a.numvertices = model->numvertices;
    a.normals = model->normals;
    a.numnormals = model->numnormals;
    a.texcoords = model->texcoords;
    a.numtexcoords = model->numtexcoords;
    a.facetnorms = model->facetnorms;
    a.numfacetnorms = model->numfacetnorms;
    a.flat = (mode & KEX_FLAT) != 0;
    a.smooth = (mode & KEX_SMOOTH) != 0;
    a.texture = (mode & KEX_TEXTURE) != 0;
    a.line = (mode & KEX_LINE) != 0;

    const KEXtriangle *triangles = model->triangles;
    GLuint numtriangles = triangles != nullptr ? model->numtriangles : 0;
    const KEXmodelinfo *info = model->info;
    bool textured = a.texture && info != nullptr && info->textures != nullptr;
    TextureState texturing = TEXTURING_UNKNOWN;

    for (const KEXgroup *group = model->groups; group != nullptr; group = group->next) {
        if (textured) {
            GLuint name = group->material < info->numtextures ? info->textures[group->material] : 0;
            texturing = bindTexture(name, texturing);
        }
        const KEXmaterial *m = nullptr;
        if (model->materials != nullptr && group->material < model->nummaterials) {
            m = &model->materials[group->material];
        }
        if ((mode & KEX_MATERIAL) && m != nullptr) {
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, m->ambient);
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m->diffuse);
            glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m->specular);
            glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m->shininess);
        }
        if ((mode & KEX_COLOR) && m != nullptr) {
            glColor3fv(m->diffuse);
        }

        if (!a.line) {
            glBegin(GL_TRIANGLES);
        }
        const GLuint *list = group->triangles;
        GLuint count = list != nullptr ? group->numtriangles : 0;
        for (GLuint k = 0; k < count; k++) {
            if (list[k] >= numtriangles) {
                continue;
            }
            const KEXtriangle &t = triangles[list[k]];
            if (triangleInArrays(a, t)) {
                drawTriangle(a, t);
            }
        }
        if (!a.line) {
            glEnd();
        }
    }
    if (texturing == TEXTURING_ON) {
        bindTexture(0, texturing);
    }
}

GLuint kexList(KEXmodel *model, GLuint mode)
{
    if (model == nullptr) {
        return 0;
    }
    GLuint list = glGenLists(1);
    if (list == 0) {
        /* No list could be made: drawing now would draw, not record. */
        return 0;
    }
    glNewList(list, GL_COMPILE);
    kexDraw(model, mode);
    glEndList();
    return list;
}
