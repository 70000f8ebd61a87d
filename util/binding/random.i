/*
 * random.i --
 *
 *	The RandomGenStruct record and the random generator.
 */

%{
#include "random.h"
#include "model_blocks.h"
%}

%ruvex_record(struct randomGenStruct, "RandomGenStruct *")
typedef struct randomGenStruct {
    unsigned short r0;
    unsigned short r1;
    unsigned short r2;
} RandomGenStruct, *randomGen;
%ruvex_record_life(RandomGenStruct, randomGenStruct, "_p_randomGenStruct")

%ruvex_record_maker(ruvexNewRandomGen, randomGenStruct, "_p_randomGenStruct")
randomGen ruvexNewRandomGen(unsigned int seed);

/*
 * Deleting a generator disowns it, as delete_RandomGenStruct does, so an
 * owned object command naming it does not free it a second time.
 */
%apply SWIGTYPE *DISOWN { randomGen rGen };
%ruvex_record_deleter(ruvexDeleteRandomGen, "randomGen")
void ruvexDeleteRandomGen(randomGen rGen);
%clear randomGen rGen;

/* A draw from "NULL" is refused rather than read through it. */
%ruvex_nonnull(randomGen rGen)
int ruvexGetRandomInt(randomGen rGen, int rmin, int rmax);
float ruvexGetRandomFloat(randomGen rGen, float rmin, float rmax);
%clear randomGen rGen;
