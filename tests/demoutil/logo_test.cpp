// The logo's tables, scatter and call stream.  The GL entry points the
// logo uses are defined here and record each call, so the stream is
// checked exactly, without a context; this program does not link libGL.

#include "logo.h"
#include "logo_tables.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Call {
    std::string name;
    std::vector<double> args;
};

std::vector<Call> calls;

void record(const char *name, std::vector<double> args)
{
    calls.push_back(Call{name, std::move(args)});
}

}  // namespace

extern "C" {
void glEnable(GLenum cap) { record("glEnable", {double(cap)}); }
void glPushMatrix(void) { record("glPushMatrix", {}); }
void glPopMatrix(void) { record("glPopMatrix", {}); }
void glRotatef(GLfloat a, GLfloat x, GLfloat y, GLfloat z) { record("glRotatef", {a, x, y, z}); }
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) { record("glTranslatef", {x, y, z}); }
void glBegin(GLenum mode) { record("glBegin", {double(mode)}); }
void glEnd(void) { record("glEnd", {}); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { record("glVertex3f", {x, y, z}); }
void glNormal3f(GLfloat x, GLfloat y, GLfloat z) { record("glNormal3f", {x, y, z}); }
void glNormal3fv(const GLfloat *v) { record("glNormal3f", {v[0], v[1], v[2]}); }
void glMaterialf(GLenum face, GLenum pname, GLfloat p) { record("glMaterialf", {double(face), double(pname), p}); }
void glMaterialfv(GLenum face, GLenum pname, const GLfloat *p)
{
    record("glMaterialfv", {double(face), double(pname), p[0], p[1], p[2], p[3]});
}
}

