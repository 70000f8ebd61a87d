/*
 * arcball.h --
 *
 *	An arcball maps window positions (x right, y down, (0, 0) the
 *	top-left pixel) onto the unit sphere and turns a drag from the last
 *	click into a rotation quaternion (x, y, z, w), not normalized.
 *
 *	The record is a plain calloc'd block: ruvexNewArcBall makes one and
 *	ruvexDeleteArcBall frees it with free(), so a record from either the
 *	functions or the script's record commands may be freed by the other.
 */

#ifndef RUVEX_ARCBALL_H
#define RUVEX_ARCBALL_H

#ifdef __cplusplus
extern "C" {
#endif

/* What this header declares is exported; the build hides the rest. */
#pragma GCC visibility push(default)

typedef struct arcBallStruct {
    float stVec[3];     /* where the last click landed on the sphere */
    float enVec[3];     /* where the last drag position landed */
    float adjustWidth;  /* window x to sphere x: 1 / ((width - 1) * 0.5) */
    float adjustHeight; /* window y to sphere y: 1 / ((height - 1) * 0.5) */
} ArcBallStruct;

typedef struct arcBallStruct *ArcBall;

/* A zero-filled arcball for a window of the given size, or NULL. */
ArcBall ruvexNewArcBall(float newWidth, float newHeight);
/* Frees b; NULL is ignored. */
void ruvexDeleteArcBall(ArcBall b);
/* Sizes of 1 or less are taken as 2.  NULL b is ignored. */
void ruvexSetArcBallBounds(ArcBall b, float newWidth, float newHeight);
/* Records the click at (mx, my) as the start of a drag.  NULL b is ignored. */
void ruvexArcBallClick(ArcBall b, float mx, float my);
/*
 * Records (mx, my) as the end of the drag and, unless newRot is NULL,
 * writes the rotation from the click into newRot[0..3]: (0, 0, 0, 0) when
 * the two points are (nearly) the same.  NULL b is ignored.
 */
void ruvexArcBallDrag(ArcBall b, float mx, float my, float *newRot);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_ARCBALL_H */
