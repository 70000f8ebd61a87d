/*
 * vecmath.cpp --
 *
 *	Vector and matrix math.  Every sum is written out in the order the
 *	results depend on; the build keeps the compiler from fusing or
 *	reordering them.
 */

#include "vecmath.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

/* Below this length a vector is scaled up instead of divided by it. */
const float kTinyLength = 0x1p-103f;

/* Degrees to radians, pi/180 rounded to single precision. */
const float kDegToRad = 0.017453292f;

// The middle angle ruvexMatfGetAngles reports at gimbal lock, with either sign. Using it in place
// of asin keeps an m[2] rounded slightly past 1 from giving a result that is not a number.
const float kHalfPi = 1.5707964f;

/* Element (row r, column c) of a column-major matrix. */
inline float at(const float *m, int r, int c)
{
    return m[4 * c + r];
}

void identity(float *m)
{
    for (int i = 0; i < 16; i++) {
        // The diagonal sits at indices 0, 5, 10 and 15, the multiples of 5.
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
}

/*
 * The determinant of the 3x3 block of a made of rows r[0..2] and columns
 * c[0..2], expanded along its first row with 2x2 sub-determinants.
 */
float minor3(const float *a, const int *r, const int *c)
{
    float d0 = at(a, r[1], c[1]) * at(a, r[2], c[2]) - at(a, r[1], c[2]) * at(a, r[2], c[1]);
    float d1 = at(a, r[1], c[0]) * at(a, r[2], c[2]) - at(a, r[1], c[2]) * at(a, r[2], c[0]);
    float d2 = at(a, r[1], c[0]) * at(a, r[2], c[1]) - at(a, r[1], c[1]) * at(a, r[2], c[0]);
    return at(a, r[0], c[0]) * d0 - at(a, r[0], c[1]) * d1 + at(a, r[0], c[2]) * d2;
}

/* The cofactor of element (row, col) of the 4x4 matrix a. */
float cofactor(const float *a, int row, int col)
{
    // r and c list the kept rows and columns in ascending order, which the sign rule below relies
    // on; row 1 gives r = {0, 2, 3}.
    int r[3], c[3];
    for (int i = 0, j = 0; i < 4; i++) {
        if (i != row) {
            r[j++] = i;
        }
    }
    for (int i = 0, j = 0; i < 4; i++) {
        if (i != col) {
            c[j++] = i;
        }
    }
    float minor = minor3(a, r, c);
    return ((row + col) % 2 == 0) ? minor : -minor;
}

}  // namespace

void ruvexVec3fIdentity(float *res)
{
    res[0] = 0.0f;
    res[1] = 0.0f;
    res[2] = 0.0f;
}

void ruvexVec3fCopy(float *v, float *res)
{
    res[0] = v[0];
    res[1] = v[1];
    res[2] = v[2];
}

