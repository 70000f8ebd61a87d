/*
 * model_blocks.h --
 *
 *	What the block registry knows of models and records: a model is
 *	recorded with every block it reaches (its arrays, its groups and
 *	their triangle lists, its materials), all owned by it; the commands
 *	that change a model bring that record up to date after they ran.
 */

#ifndef RUVEX_MODEL_BLOCKS_H
#define RUVEX_MODEL_BLOCKS_H

#include <stddef.h>
#include <tcl.h>

#include "kex.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The layouts of the records scripts reach; once per process. */
void ruvexRecordsDefine(void);
/* A record made for the script (null: nothing). */
void ruvexRecordAdd(const void *record, size_t size, const char *tag);
/*
 * What a record's delete does to the registry: forgets the record, gives
 * what it owned to the script; 1 if the record was the script's to free.
 */
int ruvexRecordForget(const void *record);
/* A model handed to the script, and all it reaches. */
void ruvexModelAdd(KEXmodel *model);
/*
 * After a command changed the model: blocks it no longer reaches are
 * forgotten (freed: the library frees what it replaces) or, with
 * released set (a field was set by the script), given to the script.
 */
void ruvexModelSync(KEXmodel *model, int released);
/* kexDeleteModel: the model and all it owns are forgotten. */
void ruvexModelForget(KEXmodel *model);
/*
 * A record's pointer field set to value by command: value must be "NULL"
 * or the start of a block of the script's, and then belongs to the record
 * (to the model that owns the record); what the field held and the record
 * no longer reaches goes back to the script.  TCL_ERROR with the message
 * and {RUVEX POINTER OWNED} otherwise, nothing changed.
 */
int ruvexStorePointerField(Tcl_Interp *interp, void *record, void **field, void *value,
                           const char *command, const char *type);
/*
 * Before a model command runs: a model the script has reached into since
 * it was last looked at (a count or index set, an array written) must
 * still agree with itself, every count within its array's allocation and
 * every index within its count, or the library would read past them.
 * TCL_ERROR with "<command>() failed: the model's fields disagree: ..."
 * and {RUVEX MODEL FIELDS}.
 */
int ruvexModelCheck(Tcl_Interp *interp, KEXmodel *model, const char *command);
/*
 * Before kexDeleteModel: what the library frees must be what was
 * allocated, so a material count beyond the array is cut to it (the model
 * is going anyway).
 */
void ruvexModelRepairForDelete(KEXmodel *model);
/* A record's delete command may free only the start of a block of the script's. */
int ruvexCheckRecordDelete(Tcl_Interp *interp, const void *record, const char *command,
                           const char *type);

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_MODEL_BLOCKS_H */
