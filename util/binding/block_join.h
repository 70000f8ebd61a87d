/*
 * block_join.h --
 *
 *	How a package joins the process's block registry at load time, and
 *	the ruvexPointerChecks command of trusted interpreters.
 */

#ifndef RUVEX_BLOCK_JOIN_H
#define RUVEX_BLOCK_JOIN_H

#include <tcl.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Finds the registry another package published, or publishes this
 * library's; then records the layouts of the records our packages hand
 * out.  Needs Tcl's stubs.
 */
void ruvexJoinBlockRegistry(void);
/*
 * Registers "ruvexPointerChecks ?on|off?" in a trusted interpreter: with
 * off, a pointer the registry does not know is taken on trust (the
 * liveness check is off), as before checks existed; blocks the registry
 * knows are checked as always.  Its result is the current setting.
 */
int ruvexPointerChecksRegister(Tcl_Interp *interp);
/* Whether ruvexPointerChecks is off in interp. */
int ruvexPointerChecksOff(Tcl_Interp *interp);
/* A package's safe entry: refuses, saying why. */
int ruvexRefuseSafe(Tcl_Interp *interp, const char *package);

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_BLOCK_JOIN_H */
