/*
 * Computes the bar's texts and arrow targets from key times and a playhead time, keeping no state
 * between calls. status() gathers the counter, the time code and both arrow searches into one
 * comparable value. The counter and the arrows share one tolerance, so a key the playhead sits on
 * is never also an arrow's target.
 */
#include "editor/video/KeyframeBarModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pictavo::KeyframeBarModel {

QString counterText(const std::vector<double> &times, double t) {
    if (times.empty())
        return QStringLiteral("0");
    // Numbers follow time, not stored order: keys 3, 1, 2 with the playhead at 2 read "2 / 3". The
    // caller's list is left as it is.
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const QString total = QString::number(sorted.size());
    if (const auto i = keyAt(sorted, t))
        return QString::number(*i + 1) + QStringLiteral(" / ") + total;
    return QString::fromUtf8("– / ") + total;
}

// The hundredths are rounded, then cut to tenths: 75.349 becomes 7535 and reads "01:15.3", and
// 59.996 carries over to "01:00.0". A time that is not finite reads as zero.
QString timeCode(double t) {
    // std::llround rounds halves away from zero.
    const std::int64_t c = std::isfinite(t) ? std::llround(std::max(t, 0.0) * 100) : 0;
    return QString::asprintf("%02lld:%02lld.%01lld", static_cast<long long>(c / 6000),
                             static_cast<long long>((c / 100) % 60),
                             static_cast<long long>((c % 100) / 10));
}

// Scans all keys, so they need not be sorted. At 2.0 a key at 1.98 is within the tolerance and
// skipped, and one at 1.0 is found.
std::optional<double> previousKey(const std::vector<double> &times, double t) {
    std::optional<double> best;
    for (double k : times)
        if (k < t - onKeyTolerance && (!best || k > *best))
            best = k;
    return best;
}

std::optional<double> nextKey(const std::vector<double> &times, double t) {
    std::optional<double> best;
    for (double k : times)
        if (k > t + onKeyTolerance && (!best || k < *best))
            best = k;
    return best;
}

Status status(const std::vector<double> &times, double t) {
    return {counterText(times, t), timeCode(t), previousKey(times, t).has_value(),
            nextKey(times, t).has_value()};
}

// The index refers to the order passed in, which is why counterText() hands over its sorted copy.
std::optional<std::size_t> keyAt(const std::vector<double> &times, double t) {
    for (std::size_t i = 0; i < times.size(); ++i)
        if (std::abs(times[i] - t) < onKeyTolerance)
            return i;
    return std::nullopt;
}

// Built on the first call and kept until the program ends, so the reference may be held.
const std::vector<Diamond> &diamondTable() {
    static const std::vector<Diamond> table{
        {"strokeLS", "lineWidth"},
        {"fontSizeLS", "fontSize"},
        {"objCornerLS", "cornerRadius"},
        {"colorOpacityLS", "strokeOpacity"},
        {"magLS", "magnification"},
        {"counterSizeLS", "counterScale"},
        {"strokeBlurLS", "strokeBlur"},
        {"strokeBrightnessLS", "strokeBrightness"},
        {"fillBlurLS", "fillBlur"},
        {"fillBrightnessLS", "fillBrightness"},
        {"outlineLS", "outlineWidth"},
        {"outlineOpacityLS", "outlineOpacity"},
        {"outlineBlurLS", "outlineBlur"},
        {"outlineBrightnessLS", "outlineBrightness"},
        {"dashGapLS", "dashGap"},
        {"waveLS", "waveAmplitude"},
        {"smoothLS", "smoothing"},
        {"lineSpacingLS", "lineSpacingMul"},
        {"headStartSizeLS", "headStartSize"},
        {"pathCurvatureLS", "textPathCurvature"},
        {"widthStartLS", "widthEnd"},
        {"boxRadiusLS", "cornerRadius"},
    };
    return table;
}

bool onKey(const std::vector<double> &times, double t) {
    return keyAt(times, t).has_value();
}

} // namespace pictavo::KeyframeBarModel
