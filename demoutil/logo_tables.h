/*
 * logo_tables.h --
 *
 *	The logo's process-wide state, seen from the native tests; not
 *	exported from the package.
 */

#ifndef RUVEX_LOGO_TABLES_H
#define RUVEX_LOGO_TABLES_H

#ifdef __cplusplus
extern "C" {
#endif

enum {
    RUVEX_LOGO_RING = 8,     /* points around each path point */
    RUVEX_LOGO_O = 24,       /* path points of the O and the G */
    RUVEX_LOGO_P = 16,       /* of the small ring (p, e, n) */
    RUVEX_LOGO_EL = 49,      /* of the swoosh */
    RUVEX_LOGO_PIECES = 7
};

typedef float RuvexLogoVec[3];

/*
 * Ring point k of segment s of a tube is element 8 s + k of its table,
 * its normal the same element of the normal table.
 */
typedef struct RuvexLogoState {
    RuvexLogoVec charO[RUVEX_LOGO_O * RUVEX_LOGO_RING];
    RuvexLogoVec normalO[RUVEX_LOGO_O * RUVEX_LOGO_RING];
    RuvexLogoVec charP[RUVEX_LOGO_P * RUVEX_LOGO_RING];
    RuvexLogoVec normalP[RUVEX_LOGO_P * RUVEX_LOGO_RING];
    RuvexLogoVec charEl[RUVEX_LOGO_EL * RUVEX_LOGO_RING];
    RuvexLogoVec normalEl[RUVEX_LOGO_EL * RUVEX_LOGO_RING];
    RuvexLogoVec charG[RUVEX_LOGO_O * RUVEX_LOGO_RING];
    RuvexLogoVec normalG[RUVEX_LOGO_O * RUVEX_LOGO_RING];
    float accSIN[RUVEX_LOGO_RING];
    float accCOS[RUVEX_LOGO_RING];
    RuvexLogoVec TRANS[RUVEX_LOGO_PIECES];
    RuvexLogoVec ROTAXIS[RUVEX_LOGO_PIECES];
    float ROT[RUVEX_LOGO_PIECES];
} RuvexLogoState;

__attribute__((visibility("hidden"))) const RuvexLogoState *ruvexLogoState(void);

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_LOGO_TABLES_H */
