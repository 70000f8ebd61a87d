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
 * What a command only reads also takes a list of numbers
 * (ruvexVec3fLength {3 0 4}); what it writes, or normalizes in place,
 * needs a vector.
 */
%define %ruvex_vecmath_input(PARAM, COUNT, LISTS)
%ruvex_input(PARAM, COUNT, SWIGTYPE_p_float, RUVEX_STORE_FLOAT, LISTS)
%enddef
%ruvex_vecmath_input(float *v, 3, strcmp("$symname", "ruvexVec3fNormalize") != 0)
%ruvex_vecmath_input(float *v1, 3, 1)
%ruvex_vecmath_input(float *v2, 3, 1)
%ruvex_vecmath_input(float *p1, 3, 1)
%ruvex_vecmath_input(float *p2, 3, 1)
%ruvex_vecmath_input(float *p3, 3, 1)
%ruvex_vecmath_input(float *m, 16,
    strcmp("$symname", "ruvexMatfCopy") == 0 || strstr("$symname", "Transform") != 0
    || strcmp("$symname", "ruvexMatfInvert") == 0 || strcmp("$symname", "ruvexMatfTranspose") == 0
    || strstr("$symname", "GetAngles") != 0)
%ruvex_vecmath_input(float *m1, 16, 1)
%ruvex_vecmath_input(float *m2, 16, 1)
%ruvex_extent(float *res, strncmp("$symname", "ruvexMatf", 9) == 0 && !strstr("$symname", "Transform")
                          && !strstr("$symname", "GetAngles") ? 16 : 3)
%ruvex_extent(float *axis, 3)

%include "vecmath.h"

%clear float *v, float *v1, float *v2, float *p1, float *p2, float *p3, float *res;
%clear float *m, float *m1, float *m2, float *axis;