float ruvexVec3fLength(float *v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

int ruvexVec3fNormalize(float *v)
{
    float length = ruvexVec3fLength(v);

    /* A length that is not a number is divided by like any other. */
    if (!(length < kTinyLength)) {
        // The components are divided directly, not multiplied by 1 / length, which would round
        // twice and change the last bits.
        v[0] = v[0] / length;
        v[1] = v[1] / length;
        v[2] = v[2] / length;
        return 1;
    }
    // The result is generally not of unit length, hence the 0 returned. A component of 2^-80
    // squares to zero in single precision, so the length is 0 and the component comes out as 2^23;
    // a zero vector stays zero.
    v[0] = v[0] / kTinyLength;
    v[1] = v[1] / kTinyLength;
    v[2] = v[2] / kTinyLength;
    return 0;
}

float ruvexVec3fDistance(float *v1, float *v2)
{
    float d[3] = {v1[0] - v2[0], v1[1] - v2[1], v1[2] - v2[2]};
    return ruvexVec3fLength(d);
}

float ruvexVec3fDotProduct(float *v1, float *v2)
{
    return v1[0] * v2[0] + v1[1] * v2[1] + v1[2] * v2[2];
}

void ruvexVec3fCrossProduct(float *v1, float *v2, float *res)
{
    // res[0] is stored before v1[0] and v2[0] are read for the next two components, so an aliased
    // res would corrupt them.
    res[0] = v1[1] * v2[2] - v2[1] * v1[2];
    res[1] = v1[2] * v2[0] - v2[2] * v1[0];
    res[2] = v1[0] * v2[1] - v2[0] * v1[1];
}

void ruvexVec3fAdd(float *v1, float *v2, float *res)
{
    res[0] = v1[0] + v2[0];
    res[1] = v1[1] + v2[1];
    res[2] = v1[2] + v2[2];
}

void ruvexVec3fSubtract(float *v1, float *v2, float *res)
{
    res[0] = v1[0] - v2[0];
    res[1] = v1[1] - v2[1];
    res[2] = v1[2] - v2[2];
}

void ruvexVec3fScale(float scalar, float *v, float *res)
{
    res[0] = scalar * v[0];
    res[1] = scalar * v[1];
    res[2] = scalar * v[2];
}

void ruvexVec3fPlaneNormal(float *p1, float *p2, float *p3, float *res)
{
    float a[3], b[3];

    // Both edges go into temporaries before res is written, which is what lets res alias a point.
    // Points in counterclockwise order face the viewer: (0,0,0), (1,0,0), (0,1,0) give (0,0,1).
    // Collinear points whose cross product is exactly zero leave res zero.
    ruvexVec3fSubtract(p1, p2, a);
    ruvexVec3fSubtract(p2, p3, b);
    ruvexVec3fCrossProduct(a, b, res);
    ruvexVec3fNormalize(res);
}

void ruvexMatfIdentity(float *res)
{
    identity(res);
}

void ruvexMatfCopy(float *m, float *res)
{
    // memmove, unlike memcpy, allows res to be m or overlap it.
    std::memmove(res, m, 16 * sizeof(float));
}

void ruvexMatfTranslatev(float *v, float *m)
{
    ruvexMatfTranslate(v[0], v[1], v[2], m);
}

void ruvexMatfTranslate(float tx, float ty, float tz, float *m)
{
    identity(m);
    m[12] = tx;
    m[13] = ty;
    m[14] = tz;
}

void ruvexMatfRotate(float angle, float *axis, float *m)
{
    // The formula below holds only for a unit axis, so this must come before x, y and z are read.
    ruvexVec3fNormalize(axis);

    float x = axis[0], y = axis[1], z = axis[2];
    float rad = angle * kDegToRad;
    float s = std::sin(rad);
    float c = std::cos(rad);
    float t = 1.0f - c;

    // Each entry is t times a product of two axis components, plus c on the diagonal and plus or
    // minus s times the third component off it. For the z axis and 90 degrees, m[1] is 1 and m[4]
    // is -1, so x turns into y.
    m[0] = t * x * x + c;
    m[1] = t * x * y + s * z;
    m[2] = t * x * z - s * y;
    m[3] = 0.0f;
    m[4] = t * x * y - s * z;
    m[5] = t * y * y + c;
    m[6] = t * y * z + s * x;
    m[7] = 0.0f;
    m[8] = t * x * z + s * y;
    m[9] = t * y * z - s * x;
    m[10] = t * z * z + c;
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

void ruvexMatfRotateX(float angle, float *m)
{
    float rad = angle * kDegToRad;
    float s = std::sin(rad);
    float c = std::cos(rad);

    identity(m);
    // Column 1, the image of the y axis, becomes (0, c, s): a positive angle turns y toward z.
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
}

void ruvexMatfRotateY(float angle, float *m)
{
    float rad = angle * kDegToRad;
    float s = std::sin(rad);
    float c = std::cos(rad);

    identity(m);
    m[0] = c;
    // The signs are mirrored compared with the X and Z rotations because a positive angle turns z
    // toward x.
    m[2] = -s;
    m[8] = s;
    m[10] = c;
}

void ruvexMatfRotateZ(float angle, float *m)
{
    float rad = angle * kDegToRad;
    float s = std::sin(rad);
    float c = std::cos(rad);

    identity(m);
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
}

void ruvexMatfScalev(float *v, float *m)
{
    ruvexMatfScale(v[0], v[1], v[2], m);
}

void ruvexMatfScale(float sx, float sy, float sz, float *m)
{
    identity(m);
    m[0] = sx;
    m[5] = sy;
    m[10] = sz;
}

void ruvexMatfTransformPoint(float *v, float *m, float *res)
{
    float x = v[0], y = v[1], z = v[2];

    for (int j = 0; j < 3; j++) {
        // The point counts as having a fourth coordinate of 1, so column 3 is added whole; there
        // is no division by w.
        res[j] = x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
    }
}

void ruvexMatfTransformVector(float *v, float *m, float *res)
{
    float x = v[0], y = v[1], z = v[2];

    for (int j = 0; j < 3; j++) {
        res[j] = x * m[j] + y * m[4 + j] + z * m[8 + j];
    }
}

void ruvexMatfMult(float *m1, float *m2, float *res)
{
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            // Column c of res is m1 applied to column c of m2. Entries are stored while later ones
            // still read both inputs, hence the ban on aliasing.
            res[4 * c + r] = m1[r] * m2[4 * c] + m1[4 + r] * m2[4 * c + 1]
                + m1[8 + r] * m2[4 * c + 2] + m1[12 + r] * m2[4 * c + 3];
        }
    }
}

