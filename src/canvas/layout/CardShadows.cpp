/*
 * Edits the card's shadow list, the older single opacity and the on/off switch, and keeps the
 * first shadow in step with that opacity. Functions on CanvasFraming write the fields and answer
 * with a refresh, releasing an automatic canvas's size where the room for shadows may change. The
 * angle and distance helpers work on a single ShadowSpec and can be called from the callback given
 * to setBgShadowFull, which stores the result only if all its numbers are finite.
 */
#include "canvas/layout/CardShadows.h"

#include "document/payload/CanvasFraming.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictavo::CardShadows {

using CardPlacement::releaseCanvasSize;

CardRefresh setBgShadowOpacity(CanvasFraming &f, double opacity) {
    if (!std::isfinite(opacity))
        return CardRefresh::none;
    const double o = std::clamp(opacity, 0.0, 1.0);
    // The field keeps the plain value and the first shadow gets the curved one: 0.5 is stored as
    // 0.5 and shown as 0.75. Later shadows in the list are untouched.
    f.bgShadowOpacity = o;
    if (!f.bgShadowSpecs.empty())
        f.bgShadowSpecs.front().opacity = 1 - (1 - o) * (1 - o);
    return CardRefresh::redraw;
}

CardRefresh setBgShadowSpecsDirect(CanvasFraming &f, std::vector<ShadowSpec> specs) {
    f.bgShadowSpecs = std::move(specs);
    releaseCanvasSize(f);
    return CardRefresh::relayout;
}

CardRefresh setBgShadowsOn(CanvasFraming &f, bool on, bool ensureVisible) {
    f.bgShadowsOn = on;
    if (on && ensureVisible) {
        // The empty case comes first because front() needs an element. One visible shadow anywhere
        // in the list is enough to leave all of them alone.
        if (f.bgShadowSpecs.empty())
            f.bgShadowSpecs.push_back(ShadowSpec{});
        else if (std::none_of(f.bgShadowSpecs.begin(), f.bgShadowSpecs.end(),
                              [](const ShadowSpec &s) { return s.opacity > 0.001; }))
            f.bgShadowSpecs.front().opacity = 0.5;
    }
    releaseCanvasSize(f);
    return CardRefresh::relayout;
}

ShadowSpec cardSeedShadow(double legacyOpacity) {
    // A non-finite opacity counts as 0, so the seed is then invisible until the edit raises it.
    const double o = std::isfinite(legacyOpacity) ? std::clamp(legacyOpacity, 0.0, 1.0) : 0.0;
    ShadowSpec s = CanvasFraming::initialShadow(); // offset (0, 8.3), blur 26
    s.opacity = 1 - (1 - o) * (1 - o);
    return s;
}

namespace {

bool allFinite(const ShadowSpec &s) {
    for (double v : {s.opacity, s.offsetX, s.offsetY, s.blur, s.spread, s.grain, s.taper})
        if (!std::isfinite(v))
            return false;
    return std::all_of(s.color.begin(), s.color.end(), [](double c) { return std::isfinite(c); });
}

constexpr double radiansPerDegree = std::numbers::pi / 180;

} // namespace

CardRefresh setBgShadowFull(CanvasFraming &f, const std::function<void(ShadowSpec &)> &mutate) {
    if (!mutate)
        return CardRefresh::none;
    // The edit runs on a copy. If it is refused below, the list is unchanged, and an empty one
    // stays empty instead of keeping the seed.
    ShadowSpec s =
        f.bgShadowSpecs.empty() ? cardSeedShadow(f.bgShadowOpacity) : f.bgShadowSpecs.front();
    mutate(s);
    if (!allFinite(s))
        return CardRefresh::none;
    if (f.bgShadowSpecs.empty())
        f.bgShadowSpecs.push_back(std::move(s));
    else
        f.bgShadowSpecs.front() = std::move(s);
    releaseCanvasSize(f);
    return CardRefresh::relayout;
}

void setShadowAngle(ShadowSpec &s, double degrees) {
    if (!std::isfinite(degrees))
        return;
    // Offset (0, 8.3) turned to 0 degrees becomes (8.3, 0). Without the minimum of 1, a shadow
    // with no offset would stay at the origin and lose the angle.
    const double d = std::max(std::hypot(s.offsetX, s.offsetY), 1.0);
    s.offsetX = d * std::cos(degrees * radiansPerDegree);
    s.offsetY = d * std::sin(degrees * radiansPerDegree);
}

void setShadowDistance(ShadowSpec &s, double distance, double fallbackDegrees) {
    if (!std::isfinite(distance))
        return;
    // Offset (3, 4) set to distance 10 becomes (6, 8). Distance 0 wipes out the direction, so the
    // next call depends on the fallback angle; without a finite one, atan2 of a zero offset gives
    // 0.
    double a = std::atan2(s.offsetY, s.offsetX);
    if (std::hypot(s.offsetX, s.offsetY) < 0.01 && std::isfinite(fallbackDegrees))
        a = fallbackDegrees * radiansPerDegree;
    s.offsetX = distance * std::cos(a);
    s.offsetY = distance * std::sin(a);
}

} // namespace pictavo::CardShadows
