/*
 * Turns bytes into a table size and control points, has curveLUT build the table, then works out
 * independently what each entry may be. The first broken rule comes back as text and an empty
 * string means success, so the caller decides how to fail.
 */
#include "CurveLUTCheck.h"

#include "imaging/CurveLUT.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace pictavo::fuzz {

namespace {

// A few byte values stand for the doubles that break naive code, so that short inputs reach them.
double readDouble(const std::uint8_t *at) {
    // The caller guarantees eight readable bytes, and all eight are used up even when the first
    // alone decides.
    switch (at[0]) {
    case 0xF0:
        return std::nan("");
    case 0xF1:
        return INFINITY;
    case 0xF2:
        return -INFINITY;
    case 0xF3:
        return 0.5;
    default:
        break;
    }
    double d = 0;
    std::memcpy(&d, at, sizeof d);
    return d;
}

} // namespace

std::string checkCurveLUT(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return {};
    const int tableSize = data[0] % 130; // includes 0, 1 and the view's 128
    std::vector<std::vector<double>> points;
    std::size_t at = 1;
    while (at < size && points.size() < 40) {
        const std::size_t arity = data[at] % 4; // 0 … 3 numbers, 2 most of the time below
        ++at;
        std::vector<double> e;
        // Near the end of the input an entry comes out short or empty and is still added.
        for (std::size_t k = 0; k < (arity == 0 ? 2 : arity) && at + 8 <= size; ++k, at += 8)
            e.push_back(readDouble(data + at));
        points.push_back(std::move(e));
    }
    const std::vector<double> lut = curveLUT(points, tableSize);
    // Checked first because the loop below indexes the table up to tableSize.
    if (lut.size() != std::size_t(tableSize))
        return "table of " + std::to_string(lut.size()) + " entries for size " +
               std::to_string(tableSize);
    std::vector<std::pair<double, double>> usable;
    for (const auto &e : points)
        if (e.size() == 2 && std::isfinite(e[0]) && std::isfinite(e[1]))
            usable.emplace_back(e[0], e[1]);
    // Stable, so equal x keep their input order: with (0.5, 0.2) and (0.5, 0.9), t up to 0.5
    // expects 0.2 and beyond it 0.9.
    std::stable_sort(usable.begin(), usable.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (int k = 0; k < tableSize; ++k) {
        const double v = lut[std::size_t(k)];
        if (!std::isfinite(v))
            return "entry " + std::to_string(k) + " is not finite";
        // A table of one entry would divide by zero, so its t is 0.
        const double t = tableSize > 1 ? double(k) / (tableSize - 1) : 0.0;
        if (usable.size() < 2) {
            if (v != t)
                return "entry " + std::to_string(k) + " off the identity ramp";
        } else if (t <= usable.front().first) {
            // Compared exactly and without clamping: an end point with y = 5 must give 5.
            if (v != usable.front().second)
                return "entry " + std::to_string(k) + " before the first point";
        } else if (t >= usable.back().first) {
            if (v != usable.back().second)
                return "entry " + std::to_string(k) + " after the last point";
        } else if (v < 0 || v > 1) {
            return "inner entry " + std::to_string(k) + " outside 0 … 1";
        }
    }
    return {};
}

} // namespace pictavo::fuzz
