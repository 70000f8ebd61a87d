/*
 * block_registry.h --
 *
 *	The registry of live blocks: every block of memory that ruvex hands
 *	to scripts as a pointer string, with its start, size, type tag and
 *	owner.  Pointer arguments are checked against it, so a freed, forged
 *	or too short pointer is an error instead of a crash.
 *
 *	There is one registry per process, shared by every ruvex package
 *	although none links another: the first package to load publishes its
 *	table of functions (RuvexBlockTable) through Tcl's process-wide table
 *	of object types, under a name no script can reach; every later one
 *	finds it there and uses it (block_join.cpp).  The table lives in the
 *	library that made it, which is never unloaded (no package has an
 *	unload entry).  Every function of the table takes the registry's
 *	mutex, so interpreters on several threads may use it at once; a block
 *	one thread frees while another thread works on it is not guarded (as
 *	Tcl does not guard a channel shared that way).
 *
 *	Blocks never overlap.  An owner is the start of another block (a
 *	model owns its arrays and groups), or null for the script; an owner
 *	is always owned by the script itself, so ownership is one level deep.
 *	A tag is a type tag as pointer strings carry it ("_p_float").
 *	Records that hold pointers (a model, a group, a material) are defined
 *	first with ruvexBlockDefineRecord: their blocks are reached only
 *	through their own tag, except for the bytes of their number arrays.
 *
 *	Internal to the packages; native extensions use ruvex_blocks.h.
 */

#ifndef RUVEX_BLOCK_REGISTRY_H
#define RUVEX_BLOCK_REGISTRY_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct RuvexBlockInfo {
    uintptr_t start;
    uintptr_t size;         /* bytes */
    const char *tag;        /* the registry's copy, valid for the process */
    uintptr_t owner;        /* start of the owning block, 0 for the script */
    uintptr_t recordSize;   /* for a defined record: bytes per record, else 0 */
    uintptr_t dataLo;       /* bytes lo .. hi of each record may be read as numbers */
    uintptr_t dataHi;
} RuvexBlockInfo;

/* What the add and adopt functions answer. */
enum {
    RUVEX_BLOCK_OK = 0,
    RUVEX_BLOCK_OVERLAP = 1,     /* another block covers some of these bytes */
    RUVEX_BLOCK_NO_OWNER = 2,    /* the owner is no block, or not the script's */
    RUVEX_BLOCK_NO_MEMORY = 3,
    RUVEX_BLOCK_UNKNOWN = 4      /* no block starts there */
};

typedef struct RuvexBlockTable RuvexBlockTable;

/*
 * This library's table, made on first use; and the process's, once
 * ruvexBlockUse has set it (null before: nothing is recorded or checked,
 * as in native programs that never load a package).
 */
const RuvexBlockTable *ruvexBlockOwnTable(void);
const RuvexBlockTable *ruvexBlockProcessTable(void);
void ruvexBlockUse(const RuvexBlockTable *table);
/* The name the table is published under, and the table of a published type. */
extern const char ruvexBlockTableName[];

/*
 * The operations, through the process's table; each is a no-op answering
 * RUVEX_BLOCK_OK (or 0 for find) while there is none.
 *   add       records a block; an existing block of that start is
 *             replaced when it has the same owner or belongs to the
 *             script (a re-registration after the library moved it).
 *   remove    forgets the block starting at start and every block it
 *             owns; 1 if there was one.
 *   find      the block holding address (or ending at it); 1 if found.
 *   adopt     gives the block at start, and what it owns, to owner
 *             (null: to the script).
 *   children  up to max starts of the blocks owner owns; their number.
 *   release   gives every block owner owns to the script.
 *   defineRecord  states that blocks of tag are arrays of records of
 *             recordSize bytes holding pointers, whose bytes dataLo ..
 *             dataHi may be reached as numbers.
 *   memory    bytes the registry holds now, and its number of blocks.
 *   touch     notes that a script reached the block (or what it owns)
 *             in a way that may change it; a new block starts touched.
 *   clean     whether the block was touched since the last clean, and
 *             clears that (1 without a registry: look every time).
 */
int ruvexBlockAdd(const void *start, size_t size, const char *tag, const void *owner);
int ruvexBlockRemove(const void *start);
int ruvexBlockFind(const void *address, RuvexBlockInfo *info);
int ruvexBlockAdopt(const void *start, const void *owner);
size_t ruvexBlockChildren(const void *owner, uintptr_t *starts, size_t max);
void ruvexBlockRelease(const void *owner);
void ruvexBlockDefineRecord(const char *tag, size_t recordSize, size_t dataLo, size_t dataHi);
size_t ruvexBlockMemory(size_t *blocks);
void ruvexBlockTouch(const void *start);
int ruvexBlockClean(const void *start);

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_BLOCK_REGISTRY_H */
