#pragma once

#include <vector>

namespace pictavo {

// The base video's volume over time: a flat level, or points [time, volume] kept sorted by time
// and joined by straight lines, held flat before the first point and after the last.
struct VolumeEnvelope {
    double baseVolume = 1; // the level when there are no points
    std::vector<std::vector<double>> points;

    // The volume at source time t: along the first segment between consecutive pairs that holds
    // t (points in between that are not pairs are stepped over). baseVolume when there are no
    // points, when the first or last point is not a pair of numbers, or when t is no number.
    // Not limited: whoever sets a player's volume holds it to at most 1.
    double volumeAt(double t) const;
};

} // namespace pictavo
