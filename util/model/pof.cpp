/*
 * pof.cpp --
 *
 *	The POF model format.  Not built yet: the reader answers the null
 *	model and the writer writes nothing, each saying so.
 */

#include "kex.h"

#include <stdio.h>

KEXmodel *kexReadPOF(char *filename)
{
    fprintf(stderr, "kexReadPOF() not available yet\n");
    return nullptr;
}

int kexWritePOF(KEXmodel *model, char *filename)
{
    fprintf(stderr, "kexWritePOF() not available yet\n");
    return KEX_WRITE_OK;
}
