/*
 * model_blocks.cpp --
 *
 *	The registry's view of models and records (model_blocks.h).  An
 *	array's size is what its allocation holds (malloc_usable_size), not
 *	what its count says: a count a script set opens nothing past it.
 */

#include "model_blocks.h"

#include "arcball.h"
#include "block_registry.h"
#include "random.h"
#include "swatch.h"

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace {

// Type tags under which blocks are registered. isTag compares them by content with strcmp, and
// ruvexRecordsDefine ties each one to a record size, so registering and looking up must use the
// same spelling.
const char modelTag[] = "_p__KEXmodel";
const char groupTag[] = "_p__KEXgroup";
const char materialTag[] = "_p__KEXmaterial";
const char triangleTag[] = "_p__KEXtriangle";

// One block found by walking a model's fields. It owns nothing: start points into the model's data
// and tag at a constant string.
struct Reached {
    const void *start;
    size_t size;
    const char *tag;
};

// Null fields are skipped. Anything else must be the start of a malloc allocation, because
// malloc_usable_size accepts nothing else; the size it gives may be larger than what was asked
// for.
void reach(std::vector<Reached> &out, const void *start, const char *tag)
{
    if (start) {
        out.push_back({start, malloc_usable_size(const_cast<void *>(start)), tag});
    }
}

/* Every block the model reaches through its fields. */
std::vector<Reached> reached(const KEXmodel *m)
{
    std::vector<Reached> out;
    reach(out, m->vertices, "_p_float");
    reach(out, m->normals, "_p_float");
    reach(out, m->texcoords, "_p_float");
    reach(out, m->facetnorms, "_p_float");
    reach(out, m->triangles, triangleTag);
    reach(out, m->materials, materialTag);
    std::unordered_set<const void *> seen;
    // The insert into seen ends the walk at the first group met twice, so a circular list still
    // terminates and lists each group once.
    for (const KEXgroup *g = m->groups; g && seen.insert(g).second; g = g->next) {
        out.push_back({g, sizeof(KEXgroup), groupTag});
        reach(out, g->triangles, "_p_unsigned_int");
    }
    return out;
}

// True only when start is the exact beginning of a registered block. An address inside a block can
// be found too, which is why b.start is compared before the tag.
bool isTag(const void *start, const char *tag)
{
    RuvexBlockInfo b;
    return ruvexBlockFind(start, &b) && b.start == reinterpret_cast<uintptr_t>(start)
        && std::strcmp(b.tag, tag) == 0;
}

// Leaves the message and a RUVEX POINTER code in interp. The result is always TCL_ERROR, so
// callers can return it directly.
int ownedError(Tcl_Interp *interp, const char *reason, const char *command, const char *type,
               int argnum, const char *code)
{
    Tcl_ResetResult(interp);
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s in method '%s', argument %d of type '%s'", reason,
                                           command, argnum, type));
    Tcl_SetErrorCode(interp, "RUVEX", "POINTER", code, (char *) nullptr);
    return TCL_ERROR;
}

}  // namespace

