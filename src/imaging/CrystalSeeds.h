#pragma once

// Internal to the filter kit: the seeds of crystallise (see Crystallize.h for the formula), held
// exactly in units of 2^-q pixel, with what the labeller needs to know of each seed's cell.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo::imaging {

class CrystalSeeds {
public:
    // The seeds of every square within two of the image (the only ones that can be nearest to a
    // pixel of it); nothing when the image and radius cannot be held in units of half a pixel or
    // the squares are too many to be counted.
    static std::optional<CrystalSeeds> lay(int width, int height, double radius, double cx,
                                           double cy);

    // Half a pixel in units: the centre of pixel x lies at (2x + 1)·half.
    std::int64_t half() const { return std::int64_t(1) << (q_ - 1); }
    std::size_t columns() const { return nx_; }
    std::size_t rows() const { return ny_; }
    std::size_t count() const { return nx_ * ny_; }
    // Seed of square (i0 + column, j0 + row): index row·columns() + column, which is also its
    // rank on a tie (the lower row of squares first, then the lower column).
    std::int64_t x(std::size_t k) const { return x_[k]; }
    std::int64_t y(std::size_t k) const { return y_[k]; }
    // The row of squares of pixel row y's centre.
    std::size_t squareRowOf(int y) const;

    // A bound below which (in y, downward) seed k is nearest to no point: its cell lies within
    // the wedge of two seeds above it, or else within reach() of it.
    std::int64_t topBound(std::size_t k) const;
    // No point is farther than this from its nearest seed (its own square's seed is as near).
    std::int64_t reach() const { return reach_; }

private:
    int q_ = 8;
    double r_ = 0, cy_ = 0;
    long long j0_ = 0;
    std::size_t nx_ = 0, ny_ = 0;
    std::int64_t reach_ = 0;
    std::vector<std::int32_t> x_, y_; // every coordinate is below 2²⁹ in magnitude
};

} // namespace pictavo::imaging
