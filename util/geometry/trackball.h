/*
 * trackball.h --
 *
 *	A virtual trackball: a drag between two points of the plane, in
 *	which a ball of radius 0.4 is centred at the origin, becomes a unit
 *	quaternion (x, y, z, w); quaternions compose and turn into 4x4
 *	matrices in the column-major layout of vecmath.h.  Also the ten
 *	3-vector helpers the trackball is built from.
 *
 *	Quaternions are four floats, matrices sixteen, vectors three; no
 *	pointer may be null.  The only state is the process-wide
 *	renormalisation counter of ruvexTrackballAddQuats, updated
 *	atomically.
 */

#ifndef RUVEX_TRACKBALL_H
#define RUVEX_TRACKBALL_H

#ifdef __cplusplus
extern "C" {
#endif

/* What this header declares is exported; the build hides the rest. */
#pragma GCC visibility push(default)

/*
 * q := the rotation of a drag from (p1x, p1y) to (p2x, p2y); equal points
 * give the identity (0, 0, 0, 1).
 */
void ruvexTrackball(float *q, float p1x, float p1y, float p2x, float p2y);
/*
 * dest := the composition of q1 and q2; dest may be q1 or q2.  Every 98th
 * call in the process divides dest by its squared magnitude, which keeps
 * a long chain of compositions from drifting.
 */
void ruvexTrackballAddQuats(float *q1, float *q2, float *dest);
/* m := the rotation matrix of q. */
void ruvexTrackballBuildRotMatrix(float *m, float *q);
/*
 * q := the rotation by phi radians about a; a is normalized in place (a
 * zero axis gives components that are not numbers).
 */
void ruvexTrackballAxisToQuat(float a[3], float phi, float q[4]);

void vzero(float *v);
void vset(float *v, float x, float y, float z);
/* res := a - b, a + b, a. */
void vsub(const float *a, const float *b, float *res);
void vadd(const float *a, const float *b, float *res);
void vcopy(const float *a, float *res);
/* v := s * v. */
void vscale(float *v, float s);
float vlength(const float *v);
float vdot(const float *a, const float *b);
/* res := a x b, through a temporary, so res may be a or b. */
void vcross(const float *a, const float *b, float *res);
/* v := v / |v|, multiplying by the reciprocal length. */
void vnormal(float *v);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_TRACKBALL_H */
