/*
 * vecmath.h --
 *
 *	Single-precision 3-vectors and 4x4 matrices, plus two power-of-two
 *	helpers for texture sizes.  A vector is three floats (x, y, z); a
 *	matrix is sixteen floats in column-major order (row r, column c at
 *	index 4c + r), the layout OpenGL's matrix calls take.  Angles given
 *	to the rotations are in degrees, angles returned are in radians.
 *
 *	Every function works on storage the caller owns: vectors must hold
 *	3 floats and matrices 16; nothing is allocated, kept or freed and no
 *	pointer may be null.  All arithmetic is single precision unless a
 *	function says otherwise, in a fixed order, so results are the same
 *	bit for bit on every build.
 */

#ifndef RUVEX_VECMATH_H
#define RUVEX_VECMATH_H

#ifdef __cplusplus
extern "C" {
#endif

/* What this header declares is exported; the build hides the rest. */
#pragma GCC visibility push(default)

typedef float ruvexVec3f[3];
typedef float ruvexMatf[16];

/* res := (0, 0, 0). */
void ruvexVec3fIdentity(float *res);
/* res := v. */
void ruvexVec3fCopy(float *v, float *res);
/* sqrt(x*x + y*y + z*z). */
float ruvexVec3fLength(float *v);
/*
 * Divides v by its length in place and returns 1; a length below 2^-103
 * (a zero vector included) scales v by 2^103 instead and returns 0.
 */
int ruvexVec3fNormalize(float *v);
/* The length of v1 - v2. */
float ruvexVec3fDistance(float *v1, float *v2);
/* v1 . v2. */
float ruvexVec3fDotProduct(float *v1, float *v2);
/* res := v1 x v2; res must not be v1 or v2. */
void ruvexVec3fCrossProduct(float *v1, float *v2, float *res);
/* res := v1 + v2, v1 - v2, scalar * v; res may be an input. */
void ruvexVec3fAdd(float *v1, float *v2, float *res);
void ruvexVec3fSubtract(float *v1, float *v2, float *res);
void ruvexVec3fScale(float scalar, float *v, float *res);
/* res := the normalized (p1 - p2) x (p2 - p3); res may be an input. */
void ruvexVec3fPlaneNormal(float *p1, float *p2, float *p3, float *res);

/* res := the identity; res := m. */
void ruvexMatfIdentity(float *res);
void ruvexMatfCopy(float *m, float *res);
/*
 * The building functions overwrite all of m: a translation, a scale, or a
 * rotation by angle degrees.  ruvexMatfRotate normalizes axis in place
 * first (the caller's vector changes) and builds what glRotate builds.
 */
void ruvexMatfTranslatev(float *v, float *m);
void ruvexMatfTranslate(float tx, float ty, float tz, float *m);
void ruvexMatfRotate(float angle, float *axis, float *m);
void ruvexMatfRotateX(float angle, float *m);
void ruvexMatfRotateY(float angle, float *m);
void ruvexMatfRotateZ(float angle, float *m);
void ruvexMatfScalev(float *v, float *m);
void ruvexMatfScale(float sx, float sy, float sz, float *m);
/*
 * res := m applied to the point v (with translation) or to the vector v
 * (without); the fourth row is ignored.  res may be v.
 */
void ruvexMatfTransformPoint(float *v, float *m, float *res);
void ruvexMatfTransformVector(float *v, float *m, float *res);
/* res := m1 * m2 (m2 applied first); res must not be m1 or m2. */
void ruvexMatfMult(float *m1, float *m2, float *res);
/*
 * res := the inverse of m by cofactors; res may be m.  A determinant of
 * exactly zero prints a warning line on standard output and gives the
 * identity.
 */
void ruvexMatfInvert(float *m, float *res);
/* res := the transpose of m; res must not be m. */
void ruvexMatfTranspose(float *m, float *res);
/*
 * Euler angles in radians from the rotation part of m into res[0..2].
 * Both return 1, or 0 at gimbal lock (m[2] at +-1), where GetAngles
 * gives (+-atan2(m[4], m[5]), +-pi/2, 0) and GetAngles1 sets res[0] to 0
 * and leaves res[2] alone.  GetAngles1 uses the opposite signs.
 */
int ruvexMatfGetAngles(float *m, float *res);
int ruvexMatfGetAngles1(float *m, float *res);

/* 1 when val is a power of two (1 .. 2^31), 0 otherwise, 0 included. */
int ruvexIsPow2(unsigned int val);
/* The smallest power of two >= val; 0 for 0 and for values above 2^31. */
unsigned int ruvexRoundUpPow2(unsigned int val);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_VECMATH_H */
