#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

namespace pictavo {

// Keyframe lookup by time. Defined in the header: the document layer's transforms use it
// without a link dependency on the core library.
struct PVKeyframes {
    // The index of the time nearest to `t` at a distance strictly below `tol`; of equally near
    // times the first wins. Nothing for an empty list or when every time is `tol` or further.
    static std::optional<std::size_t> nearestIndex(const std::vector<double> &times, double t,
                                                   double tol) {
        double best = tol;
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < times.size(); ++i) {
            const double d = std::abs(times[i] - t);
            if (d < best) {
                found = i;
                best = d;
            }
        }
        return found;
    }
};

} // namespace pictavo