void ruvexMatfInvert(float *m, float *res)
{
    float inverse[16];
    float cof[4];

    for (int c = 0; c < 4; c++) {
        cof[c] = cofactor(m, 0, c);
    }
    float det = at(m, 0, 0) * cof[0] + at(m, 0, 1) * cof[1] + at(m, 0, 2) * cof[2]
        + at(m, 0, 3) * cof[3];
    // Only an exact zero is caught; a nearly singular matrix goes on and yields very large
    // entries.
    if (det == 0.0f) {
        std::fputs("Warning: Call to invertMatrix produced a Singular matrix.\n", stdout);
        std::fflush(stdout);
        identity(res);
        return;
    }

    /* Element (r, c) of the inverse is the cofactor of (c, r) over det. */
    float invdet = 1.0f / det;
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            // For a translation by 5 along x, det is 1 and index 12 takes cofactor(m, 3, 0) = -5,
            // the opposite translation.
            inverse[4 * c + r] = cofactor(m, c, r) * invdet;
        }
    }
    std::memcpy(res, inverse, sizeof(inverse));
}

void ruvexMatfTranspose(float *m, float *res)
{
    for (int i = 0; i < 16; i++) {
        int c = i / 4, r = i % 4;
        res[i] = m[4 * r + c];
    }
}

int ruvexMatfGetAngles(float *m, float *res)
{
    double m0 = m[0], m1 = m[1], m4 = m[4], m5 = m[5], m6 = m[6], m10 = m[10];

    // The negated test also sends an m[2] that is not a number here. At lock the first and third
    // angles turn about the same axis, so res[0] carries the whole turn and res[2] is fixed at 0.
    if (!(m[2] < 1.0f)) {
        res[0] = static_cast<float>(std::atan2(m4, m5));
        res[1] = kHalfPi;
        res[2] = 0.0f;
        return 0;
    }
    if (m[2] > -1.0f) {
        // A matrix from ruvexMatfRotateX(30) has m[6] = 0.5 and gives res[0] of about -0.5236, the
        // negated angle; ruvexMatfGetAngles1 gives +0.5236. For res[1] both take asin(m[2]) with
        // the same sign.
        res[0] = static_cast<float>(std::atan2(-m6, m10));
        res[1] = std::asin(m[2]);
        res[2] = static_cast<float>(std::atan2(-m1, m0));
        return 1;
    }
    res[0] = static_cast<float>(-std::atan2(m4, m5));
    res[1] = -kHalfPi;
    res[2] = 0.0f;
    return 0;
}

int ruvexMatfGetAngles1(float *m, float *res)
{
    res[1] = std::asin(m[2]);
    // asin(1) rounded to single precision has a cosine of about -4.4e-8, inside the threshold, so
    // m[2] = 1 counts as lock. An m[2] beyond 1 makes res[1] not a number, the comparison fails
    // and 0 is returned.
    if (std::fabs(std::cos(static_cast<double>(res[1]))) > 1e-7) {
        res[0] = static_cast<float>(std::atan2(static_cast<double>(m[6]), static_cast<double>(m[10])));
        res[2] = static_cast<float>(std::atan2(static_cast<double>(m[1]), static_cast<double>(m[0])));
        return 1;
    }
    res[0] = 0.0f;
    return 0;
}

int ruvexIsPow2(unsigned int val)
{
    unsigned int candidate = 1;

    // The second test stops at 2^31, where another shift would give 0 and the loop would never
    // end. For 6 the candidates run 1, 2, 4, 8, and 8 differs from 6.
    while (candidate < val && candidate < 0x80000000u) {
        candidate <<= 1;
    }
    return candidate == val;
}

unsigned int ruvexRoundUpPow2(unsigned int val)
{
    // Subtracting 1 first lets a power of two map to itself: 8 becomes 7 and returns to 8, while 9
    // becomes 8, fills to 15 and gives 16. Zero wraps to all ones, and the final addition wraps it
    // back to 0.
    unsigned int v = val - 1;

    // The shifts copy the highest set bit into every lower position, doubling the filled run each
    // time until it spans 32 bits.
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}
