// Streamed copies put exactly the source's pixels into the stretch asked for, whatever the
// destination's alignment and the stretch's length, and nothing beside it.
#include "terminal/view/draw/StreamedPixels.h"

#include <gtest/gtest.h>
#include <numeric>
#include <vector>

using namespace pictavo::term;

TEST(StreamedPixels, CopyEveryStretchExactlyAtEveryAlignment) {
    constexpr QRgb kUntouched = 0xdeadbeef;
    std::vector<QRgb> source(400);
    std::iota(source.begin(), source.end(), 0xff000001u);
    // Lengths around the streamed minimum and the 16-pixel blocks, at each pixel offset of a
    // 16-byte line, from each offset of the source.
    for (int to = 0; to < 4; ++to)
        for (int from = 0; from < 4; ++from)
            for (int n : {0, 1, 3, 4, 15, 16, 17, 63, 64, 65, 67, 79, 80, 81, 130, 333}) {
                SCOPED_TRACE(testing::Message() << "at " << to << " from " << from << " n " << n);
                // 16-byte aligned storage: offsets are exact.
                alignas(16) QRgb line[420];
                std::fill(std::begin(line), std::end(line), kUntouched);
                streamPixels(line + 4 + to, source.data() + from, n);
                finishStreaming();
                for (int x = 0; x < 420; ++x) {
                    const int i = x - 4 - to;
                    const QRgb want = i >= 0 && i < n ? source[std::size_t(from + i)] : kUntouched;
                    if (line[x] != want) {
                        ADD_FAILURE()
                            << "pixel " << x << " is " << std::hex << line[x] << ", not " << want;
                        break;
                    }
                }
            }
}
