/*
 * swatch.i --
 *
 *	The SwatchStruct record and the stopwatch.  The record's commands and
 *	ruvexNewSwatch/ruvexDeleteSwatch all allocate with calloc and free
 *	with free, so any maker pairs with any deleter.
 */

%{
#include "swatch.h"
%}

%ruvex_record(struct swatchStruct, "SwatchStruct *")

typedef struct swatchStruct {
    double numseconds;
    double laststart;
    int clockrunning;
} SwatchStruct;

typedef struct swatchStruct *swatch;

/* The stopwatch functions ignore a NULL stopwatch. */
swatch ruvexNewSwatch(void);
/* Freeing takes the record out of the owned table, as its delete command does. */
%apply SWIGTYPE *DISOWN { swatch sw };
void ruvexDeleteSwatch(swatch sw);
%clear swatch sw;
void ruvexStopSwatch(swatch sw);
void ruvexStartSwatch(swatch sw);
void ruvexResetSwatch(swatch sw);
double ruvexLookupSwatch(const swatch sw);
