/*
 * Works out the whole numbers a movie is written with. The functions share no state and do not
 * call one another: frameCount and padding check their input, while rate expects a finite fps that
 * frameCount has accepted.
 */
#include "html/HTMLAnimationPlan.h"

#include <QUuid>
#include <algorithm>
#include <cmath>

namespace pictavo::HTMLAnimationPlan {

std::optional<int> frameCount(double duration, double fps) {
    if (!std::isfinite(duration) || !std::isfinite(fps) || !(duration > 0) || !(fps > 0) ||
        fps > maxFPS)
        return std::nullopt;
    const double product = duration * fps;
    // Compared as a double, so that the conversion to int cannot overflow; 1800.5 passes here,
    // rounds to 1801 and is refused below.
    if (!std::isfinite(product) || product > maxFrames + 0.5)
        return std::nullopt;
    const int n = int(std::round(product));
    if (n > maxFrames)
        return std::nullopt;
    return std::max(1, n);
}

Padding padding(const std::optional<nlohmann::json> &reach, double width, double height) {
    if (!reach || !reach->is_array() || reach->size() != 4)
        return {};
    double v[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const auto &n = (*reach)[i];
        if (!n.is_number() || !std::isfinite(n.get<double>()))
            return {};
        v[i] = std::max(0.0, n.get<double>());
    }
    // A reach of [3.2, 0, 10, 140] on a 300 x 50 box gives x = 10 and y = 100.
    const double x = std::min(width, std::ceil(std::max(v[0], v[2])));
    const double y = std::min(std::max(height, 100.0), std::ceil(std::max(v[1], v[3])));
    return {int(std::max(0.0, x)), int(std::max(0.0, y))};
}

Rate rate(double fps) {
    const double whole = std::round(fps);
    if (std::abs(fps - whole) < 1e-9)
        return {int(whole), 1};
    // 30000.0 / 1001 comes back as {30000, 1001}; a plain 29.97 gives 29999.97, misses the
    // tolerance and becomes {29970, 1000}.
    const double ntsc = std::round(fps * 1001);
    if (std::abs(fps * 1001 - ntsc) < 1e-6)
        return {int(ntsc), 1001};
    return {int(std::round(fps * 1000)), 1000};
}

QString movieName() {
    return QStringLiteral("pv-html-anim-") +
           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".mov");
}

} // namespace pictavo::HTMLAnimationPlan
