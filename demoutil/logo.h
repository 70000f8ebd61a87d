/*
 * logo.h --
 *
 *	The animated 3D logo: the letters O, p, e, n, G, L and a swoosh,
 *	each a tube with an eight-sided cross-section, that can fly apart
 *	and back together.  State is process-wide: geometry tables built
 *	once, scatter parameters drawn on demand.
 */

#ifndef RUVEX_LOGO_H
#define RUVEX_LOGO_H

#ifdef __cplusplus
extern "C" {
#endif

/* What this header declares is exported; the build hides the rest. */
#pragma GCC visibility push(default)

/* Builds the geometry tables; calling it again rebuilds the same tables. */
void ruvexOglLogoDefine(void);

/* Draws a new random offset, axis and angle for each piece (98 rand() values). */
void ruvexOglLogoRandomize(void);

/*
 * Draws the logo into the current OpenGL context with the scatter scaled
 * by progress (0 assembled, 1 fully scattered).  Sets the front material
 * and enables face culling; leaves the current matrix translated by
 * (17.5, 4.3, 0).
 */
void ruvexOglLogoDraw(float progress);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_LOGO_H */
