/*
 * Converts between two weight scales by walking one anchor table in either direction. Each
 * function clamps at the table's ends, finds the segment holding its input and interpolates there.
 */
#include "document/text/FontWeightScale.h"

#include <array>
#include <cmath>

namespace pictavo::FontWeightScale {

namespace {
// Both columns must rise strictly from entry to entry, or a segment would divide by zero. The
// class is a double so that neither direction divides integers.
struct Anchor {
    double weight;
    double weightClass;
};
constexpr std::array<Anchor, 9> anchors{{{-0.8, 100},
                                         {-0.6, 200},
                                         {-0.4, 300},
                                         {0.0, 400},
                                         {0.23, 500},
                                         {0.3, 600},
                                         {0.4, 700},
                                         {0.56, 800},
                                         {0.62, 900}}};
} // namespace

int toOpenType(double weight) {
    // NaN and both infinities count as regular, so +infinity gives 400 and not 900.
    if (!std::isfinite(weight))
        return 400;
    if (weight <= anchors.front().weight)
        return 100;
    if (weight >= anchors.back().weight)
        return 900;
    for (std::size_t i = 1; i < anchors.size(); ++i) {
        const Anchor a = anchors[i - 1], b = anchors[i];
        if (weight <= b.weight) {
            // For 0.35 the segment is 0.3 to 0.4, t is 0.5 and the result 650.
            const double t = (weight - a.weight) / (b.weight - a.weight);
            return static_cast<int>(
                std::lround(a.weightClass + t * (b.weightClass - a.weightClass)));
        }
    }
    return 900;
}

double fromOpenType(int weightClass) {
    if (weightClass <= 100)
        return anchors.front().weight;
    if (weightClass >= 900)
        return anchors.back().weight;
    for (std::size_t i = 1; i < anchors.size(); ++i) {
        const Anchor a = anchors[i - 1], b = anchors[i];
        if (weightClass <= b.weightClass) {
            // For 450 the segment is 400 to 500, t is 0.5 and the result 0.115.
            const double t = (weightClass - a.weightClass) / (b.weightClass - a.weightClass);
            return a.weight + t * (b.weight - a.weight);
        }
    }
    return anchors.back().weight;
}

} // namespace pictavo::FontWeightScale
