/*
 * model_data.cpp --
 *
 *	The model's materials and groups as the data commands read them.
 */

#include "model_data.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

/* By kind, as kex.h orders the kinds. */
const char *const mapKindNames[KEX_MAP_COUNT] = {"Kd", "Ka", "Ks", "Ns", "d", "bump", "Ke", "disp"};

}  // namespace

const char *kexMapKindName(int kind)
{
    return kind >= 0 && kind < KEX_MAP_COUNT ? mapKindNames[kind] : "";
}

// The result points into the model's own info record, so it is not the caller's to free. The index
// is unsigned, so only the upper bound needs a check.
const KEXmaterialinfo *kexMaterialInfoAt(const KEXmodel *model, GLuint index)
{
    if (model == nullptr || model->info == nullptr || model->info->materials == nullptr
            || index >= model->info->nummaterials) {
        return nullptr;
    }
    return &model->info->materials[index];
}

double kexShortDecimal(GLfloat value)
{
    if (!isfinite(value)) {
        return static_cast<double>(value);
    }
    char text[32];
    // 16777216 fails at six digits (1.67772e+07) and at seven (1.677722e+07), and passes at eight.
    for (int digits = 6; digits < 9; digits++) {
        snprintf(text, sizeof(text), "%.*g", digits, static_cast<double>(value));
        if (strtof(text, nullptr) == value) {
            // Parsed again as a double, since the float would widen back to the long decimal.
            return strtod(text, nullptr);
        }
    }
    return static_cast<double>(value);
}
