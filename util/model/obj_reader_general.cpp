/*
 * obj_reader_general.cpp --
 *
 *	The OBJ reader's reference reading: two passes of words and scans
 *	over the whole text.  The first counts every kind of entry, creates
 *	the groups and reads the material library; the second fills arrays
 *	allocated once at their final size.  Numbers skip line ends before
 *	them, so a line short of numbers takes them from the next; when that
 *	makes the second pass meet more than the first counted, the file is
 *	refused rather than read past its arrays.  Every face index is
 *	resolved and checked before it is stored.
 */

#include "obj_reader_internal.h"

#include "file_text.h"
#include "mtl_reader.h"
#include "obj_face.h"
#include "text_scan.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace kexobj {

namespace {

using kexscan::Scanner;

// Owns the model while it is being built, so that every early return of read() deletes it. After
// release() the pointer is null and the destructor hands that null to kexDeleteModel().
struct ModelGuard {
    KEXmodel *model;
    ~ModelGuard() { kexDeleteModel(model); }
    KEXmodel *release()
    {
        KEXmodel *m = model;
        model = nullptr;
        return m;
    }
};

/* The group name of a g line: the rest of the line without its line end. */
std::string groupName(Scanner &s)
{
    const char *start;
    size_t length;
    s.restOfLine(start, length);
    // restOfLine() may include the newline, so it goes first; only then can a '\r' from a "\r\n"
    // ending be the last character. A last line without a newline passes through unchanged, and
    // blanks are kept as part of the name.
    if (length > 0 && start[length - 1] == '\n') {
        length--;
    }
    if (length > 0 && start[length - 1] == '\r') {
        length--;
    }
    return std::string(start, length);
}

// Second letter of a keyword, '\0' for a one-letter one. The word ends by its length, so word[1]
// of a lone v would be whatever follows it in the text. Only this letter is looked at: "vn" and
// "vnx" both count as normals.
inline char secondOf(const char *word, size_t length)
{
    return length > 1 ? word[1] : '\0';
}

// Runs both passes over one Scanner. The first leaves counts in the model and its groups,
// allocate() turns them into array sizes and per-group limits, and the second fills up to those
// limits. The entry counters start at zero and are not reset, so a reader serves for one read.
class GeneralReader {
public:
    GeneralReader(const char *filename, const FileText &file, Messages &sink)
        : path(filename), text(file), messages(sink), s(file.begin(), file.end()) {}

    KEXmodel *read()
    {
        ModelGuard guard{kexNewModel(path)};
        model = guard.model;
        groups = GroupTable(model);
        if (model == nullptr) {
            outOfMemory();
            return nullptr;
        }
        // The order is fixed: arrays need the first pass's counts, and the second pass needs the
        // arrays. Whichever step fails has already put its message in the sink.
        if (!firstPass() || !allocate() || !secondPass()) {
            return nullptr;
        }
        return guard.release();
    }

private:
    bool firstPass()
    {
        // Faces before the first g line belong to this group, which the second pass looks up again
        // by the same name.
        KEXgroup *group = groups.add("default");
        unsigned long long vertices = 0, normals = 0, texcoords = 0, triangles = 0;
        const char *w;
        size_t n;

        if (group == nullptr) {
            return outOfMemory();
        }
        while (s.word(w, n)) {
            switch (w[0]) {
            case 'v':
                switch (secondOf(w, n)) {
                case '\0': vertices++; break;
                case 'n': normals++; break;
                case 't': texcoords++; break;
                default: return unknownToken(w, n);
                }
                s.skipLine();
                break;
            case 'f': {
                size_t offset = s.wordOffset();
                FaceForm form;
                // The line is not skipped afterwards: scanning resumes where the references stop,
                // in both passes alike, so whatever follows them is read as the next keyword.
                gatherFace(form);
                size_t count = refs.size();
                if (count < 3) {
                    return fail(offset, "face with fewer than three vertices");
                }
                // A face of n references makes a fan of n - 2 triangles, so 5 references give 3.
                // The total never exceeds maxEntries, so the subtraction cannot wrap, and each
                // group's 32-bit count, being part of that total, cannot overflow.
                if (count - 2 > maxEntries - triangles) {
                    return fail(offset, "too many triangles");
                }
                triangles += count - 2;
                group->numtriangles += static_cast<GLuint>(count - 2);
                break;
            }
            case 'g':
                // A name seen before gives back its existing group, whose count then goes on
                // growing.
                group = groups.add(groupName(s));
                if (group == nullptr) {
                    return outOfMemory();
                }
                break;
            case 'm':
                // Libraries are read in this pass so that the materials are there when the second
                // pass looks up names; that pass skips these lines.
                readMTL(model, s.firstWordOfLine(), messages);
                break;
            default:
                s.skipLine();
                break;
            }
        }
        // Checked while the counts are still 64 bits wide, since the casts below would cut a
        // larger one short. The limit also leaves room for count + 1 in a GLuint.
        if (vertices > maxEntries || normals > maxEntries || texcoords > maxEntries) {
            return fail(s.wordOffset(), "too many entries");
        }
        model->numvertices = static_cast<GLuint>(vertices);
        model->numnormals = static_cast<GLuint>(normals);
        model->numtexcoords = static_cast<GLuint>(texcoords);
        model->numtriangles = static_cast<GLuint>(triangles);
        return true;
    }

