/*
 * trackball.i --
 *
 *	The virtual trackball.  The 3-vector helpers are native only.
 */

%{
#include "trackball.h"
%}

/* Every quaternion, matrix and axis is read or written: "NULL" is refused. */
%ruvex_nonnull(float *q)
%ruvex_nonnull(float *q1)
%ruvex_nonnull(float *q2)
%ruvex_nonnull(float *dest)
%ruvex_nonnull(float *m)
%ruvex_nonnull(float a[3])
%ruvex_nonnull(float q[4])

void ruvexTrackball(float *q, float p1x, float p1y, float p2x, float p2y);
void ruvexTrackballAddQuats(float *q1, float *q2, float *dest);
void ruvexTrackballBuildRotMatrix(float *m, float *q);
void ruvexTrackballAxisToQuat(float a[3], float phi, float q[4]);

%clear float *q, float *q1, float *q2, float *dest, float *m, float a[3], float q[4];
