/*
 * logo.cpp --
 *
 *	The logo model.  The tubes are computed once into fixed tables, so a
 *	frame is only a run of immediate-mode calls: the scatter scaling and
 *	the few straight-tube offsets are the only arithmetic per frame.
 *
 *	Pieces, in drawing order: 0 swoosh, 1 O, 2 p, 3 e, 4 n, 5 G, 6 L.
 *	The p, the e and the n share one small ring; the G is the O's path
 *	with a tapering radius.
 */

#include "logo.h"
#include "logo_tables.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

namespace {

RuvexLogoState logo;

const GLfloat difmat4[4] = {0.425f, 0.57f, 0.664f, 1.0f};
const GLfloat difamb4[4] = {0.425f, 0.57f, 0.664f, 1.0f};
const GLfloat matspec4[4] = {0.174f, 0.174f, 0.174f, 1.0f};

const int ring = RUVEX_LOGO_RING;
const double pi = 3.14159265358979323846;

/* Path points of a tube, with the tube's radius at each, as stored: single precision. */
struct Path {
    float x[RUVEX_LOGO_EL], y[RUVEX_LOGO_EL], r[RUVEX_LOGO_EL];
};

/*
 * The ring of 8 points around each of the n path points, then their
 * normals.  Neighbours wrap modulo m (n, except for the open swoosh, whose
 * 49 points wrap over 48).  The ring lies across the path in the plane,
 * its depth sin(a) clamped to +-zMax and not scaled by the radius: a
 * flattened octagon.
 */
void buildTube(const Path &p, int n, int m, double zMax, RuvexLogoVec *points,
               RuvexLogoVec *normals)
{
    for (int i = 0; i < n; i++) {
        int prev = (i + m - 1) % m, next = (i + 1) % m;
        double dx = static_cast<double>(p.x[next]) - p.x[prev];
        double dy = static_cast<double>(p.y[next]) - p.y[prev];
        double len = std::sqrt(dx * dx + dy * dy);
        for (int k = 0; k < ring; k++) {
            double a = k * pi / 4.0;
            double z = std::sin(a);
            double r = p.r[i];
            float *v = points[ring * i + k];
            v[0] = static_cast<float>(p.x[i] + r * std::cos(a) * dy / len);
            v[1] = static_cast<float>(p.y[i] - r * std::cos(a) * dx / len);
            v[2] = static_cast<float>(z < -zMax ? -zMax : z > zMax ? zMax : z);
        }
    }

    /* Normal = (around the ring) x (along the tube), not normalised. */
    for (int k = 0; k < ring; k++) {
        for (int i = 0; i < n; i++) {
            const float *a1 = points[ring * ((i + 1) % m) + k];
            const float *a0 = points[ring * ((i + m - 1) % m) + k];
            const float *b1 = points[ring * i + (k + 7) % ring];
            const float *b0 = points[ring * i + (k + 1) % ring];
            float u[3] = {a1[0] - a0[0], a1[1] - a0[1], a1[2] - a0[2]};
            float v[3] = {b1[0] - b0[0], b1[1] - b0[1], b1[2] - b0[2]};
            float *nm = normals[ring * i + k];
            nm[0] = v[1] * u[2] - v[2] * u[1];
            nm[1] = v[2] * u[0] - v[0] * u[2];
            nm[2] = v[0] * u[1] - v[1] * u[0];
        }
    }
}

/* The O's path (also the G's): a circle stretched upward above its middle. */
void pathO(Path &p)
{
    for (int i = 0; i < RUVEX_LOGO_O; i++) {
        double theta = 2.0 * pi * i / RUVEX_LOGO_O;
        double t = std::sin(theta) + 1.0;
        p.x[i] = static_cast<float>(3.8 * std::cos(theta));
        p.y[i] = static_cast<float>(3.8 * t + 0.8 + (t > 1.01 ? 0.8 : 0.0));
    }
}

/*
 * One GL_QUAD_STRIP per ring edge k along the listed segments: 0 .. count-1,
 * then segment 0 again for a closed tube.  The first and the closing
 * segment 0 may be shifted in y (the e's and the G's cut ends).
 */
struct Span {
    int count;
    bool closed;
    float firstDy, closeDy;
};

void emitSegment(const RuvexLogoVec *v, const RuvexLogoVec *nm, int s, int k, float dy)
{
    int k1 = (k + 1) % ring;
    glNormal3fv(nm[ring * s + k1]);
    glVertex3f(v[ring * s + k1][0], v[ring * s + k1][1] + dy, v[ring * s + k1][2]);
    glNormal3fv(nm[ring * s + k]);
    glVertex3f(v[ring * s + k][0], v[ring * s + k][1] + dy, v[ring * s + k][2]);
}

void tubeStrips(const RuvexLogoVec *v, const RuvexLogoVec *nm, const Span &span)
{
    for (int k = 0; k < ring; k++) {
        glBegin(GL_QUAD_STRIP);
        for (int s = 0; s < span.count; s++) {
            emitSegment(v, nm, s, k, s == 0 ? span.firstDy : 0.0f);
        }
        if (span.closed) {
            emitSegment(v, nm, 0, k, span.closeDy);
        }
        glEnd();
    }
}

/*
 * A stem: a straight tube from the small ring's segment s, its ring points
 * shifted by dx in x and stretched from height y0 to y1.
 */
void ringStem(int s, float dx, float y0, float y1)
{
    glBegin(GL_QUAD_STRIP);
    for (int k = 0; k <= ring; k++) {
        const float *v = logo.charP[ring * s + k % ring];
        glNormal3fv(logo.normalP[ring * s + k % ring]);
        glVertex3f(v[0] + dx, y0, v[2]);
        glVertex3f(v[0] + dx, y1, v[2]);
    }
    glEnd();
}

void drawSwoosh()
{
    tubeStrips(logo.charEl, logo.normalEl, Span{RUVEX_LOGO_EL, false, 0.0f, 0.0f});
}

void drawO()
{
    tubeStrips(logo.charO, logo.normalO, Span{RUVEX_LOGO_O, true, 0.0f, 0.0f});
}

void drawP()
{
    tubeStrips(logo.charP, logo.normalP, Span{RUVEX_LOGO_P, true, 0.0f, 0.0f});
    ringStem(0, -4.3f, -1.6f, 6.0f);
}

void drawE()
{
    tubeStrips(logo.charP, logo.normalP, Span{RUVEX_LOGO_P, true, 0.0f, -0.4f});
    glBegin(GL_QUAD_STRIP);
    for (int k = 0; k <= ring; k++) {
        const float *v = logo.charP[ring * 12 + k % ring];
        glNormal3fv(logo.normalP[ring * 12 + k % ring]);
        glVertex3f(-2.0f, v[1] + 2.55f, v[2]);
        glVertex3f(2.0f, v[1] + 2.55f, v[2]);
    }
    glEnd();
}

void drawN()
{
    tubeStrips(logo.charP, logo.normalP, Span{9, false, 0.0f, 0.0f});
    ringStem(0, -4.3f, 0.2f, 6.0f);
    ringStem(0, 0.0f, 0.2f, 3.4f);
}

/* The G's upright and bar meet on x = y: each tube's end is cut along it. */
void drawG()
{
    const float *S = logo.accSIN, *C = logo.accCOS;

    tubeStrips(logo.charG, logo.normalG, Span{RUVEX_LOGO_O, false, 1.2f, 0.0f});
    glBegin(GL_QUAD_STRIP);
    for (int j = 0; j <= ring; j++) {
        int k = j % ring;
        glNormal3f(S[k], 0.0f, C[k]);
        glVertex3f(4.0f + 0.9f * S[k], 4.0f + 0.9f * S[k], 0.9f * C[k]);
        glVertex3f(4.0f + 0.9f * S[k], 0.0f, 0.9f * C[k]);
    }
    glEnd();
    glBegin(GL_QUAD_STRIP);
    for (int j = 0; j <= ring; j++) {
        int k = j % ring;
        glNormal3f(0.0f, S[k], C[k]);
        glVertex3f(4.0f - 0.9f * S[k], 4.0f - 0.9f * S[k], 0.9f * C[k]);
        glVertex3f(0.0f, 4.0f - 0.9f * S[k], 0.9f * C[k]);
    }
    glEnd();
    glBegin(GL_TRIANGLE_FAN);
    glNormal3f(-1.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 4.0f, 0.0f);
    for (int j = 0; j <= ring; j++) {
        int k = j % ring;
        glVertex3f(0.0f, 4.0f + 0.9f * S[k], 0.9f * C[k]);
    }
    glEnd();
}

void drawL()
{
    const float *S = logo.accSIN, *C = logo.accCOS;

    glBegin(GL_QUAD_STRIP);
    for (int j = 0; j <= ring; j++) {
        int k = j % ring;
        glNormal3f(S[k], 0.0f, C[k]);
        glVertex3f(0.9f * S[k], 9.6f, 0.9f * C[k]);
        glVertex3f(0.9f * S[k], 0.9f * S[k] + 0.9f, 0.9f * C[k]);
    }
    glEnd();
    glBegin(GL_QUAD_STRIP);
    for (int j = 0; j <= ring; j++) {
        int k = j % ring;
        glNormal3f(0.0f, S[k], C[k]);
        glVertex3f(0.9f * S[k], 0.9f * S[k] + 0.9f, 0.9f * C[k]);
        glVertex3f(5.6f, 0.9f * S[k] + 0.9f, 0.9f * C[k]);
    }
    glEnd();
    glBegin(GL_TRIANGLE_FAN);
    glNormal3f(1.0f, 0.0f, 0.0f);
    glVertex3f(5.6f, 0.9f, 0.0f);
    for (int j = ring; j >= 0; j--) {
        int k = (j + ring - 1) % ring;   /* 7 down to 0, then 7 again */
        glVertex3f(5.6f, 0.9f * S[k] + 0.9f, 0.9f * C[k]);
    }
    glEnd();
}

typedef void (*PieceProc)();
const PieceProc pieces[RUVEX_LOGO_PIECES] = {drawSwoosh, drawO, drawP, drawE, drawN, drawG, drawL};

/* Where each piece sits relative to the one before. */
const float pieceOffsets[RUVEX_LOGO_PIECES][2] = {
    {-2.8f, 0.0f}, {-12.0f, 4.3f}, {7.3f, 0.0f}, {5.4f, 0.0f}, {5.4f, 0.0f}, {7.4f, 0.0f}, {6.8f, 0.0f},
};

void drawPart(int p, float t)
{
    glPushMatrix();
    glTranslatef(t * logo.TRANS[p][0], t * logo.TRANS[p][1], t * logo.TRANS[p][2]);
    glRotatef(t * logo.ROT[p], logo.ROTAXIS[p][0], logo.ROTAXIS[p][1], logo.ROTAXIS[p][2]);
    pieces[p]();
    glPopMatrix();
}

/* A difference of two rand() values; the first drawn is the minuend. */
float randomSpread(int range)
{
    int a = std::rand() % range;
    int b = std::rand() % range;
    return static_cast<float>(a - b);
}

}  // namespace

