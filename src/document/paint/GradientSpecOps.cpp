/*
 * Turns gradient records into colours and Qt stops for painting. Lookups by position and the
 * conversion for Qt both start from a sorted copy of the stops, so the caller's spec keeps its own
 * order. Single stops are read through one helper that fills in missing components, and components
 * are clamped to 0...1 only on the way to a QColor. The functions share no state and can be called
 * in any order.
 */
#include "document/paint/GradientSpecOps.h"

#include <QColor>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pictavo {

namespace {

double component(const std::vector<double> &rgba, std::size_t i, double missing) {
    return i < rgba.size() ? rgba[i] : missing;
}

// The finite test comes first because std::clamp would hand a NaN straight back. Infinity
// therefore gives 0 here, not 1.
double unitClamped(double v) {
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

} // namespace

Color systemGray() {
    return Color::rgba(0x8E / 255.0, 0x8E / 255.0, 0x93 / 255.0);
}

Color systemDarkGray() {
    return Color::rgba(1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0);
}

Color color(const GradientStop &stop) {
    return Color::rgba(component(stop.rgba, 0, 0), component(stop.rgba, 1, 0),
                       component(stop.rgba, 2, 0), component(stop.rgba, 3, 1));
}

GradientStop makeGradientStop(const Color &c, double loc) {
    return GradientStop{{c.red, c.green, c.blue, c.alpha}, loc};
}

GradientStop makeGradientStop(const QColor &c, double loc) {
    QColor rgb = c.isValid() ? c.toExtendedRgb() : c;
    if (!rgb.isValid())
        rgb = c;
    float r = 0, g = 0, b = 0, a = 1;
    rgb.getRgbF(&r, &g, &b, &a);
    return GradientStop{{r, g, b, a}, loc};
}

std::vector<GradientStop> sorted(const GradientSpec &spec) {
    std::vector<GradientStop> stops = spec.stops;
    // A location that is not a number sorts first, so the order stays a strict weak one.
    auto key = [](const GradientStop &s) {
        return std::isnan(s.loc) ? -std::numeric_limits<double>::infinity() : s.loc;
    };
    // Stability matters for hard edges: two stops at 0.5 must keep their order, since that decides
    // which colour lies on which side.
    std::stable_sort(stops.begin(), stops.end(),
                     [&](const GradientStop &a, const GradientStop &b) { return key(a) < key(b); });
    return stops;
}

Color color(const GradientSpec &spec, double position) {
    const std::vector<GradientStop> stops = sorted(spec);
    if (stops.empty())
        return systemGray();
    if (stops.size() == 1)
        return color(stops.front());
    const double x = std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : 0.0;
    if (x <= stops.front().loc)
        return color(stops.front());
    if (x >= stops.back().loc)
        return color(stops.back());
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        const double a = stops[i].loc, b = stops[i + 1].loc;
        // The first matching interval wins. With stops at 0, 0.5, 0.5 and 1, position 0.5 matches
        // 0...0.5 with t = 1 and gives the earlier of the two middle stops.
        if (a <= x && x <= b) {
            // The floor of 1e-9 keeps the division defined when both stops share a location.
            const double t = (x - a) / std::max(b - a, 1e-9);
            const Color c0 = color(stops[i]), c1 = color(stops[i + 1]);
            return Color::rgba(c0.red + t * (c1.red - c0.red), c0.green + t * (c1.green - c0.green),
                               c0.blue + t * (c1.blue - c0.blue),
                               c0.alpha + t * (c1.alpha - c0.alpha));
        }
    }
    // Reached when NaN locations leave no interval around x, because every comparison with NaN is
    // false: stops at NaN and 0.5 with x = 0.2 end here.
    return color(stops.back());
}

QColor toQColor(const Color &c) {
    return QColor::fromRgbF(float(unitClamped(c.red)), float(unitClamped(c.green)),
                            float(unitClamped(c.blue)), float(unitClamped(c.alpha)));
}

std::optional<QGradientStops> nsGradient(const GradientSpec &spec) {
    const std::vector<GradientStop> stops = sorted(spec);
    if (stops.empty())
        return std::nullopt;
    QGradientStops out;
    if (stops.size() == 1) {
        const QColor c = toQColor(color(stops.front()));
        out.append({0.0, c});
        out.append({1.0, c});
        return out;
    }
    // Sorting saw the raw locations; a NaN location reads as 0 here, which may break the order,
    // so the clamped positions are sorted once more (stably).
    std::vector<std::pair<double, QColor>> clamped;
    clamped.reserve(stops.size());
    for (const auto &s : stops) {
        const double loc = std::isnan(s.loc) ? 0.0 : std::clamp(s.loc, 0.0, 1.0);
        clamped.emplace_back(loc, toQColor(color(s)));
    }
    std::stable_sort(clamped.begin(), clamped.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // Qt merges stops at one position; keep each a hair after its predecessor, and when that runs
    // past 1, a hair before its successor instead.
    constexpr double hair = 1e-6;
    // Each stop is compared with its already moved predecessor, so a run spreads out: 0.5, 0.5,
    // 0.5 becomes 0.5, 0.500001, 0.500002.
    for (std::size_t i = 1; i < clamped.size(); ++i)
        clamped[i].first = std::max(clamped[i].first, clamped[i - 1].first + hair);
    // Stops at 1 and 1 have become 1 and 1.000001; the last is set back to 1 and the walk
    // backwards moves the first to 0.999999. Stops that already lie far enough below their
    // successor are left alone by the min.
    if (clamped.back().first > 1.0) {
        clamped.back().first = 1.0;
        for (std::size_t i = clamped.size() - 1; i-- > 0;)
            clamped[i].first = std::min(clamped[i].first, clamped[i + 1].first - hair);
    }
    for (const auto &[loc, c] : clamped)
        out.append({std::clamp(loc, 0.0, 1.0), c});
    return out;
}

} // namespace pictavo
