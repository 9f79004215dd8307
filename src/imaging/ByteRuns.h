#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pictavo::imaging {

// d[i] = max(a[i], b[i]) (or min) for n bytes; d may be a or b. Sixteen bytes a step where the
// processor has SSE2.
template <bool Max>
inline void combineBytes(uchar *d, const uchar *a, const uchar *b, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i),
                         Max ? _mm_max_epu8(va, vb) : _mm_min_epu8(va, vb));
    }
#endif
    for (; i < n; ++i)
        d[i] = Max ? std::max(a[i], b[i]) : std::min(a[i], b[i]);
}

} // namespace pictavo::imaging
