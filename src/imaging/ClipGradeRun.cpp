#include "imaging/ClipGradeRun.h"

#include "platform/ProcessorAvx.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace pictavo::imaging {

namespace {

// The arithmetic below, in this order and without fused steps, is what the vector pass repeats
// lane by lane, so that the two give the same bytes.

// A straight level through the colour controls, to 8 bits. NaN (from controls past any sense)
// reads 0, as a value below the range does.
inline int controlled(float v, float luma, const OpaqueGrade &g) {
    v = luma + g.saturation * (v - luma);
    v += g.brightness;
    v = (v - 0.5f) * g.contrast + 0.5f;
    return int((v > 0.0f ? std::min(v, 1.0f) : 0.0f) * 255.0f + 0.5f);
}

// An 8-bit value through its channel's temperature gain, to 8 bits.
inline int warmed(int v, float gain) {
    const float w = float(v) * gain;
    return int((w > 0.0f ? std::min(w, 255.0f) : 0.0f) + 0.5f);
}

bool gradePlain(const QRgb *in, QRgb *out, int n, const OpaqueGrade &g) {
    QRgb alpha = 0xff000000u;
    for (int x = 0; x < n; ++x) {
        const QRgb c = in[x];
        alpha &= c;
        const float r = g.level[qRed(c)], gr = g.level[qGreen(c)], b = g.level[qBlue(c)];
        const float luma = 0.2126f * r + 0.7152f * gr + 0.0722f * b;
        int rb = controlled(r, luma, g), gb = controlled(gr, luma, g), bb = controlled(b, luma, g);
        if (g.hasTemperature) {
            rb = warmed(rb, g.gain[0]);
            gb = warmed(gb, g.gain[1]);
            bb = warmed(bb, g.gain[2]);
        }
        out[x] = qRgba(rb, gb, bb, 255);
    }
    return (alpha & 0xff000000u) == 0xff000000u;
}

#if defined(__x86_64__) || defined(__i386__)

// The curve's levels of `n` pixels' channels, and the AND of the pixels (its top byte 255 when all
// were opaque). The compiler makes vector code of it, eight indices at a time, each level loaded
// on its own: nearly twice as fast as the same loop kept scalar; gather instructions were slower
// still.
__attribute__((target("avx2"), always_inline)) inline QRgb
lookUpLevels(const QRgb *in, int n, const float *level, float *r, float *g, float *b) {
    QRgb alpha = 0xff000000u;
    for (int i = 0; i < n; ++i) {
        const QRgb c = in[i];
        alpha &= c;
        r[i] = level[qRed(c)];
        g[i] = level[qGreen(c)];
        b[i] = level[qBlue(c)];
    }
    return alpha;
}

// The grade's constants on eight lanes.
struct Lanes {
    __m256 sat, bright, con;
    __m256 gain[3];
};

// `controlled` on eight lanes (the clamp's max answers its second operand for NaN: 0, as the
// plain code's v > 0 does).
__attribute__((target("avx2"), always_inline)) inline __m256 controlledLanes(__m256 v, __m256 luma,
                                                                             const Lanes &k) {
    const __m256 half = _mm256_set1_ps(0.5f);
    v = _mm256_add_ps(luma, _mm256_mul_ps(k.sat, _mm256_sub_ps(v, luma)));
    v = _mm256_add_ps(v, k.bright);
    v = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(v, half), k.con), half);
    v = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
    // The 8-bit value, kept as a float (exact): the temperature step reads it so.
    return _mm256_cvtepi32_ps(
        _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(v, _mm256_set1_ps(255.0f)), half)));
}

// `warmed` on eight lanes.
__attribute__((target("avx2"), always_inline)) inline __m256 warmedLanes(__m256 v, __m256 gain) {
    const __m256 w = _mm256_max_ps(_mm256_mul_ps(v, gain), _mm256_setzero_ps());
    return _mm256_cvtepi32_ps(_mm256_cvttps_epi32(
        _mm256_add_ps(_mm256_min_ps(w, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f))));
}

// Pixels in batches of up to 64: the channels' levels looked up in the curve's table, then the
// controls and the temperature eight pixels at a time. Compiled for AVX2 on its own, so the rest
// of the build keeps the baseline instruction set; run only where the processor has it.
__attribute__((target("avx2"))) bool gradeAvx2(const QRgb *in, QRgb *out, int n,
                                               const OpaqueGrade &g) {
    constexpr int batch = 64;
    const Lanes k{
        _mm256_set1_ps(g.saturation),
        _mm256_set1_ps(g.brightness),
        _mm256_set1_ps(g.contrast),
        {_mm256_set1_ps(g.gain[0]), _mm256_set1_ps(g.gain[1]), _mm256_set1_ps(g.gain[2])}};
    const __m256 wr = _mm256_set1_ps(0.2126f), wg = _mm256_set1_ps(0.7152f),
                 wb = _mm256_set1_ps(0.0722f);
    const __m256i opaque = _mm256_set1_epi32(int(0xff000000u));
    alignas(32) float r[batch], gr[batch], b[batch];
    QRgb alpha = 0xff000000u;
    int x = 0;
    while (n - x >= 8) {
        // Whole batches, then the row's last whole eights; the last few pixels take the plain code.
        const int m = std::min(batch, (n - x) & ~7);
        alpha &= lookUpLevels(in + x, m, g.level.data(), r, gr, b);
        for (int i = 0; i < m; i += 8) {
            const __m256 rv = _mm256_load_ps(r + i), gv = _mm256_load_ps(gr + i),
                         bv = _mm256_load_ps(b + i);
            const __m256 luma = _mm256_add_ps(
                _mm256_add_ps(_mm256_mul_ps(wr, rv), _mm256_mul_ps(wg, gv)), _mm256_mul_ps(wb, bv));
            __m256 ro = controlledLanes(rv, luma, k), go = controlledLanes(gv, luma, k),
                   bo = controlledLanes(bv, luma, k);
            if (g.hasTemperature) {
                ro = warmedLanes(ro, k.gain[0]);
                go = warmedLanes(go, k.gain[1]);
                bo = warmedLanes(bo, k.gain[2]);
            }
            const __m256i px =
                _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(_mm256_cvttps_epi32(ro), 16),
                                                _mm256_slli_epi32(_mm256_cvttps_epi32(go), 8)),
                                _mm256_or_si256(_mm256_cvttps_epi32(bo), opaque));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x + i), px);
        }
        x += m;
    }
    const bool allOpaque = (alpha & 0xff000000u) == 0xff000000u;
    return gradePlain(in + x, out + x, n - x, g) && allOpaque;
}

#endif

} // namespace

bool gradeOpaqueRun(const QRgb *in, QRgb *out, int n, const OpaqueGrade &grade) {
#if defined(__x86_64__) || defined(__i386__)
    if (processorHasAvx2())
        return gradeAvx2(in, out, n, grade);
#endif
    return gradePlain(in, out, n, grade);
}

} // namespace pictavo::imaging
