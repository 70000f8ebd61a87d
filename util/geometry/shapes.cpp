/*
 * shapes.cpp --
 *
 *	The cube, sphere and helix.  The arithmetic follows a fixed
 *	precision per step (single unless a step says double) so that the
 *	call streams are reproducible; the build keeps floating point exact
 *	(no contraction), which this relies on.
 */

#include "shapes.h"
#include "vecmath.h"

#include <GL/gl.h>
#include <math.h>

namespace {

const float kTwoPi = 6.2831855f;   /* 2 pi in single precision */
const float kHalfPi = 1.5707964f;  /* pi / 2 */
const float kPi = 3.1415927f;

struct Corner {
    float s, t;
    float x, y, z;
};

void quadFace(float nx, float ny, float nz, const Corner corners[4])
{
    glNormal3f(nx, ny, nz);
    for (int k = 0; k < 4; k++) {
        glTexCoord2f(corners[k].s, corners[k].t);
        glVertex3f(corners[k].x, corners[k].y, corners[k].z);
    }
}

/* One sphere vertex at longitude theta3 on the latitude theta. */
void sphereVertex(float cx, float cy, float cz, float r, float theta3, float theta,
                  float s, float t)
{
    float ex = (float) (cos(theta3) * cos(theta));
    float ey = sinf(theta);
    float ez = (float) (sin(theta3) * cos(theta));

    glNormal3f(ex, ey, ez);
    glTexCoord2f(s, t);
    glVertex3f(cx + r * ex, cy + r * ey, cz + r * ez);
}

float radians(float degrees)
{
    return degrees / 180.0f * kPi;
}

/* The helix surface at the angles u (along the spiral) and v (around the tube). */
void helixPoint(float r, float u, float v, float point[3])
{
    double ring = 2.0 + cos(v);
    point[0] = (float) (cos(u) * ring * r);
    point[1] = (float) (sin(u) * ring * r);
    point[2] = (float) ((sin(v) + (double) (u - kTwoPi)) * r);
}

}  // namespace

void ruvexCube(float cx, float cy, float cz, float size)
{
    float h = 0.5f * size;
    float xm = cx - h, xp = cx + h;
    float ym = cy - h, yp = cy + h;
    float zm = cz - h, zp = cz + h;

    const Corner front[4] = {
        {0, 0, xm, ym, zp}, {1, 0, xp, ym, zp}, {1, 1, xp, yp, zp}, {0, 1, xm, yp, zp}};
    const Corner back[4] = {
        {1, 0, xm, ym, zm}, {1, 1, xm, yp, zm}, {0, 1, xp, yp, zm}, {0, 0, xp, ym, zm}};
    const Corner top[4] = {
        {0, 1, xm, yp, zm}, {0, 0, xm, yp, zp}, {1, 0, xp, yp, zp}, {1, 1, xp, yp, zm}};
    const Corner bottom[4] = {
        {1, 1, xm, ym, zm}, {0, 1, xp, ym, zm}, {0, 0, xp, ym, zp}, {1, 0, xm, ym, zp}};
    const Corner right[4] = {
        {1, 0, xp, ym, zm}, {1, 1, xp, yp, zm}, {0, 1, xp, yp, zp}, {0, 0, xp, ym, zp}};
    const Corner left[4] = {
        {0, 0, xm, ym, zm}, {1, 0, xm, ym, zp}, {1, 1, xm, yp, zp}, {0, 1, xm, yp, zm}};

    glBegin(GL_QUADS);
    quadFace(0.0f, 0.0f, 0.5f, front);
    quadFace(0.0f, 0.0f, -0.5f, back);
    quadFace(0.0f, 0.5f, 0.0f, top);
    quadFace(0.0f, -0.5f, 0.0f, bottom);
    quadFace(0.5f, 0.0f, 0.0f, right);
    quadFace(-0.5f, 0.0f, 0.0f, left);
    glEnd();
}

void ruvexSphere(float cx, float cy, float cz, float r, int p)
{
    /* 64-bit counts: -INT_MIN and the inclusive loop to INT_MAX stay defined. */
    long long segments = p < 0 ? -(long long) p : p;

    if (r < 0.0f) {
        r = -r;
    }
    if (segments < 4 || !(r > 0.0f)) {
        glBegin(GL_POINTS);
        glVertex3f(cx, cy, cz);
        glEnd();
        return;
    }

    float fp = (float) segments;
    for (long long i = 0; i < segments / 2; i++) {
        float theta1 = (float) i * kTwoPi / fp - kHalfPi;
        float theta2 = (float) (i + 1) * kTwoPi / fp - kHalfPi;
        float tUpper = (float) (2 * (i + 1)) / fp;
        float tLower = (float) (2 * i) / fp;

        glBegin(GL_TRIANGLE_STRIP);
        for (long long j = 0; j <= segments; j++) {
            float theta3 = (float) j * kTwoPi / fp;
            float s = -((float) j / fp);
            sphereVertex(cx, cy, cz, r, theta3, theta2, s, tUpper);
            sphereVertex(cx, cy, cz, r, theta3, theta1, s, tLower);
        }
        glEnd();
    }
}

void ruvexHelix(float cx, float cy, float cz, float r, int twists)
{
    float limit = 360.0f * (float) twists;

    glBegin(GL_QUADS);
    for (int ring = 0; ring <= 18; ring++) {
        float phi = 20.0f * (float) ring;
        /*
         * Count the steps rather than add 20 to theta: past 2^28 a float
         * sum would stop growing and the loop would never end.
         */
        for (long long step = 0; 20.0f * (float) step <= limit; step++) {
            float theta = 20.0f * (float) step;
            float p[4][3], normal[3];

            helixPoint(r, radians(theta), radians(phi), p[0]);
            helixPoint(r, radians(theta + 20.0f), radians(phi), p[1]);
            helixPoint(r, radians(theta + 20.0f), radians(phi + 20.0f), p[2]);
            helixPoint(r, radians(theta), radians(phi + 20.0f), p[3]);
            ruvexVec3fPlaneNormal(p[0], p[1], p[2], normal);

            glNormal3f(normal[0], normal[1], normal[2]);
            for (int k = 0; k < 4; k++) {
                glVertex3f(p[k][0] + cx, p[k][1] + cy, p[k][2] + cz);
            }
        }
    }
    glEnd();
}