namespace {

const RuvexLogoState &state()
{
    return *ruvexLogoState();
}

const int ring = RUVEX_LOGO_RING;

/* A path point is the middle of ring points k and k + 4 (opposite offsets). */
void pathPoint(const RuvexLogoVec *table, int s, float out[3])
{
    for (int c = 0; c < 3; c++) {
        out[c] = (table[ring * s][c] + table[ring * s + 4][c]) / 2;
    }
}

/* The in-plane radius at segment s: half the distance of ring points 0 and 4. */
double radius(const RuvexLogoVec *table, int s)
{
    double dx = table[ring * s][0] - table[ring * s + 4][0];
    double dy = table[ring * s][1] - table[ring * s + 4][1];
    return std::sqrt(dx * dx + dy * dy) / 2;
}

bool isZero(const float *v)
{
    return v[0] == 0 && v[1] == 0 && v[2] == 0;
}

TEST(LogoDefine, OPathAndItsFirstRingPoint)
{
    ruvexOglLogoDefine();
    float p[3];
    pathPoint(state().charO, 0, p);
    EXPECT_NEAR(p[0], 3.8, 1e-5);
    EXPECT_NEAR(p[1], 4.6, 1e-5);
    EXPECT_NEAR(p[2], 0.0, 1e-6);
    // The path runs upward there, so ring point 0 lies the radius to the right.
    EXPECT_NEAR(state().charO[0][0], 4.4, 1e-5);
    EXPECT_NEAR(state().charO[0][1], 4.6, 1e-5);
    EXPECT_EQ(state().charO[0][2], 0.0f);
}

TEST(LogoDefine, RadiiOfEachTube)
{
    ruvexOglLogoDefine();
    struct Case {
        const char *tube;
        const RuvexLogoVec *table;
        int segment;
        double radius;
    } cases[] = {
        {"O", state().charO, 0, 0.6},         {"O", state().charO, 13, 0.6},
        {"small ring", state().charP, 5, 0.5}, {"swoosh", state().charEl, 0, 0.4},
        {"swoosh", state().charEl, 48, 0.4},   {"swoosh", state().charEl, 24, 2.9},
        {"G", state().charG, 18, 0.9},         {"G", state().charG, 19, 0.7875},
        {"G", state().charG, 23, 0.3375},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(radius(c.table, c.segment), c.radius, 1e-5) << c.tube << " segment " << c.segment;
    }
}

TEST(LogoDefine, RingDepthIsClampedNotScaled)
{
    ruvexOglLogoDefine();
    // Ring point 2 lies at 90 degrees: sin = 1, clamped to the tube's depth.
    EXPECT_EQ(state().charO[ring * 3 + 2][2], 0.6f);
    EXPECT_EQ(state().charO[ring * 3 + 6][2], -0.6f);
    EXPECT_EQ(state().charEl[ring * 24 + 2][2], 0.8f);
    EXPECT_EQ(state().charEl[ring * 0 + 6][2], -0.8f);
    EXPECT_EQ(state().charP[ring * 7 + 1][2], 0.6f);
    EXPECT_EQ(state().charEl[ring * 7 + 1][2], float(std::sin(M_PI / 4)));
}

TEST(LogoDefine, RingSineAndCosineTables)
{
    ruvexOglLogoDefine();
    for (int k = 0; k < ring; k++) {
        EXPECT_EQ(state().accSIN[k], float(std::sin(k * M_PI / 4))) << k;
        EXPECT_EQ(state().accCOS[k], float(std::cos(k * M_PI / 4))) << k;
    }
}

TEST(LogoDefine, NormalsFollowTheFormulaAndPointOutward)
{
    ruvexOglLogoDefine();
    // Normal = (ring point k-1 - ring point k+1) x (next segment - previous segment).
    const RuvexLogoVec *R = state().charO;
    const int s = 5, k = 3, n = RUVEX_LOGO_O;
    const float *a1 = R[ring * (s + 1) + k], *a0 = R[ring * (s - 1) + k];
    const float *b1 = R[ring * s + k - 1], *b0 = R[ring * s + k + 1];
    float u[3] = {a1[0] - a0[0], a1[1] - a0[1], a1[2] - a0[2]};
    float v[3] = {b1[0] - b0[0], b1[1] - b0[1], b1[2] - b0[2]};
    const float *nm = state().normalO[ring * s + k];
    EXPECT_EQ(nm[0], v[1] * u[2] - v[2] * u[1]);
    EXPECT_EQ(nm[1], v[2] * u[0] - v[0] * u[2]);
    EXPECT_EQ(nm[2], v[0] * u[1] - v[1] * u[0]);

    // At ring point 0 of the O's first segment the surface faces +x (the
    // stretched upper half tilts it a little).
    const float *first = state().normalO[0];
    EXPECT_GT(first[0], 10 * std::fabs(first[1]));
    EXPECT_NEAR(first[2], 0.0, 1e-5);
    // Segment 0's neighbours wrap to the last segment.
    const float *w1 = R[ring * 1], *w0 = R[ring * (n - 1)];
    EXPECT_NEAR(first[0], (R[7][1] - R[1][1]) * (w1[2] - w0[2]) - (R[7][2] - R[1][2]) * (w1[1] - w0[1]), 1e-5);
}

TEST(LogoDefine, EveryNormalOfEveryTubeIsComputed)
{
    ruvexOglLogoDefine();
    struct Tube {
        const char *name;
        const RuvexLogoVec *normals;
        int segments;
    } tubes[] = {
        {"O", state().normalO, RUVEX_LOGO_O},
        {"small ring", state().normalP, RUVEX_LOGO_P},
        {"swoosh", state().normalEl, RUVEX_LOGO_EL},
        {"G", state().normalG, RUVEX_LOGO_O},
    };
    for (const Tube &t : tubes) {
        for (int i = 0; i < t.segments * ring; i++) {
            EXPECT_FALSE(isZero(t.normals[i])) << t.name << " ring point " << i;
        }
    }
    // The swoosh's ring point 0 uses its own segment's neighbours, like the others.
    const RuvexLogoVec *R = state().charEl;
    const float *a1 = R[ring * 11], *a0 = R[ring * 9];
    const float *b1 = R[ring * 10 + 7], *b0 = R[ring * 10 + 1];
    EXPECT_EQ(state().normalEl[ring * 10][2], (b1[0] - b0[0]) * (a1[1] - a0[1]) - (b1[1] - b0[1]) * (a1[0] - a0[0]));
}

TEST(LogoDefine, DefiningAgainGivesTheSameTables)
{
    ruvexOglLogoDefine();
    RuvexLogoState before = state();
    ruvexOglLogoDefine();
    EXPECT_EQ(std::memcmp(&before, &state(), sizeof(before)), 0);
}

TEST(LogoRandomize, RangesWholeNumbersAndRandValuesUsed)
{
    std::srand(7);
    std::vector<int> expected;
    for (int i = 0; i < 99; i++) {
        expected.push_back(std::rand());
    }
    std::srand(7);
    ruvexOglLogoRandomize();
    EXPECT_EQ(std::rand(), expected[98]) << "one call uses 98 values";

    // Piece 0: TRANS x is the first two values, ROT the 13th and 14th.
    EXPECT_EQ(state().TRANS[0][0], float(expected[0] % 100 - expected[1] % 100));
    EXPECT_EQ(state().ROTAXIS[0][0], float(expected[6] % 100 - expected[7] % 100));
    EXPECT_EQ(state().ROT[0], float(expected[12] % 3600 - expected[13] % 3600));
    EXPECT_EQ(state().TRANS[1][2], float(expected[18] % 100 - expected[19] % 100));

    RuvexLogoState first = state();
    ruvexOglLogoRandomize();
    EXPECT_NE(std::memcmp(&first.TRANS, &state().TRANS, sizeof(first.TRANS)), 0);
    for (int p = 0; p < RUVEX_LOGO_PIECES; p++) {
        for (int c = 0; c < 3; c++) {
            for (float v : {state().TRANS[p][c], state().ROTAXIS[p][c]}) {
                EXPECT_EQ(v, std::trunc(v));
                EXPECT_GE(v, -99.0f);
                EXPECT_LE(v, 99.0f);
            }
        }
        EXPECT_EQ(state().ROT[p], std::trunc(state().ROT[p]));
        EXPECT_GE(state().ROT[p], -3599.0f);
        EXPECT_LE(state().ROT[p], 3599.0f);
    }
}

/* The calls of one glBegin ... glEnd block. */
struct Block {
    GLenum mode;
    std::vector<Call> calls;
};

/* The stream of one piece: from its glPushMatrix to its glPopMatrix. */
struct Piece {
    Call move;                 // the translation before the push
    Call scatter, rotate;      // the translation and rotation inside
    std::vector<Block> blocks;
};

/* Splits the stream after the material calls into its seven pieces. */
std::vector<Piece> pieces(size_t from)
{
    std::vector<Piece> result;
    size_t i = from;
    while (i < calls.size()) {
        Piece p;
        p.move = calls[i++];
        EXPECT_EQ(calls[i++].name, "glPushMatrix");
        p.scatter = calls[i++];
        p.rotate = calls[i++];
        while (calls[i].name == "glBegin") {
            Block b{GLenum(calls[i].args[0]), {}};
            for (i++; calls[i].name != "glEnd"; i++) {
                b.calls.push_back(calls[i]);
            }
            i++;
            p.blocks.push_back(b);
        }
        EXPECT_EQ(calls[i++].name, "glPopMatrix");
        result.push_back(p);
    }
    return result;
}

std::vector<Piece> drawLogo(float progress)
{
    calls.clear();
    ruvexOglLogoDraw(progress);
    return pieces(5);
}

TEST(LogoDraw, MaterialAndCulling)
{
    ruvexOglLogoDefine();
    drawLogo(0);
    ASSERT_GE(calls.size(), 5u);
    const double m = 0.425f, g = 0.57f, b = 0.664f, s = 0.174f;
    std::vector<std::vector<double>> expected = {
        {GL_FRONT, GL_DIFFUSE, m, g, b, 1},
        {GL_FRONT, GL_AMBIENT, m, g, b, 1},
        {GL_FRONT, GL_SPECULAR, s, s, s, 1},
    };
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(calls[i].name, "glMaterialfv");
        EXPECT_EQ(calls[i].args, expected[i]) << i;
    }
    EXPECT_EQ(calls[3].name, "glMaterialf");
    EXPECT_EQ(calls[3].args, (std::vector<double>{GL_FRONT, GL_SHININESS, 35}));
    EXPECT_EQ(calls[4].name, "glEnable");
    EXPECT_EQ(calls[4].args, (std::vector<double>{GL_CULL_FACE}));
}