extern "C" {

void ruvexRecordsDefine(void)
{
    /* A model's and a material's numbers may be viewed; a group holds none. */
    ruvexBlockDefineRecord(modelTag, sizeof(KEXmodel), offsetof(KEXmodel, position),
                           offsetof(KEXmodel, position) + sizeof(((KEXmodel *) 0)->position));
    // The two zeros give an empty range, whereas the model's range covers just its position field
    // and the material's runs from diffuse to the end of the record.
    ruvexBlockDefineRecord(groupTag, sizeof(KEXgroup), 0, 0);
    ruvexBlockDefineRecord(materialTag, sizeof(KEXmaterial), offsetof(KEXmaterial, diffuse),
                           sizeof(KEXmaterial));
    /* Records of numbers alone: their fields are arrays scripts index. */
    ruvexBlockDefineRecord(triangleTag, sizeof(KEXtriangle), 0, sizeof(KEXtriangle));
    ruvexBlockDefineRecord("_p_arcBallStruct", sizeof(ArcBallStruct), 0, sizeof(ArcBallStruct));
    ruvexBlockDefineRecord("_p_swatchStruct", sizeof(SwatchStruct), 0, sizeof(SwatchStruct));
    ruvexBlockDefineRecord("_p_randomGenStruct", sizeof(RandomGenStruct), 0,
                           sizeof(RandomGenStruct));
}

// Registers the record without an owner, which ruvexRecordForget and ruvexCheckRecordDelete later
// require. Null is ignored.
void ruvexRecordAdd(const void *record, size_t size, const char *tag)
{
    if (record) {
        ruvexBlockAdd(record, size, tag, nullptr);
    }
}

// Returns 1 only if record is the exact start of a registered block that nobody owns. Null,
// unknown, interior and owned addresses return 0 and leave the registry as it was.
int ruvexRecordForget(const void *record)
{
    RuvexBlockInfo b;
    if (!record || !ruvexBlockFind(record, &b) || b.start != reinterpret_cast<uintptr_t>(record)
            || b.owner != 0) {
        return 0;
    }
    // Release comes first, while the registry still has the entry that Remove takes out.
    ruvexBlockRelease(record);
    ruvexBlockRemove(record);
    return 1;
}

// The blocks the model reaches are registered only if the model itself was accepted, since they
// are entered with it as their owner.
void ruvexModelAdd(KEXmodel *model)
{
    if (model && ruvexBlockAdd(model, sizeof(KEXmodel), modelTag, nullptr) == RUVEX_BLOCK_OK) {
        ruvexModelSync(model, 0);
        /* What the library made agrees with itself. */
        ruvexBlockClean(model);
    }
}

// Brings the registry's children of the model in line with its present fields. If it had A and B
// and now reaches B and C, A is dropped and B and C are added with their current sizes. A nonzero
// released keeps A registered without an owner; zero removes it. A model that is not registered
// under modelTag is left alone.
void ruvexModelSync(KEXmodel *model, int released)
{
    if (!model || !isTag(model, modelTag)) {
        return;
    }
    std::vector<Reached> now = reached(model);
    std::unordered_set<uintptr_t> starts;
    for (const Reached &r : now) {
        starts.insert(reinterpret_cast<uintptr_t>(r.start));
    }
    // The first call only asks for the number of children, the second fills the vector. The resize
    // keeps the smaller of the reported and the allocated count.
    size_t n = ruvexBlockChildren(model, nullptr, 0);
    std::vector<uintptr_t> before(n);
    n = ruvexBlockChildren(model, before.data(), before.size());
    before.resize(std::min(n, before.size()));
    for (uintptr_t start : before) {
        if (starts.count(start) == 0) {
            const void *p = reinterpret_cast<const void *>(start);
            if (released) {
                ruvexBlockAdopt(p, nullptr);
            } else {
                ruvexBlockRemove(p);
            }
        }
    }
    for (const Reached &r : now) {
        ruvexBlockAdd(r.start, r.size, r.tag, model);
    }
}

void ruvexModelForget(KEXmodel *model)
{
    if (model) {
        ruvexBlockRemove(model);
    }
}

// Stores value in a pointer field and moves ownership along with it. All refusals come before the
// write, so on TCL_ERROR the field and the ownership are unchanged. A null value clears the field.
int ruvexStorePointerField(Tcl_Interp *interp, void *record, void **field, void *value,
                           const char *command, const char *type)
{
    RuvexBlockInfo self, b;
    uintptr_t root;

    if (*field == value) {
        return TCL_OK;
    }
    // Ownership is kept at the top of the tree: for a group owned by a model, root is the model,
    // not the group. An unowned record is its own root, and an unregistered one falls back to its
    // plain address.
    root = ruvexBlockFind(record, &self) ? (self.owner ? self.owner : self.start)
                                         : reinterpret_cast<uintptr_t>(record);
    if (value) {
        if (!ruvexBlockFind(value, &b)) {
            /* Taken on trust (ruvexPointerChecks off): stored as before. */
            *field = value;
            return TCL_OK;
        }
        if (b.start != reinterpret_cast<uintptr_t>(value)) {
            return ownedError(interp, "pointer inside a block, not at its start,", command, type,
                              2, "RANGE");
        }
        // A block has one owner at most, so a value that already has one is refused, even if that
        // owner is this same root. Storing the root inside itself would make it its own owner.
        if (b.owner != 0 || b.start == root) {
            return ownedError(interp, "block owned by another, freed with it,", command, type,
                              2, "OWNED");
        }
    }
    void *old = *field;
    *field = value;
    // Only a registered root can adopt; under an unregistered record the value stays without an
    // owner.
    if (value && ruvexBlockFind(reinterpret_cast<void *>(root), &self)) {
        ruvexBlockAdopt(value, reinterpret_cast<void *>(root));
    }
    // This has to follow the write, because the sync reads the model's fields afresh. Passing 1
    // keeps a displaced block registered as unowned, and one that another field still reaches
    // stays with the model. Other roots have no such walk, so the old block is let go directly.
    if (isTag(reinterpret_cast<void *>(root), modelTag)) {
        ruvexModelSync(reinterpret_cast<KEXmodel *>(root), 1);
    } else if (old && ruvexBlockFind(old, &b) && b.owner == root) {
        ruvexBlockAdopt(old, nullptr);
    }
    return TCL_OK;
}

namespace {

/* Elements of size bytes an array's allocation holds; 0 for none. */
unsigned long long capacity(const void *array, size_t size)
{
    // The division rounds down: 56 usable bytes hold 14 four-byte floats, and 58 bytes hold 14 as
    // well.
    return array ? malloc_usable_size(const_cast<void *>(array)) / size : 0;
}

// Touching the model marks it for checking again, because ruvexModelCheck has already cleared that
// mark; otherwise the next command would pass unchecked. Always returns true, for fieldsDisagree
// to hand on.
bool disagree(Tcl_Interp *interp, const char *command, KEXmodel *model, const char *what)
{
    ruvexBlockTouch(model);
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s() failed: the model's fields disagree: %s", command,
                                           what));
    Tcl_SetErrorCode(interp, "RUVEX", "MODEL", "FIELDS", (char *) nullptr);
    return true;
}

