/*
 * model_data.h --
 *
 *	What the commands that give a model's materials and groups as Tcl
 *	data read from it, without Tcl: the side record's entry of a
 *	material, the names of the map kinds, and floats as the short
 *	decimals a script expects to see.  Internal.
 */

#ifndef RUVEX_MODEL_DATA_H
#define RUVEX_MODEL_DATA_H

#include "kex.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The name kexMaterials gives a map kind ("Kd", "bump", "disp", ...). */
const char *kexMapKindName(int kind);

/* The side record's entry of material index, or NULL when the model
 * keeps none for it. */
const KEXmaterialinfo *kexMaterialInfoAt(const KEXmodel *model, GLuint index);

/* The shortest decimal that reads back as value in single precision
 * (0.8274509906768799 for 0.827451f is noise to a script). */
double kexShortDecimal(GLfloat value);

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_MODEL_DATA_H */