TEST(LogoDraw, StripsAndFansOfEachPiece)
{
    ruvexOglLogoDefine();
    std::vector<Piece> ps = drawLogo(0);
    ASSERT_EQ(ps.size(), 7u);
    // Per piece: each block's mode and its vertex count.
    const GLenum Q = GL_QUAD_STRIP, F = GL_TRIANGLE_FAN;
    struct Shape {
        GLenum mode;
        int vertices;
        int count;
    };
    std::vector<std::vector<Shape>> expected = {
        {{Q, 2 * 49, 8}},                                  // swoosh, open
        {{Q, 2 * 25, 8}},                                  // O, closed
        {{Q, 2 * 17, 8}, {Q, 18, 1}},                      // p and its stem
        {{Q, 2 * 17, 8}, {Q, 18, 1}},                      // e and its bar
        {{Q, 2 * 9, 10}},                                  // n's half ring, then two stems
        {{Q, 2 * 24, 8}, {Q, 18, 2}, {F, 10, 1}},          // G, upright, bar, cap
        {{Q, 18, 2}, {F, 10, 1}},                          // L, foot, cap
    };
    for (size_t p = 0; p < ps.size(); p++) {
        std::vector<Shape> got;
        for (const Block &b : ps[p].blocks) {
            int n = 0;
            for (const Call &c : b.calls) {
                n += c.name == "glVertex3f";
            }
            if (!got.empty() && got.back().mode == b.mode && got.back().vertices == n) {
                got.back().count++;
            } else {
                got.push_back(Shape{b.mode, n, 1});
            }
        }
        ASSERT_EQ(got.size(), expected[p].size()) << "piece " << p;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].mode, expected[p][i].mode) << "piece " << p << " block " << i;
            EXPECT_EQ(got[i].vertices, expected[p][i].vertices) << "piece " << p << " block " << i;
            EXPECT_EQ(got[i].count, expected[p][i].count) << "piece " << p << " block " << i;
        }
    }
}

