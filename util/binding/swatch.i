/*
 * swatch.i --
 *
 *	The SwatchStruct record and the stopwatch.  The record's commands and
 *	ruvexNewSwatch/ruvexDeleteSwatch all allocate with calloc and free
 *	with free, so any maker pairs with any deleter.
 */

%{
#include "swatch.h"
#include "model_blocks.h"
%}

%ruvex_record(struct swatchStruct, "SwatchStruct *")

typedef struct swatchStruct {
    double numseconds;
    double laststart;
    int clockrunning;
} SwatchStruct;
%ruvex_record_life(SwatchStruct, swatchStruct, "_p_swatchStruct")

typedef struct swatchStruct *swatch;

/* The stopwatch functions ignore a NULL stopwatch. */
%ruvex_record_maker(ruvexNewSwatch, swatchStruct, "_p_swatchStruct")
swatch ruvexNewSwatch(void);
/* Freeing takes the record out of the owned table, as its delete command does. */
%apply SWIGTYPE *DISOWN { swatch sw };
%ruvex_record_deleter(ruvexDeleteSwatch, "swatch")
void ruvexDeleteSwatch(swatch sw);
%clear swatch sw;
void ruvexStopSwatch(swatch sw);
void ruvexStartSwatch(swatch sw);
void ruvexResetSwatch(swatch sw);
double ruvexLookupSwatch(const swatch sw);