/*
 * The commands that check every index themselves (drawing skips what
 * names nothing, the writers refuse it) or read none: for them only the
 * counts are held against the allocations.
 */
bool checksIndices(const char *command)
{
    static const char *const own[] = {
        "kexDraw", "kexList", "kexWriteOBJ", "kexWriteSAB", "kexWritePOF", "kexReverseWinding",
        "kexUnitize", "kexScale", "kexDimensions", "kexHaveFacetNormals", "kexHaveVertexNormals",
        "kexHaveTexCoords", "kexHaveMaterials", "kexFindGroup", "kexFindGroupName", "kexAddGroup",
        "kexBuffers", nullptr};
    for (int i = 0; own[i]; i++) {
        if (std::strcmp(command, own[i]) == 0) {
            return true;
        }
    }
    return false;
}

/* The first disagreement of the model's fields, as a message; false if none. */
bool fieldsDisagree(Tcl_Interp *interp, const char *command, KEXmodel *m)
{
    const bool indices = !checksIndices(command);
    char what[200];
    struct Array {
        const char *name;
        const void *array;
        unsigned long long needed, size;
    } arrays[] = {
        {"vertices", m->vertices, m->numvertices ? 3ull * (m->numvertices + 1ull) : 0, sizeof(GLfloat)},
        {"normals", m->normals, m->numnormals ? 3ull * (m->numnormals + 1ull) : 0, sizeof(GLfloat)},
        {"texcoords", m->texcoords, m->numtexcoords ? 2ull * (m->numtexcoords + 1ull) : 0,
         sizeof(GLfloat)},
        {"facetnorms", m->facetnorms, m->numfacetnorms ? 3ull * (m->numfacetnorms + 1ull) : 0,
         sizeof(GLfloat)},
        {"triangles", m->triangles, m->numtriangles, sizeof(KEXtriangle)},
        {"materials", m->materials, m->materials ? m->nummaterials : 0, sizeof(KEXmaterial)},
    };
    // Vertex-like arrays count from 1, so their needed size includes an unused slot 0: 10 vertices
    // need 3 * 11 = 33 floats. The ull constants keep a huge count from wrapping in 32 bits. A
    // null array holds 0 elements, so it passes only when nothing is needed.
    for (const Array &a : arrays) {
        if (a.needed > capacity(a.array, a.size)) {
            std::snprintf(what, sizeof(what), "%s holds %llu elements, its count needs %llu", a.name,
                          capacity(a.array, a.size), a.needed);
            return disagree(interp, command, m, what);
        }
    }
    // Reading triangles[t] relies on the size check above having passed. An index equal to its
    // count is valid in these arrays: with 10 vertices, 10 passes and 11 is refused.
    for (GLuint t = 0; indices && t < m->numtriangles; t++) {
        const KEXtriangle &tri = m->triangles[t];
        for (int c = 0; c < 3; c++) {
            if (tri.vindices[c] > m->numvertices || tri.nindices[c] > m->numnormals
                    || tri.tindices[c] > m->numtexcoords) {
                std::snprintf(what, sizeof(what), "triangle %u names a vertex, normal or texture "
                              "coordinate beyond its count", t);
                return disagree(interp, command, m, what);
            }
        }
        if (tri.findex > m->numfacetnorms) {
            std::snprintf(what, sizeof(what), "triangle %u names a facet normal beyond its count", t);
            return disagree(interp, command, m, what);
        }
    }
    std::unordered_set<const KEXgroup *> seen;
    // Unlike the walk in reached, which stops quietly, a repeated group is reported here as an
    // error.
    for (const KEXgroup *g = m->groups; g; g = g->next) {
        if (!seen.insert(g).second) {
            return disagree(interp, command, m, "the groups' list runs in a circle");
        }
        // This must come before the loop below, which reads g->triangles up to that count.
        if (g->numtriangles > capacity(g->triangles, sizeof(GLuint))) {
            std::snprintf(what, sizeof(what), "group \"%s\" lists more triangles than it holds",
                          g->name ? g->name : "");
            return disagree(interp, command, m, what);
        }
        for (GLuint k = 0; indices && k < g->numtriangles; k++) {
            // Triangles count from 0, hence >= here: of 12 triangles, 11 is the last valid number.
            if (g->triangles[k] >= m->numtriangles) {
                std::snprintf(what, sizeof(what), "group \"%s\" names triangle %u of %u",
                              g->name ? g->name : "", g->triangles[k], m->numtriangles);
                return disagree(interp, command, m, what);
            }
        }
        if (indices && m->materials && g->material >= m->nummaterials && m->nummaterials > 0) {
            std::snprintf(what, sizeof(what), "group \"%s\" names material %u of %u",
                          g->name ? g->name : "", g->material, m->nummaterials);
            return disagree(interp, command, m, what);
        }
    }
    return false;
}

}  // namespace