TEST(LogoDraw, TubeStripEmitsNormalVertexPairsOfEdgeK)
{
    ruvexOglLogoDefine();
    std::vector<Piece> ps = drawLogo(0);
    // The O's strip for edge k = 7: per segment, ring point 0 (k + 1 wraps) then 7.
    const Block &b = ps[1].blocks[7];
    ASSERT_EQ(b.calls.size(), 4u * 25);
    for (int j = 0; j < 25; j++) {
        int s = j % 24;
        const float *n0 = state().normalO[ring * s], *v0 = state().charO[ring * s];
        const float *n7 = state().normalO[ring * s + 7], *v7 = state().charO[ring * s + 7];
        const Call *c = &b.calls[4 * j];
        EXPECT_EQ(c[0].args, (std::vector<double>{n0[0], n0[1], n0[2]})) << j;
        EXPECT_EQ(c[1].args, (std::vector<double>{v0[0], v0[1], v0[2]})) << j;
        EXPECT_EQ(c[2].args, (std::vector<double>{n7[0], n7[1], n7[2]})) << j;
        EXPECT_EQ(c[3].args, (std::vector<double>{v7[0], v7[1], v7[2]})) << j;
    }
}

TEST(LogoDraw, CutEndsOfTheEAndTheG)
{
    ruvexOglLogoDefine();
    std::vector<Piece> ps = drawLogo(0);
    // The e closes on segment 0 lowered by 0.4; the G starts on it raised by 1.2.
    const std::vector<Call> &e = ps[3].blocks[0].calls;
    const std::vector<Call> &g = ps[5].blocks[0].calls;
    const float *p1 = state().charP[1], *p0 = state().charP[0];
    const float *g1 = state().charG[1];
    EXPECT_EQ(e[1].args[1], double(p1[1]));
    EXPECT_EQ(e[4 * 16 + 1].args[1], double(p1[1] - 0.4f));
    EXPECT_EQ(e[4 * 16 + 3].args[1], double(p0[1] - 0.4f));
    EXPECT_EQ(e[4 * 16 + 0].args, (std::vector<double>{state().normalP[1][0], state().normalP[1][1], state().normalP[1][2]}));
    EXPECT_EQ(g[1].args[1], double(g1[1] + 1.2f));
    EXPECT_EQ(g[5].args[1], double(state().charG[ring + 1][1]));
}

