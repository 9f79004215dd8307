/*
 * Settles empty, malformed and outlying cases first, then walks the points in order to the segment
 * around t.
 */
#include "video/playback/VolumeEnvelope.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

bool isPair(const std::vector<double> &p) {
    return p.size() == 2 && std::isfinite(p[0]) && std::isfinite(p[1]);
}

} // namespace

double VolumeEnvelope::volumeAt(double t) const {
    if (points.empty() || !isPair(points.front()) || !isPair(points.back()) || std::isnan(t))
        return baseVolume;
    const auto &first = points.front(), &last = points.back();
    if (t <= first[0])
        return first[1];
    if (t >= last[0])
        return last[1];
    const std::vector<double> *p = nullptr;
    for (const auto &q : points) {
        if (!isPair(q))
            continue;
        // Points [2, 0.5] and [4, 1] at t = 3 give 0.5 + 1 / 2 * 0.5 = 0.75. The floor on the span
        // keeps two points at one time from dividing by zero.
        if (p && (*p)[0] <= t && t <= q[0])
            return (*p)[1] + (t - (*p)[0]) / std::max(q[0] - (*p)[0], 0.000001) * (q[1] - (*p)[1]);
        p = &q;
    }
    return baseVolume;
}

} // namespace pictavo
