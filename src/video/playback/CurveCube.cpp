/*
 * Holds the bytes of a colour cube and looks colours up in them on the CPU, with the size settled
 * in the constructor so that entry() and map() need not check it again.
 */
#include "video/playback/CurveCube.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pictavo {

CurveCube::CurveCube(QByteArray data) : data_(std::move(data)) {
    if (data_.size() != byteCount)
        data_ = QByteArray(byteCount, '\0');
}

std::array<float, 4> CurveCube::entry(int r, int g, int b) const {
    std::array<float, 4> out{};
    // Red 1, green 2, blue 3 gives (3 * 64 + 2) * 64 + 1 = 12417, which starts at byte 198672.
    const qsizetype index = (qsizetype(b) * dimension + g) * dimension + r;
    std::memcpy(out.data(), data_.constData() + index * entryFloats * sizeof(float), sizeof(out));
    return out;
}

std::array<float, 3> CurveCube::map(float r, float g, float b) const {
    const float in[3] = {r, g, b};
    int lo[3], hi[3];
    float frac[3];
    for (int c = 0; c < 3; ++c) {
        // NaN reads as 0, like any value below the cube.
        const float x = std::isnan(in[c]) ? 0.f : std::clamp(in[c], 0.f, 1.f) * (dimension - 1);
        // Input 0.5 gives x = 31.5: entries 31 and 32, half each. Input 1 gives 63 for both, with
        // fraction 0.
        lo[c] = std::min(int(x), dimension - 1);
        hi[c] = std::min(lo[c] + 1, dimension - 1);
        frac[c] = x - float(lo[c]);
    }
    std::array<float, 3> out{};
    for (int corner = 0; corner < 8; ++corner) {
        const int ri = corner & 1 ? hi[0] : lo[0];
        const int gi = corner & 2 ? hi[1] : lo[1];
        const int bi = corner & 4 ? hi[2] : lo[2];
        const float w = (corner & 1 ? frac[0] : 1 - frac[0]) *
                        (corner & 2 ? frac[1] : 1 - frac[1]) * (corner & 4 ? frac[2] : 1 - frac[2]);
        // At a grid point this leaves a single entry to read.
        if (w == 0)
            continue;
        const auto e = entry(ri, gi, bi);
        for (int c = 0; c < 3; ++c)
            out[c] += w * e[c];
    }
    return out;
}

} // namespace pictavo
