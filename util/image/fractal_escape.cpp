/*
 * fractal_escape.cpp --
 *
 *	The escape loop of the fractal, one row at a time.  The AVX2 path
 *	runs four vectors of four columns side by side to hide the latency
 *	of the multiplies; a column that has escaped stops counting (its
 *	lane is masked, not stopped).  It does per lane exactly the scalar
 *	path's operations in the same order, with no fused multiply-add, so
 *	both give the same bits.
 */

#include "fractal_internal.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define RUVEX_HAVE_X86 1
#endif

namespace {

/* One column: the reference the vector path must match bit for bit. */
int escapeScalar(double cr, double ci, int numIter, double *zrOut, double *ziOut)
{
    double zr = cr;
    double zi = ci;
    int n = 0;

    while (n < numIter) {
        double a = zr * zr;
        double b = zi * zi;
        if (a + b > 4.0) {
            break;
        }
        zi = zi * (2.0 * zr) + ci;
        zr = a - b + cr;
        n++;
    }
    *zrOut = zr;
    *ziOut = zi;
    return n;
}

void escapeRowScalar(const double *cr, double ci, int first, int width, int numIter, int *n,
                     double *zr, double *zi)
{
    double r, m;

    for (int i = first; i < width; i++) {
        if (zr == nullptr) {
            n[i] = escapeScalar(cr[i], ci, numIter, &r, &m);
        } else {
            n[i] = escapeScalar(cr[i], ci, numIter, &zr[i], &zi[i]);
        }
    }
}

#ifdef RUVEX_HAVE_X86

const int lanes = 4;
const int vectors = 4;
const int block = lanes * vectors;

/*
 * WithZ: an escaped lane's z is kept by masking its updates.  Without it
 * the lane keeps iterating (z runs off to infinity and NaN, harmlessly)
 * and only its count is masked, which saves two blends per step.
 */
template <bool WithZ>
__attribute__((target("avx2")))
void escapeRowAvx2(const double *cr, double ci, int width, int numIter, int *n, double *zr,
                   double *zi)
{
    const __m256d four = _mm256_set1_pd(4.0);
    const __m256d two = _mm256_set1_pd(2.0);
    const __m256d civ = _mm256_set1_pd(ci);
    int i = 0;

    for (; i + block <= width; i += block) {
        __m256d cR[vectors], zR[vectors], zI[vectors], active[vectors];
        __m256i count[vectors];

        for (int k = 0; k < vectors; k++) {
            cR[k] = _mm256_loadu_pd(cr + i + lanes * k);
            zR[k] = cR[k];
            zI[k] = civ;
            active[k] = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
            count[k] = _mm256_setzero_si256();
        }
        for (int it = 0; it < numIter; it++) {
            __m256d any = _mm256_setzero_pd();
            for (int k = 0; k < vectors; k++) {
                __m256d a = _mm256_mul_pd(zR[k], zR[k]);
                __m256d b = _mm256_mul_pd(zI[k], zI[k]);
                __m256d escaped = _mm256_cmp_pd(_mm256_add_pd(a, b), four, _CMP_GT_OQ);
                active[k] = _mm256_andnot_pd(escaped, active[k]);
                __m256d nzi = _mm256_add_pd(_mm256_mul_pd(zI[k], _mm256_mul_pd(two, zR[k])), civ);
                __m256d nzr = _mm256_add_pd(_mm256_sub_pd(a, b), cR[k]);
                if (WithZ) {
                    zI[k] = _mm256_blendv_pd(zI[k], nzi, active[k]);
                    zR[k] = _mm256_blendv_pd(zR[k], nzr, active[k]);
                } else {
                    zI[k] = nzi;
                    zR[k] = nzr;
                }
                /* an active lane is all ones, -1: subtracting counts it */
                count[k] = _mm256_sub_epi64(count[k], _mm256_castpd_si256(active[k]));
                any = _mm256_or_pd(any, active[k]);
            }
            if (_mm256_movemask_pd(any) == 0) {
                break;
            }
        }
        for (int k = 0; k < vectors; k++) {
            alignas(32) std::int64_t c[lanes];
            _mm256_store_si256(reinterpret_cast<__m256i *>(c), count[k]);
            for (int l = 0; l < lanes; l++) {
                n[i + lanes * k + l] = static_cast<int>(c[l]);
            }
            if (WithZ) {
                _mm256_storeu_pd(zr + i + lanes * k, zR[k]);
                _mm256_storeu_pd(zi + i + lanes * k, zI[k]);
            }
        }
    }
    /* Clean the upper halves before SSE code runs: the compiler does not
     * always, and dirty state slows every later SSE instruction. */
    _mm256_zeroupper();
    escapeRowScalar(cr, ci, i, width, numIter, n, zr, zi);
}

#endif /* RUVEX_HAVE_X86 */

}  // namespace

int ruvexFractalHasAvx2(void)
{
#ifdef RUVEX_HAVE_X86
    return __builtin_cpu_supports("avx2") ? 1 : 0;
#else
    return 0;
#endif
}

void ruvexFractalEscapeRow(const double *cr, double ci, int width, int numIter, int *n,
                           double *zr, double *zi, RuvexFractalPath path)
{
#ifdef RUVEX_HAVE_X86
    if (path != RUVEX_FRACTAL_SCALAR && ruvexFractalHasAvx2()) {
        if (zr != nullptr) {
            escapeRowAvx2<true>(cr, ci, width, numIter, n, zr, zi);
        } else {
            escapeRowAvx2<false>(cr, ci, width, numIter, n, zr, zi);
        }
        return;
    }
#endif
    escapeRowScalar(cr, ci, 0, width, numIter, n, zr, zi);
}
