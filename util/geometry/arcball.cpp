/*
 * arcball.cpp --
 *
 *	The arcball.  Points outside the ball are pulled onto its rim, so a
 *	drag that leaves the window's circle still rotates about the view
 *	axis.
 */

#include "arcball.h"
#include "vecmath.h"

#include <cmath>
#include <cstdlib>

namespace {

/* The shortest rotation axis for which a drag reports a rotation. */
const double kEpsilon = 1e-5;

void mapToSphere(ArcBall b, float *dest, float x, float y)
{
    float tx = x * b->adjustWidth - 1.0f;
    float ty = 1.0f - y * b->adjustHeight;
    float l = tx * tx + ty * ty;

    if (l > 1.0f) {
        float n = static_cast<float>(1.0 / std::sqrt(static_cast<double>(l)));
        dest[0] = tx * n;
        dest[1] = ty * n;
        dest[2] = 0.0f;
    } else {
        dest[0] = tx;
        dest[1] = ty;
        dest[2] = std::sqrt(1.0f - l);
    }
}

float adjustFor(float size)
{
    return 1.0f / ((size > 1.0f ? size - 1.0f : 1.0f) * 0.5f);
}

}  // namespace

ArcBall ruvexNewArcBall(float newWidth, float newHeight)
{
    ArcBall b = static_cast<ArcBall>(std::calloc(1, sizeof(ArcBallStruct)));

    if (b) {
        ruvexSetArcBallBounds(b, newWidth, newHeight);
    }
    return b;
}

void ruvexDeleteArcBall(ArcBall b)
{
    std::free(b);
}

void ruvexSetArcBallBounds(ArcBall b, float newWidth, float newHeight)
{
    if (!b) {
        return;
    }
    b->adjustWidth = adjustFor(newWidth);
    b->adjustHeight = adjustFor(newHeight);
}

void ruvexArcBallClick(ArcBall b, float mx, float my)
{
    if (!b) {
        return;
    }
    mapToSphere(b, b->stVec, mx, my);
}

void ruvexArcBallDrag(ArcBall b, float mx, float my, float *newRot)
{
    float perp[3];

    if (!b) {
        return;
    }
    mapToSphere(b, b->enVec, mx, my);
    if (!newRot) {
        return;
    }
    ruvexVec3fCrossProduct(b->enVec, b->stVec, perp);
    if (static_cast<double>(ruvexVec3fLength(perp)) > kEpsilon) {
        newRot[0] = perp[0];
        newRot[1] = perp[1];
        newRot[2] = perp[2];
        newRot[3] = ruvexVec3fDotProduct(b->stVec, b->enVec);
    } else {
        newRot[0] = 0.0f;
        newRot[1] = 0.0f;
        newRot[2] = 0.0f;
        newRot[3] = 0.0f;
    }
}
