#pragma once

#include <cstdint>
#include <vector>

namespace pictavo {

// Exact squared Euclidean distance transform (Felzenszwalb–Huttenlocher): for every pixel of a
// w × h grid, the squared distance in pixels to the nearest "inside" pixel. Each pass takes the
// lower envelope of the parabolas (q − p)² + f(p) along one axis, first down every column, then
// along every row; the two passes together give the exact 2-D result. Grids without any inside
// pixel keep the value `far` everywhere.
namespace DistanceTransform {

inline constexpr float far = 1e20f;

// `field` holds w × h values (row-major): 0 for inside pixels, `far` for the rest. It is
// replaced in place by the squared distances.
void squaredInPlace(std::vector<float> &field, int w, int h);

// Convenience: inside = alpha ≥ threshold in an 8-bit alpha plane of stride w.
std::vector<float> squaredFromAlpha(const std::uint8_t *alpha, int w, int h, int threshold = 128);

} // namespace DistanceTransform
} // namespace pictavo
