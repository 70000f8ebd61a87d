/*
 * shapes.h --
 *
 *	A cube, a sphere and a helix tube drawn at once with OpenGL
 *	immediate-mode calls on the current context, with normals and (cube
 *	and sphere) texture coordinates.  Each function issues only glBegin,
 *	glEnd, glNormal3f, glTexCoord2f and glVertex3f, so a script can
 *	choose lighting, texturing and transforms around it.  The call
 *	streams are fixed: the same arguments always give the same calls
 *	with the same values, bit for bit.
 */

#ifndef RUVEX_SHAPES_H
#define RUVEX_SHAPES_H

#ifdef __cplusplus
extern "C" {
#endif

/* What this header declares is exported; the build hides the rest. */
#pragma GCC visibility push(default)

/*
 * An axis-aligned cube of edge size centred on (cx, cy, cz): one
 * GL_QUADS batch of six faces, each wound counter-clockwise from
 * outside.  Face normals have length 0.5 (scripts that light it enable
 * GL_NORMALIZE or accept the dimmer shade).
 */
void ruvexCube(float cx, float cy, float cz, float size);

/*
 * A latitude-longitude sphere of radius |r| with |p| segments around and
 * |p|/2 triangle strips from the south pole up; unit normals, texture s
 * from 0 down to -1 around, t from 0 at the south pole.  With fewer than
 * 4 segments or a zero radius only the centre is drawn, as one point.
 */
void ruvexSphere(float cx, float cy, float cz, float r, int p);

/*
 * A tube of radius r wound around a spiral of radius 2r in the x-y
 * plane, climbing 2*pi*r per turn, as one GL_QUADS batch with one plane
 * normal per quad: 19 * (floor(360 * twists / 20) + 1) quads, none for
 * a negative twists.
 */
void ruvexHelix(float cx, float cy, float cz, float r, int twists);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_SHAPES_H */
