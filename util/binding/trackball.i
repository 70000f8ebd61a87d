/*
 * trackball.i --
 *
 *	The virtual trackball.  The 3-vector helpers are native only.
 */

%{
#include "trackball.h"
%}

/*
 * Every quaternion, matrix and axis is read or written: "NULL" is refused,
 * and so is a block too short for it.  The quaternions a command only
 * reads also take a list of numbers; the axis is normalized in place.
 */
%ruvex_input(float *q, 4, SWIGTYPE_p_float, RUVEX_STORE_FLOAT,
             strcmp("$symname", "ruvexTrackballBuildRotMatrix") == 0)
%ruvex_input(float *q1, 4, SWIGTYPE_p_float, RUVEX_STORE_FLOAT, 1)
%ruvex_input(float *q2, 4, SWIGTYPE_p_float, RUVEX_STORE_FLOAT, 1)
%ruvex_extent(float *dest, 4)
%ruvex_extent(float *m, 16)
%ruvex_extent(float a[3], 3)
%ruvex_extent(float q[4], 4)

void ruvexTrackball(float *q, float p1x, float p1y, float p2x, float p2y);
void ruvexTrackballAddQuats(float *q1, float *q2, float *dest);
void ruvexTrackballBuildRotMatrix(float *m, float *q);
void ruvexTrackballAxisToQuat(float a[3], float phi, float q[4]);

%clear float *q, float *q1, float *q2, float *dest, float *m, float a[3], float q[4];
