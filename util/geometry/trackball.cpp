/*
 * trackball.cpp --
 *
 *	The virtual trackball.  The ball is a sphere near the centre joined
 *	at d = r/sqrt(2) to the hyperbolic sheet z = r^2/(2d), so a drag
 *	outside the ball still turns it smoothly.
 */

#include "trackball.h"

#include <atomic>
#include <cmath>

namespace {

const float kTrackballSize = 0.4f;

/* Compositions between two renormalisations of the result. */
const int kRenormCount = 97;

/* Counts compositions across the whole process, every interpreter included. */
std::atomic<int> renormCounter{0};

// Returns the height z above the point (x, y), using the sphere when d is below r/sqrt(2) and the
// sheet otherwise. The two meet at the same height: with r = 0.4 both give about 0.283 at d =
// 0.283, and at d = 0.5 the sheet gives 0.08 / 0.5 = 0.16. For a positive r the centre takes the
// sphere branch, so d = 0 is not a divisor.
float projectToSphere(float r, float x, float y)
{
    float d = std::sqrt(x * x + y * y);

    if (static_cast<double>(r) * 0.7071067811865476 > static_cast<double>(d)) {
        return std::sqrt(r * r - d * d);
    }
    float t = static_cast<float>(static_cast<double>(r) / 1.4142135623730951);
    return t * t / d;
}

/* Advances the counter; true on the call that must renormalize. */
bool countComposition()
{
    int old = renormCounter.load(std::memory_order_relaxed);
    int next;

    // A failed exchange reloads old, so next has to be recomputed inside the loop. The counter
    // runs 0 to 97 and wraps, making every 98th call return true. Relaxed order is enough because
    // the counter guards no other data.
    do {
        next = old + 1 > kRenormCount ? 0 : old + 1;
    } while (!renormCounter.compare_exchange_weak(old, next, std::memory_order_relaxed));
    return next == 0;
}

}  // namespace

void vzero(float *v)
{
    v[0] = 0.0f;
    v[1] = 0.0f;
    v[2] = 0.0f;
}

void vset(float *v, float x, float y, float z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

void vsub(const float *a, const float *b, float *res)
{
    res[0] = a[0] - b[0];
    res[1] = a[1] - b[1];
    res[2] = a[2] - b[2];
}

void vadd(const float *a, const float *b, float *res)
{
    res[0] = a[0] + b[0];
    res[1] = a[1] + b[1];
    res[2] = a[2] + b[2];
}

void vcopy(const float *a, float *res)
{
    res[0] = a[0];
    res[1] = a[1];
    res[2] = a[2];
}

void vscale(float *v, float s)
{
    v[0] *= s;
    v[1] *= s;
    v[2] *= s;
}

float vlength(const float *v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

float vdot(const float *a, const float *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void vcross(const float *a, const float *b, float *res)
{
    // The temporary lets res be the same array as a or b.
    float t[3];

    t[0] = a[1] * b[2] - a[2] * b[1];
    t[1] = a[2] * b[0] - a[0] * b[2];
    t[2] = a[0] * b[1] - a[1] * b[0];
    vcopy(t, res);
}

// Scales v to unit length in place; v must not have zero length.
void vnormal(float *v)
{
    vscale(v, 1.0f / vlength(v));
}

void ruvexTrackball(float *q, float p1x, float p1y, float p2x, float p2y)
{
    float a[3], p1[3], p2[3], d[3];

    // Equal points have a zero cross product and so no axis to normalize; return the identity
    // quaternion instead.
    if (p1x == p2x && p1y == p2y) {
        vzero(q);
        q[3] = 1.0f;
        return;
    }

    vset(p1, p1x, p1y, projectToSphere(kTrackballSize, p1x, p1y));
    vset(p2, p2x, p2y, projectToSphere(kTrackballSize, p2x, p2y));
    // From (0, 0) to (0.2, 0) the heights are 0.4 and 0.346, so the axis points along -y; the
    // chord 0.207 over 0.8 gives t = 0.259 and phi = 30 degrees.
    vcross(p2, p1, a);

    /* How far to turn: the chord between the points over the ball's diameter. */
    vsub(p1, p2, d);
    float t = static_cast<float>(static_cast<double>(vlength(d)) / (2.0 * kTrackballSize));
    // Points far apart can exceed the diameter, where asin would return NaN; the clamp limits the
    // turn to 180 degrees.
    if (t > 1.0f) {
        t = 1.0f;
    }
    if (t < -1.0f) {
        t = -1.0f;
    }
    float phi = static_cast<float>(2.0 * std::asin(static_cast<double>(t)));

    ruvexTrackballAxisToQuat(a, phi, q);
}

// Normalizes a in place, so the caller's axis is changed.
void ruvexTrackballAxisToQuat(float a[3], float phi, float q[4])
{
    double half = static_cast<double>(phi) * 0.5;

    vnormal(a);
    vcopy(a, q);
    vscale(q, static_cast<float>(std::sin(half)));
    q[3] = static_cast<float>(std::cos(half));
}

void ruvexTrackballAddQuats(float *q1, float *q2, float *dest)
{
    float t1[3], t2[3], t3[3], tf[3];

    vcopy(q1, t1);
    vscale(t1, q2[3]);
    vcopy(q2, t2);
    vscale(t2, q1[3]);
    // The cross product makes the order of q1 and q2 matter.
    vcross(q2, q1, t3);
    vadd(t1, t2, tf);
    vadd(tf, t3, tf);
    float w = q1[3] * q2[3] - vdot(q1, q2);

    // Both inputs have been read by now, so dest may be q1 or q2.
    vcopy(tf, dest);
    dest[3] = w;

    if (countComposition()) {
        float mag = dest[0] * dest[0] + dest[1] * dest[1] + dest[2] * dest[2] + dest[3] * dest[3];
        for (int i = 0; i < 4; i++) {
            dest[i] /= mag;
        }
    }
}

// Expects a unit quaternion, since the diagonal terms rely on it. For z = w = 0.7071, m[1] is -1
// and m[4] is 1.
void ruvexTrackballBuildRotMatrix(float *m, float *q)
{
    float x = q[0], y = q[1], z = q[2], w = q[3];

    m[0] = static_cast<float>(1.0 + (-2.0) * static_cast<double>(y * y + z * z));
    m[1] = 2.0f * (x * y - z * w);
    m[2] = 2.0f * (z * x + y * w);
    m[3] = 0.0f;

    m[4] = 2.0f * (x * y + z * w);
    m[5] = static_cast<float>(1.0 + (-2.0) * static_cast<double>(z * z + x * x));
    m[6] = 2.0f * (y * z - x * w);
    m[7] = 0.0f;

    m[8] = 2.0f * (z * x - y * w);
    m[9] = 2.0f * (y * z + x * w);
    m[10] = static_cast<float>(1.0 + (-2.0) * static_cast<double>(y * y + x * x));
    m[11] = 0.0f;

    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}
