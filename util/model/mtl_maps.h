/*
 * mtl_maps.h --
 *
 *	Texture map lines of a material library and the materials' side
 *	record (kex.h's KEXmodelinfo) that holds them.  Internal; C++.
 */

#ifndef RUVEX_MTL_MAPS_H
#define RUVEX_MTL_MAPS_H

#include "kex.h"

#include <stddef.h>

#include <string>

namespace kexobj {

/* The map kind a library keyword names (map_Kd, bump, disp, ...; case
 * ignored), or -1 when it names none. */
int mapKindOf(const char *word, size_t length);

/* The keyword the writer writes for a map kind. */
const char *mapKeyword(int kind);

/*
 * Reads the words after a map keyword, line[0 .. length): the options
 * first (each known option with its arguments, an unknown one with the
 * numbers after it), then the file name, which is the rest of the line
 * with its outer blanks removed, inner blanks kept.  The last word is
 * never taken for an option, so every line with words names a file.
 * Fills *map with owned copies: options joined by single blanks, the
 * file as written, and the path: the file with '\' taken as '/' and
 * leading "./" dropped, prefixed by folder unless absolute.  False (map
 * untouched) for a line without words or when memory runs out.
 */
bool readMapLine(const char *line, size_t length, const std::string &folder, KEXtexmap *map);

/* Frees the three strings of a map and sets them to NULL. */
void clearMap(KEXtexmap *map);

/*
 * Gives the model a side record with count material entries (illum -1,
 * no maps), replacing the entries of a library read before.  False when
 * memory runs out; the model then has no material entries.
 */
bool resetMaterialInfo(KEXmodel *model, GLuint count);

/* The side record's entries, with their maps, freed; the record stays. */
void freeMaterialInfo(KEXmodel *model);

}  // namespace kexobj

#endif /* RUVEX_MTL_MAPS_H */
