/*
 * mtl_maps.cpp --
 *
 *	A map line is "keyword options file": the options are a fixed set of
 *	dash words with their arguments, and the file name is what remains,
 *	blanks and all, because exporters write names with blanks without
 *	quoting them.  Options are kept as text so the writer can give them
 *	back in the order they came.
 */

#include "mtl_maps.h"

#include "text_scan.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <vector>

namespace kexobj {

namespace {

struct MapKeyword {
    const char *word;
    int kind;
};

// Two words, map_Bump and bump, share one kind, so a kind does not tell which of them was read.
// mapKeyword gives map_Bump for both.
const MapKeyword mapKeywords[] = {
    {"map_Kd", KEX_MAP_KD}, {"map_Ka", KEX_MAP_KA}, {"map_Ks", KEX_MAP_KS},
    {"map_Ns", KEX_MAP_NS}, {"map_d", KEX_MAP_D},   {"map_Bump", KEX_MAP_BUMP},
    {"bump", KEX_MAP_BUMP}, {"map_Ke", KEX_MAP_KE}, {"disp", KEX_MAP_DISP},
};

/* What the writer writes, by kind. */
const char *const writtenKeywords[KEX_MAP_COUNT] = {
    "map_Kd", "map_Ka", "map_Ks", "map_Ns", "map_d", "map_Bump", "map_Ke", "disp",
};

/* The library's options and how many words follow each: at least min,
 * and up to max where they are numbers. */
struct MapOption {
    const char *name;
    int min, max;
};

const MapOption mapOptions[] = {
    {"-blendu", 1, 1}, {"-blendv", 1, 1}, {"-boost", 1, 1},  {"-mm", 1, 2},
    {"-o", 1, 3},      {"-s", 1, 3},      {"-t", 1, 3},      {"-texres", 1, 1},
    {"-clamp", 1, 1},  {"-bm", 1, 1},     {"-imfchan", 1, 1}, {"-type", 1, 1},
    {"-cc", 1, 1},
};

struct Word {
    const char *begin, *end;
};

// The number must fill the whole word: 2tex.png begins with a digit but is not a number, so it
// stays part of the file name.
bool isNumber(const Word &w)
{
    GLfloat value;
    size_t used = kexscan::scanFloat(w.begin, w.end, &value);
    return used != 0 && w.begin + used == w.end;
}

// Allocated with malloc because clearMap releases the strings with free. Null when memory runs
// out, which the caller has to check.
char *copyOf(const std::string &text)
{
    char *copy = static_cast<char *>(malloc(text.size() + 1));
    if (copy != nullptr) {
        memcpy(copy, text.c_str(), text.size() + 1);
    }
    return copy;
}

// The folder is joined on without a separator, so it must bring its own: ".\tex\a.png" in "lib/"
// gives "lib/tex/a.png". A leading "../" is kept.
std::string resolvedPath(const std::string &file, const std::string &folder)
{
    std::string path(file);
    for (char &c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    size_t start = 0;
    while (path.compare(start, 2, "./") == 0) {
        start += 2;
        // Extra slashes go too, or ".//a.png" would be left as "/a.png" and pass for an absolute
        // path.
        while (start < path.size() && path[start] == '/') {
            start++;
        }
    }
    path.erase(0, start);
    return !path.empty() && path[0] == '/' ? path : folder + path;
}

}  // namespace

int mapKindOf(const char *word, size_t length)
{
    for (const MapKeyword &k : mapKeywords) {
        // The lengths are compared first because word need not end in a null, and because a bare
        // prefix such as map_K would otherwise match map_Kd.
        if (strlen(k.word) == length && strncasecmp(k.word, word, length) == 0) {
            return k.kind;
        }
    }
    return -1;
}

// The kind indexes writtenKeywords directly, so that table must stay in the order of the KEX_MAP
// values. A kind out of range gives an empty string.
const char *mapKeyword(int kind)
{
    return kind >= 0 && kind < KEX_MAP_COUNT ? writtenKeywords[kind] : "";
}

bool readMapLine(const char *line, size_t length, const std::string &folder, KEXtexmap *map)
{
    const char *end = line + length;
    std::vector<Word> words;
    for (const char *p = kexscan::skipBlanks(line, end); p < end; p = kexscan::skipBlanks(p, end)) {
        const char *q = kexscan::skipWord(p, end);
        words.push_back(Word{p, q});
        p = q;
    }
    if (words.empty()) {
        return false;
    }

    std::string options;
    // The test for no words above has to come first, since size() - 1 would wrap round on an empty
    // list.
    size_t i = 0, last = words.size() - 1;
    while (i < last && words[i].begin[0] == '-') {
        const Word &name = words[i];
        // These limits stand for an option not in the table: no argument is required, and numbers
        // are taken for as long as they follow.
        int min = 0, max = 1 << 30;
        for (const MapOption &o : mapOptions) {
            if (strlen(o.name) == size_t(name.end - name.begin)
                    && strncmp(o.name, name.begin, size_t(name.end - name.begin)) == 0) {
                min = o.min;
                max = o.max;
                break;
            }
        }
        size_t taken = 0, next = i + 1;
        // Up to min, words are taken whatever they look like (the "on" of -clamp); from there to
        // max only numbers are. In "-s 2 2 brick wall.png" both 2s are taken and brick stops the
        // loop, leaving "brick wall.png" as the file. The bound on last outranks min, so "-clamp
        // on" names a file called "on".
        while (next < last && int(taken) < max && (int(taken) < min || isNumber(words[next]))) {
            taken++;
            next++;
        }
        for (size_t k = i; k < next; k++) {
            if (!options.empty()) {
                options += ' ';
            }
            options.append(words[k].begin, words[k].end);
        }
        i = next;
    }
    // Both pointers lie in the caller's line, so the span between them keeps runs of blanks as
    // written.
    std::string file(words[i].begin, words[last].end);

    // All three copies are made before the old strings are released, so a failure leaves the map
    // as it was.
    char *copies[3] = {copyOf(file), copyOf(resolvedPath(file, folder)), copyOf(options)};
    if (copies[0] == nullptr || copies[1] == nullptr || copies[2] == nullptr) {
        for (char *c : copies) {
            free(c);
        }
        return false;
    }
    // Frees what an earlier line of the same kind stored, so the last such line wins. The map's
    // pointers must therefore be null or owned on entry.
    clearMap(map);
    map->file = copies[0];
    map->path = copies[1];
    map->options = copies[2];
    return true;
}

void clearMap(KEXtexmap *map)
{
    free(map->file);
    free(map->path);
    free(map->options);
    // Null pointers make a second clearMap harmless, as free ignores them.
    map->file = map->path = map->options = nullptr;
}

void freeMaterialInfo(KEXmodel *model)
{
    KEXmodelinfo *info = model->info;
    if (info == nullptr) {
        return;
    }
    if (info->materials != nullptr) {
        for (GLuint i = 0; i < info->nummaterials; i++) {
            for (KEXtexmap &map : info->materials[i].maps) {
                clearMap(&map);
            }
        }
        free(info->materials);
    }
    // Pointer and count are reset together so that a later call finds nothing to free.
    info->materials = nullptr;
    info->nummaterials = 0;
}

bool resetMaterialInfo(KEXmodel *model, GLuint count)
{
    if (model->info == nullptr) {
        model->info = static_cast<KEXmodelinfo *>(calloc(1, sizeof(KEXmodelinfo)));
        if (model->info == nullptr) {
            return false;
        }
    }
    freeMaterialInfo(model);
    // Zeroed memory gives every map null strings, which readMapLine and freeMaterialInfo rely on
    // when they call clearMap.
    KEXmaterialinfo *materials = static_cast<KEXmaterialinfo *>(calloc(count, sizeof(KEXmaterialinfo)));
    if (materials == nullptr) {
        return false;
    }
    // An illum line may itself say 0, so the zero from calloc could not mark a material without
    // one.
    for (GLuint i = 0; i < count; i++) {
        materials[i].illum = -1;
    }
    model->info->materials = materials;
    model->info->nummaterials = count;
    return true;
}

}  // namespace kexobj