// The fields are examined only when ruvexBlockClean reports the model as touched. That call also
// clears the mark, so an unchanged model is not walked again for every command.
int ruvexModelCheck(Tcl_Interp *interp, KEXmodel *model, const char *command)
{
    if (!model || !ruvexBlockClean(model)) {
        return TCL_OK;
    }
    return fieldsDisagree(interp, command, model) ? TCL_ERROR : TCL_OK;
}

// Only ever lowers the count: 500 materials in an allocation with room for 3 becomes 3. A null
// array or a count that fits is left as it is.
void ruvexModelRepairForDelete(KEXmodel *model)
{
    if (model && model->materials && model->nummaterials > capacity(model->materials, sizeof(KEXmaterial))) {
        model->nummaterials = static_cast<GLuint>(capacity(model->materials, sizeof(KEXmaterial)));
    }
}

int ruvexCheckRecordDelete(Tcl_Interp *interp, const void *record, const char *command,
                           const char *type)
{
    RuvexBlockInfo b;
    if (!record || !ruvexBlockFind(record, &b)) {
        return TCL_OK;
    }
    // Ownership is tested first, so an address inside an owned block is reported as OWNED rather
    // than RANGE. Null and unregistered records have already been let through above.
    if (b.owner != 0) {
        return ownedError(interp, "block owned by another, freed with it,", command, type, 1,
                          "OWNED");
    }
    if (b.start != reinterpret_cast<uintptr_t>(record)) {
        return ownedError(interp, "pointer inside a block, not at its start,", command, type, 1,
                          "RANGE");
    }
    return TCL_OK;
}

}  // extern "C"
