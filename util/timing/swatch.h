/*
 * swatch.h --
 *
 *	A stopwatch of wall-clock seconds (gettimeofday, microsecond
 *	resolution) that accumulates over any number of running periods.
 *
 *	The record is a plain calloc'd block: ruvexNewSwatch makes one and
 *	ruvexDeleteSwatch frees it with free(), so a record from either the
 *	functions or the script's record commands may be freed by the other.
 *	Every function ignores a NULL stopwatch (Lookup then reads 0).
 */

#ifndef RUVEX_SWATCH_H
#define RUVEX_SWATCH_H

#ifdef __cplusplus
extern "C" {
#endif

/* What this header declares is exported; the build hides the rest. */
#pragma GCC visibility push(default)

typedef struct swatchStruct {
    double numseconds; /* seconds of the earlier running periods */
    double laststart;  /* wall-clock time the current period began */
    int clockrunning;  /* 1 while running, 0 while stopped */
} SwatchStruct;

typedef struct swatchStruct *swatch;

/* A new, stopped stopwatch reading 0, or NULL. */
swatch ruvexNewSwatch(void);
/* Frees sw. */
void ruvexDeleteSwatch(swatch sw);
/* Stop and Start are ignored in the state they would enter. */
void ruvexStopSwatch(swatch sw);
void ruvexStartSwatch(swatch sw);
/* Back to 0; a running stopwatch keeps running. */
void ruvexResetSwatch(swatch sw);
/* Elapsed seconds; the record is not changed. */
double ruvexLookupSwatch(const swatch sw);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_SWATCH_H */