    /* All references of a face, in the form of its first. */
    void gatherFace(FaceForm &form)
    {
        const char *first = kexscan::skipBlanks(s.position(), s.end());
        if (first < s.end()) {
            s.noteWord(first);
        }
        FaceScan scan;
        refs.clear();
        readFace(s.position(), s.end(), scan, [this](const FaceRef &ref) { refs.push_back(ref); });
        // Moves the scanner past what readFace() took, which it read directly from the text.
        s.moveTo(scan.stop);
        form = scan.form;
    }

    // Must follow the first pass directly: allocateArrays() sizes each group's list from
    // numtriangles, which is then saved as the group's capacity and set to zero to serve as the
    // fill position.
    bool allocate()
    {
        if (!allocateArrays(model)) {
            return outOfMemory();
        }
        for (KEXgroup *g = model->groups; g != nullptr; g = g->next) {
            capacity[g] = g->numtriangles;
            g->numtriangles = 0;
        }
        s.rewind();
        return true;
    }

    bool secondPass()
    {
        group = groups.find("default");
        room = capacity[group];
        // The material in force carries over from group to group: a g line gives it to the group
        // it opens, and a u line changes it for the current group as well. A group opened more
        // than once keeps the last one set.
        GLuint material = 0;
        const char *w;
        size_t n;

        while (s.word(w, n)) {
            switch (w[0]) {
            case 'v': {
                bool placed;
                switch (secondOf(w, n)) {
                case '\0':
                    // The rest of the line is not skipped, unlike in the first pass. With "v 1 2"
                    // followed by "3 v 4 5 6", the first pass counts one vertex; here the 3
                    // completes it, the second v becomes a keyword, and readEntry() finds no room.
                    placed = readEntry(model->vertices, vertices, model->numvertices, 3);
                    break;
                case 'n':
                    placed = readEntry(model->normals, normals, model->numnormals, 3);
                    break;
                case 't':
                    placed = readEntry(model->texcoords, texcoords, model->numtexcoords, 2);
                    break;
                default:
                    return unknownToken(w, n);
                }
                if (!placed) {
                    return runOn();
                }
                break;
            }
            case 'f':
                if (!fillFace()) {
                    return false;
                }
                break;
            case 'g': {
                // Looked up, not added: a name the first pass did not create has no list and no
                // capacity.
                KEXgroup *found = groups.find(groupName(s));
                if (found == nullptr) {
                    return runOn();
                }
                group = found;
                room = capacity[group];
                group->material = material;
                break;
            }
            case 'u': {
                std::string name = s.firstWordOfLine();
                long found = findMaterialIndex(model, name.c_str());
                if (found < 0) {
                    messages.add(stdout, "kexFindMaterial():  can't find material \"%s\".\n", name.c_str());
                    // An unknown material is reported but does not end the read; the group gets
                    // material 0.
                    found = 0;
                }
                material = static_cast<GLuint>(found);
                group->material = material;
                break;
            }
            default:
                s.skipLine();
                break;
            }
        }
        // Falling short is refused too, since entries counted but not filled would stay in the
        // model as zeros.
        if (vertices != model->numvertices || normals != model->numnormals
                || texcoords != model->numtexcoords || triangle != model->numtriangles) {
            return runOn();
        }
        for (const KEXgroup *g = model->groups; g != nullptr; g = g->next) {
            if (g->numtriangles != capacity[g]) {
                return runOn();
            }
        }
        return true;
    }

    /* Store one corner, every index resolved and checked. */
    bool corner(const FaceRef &ref, FaceForm form, GLuint out[3], size_t offset)
    {
        // A negative index counts back from the entries read so far: with 8 vertices read, -1
        // gives -1 + 8 + 1 = 8. A positive one may name an entry further on in the file, as it is
        // checked against the total. Zero is refused.
        if (!resolveIndex(ref.v, vertices, model->numvertices, &out[0])) {
            return badIndex(offset, "vertex", ref.v);
        }
        if (hasTexture(form) && !resolveIndex(ref.t, texcoords, model->numtexcoords, &out[1])) {
            return badIndex(offset, "texture coordinate", ref.t);
        }
        if (hasNormal(form) && !resolveIndex(ref.n, normals, model->numnormals, &out[2])) {
            return badIndex(offset, "normal", ref.n);
        }
        return true;
    }

