/*
 * random.h --
 *
 *	A seeded pseudo-random generator with its own 48-bit state, the
 *	linear congruential recurrence of the POSIX rand48 family:
 *	    x <- (0x5DEECE66D * x + 0xB) mod 2^48
 *	Each generator is independent of every other random source in the
 *	process, so a given seed always yields the same sequence.
 */

#ifndef RUVEX_RANDOM_H
#define RUVEX_RANDOM_H

#ifdef __cplusplus
extern "C" {
#endif

/* What this header declares is exported; the build hides the rest. */
#pragma GCC visibility push(default)

/*
 * The state x = r0 + r1 * 2^16 + r2 * 2^32.  Writing the fields restarts
 * the sequence from that state.
 */
typedef struct randomGenStruct {
    unsigned short r0;
    unsigned short r1;
    unsigned short r2;
} RandomGenStruct, *randomGen;

/*
 * A zero-filled record (calloc, so free() or the record's delete command
 * releases it) seeded as rand48 seeds: x = seed * 2^16 + 0x330E.  NULL
 * when the allocation fails.
 */
randomGen ruvexNewRandomGen(unsigned int seed);

/* free(rGen); NULL is ignored. */
void ruvexDeleteRandomGen(randomGen rGen);

/*
 * One step of the recurrence; returns bits 16 to 47 of the new state, the
 * value jrand48 gives from the same state (as unsigned).
 */
unsigned int ruvexRandomGenStep(randomGen rGen);

/*
 * One step; n = the low 30 bits of its value; returns
 * rmin + n * 2^-30 * (rmax - rmin), the difference taken in wrapping
 * 32-bit arithmetic, computed in double and truncated toward zero
 * (INT_MIN when outside the int range).  For 0 <= rmin < rmax the result
 * lies in rmin .. rmax - 1.  A NULL generator gives rmin.
 */
int ruvexGetRandomInt(randomGen rGen, int rmin, int rmax);

/*
 * As ruvexGetRandomInt, the difference in single precision, the sum in
 * double, the result rounded to float.  A NULL generator gives rmin.
 */
float ruvexGetRandomFloat(randomGen rGen, float rmin, float rmax);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_RANDOM_H */
