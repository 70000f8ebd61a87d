/*
 * model_mode.cpp --
 *
 *	The mode checks of drawing and OBJ writing (see model_mode.h).
 */

#include "model_mode.h"

#include <stdio.h>

namespace {

/* What a check looks at: an array of the model, or another mode bit. */
enum Need { NEEDS_FACETNORMS, NEEDS_NORMALS, NEEDS_TEXCOORDS, NEEDS_MATERIALS, YIELDS_TO_BIT };

struct ModeCheck {
    GLuint bit;      /* cleared when the check fails */
    Need need;
    GLuint other;    /* for YIELDS_TO_BIT: the bit that wins when both are set */
    const char *text[2]; /* the warning: drawing's words, writing's */
};

/* The order matters: the conflict checks look at what is left. */
const ModeCheck modeChecks[] = {
    {KEX_FLAT, NEEDS_FACETNORMS, 0,
     {"flat render mode requested with no facet normals defined.",
      "flat normal output requested with no facet normals defined."}},
    {KEX_SMOOTH, NEEDS_NORMALS, 0,
     {"smooth render mode requested with no normals defined.",
      "smooth normal output requested with no normals defined."}},
    {KEX_TEXTURE, NEEDS_TEXCOORDS, 0,
     {"texture render mode requested with no texture coordinates defined.",
      "texture coordinate output requested with no texture coordinates defined."}},
    {KEX_FLAT, YIELDS_TO_BIT, KEX_SMOOTH,
     {"flat render mode requested and smooth render mode requested (using smooth).",
      "flat normal output requested and smooth normal output requested (using smooth)."}},
    {KEX_COLOR, NEEDS_MATERIALS, 0,
     {"color render mode requested with no materials defined.",
      "color output requested with no colors (materials) defined."}},
    {KEX_MATERIAL, NEEDS_MATERIALS, 0,
     {"material render mode requested with no materials defined.",
      "material output requested with no materials defined."}},
    {KEX_COLOR, YIELDS_TO_BIT, KEX_MATERIAL,
     {"color and material render mode requested using only material mode.",
      "color and material output requested outputting only materials."}},
};

const char *const callers[3] = {"kexDraw", "kexWriteOBJ", "kexBuffers"};

bool fails(const KEXmodel *model, GLuint mode, const ModeCheck &c)
{
    switch (c.need) {
    case NEEDS_FACETNORMS:
        return model->facetnorms == nullptr;
    case NEEDS_NORMALS:
        return model->normals == nullptr;
    case NEEDS_TEXCOORDS:
        return model->texcoords == nullptr;
    case NEEDS_MATERIALS:
        return model->materials == nullptr;
    case YIELDS_TO_BIT:
        return (mode & c.other) != 0;
    }
    return false;
}

}  // namespace

GLuint kexCheckMode(const KEXmodel *model, GLuint mode, KexModeUse use)
{
    for (const ModeCheck &c : modeChecks) {
        if ((mode & c.bit) && fails(model, mode, c)) {
            printf("%s() warning: %s\n", callers[use], c.text[use == KEX_MODE_WRITE]);
            mode &= ~c.bit;
        }
    }
    return mode;
}