TEST(LogoDraw, StraightTubesAndCaps)
{
    ruvexOglLogoDefine();
    std::vector<Piece> ps = drawLogo(0);
    const float *S = state().accSIN, *C = state().accCOS;
    // The p's stem: normal of ring point k, the point moved left 4.3 at two heights.
    const std::vector<Call> &stem = ps[2].blocks[8].calls;
    for (int j = 0; j <= ring; j++) {
        int k = j % ring;
        const float *v = state().charP[k];
        EXPECT_EQ(stem[3 * j + 1].args, (std::vector<double>{v[0] - 4.3f, -1.6f, v[2]})) << j;
        EXPECT_EQ(stem[3 * j + 2].args, (std::vector<double>{v[0] - 4.3f, 6.0f, v[2]})) << j;
    }
    // The e's bar on ring 12.
    const std::vector<Call> &bar = ps[3].blocks[8].calls;
    EXPECT_EQ(bar[3 * 2 + 1].args, (std::vector<double>{-2.0f, state().charP[ring * 12 + 2][1] + 2.55f, state().charP[ring * 12 + 2][2]}));
    // The G's end cap: normal -x, centre, rim k = 0 .. 7, 0.
    const std::vector<Call> &gcap = ps[5].blocks[10].calls;
    ASSERT_EQ(gcap.size(), 11u);
    EXPECT_EQ(gcap[0].args, (std::vector<double>{-1, 0, 0}));
    EXPECT_EQ(gcap[1].args, (std::vector<double>{0, 4, 0}));
    EXPECT_EQ(gcap[2 + 3].args, (std::vector<double>{0, 4.0f + 0.9f * S[3], 0.9f * C[3]}));
    EXPECT_EQ(gcap[10].args, gcap[2].args);
    // The L's cap runs the other way: k = 7 .. 0, 7.
    const std::vector<Call> &lcap = ps[6].blocks[2].calls;
    ASSERT_EQ(lcap.size(), 11u);
    EXPECT_EQ(lcap[0].args, (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(lcap[1].args, (std::vector<double>{5.6f, 0.9f, 0}));
    EXPECT_EQ(lcap[2].args, (std::vector<double>{5.6f, 0.9f * S[7] + 0.9f, 0.9f * C[7]}));
    EXPECT_EQ(lcap[9].args, (std::vector<double>{5.6f, 0.9f * S[0] + 0.9f, 0.9f * C[0]}));
    EXPECT_EQ(lcap[10].args, lcap[2].args);
    // The L's upright: normal (S, 0, C), from y 9.6 down to the mitre.
    const std::vector<Call> &up = ps[6].blocks[0].calls;
    EXPECT_EQ(up[3].args, (std::vector<double>{S[1], 0, C[1]}));
    EXPECT_EQ(up[4].args, (std::vector<double>{0.9f * S[1], 9.6f, 0.9f * C[1]}));
    EXPECT_EQ(up[5].args, (std::vector<double>{0.9f * S[1], 0.9f * S[1] + 0.9f, 0.9f * C[1]}));
}

TEST(LogoDraw, TranslationsAccumulateAndScatterScalesWithProgress)
{
    ruvexOglLogoDefine();
    std::srand(3);
    ruvexOglLogoRandomize();
    for (float t : {0.0f, 0.5f, 1.0f}) {
        std::vector<Piece> ps = drawLogo(t);
        ASSERT_EQ(ps.size(), 7u);
        double x = 0, y = 0, z = 0;
        for (int p = 0; p < 7; p++) {
            EXPECT_EQ(ps[p].move.name, "glTranslatef");
            x += ps[p].move.args[0];
            y += ps[p].move.args[1];
            z += ps[p].move.args[2];
            const float *tr = state().TRANS[p], *ax = state().ROTAXIS[p];
            EXPECT_EQ(ps[p].scatter.args, (std::vector<double>{t * tr[0], t * tr[1], t * tr[2]})) << p;
            EXPECT_EQ(ps[p].rotate.args, (std::vector<double>{t * state().ROT[p], ax[0], ax[1], ax[2]})) << p;
        }
        EXPECT_NEAR(x, 17.5, 1e-5);
        EXPECT_NEAR(y, 4.3, 1e-5);
        EXPECT_EQ(z, 0.0);
        EXPECT_EQ(ps[0].move.args, (std::vector<double>{-2.8f, 0, 0}));
        EXPECT_EQ(ps[1].move.args, (std::vector<double>{-12.0f, 4.3f, 0}));
    }
}

}  // namespace
