/*
 * vecmath.i --
 *
 *	The vector and matrix math.
 */

%{
#include "vecmath.h"
%}

/*
 * Every vector and matrix is read or written: "NULL" is refused, and so is
 * a block shorter than three floats (a vector) or sixteen (a matrix).
 * res is a matrix but where a transform or the angles put a vector there.
 */
%ruvex_extent(float *v, 3)
%ruvex_extent(float *v1, 3)
%ruvex_extent(float *v2, 3)
%ruvex_extent(float *p1, 3)
%ruvex_extent(float *p2, 3)
%ruvex_extent(float *p3, 3)
%ruvex_extent(float *res, strncmp("$symname", "ruvexMatf", 9) == 0 && !strstr("$symname", "Transform")
                          && !strstr("$symname", "GetAngles") ? 16 : 3)
%ruvex_extent(float *m, 16)
%ruvex_extent(float *m1, 16)
%ruvex_extent(float *m2, 16)
%ruvex_extent(float *axis, 3)

%include "vecmath.h"

%clear float *v, float *v1, float *v2, float *p1, float *p2, float *p3, float *res;
%clear float *m, float *m1, float *m2, float *axis;