    bool addTriangle(const GLuint c0[3], const GLuint c1[3], const GLuint c2[3], FaceForm form)
    {
        // Tested before anything is written, against both the model's total and the current
        // group's share, because a face may turn up in a group that did not count it.
        if (triangle == model->numtriangles || group->numtriangles == room) {
            return runOn();
        }
        KEXtriangle *t = &model->triangles[triangle];
        const GLuint *corners[3] = {c0, c1, c2};
        for (int c = 0; c < 3; c++) {
            t->vindices[c] = corners[c][0];
            // Indices the form lacks are left at the zeros the array was allocated with.
            if (hasTexture(form)) {
                t->tindices[c] = corners[c][1];
            }
            if (hasNormal(form)) {
                t->nindices[c] = corners[c][2];
            }
        }
        // The group's list holds positions in the model's triangle array, not copies; both
        // counters move on together.
        group->triangles[group->numtriangles++] = triangle++;
        return true;
    }

    bool fillFace()
    {
        // Taken before gatherFace(), which notes a word of its own, so that messages about this
        // face point at its keyword.
        size_t offset = s.wordOffset();
        FaceForm form = FORM_V;
        GLuint c0[3] = {0, 0, 0}, c1[3] = {0, 0, 0}, c2[3] = {0, 0, 0};

        gatherFace(form);
        if (refs.size() < 3) {
            return fail(offset, "face with fewer than three vertices");
        }
        if (!corner(refs[0], form, c0, offset) || !corner(refs[1], form, c1, offset)) {
            return false;
        }
        // A fan around the first corner: references a b c d give the triangles a b c and a c d.
        // From the second triangle on, the previous last corner becomes the middle one.
        for (size_t r = 2; r < refs.size(); r++) {
            if (r > 2) {
                memcpy(c1, c2, sizeof(c1));
            }
            if (!corner(refs[r], form, c2, offset) || !addTriangle(c0, c1, c2, form)) {
                return false;
            }
        }
        return true;
    }

    /*
     * The next entry of an array of count + 1 entries of width numbers,
     * number by number until one does not scan (the rest keep their
     * zeros).  False when the first pass counted no room for it.
     */
    bool readEntry(GLfloat *array, GLuint &filled, GLuint count, int width)
    {
        if (filled == count) {
            return false;
        }
        // Entries are numbered from 1 as in the file, so the counter goes up first and entry 0 is
        // never filled: the first vertex lands in array[3] to array[5]. The product is taken in
        // size_t because three times a large count exceeds 32 bits.
        GLfloat *entry = &array[size_t(width) * ++filled];
        for (int i = 0; i < width && s.scanFloat(&entry[i]); i++) {
        }
        return true;
    }

    bool badIndex(size_t offset, const char *kind, int written)
    {
        // Shows the index as written in the file, so a relative one appears with its minus sign.
        messages.add(stderr, "kexReadOBJ() failed: \"%s\", line %lu: %s index %d out of range.\n", path,
                     kexscan::lineOf(text.begin(), offset), kind, written);
        return false;
    }

    bool fail(size_t offset, const char *what)
    {
        // The line number is worked out from the offset only when something fails, so the passes
        // keep no line count.
        messages.add(stderr, "kexReadOBJ() failed: \"%s\", line %lu: %s.\n", path,
                     kexscan::lineOf(text.begin(), offset), what);
        return false;
    }

    /* The second pass met more than the first counted: a line's numbers
     * ran on into the next line and swallowed part of it. */
    bool runOn()
    {
        return fail(s.wordOffset(), "numbers run on from the line before");
    }

    bool unknownToken(const char *w, size_t n)
    {
        // The precision limits the output to the word's length, as the text goes on after it.
        messages.add(stdout, "kexFirstPass(): Unknown token \"%.*s\".\n", static_cast<int>(n), w);
        return false;
    }

    bool outOfMemory()
    {
        messages.add(stderr, "kexReadOBJ() failed: out of memory reading \"%s\".\n", path);
        return false;
    }

    const char *path;
    const FileText &text;
    Messages &messages;
    Scanner s;
    // Borrowed: the guard in read() owns it.
    KEXmodel *model = nullptr;
    GroupTable groups{nullptr};
    // Triangles the first pass counted for each group, the limit for its list in the second.
    std::unordered_map<const KEXgroup *, GLuint> capacity;
    KEXgroup *group = nullptr;
    // The current group's capacity, to be set again whenever group changes in the second pass.
    GLuint room = 0;
    // Entries filled so far. For the first three this is also the number of the last entry, while
    // triangle is the position of the next one, counted from 0.
    GLuint vertices = 0, normals = 0, texcoords = 0, triangle = 0;
    std::vector<FaceRef> refs; /* the current face's references, reused */
};

}  // namespace

KEXmodel *readOBJGeneral(const char *path, const FileText &text, Messages &messages)
{
    GeneralReader reader(path, text, messages);
    return reader.read();
}

}  // namespace kexobj
