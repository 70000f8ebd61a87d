/*
 * model_mode.h --
 *
 *	The mode checks drawing and OBJ writing both apply: one table of
 *	what each mode bit needs from the model and which bits exclude each
 *	other.  Not part of the public interface.
 */

#ifndef RUVEX_MODEL_MODE_H
#define RUVEX_MODEL_MODE_H

#include "kex.h"

/* Who applies the mode; the warnings are in its words. */
enum KexModeUse {
    KEX_MODE_DRAW,  /* kexDraw: "... render mode requested ..." */
    KEX_MODE_WRITE, /* kexWriteOBJ: "... output requested ..." */
    KEX_MODE_BUFFERS /* kexBuffers: the drawing words */
};

/*
 * The mode with the bits the model cannot serve cleared: a bit whose
 * array (or materials) the model lacks, then flat under smooth and
 * colour under material.  Each cleared bit prints its warning line on
 * standard output, in the table's order; later checks see what earlier
 * ones left.
 */
GLuint kexCheckMode(const KEXmodel *model, GLuint mode, KexModeUse use);

#endif /* RUVEX_MODEL_MODE_H */
