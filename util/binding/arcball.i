/*
 * arcball.i --
 *
 *	The ArcBallStruct record and the arcball.  The record's commands and
 *	ruvexNewArcBall/ruvexDeleteArcBall all allocate with calloc and free
 *	with free, so any maker pairs with any deleter.
 */

%{
#include "arcball.h"
#include "model_blocks.h"
%}

%ruvex_record(struct arcBallStruct, "ArcBallStruct *")

typedef struct arcBallStruct {
    float stVec[3];
    float enVec[3];
    float adjustWidth;
    float adjustHeight;
} ArcBallStruct;
%ruvex_record_life(ArcBallStruct, arcBallStruct, "_p_arcBallStruct")

typedef struct arcBallStruct *ArcBall;

/* The arcball functions ignore a NULL arcball; newRot may be NULL. */
%ruvex_record_maker(ruvexNewArcBall, arcBallStruct, "_p_arcBallStruct")
ArcBall ruvexNewArcBall(float newWidth, float newHeight);
/* Freeing takes the record out of the owned table, as its delete command does. */
%apply SWIGTYPE *DISOWN { ArcBall b };
%ruvex_record_deleter(ruvexDeleteArcBall, "ArcBall")
void ruvexDeleteArcBall(ArcBall b);
%clear ArcBall b;
void ruvexSetArcBallBounds(ArcBall b, float newWidth, float newHeight);
void ruvexArcBallClick(ArcBall b, float mx, float my);
%ruvex_extent_or_null(float *newRot, 4)
void ruvexArcBallDrag(ArcBall b, float mx, float my, float *newRot);
%clear float *newRot;
