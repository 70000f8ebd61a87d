/*
 * mtl_reader.h --
 *
 *	The Wavefront MTL material library reader, as the OBJ reader runs it
 *	on an mtllib line.  Internal; C++.
 */

#ifndef RUVEX_MTL_READER_H
#define RUVEX_MTL_READER_H

#include "kex.h"
#include "read_messages.h"

#include <string>

namespace kexobj {

/*
 * Reads the library name, found in the directory of model->pathname,
 * into model->materials: material 0 "default", then one per newmtl entry
 * in library order, each starting from the defaults.  Sets mtllibname
 * to name and replaces any materials read before.  A library that cannot
 * be read adds its message and leaves the model without materials.  Two
 * passes over the library (count, then fill); cost linear in its size.
 */
void readMTL(KEXmodel *model, const std::string &name, Messages &messages);

/* The colours and shininess a material has where its file leaves them
 * unsaid (kexImport's materials start from them too). */
void setMaterialDefaults(KEXmaterial *m);

/* The first material whose name is name, or -1. */
long findMaterialIndex(const KEXmodel *model, const char *name);

}  // namespace kexobj

#endif /* RUVEX_MTL_READER_H */
