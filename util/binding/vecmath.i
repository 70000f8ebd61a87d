/*
 * vecmath.i --
 *
 *	The vector and matrix math.
 */

%{
#include "vecmath.h"
%}

/* Every vector and matrix is read or written: "NULL" is refused. */
%ruvex_nonnull(float *v)
%ruvex_nonnull(float *v1)
%ruvex_nonnull(float *v2)
%ruvex_nonnull(float *p1)
%ruvex_nonnull(float *p2)
%ruvex_nonnull(float *p3)
%ruvex_nonnull(float *res)
%ruvex_nonnull(float *m)
%ruvex_nonnull(float *m1)
%ruvex_nonnull(float *m2)
%ruvex_nonnull(float *axis)

%include "vecmath.h"

%clear float *v, float *v1, float *v2, float *p1, float *p2, float *p3, float *res;
%clear float *m, float *m1, float *m2, float *axis;
