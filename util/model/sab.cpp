/*
 * sab.cpp --
 *
 *	The SAB model format.  Not built yet: the reader answers the null
 *	model and the writer writes nothing, each saying so.
 */

#include "kex.h"

#include <stdio.h>

KEXmodel *kexReadSAB(char *filename)
{
    fprintf(stderr, "kexReadSAB() not available yet\n");
    return nullptr;
}

int kexWriteSAB(KEXmodel *model, char *filename)
{
    fprintf(stderr, "kexWriteSAB() not available yet\n");
    return KEX_WRITE_OK;
}
