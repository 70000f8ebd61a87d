/*
 * ruvex_blocks.h --
 *
 *	For native extensions that hand blocks of their own to scripts as
 *	pointer strings.  Every pointer argument of a ruvex command must point
 *	into a block the process's registry knows (its liveness, type and
 *	length are checked); ruvex records its own blocks itself.  A block
 *	made elsewhere is recorded here before its pointer string is given
 *	to a script, and forgotten before it is freed.  The registry is one
 *	per process and shared by every ruvex package; these functions work
 *	once any of them is loaded, from any thread.
 */

#ifndef RUVEX_BLOCKS_H
#define RUVEX_BLOCKS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What this header declares is exported; the build hides the rest. */
#pragma GCC visibility push(default)

/*
 * Records size bytes at start as a live block whose pointer strings carry
 * tag (a type tag such as "_p_float"; a vector of numbers should carry
 * the tag of its element type).  owner is null when the script may free
 * the block through a delete command of its type, or the start of a
 * recorded block that frees this one with itself.  TCL_OK (0), or
 * TCL_ERROR (1) when no package is loaded, start is null, the tag does
 * not begin with "_p_", the bytes overlap a recorded block, or the owner
 * is unknown.
 */
int Ruvex_RegisterBlock(void *start, size_t size, const char *tag, void *owner);
/*
 * Forgets the block starting at start, and the blocks it owns: pointers
 * into them are refused from then on.  TCL_OK, or TCL_ERROR when no such
 * block is recorded.
 */
int Ruvex_UnregisterBlock(void *start);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_BLOCKS_H */