const RuvexLogoState *ruvexLogoState(void)
{
    return &logo;
}

void ruvexOglLogoDefine(void)
{
    Path p;

    pathO(p);
    for (int i = 0; i < RUVEX_LOGO_O; i++) {
        p.r[i] = 0.6f;
    }
    buildTube(p, RUVEX_LOGO_O, RUVEX_LOGO_O, 0.6, logo.charO, logo.normalO);

    for (int i = 0; i < RUVEX_LOGO_P; i++) {
        double theta = 2.0 * pi * i / RUVEX_LOGO_P;
        double t = std::sin(theta) + 1.0;
        p.x[i] = static_cast<float>(2.15 * std::cos(theta));
        p.y[i] = static_cast<float>(2.1 * t + 0.7 + (t > 1.01 ? 0.7 : 0.0));
        p.r[i] = 0.5f;
    }
    buildTube(p, RUVEX_LOGO_P, RUVEX_LOGO_P, 0.6, logo.charP, logo.normalP);
    for (int k = 0; k < ring; k++) {
        logo.accCOS[k] = static_cast<float>(std::cos(k * pi / 4.0));
        logo.accSIN[k] = static_cast<float>(std::sin(k * pi / 4.0));
    }

    /* From 45 to 315 degrees, thickest in the middle. */
    for (int i = 0; i < RUVEX_LOGO_EL; i++) {
        double theta = 2.0 * pi * (0.75 * i + 6.0) / 48.0;
        p.x[i] = static_cast<float>(18.0 * std::cos(theta));
        p.y[i] = static_cast<float>(9.3 * (std::sin(theta) + 1.0));
        p.r[i] = static_cast<float>(std::pow(3.5, std::sin(pi * i / 48.0)) - 0.6);
    }
    buildTube(p, RUVEX_LOGO_EL, RUVEX_LOGO_EL - 1, 0.8, logo.charEl, logo.normalEl);

    pathO(p);
    for (int i = 0; i < RUVEX_LOGO_O; i++) {
        p.r[i] = i <= 18 ? 0.9f : static_cast<float>(0.9 - 0.1125 * (i - 18));
    }
    buildTube(p, RUVEX_LOGO_O, RUVEX_LOGO_O, 0.6, logo.charG, logo.normalG);
}

void ruvexOglLogoRandomize(void)
{
    for (int p = 0; p < RUVEX_LOGO_PIECES; p++) {
        for (int c = 0; c < 3; c++) {
            logo.TRANS[p][c] = randomSpread(100);
        }
        for (int c = 0; c < 3; c++) {
            logo.ROTAXIS[p][c] = randomSpread(100);
        }
        logo.ROT[p] = randomSpread(3600);
    }
}

void ruvexOglLogoDraw(float progress)
{
    glMaterialfv(GL_FRONT, GL_DIFFUSE, difmat4);
    glMaterialfv(GL_FRONT, GL_AMBIENT, difamb4);
    glMaterialfv(GL_FRONT, GL_SPECULAR, matspec4);
    glMaterialf(GL_FRONT, GL_SHININESS, 35.0f);
    glEnable(GL_CULL_FACE);

    /* The offsets accumulate: the caller brackets the call with its own push and pop. */
    for (int p = 0; p < RUVEX_LOGO_PIECES; p++) {
        glTranslatef(pieceOffsets[p][0], pieceOffsets[p][1], 0.0f);
        drawPart(p, progress);
    }
}
