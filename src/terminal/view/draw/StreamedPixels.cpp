#include "terminal/view/draw/StreamedPixels.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pictavo::term {

void streamPixels(QRgb *to, const QRgb *from, int n) {
#if defined(__SSE2__)
    // Short stretches are not worth it: a cache line written in part by streaming stores costs
    // more than an ordinary copy.
    constexpr int kMinStreamed = 64;
    if (n >= kMinStreamed) {
        // Up to the first 16-byte boundary of the destination by ordinary stores.
        const int head = int((16 - (reinterpret_cast<std::uintptr_t>(to) & 15)) & 15);
        if (head % int(sizeof(QRgb)) == 0) {
            const int lead = head / int(sizeof(QRgb));
            std::memcpy(to, from, std::size_t(lead) * sizeof(QRgb));
            int i = lead;
            for (; i + 16 <= n; i += 16) {
                const auto *s = reinterpret_cast<const __m128i *>(from + i);
                auto *d = reinterpret_cast<__m128i *>(to + i);
                const __m128i a = _mm_loadu_si128(s), b = _mm_loadu_si128(s + 1),
                              c = _mm_loadu_si128(s + 2), e = _mm_loadu_si128(s + 3);
                _mm_stream_si128(d, a);
                _mm_stream_si128(d + 1, b);
                _mm_stream_si128(d + 2, c);
                _mm_stream_si128(d + 3, e);
            }
            for (; i + 4 <= n; i += 4)
                _mm_stream_si128(reinterpret_cast<__m128i *>(to + i),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i)));
            std::memcpy(to + i, from + i, std::size_t(n - i) * sizeof(QRgb));
            return;
        }
    }
#endif
    std::memcpy(to, from, std::size_t(n) * sizeof(QRgb));
}

void finishStreaming() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

} // namespace pictavo::term
