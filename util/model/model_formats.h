/*
 * model_formats.h --
 *
 *	Internal entries of the SAB and POF readers for tests and fuzzers:
 *	the same reads as kexReadSAB and kexReadPOF, over bytes already in
 *	memory.  name stands for the file in messages and becomes the
 *	model's pathname.
 */

#ifndef RUVEX_MODEL_FORMATS_H
#define RUVEX_MODEL_FORMATS_H

#include "kex.h"

#ifdef __cplusplus
extern "C" {
#endif

/* kexReadSAB over text[0 .. size); text need not end in a NUL. */
KEXmodel *kexParseSAB(const char *text, size_t size, const char *name);

/* kexReadPOF over data[0 .. size). */
KEXmodel *kexParsePOF(const unsigned char *data, size_t size, const char *name);

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_MODEL_FORMATS_H */
