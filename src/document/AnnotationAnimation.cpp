// Keyframe evaluation of Annotation: the annotation as shown at a time.

#include "document/Annotation.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace pictavo {

namespace {
using A = Annotation;

// The time at which the keyframes are looked up for the requested time `t`: the loop folds the
// time into its cycles.
double loopedTime(const Annotation &a, double t) {
    // The negated comparison also turns a NaN period away, and it keeps the divisions by p below
    // from meeting zero.
    if (!a.animLoop || !(a.animLoop->period > 0.0001))
        return t;
    const AnimLoopSpec &loop = *a.animLoop;
    const double p = loop.period;
    const double n = loop.count;
    const double s = a.animTIn + loop.delay;
    double local = t - s;
    // Before the first cycle, the delay included, the pose at the start of that cycle is held.
    if (local < 0)
        local = 0;
    double phase;
    if (n > 0 && local >= p * n) {
        // Ended: hold the pose at the end of the last cycle (or its start, if it ran backwards).
        const double total = p * n;
        // k is the index of the last cycle begun. A whole count steps back by one, so that the end
        // of the last cycle is shown and not the start of one that never runs. With p = 2, n = 2.5
        // gives k = 2 and phase 1, while n = 2 gives k = 1 and phase 2.
        double k = std::floor(n);
        if (k == n)
            k = n - 1;
        if (k <= 0) {
            phase = total;
        } else {
            phase = total - p * k;
            // Cycles count from 0, so the odd ones run backwards: with p = 2 and n = 2 the
            // animation comes to rest at phase 0.
            if (loop.alternate && k - 2 * std::trunc(k / 2) == 1)
                phase = p - phase;
        }
    } else if (std::isinf(local)) {
        // An endless loop asked for the infinitely late time: its cycle is undefined, so show
        // the end of the animation (the last keyframe) instead of computing inf - inf.
        return local;
    } else {
        // With p = 2 and local = 2.5, c is 1 and phase 0.5; when alternating, that becomes 1.5.
        const double c = std::floor(local / p);
        phase = local - p * c;
        if (loop.alternate && std::fmod(c, 2) == 1)
            phase = p - phase;
    }
    return s + phase;
}
} // namespace

const std::array<Annotation::AnimParam, 32> &Annotation::animParams() {
    // The names are the keys of AnimKeyframe::params and the entries of animatedParams, and params
    // are saved under them. Renaming one here would cut stored values off from their field.
    static const std::array<AnimParam, 32> table{{
        {"lineWidth", &A::lineWidth},
        {"fontSize", &A::fontSize},
        {"cornerRadius", &A::cornerRadius},
        {"pointRadius", &A::pointRadius},
        {"fillOpacity", &A::fillOpacity},
        {"strokeOpacity", &A::strokeOpacity},
        {"shadowStrength", &A::shadowStrength},
        {"shadowOpacity", &A::shadowOpacity},
        {"blurPixelScale", &A::blurPixelScale},
        {"magnification", &A::magnification},
        {"counterScale", &A::counterScale},
        {"outlineWidth", &A::outlineWidth},
        {"outlineOpacity", &A::outlineOpacity},
        {"outlineAngle", &A::outlineAngle},
        {"outline2Width", &A::outline2Width},
        {"outline2Opacity", &A::outline2Opacity},
        {"waveAmplitude", &A::waveAmplitude},
        {"gradientAngle", &A::gradientAngle},
        {"headStartSize", &A::headStartSize},
        {"headEndSize", &A::headEndSize},
        {"dashGap", &A::dashGap},
        {"widthEnd", &A::widthEnd},
        {"smoothing", &A::smoothing},
        {"lineSpacingMul", &A::lineSpacingMul},
        {"starInnerRatio", &A::starInnerRatio},
        {"textPathCurvature", &A::textPathCurvature},
        {"fillBrightness", &A::fillBrightness},
        {"fillBlur", &A::fillBlur},
        {"strokeBrightness", &A::strokeBrightness},
        {"strokeBlur", &A::strokeBlur},
        {"outlineBrightness", &A::outlineBrightness},
        {"outlineBlur", &A::outlineBlur},
    }};
    return table;
}

std::optional<AnimKeyframe> Annotation::interpolatedKeyframe(double time) const {
    if (animKeys.empty())
        return std::nullopt;
    const double x = loopedTime(*this, time);
    // Outside the keyframes' range the nearest one is returned as stored, with its own t and not
    // the time asked for.
    if (animKeys.size() == 1 || x <= animKeys.front().t)
        return animKeys.front();
    if (x >= animKeys.back().t)
        return animKeys.back();

    // Finds the first keyframe at or after x, which relies on animKeys being ordered by t. The
    // comparison is negated so that a NaN runs through to the end.
    std::size_t i = 1;
    while (i < animKeys.size() && !(x <= animKeys[i].t))
        ++i;
    if (i == animKeys.size()) // x is NaN: no segment encloses it
        return animKeys.back();
    const AnimKeyframe &a = animKeys[i - 1];
    const AnimKeyframe &b = animKeys[i];
    const double f = (x - a.t) / std::max(b.t - a.t, 0.000001);
    // The easing belongs to the keyframe that begins the segment; that of b shapes the next one.
    const double u = a.shapedTime(f);
    auto lerp = [u](double from, double to) { return from + u * (to - from); };

    AnimKeyframe k;
    k.t = x;
    k.cx = lerp(a.cx, b.cx);
    k.cy = lerp(a.cy, b.cy);
    k.rotation = lerp(a.rotation, b.rotation);
    k.yaw = lerp(a.yaw, b.yaw);
    k.pitch = lerp(a.pitch, b.pitch);
    k.scale = lerp(a.scale, b.scale);
    // A Bézier ease can overshoot its end values, so opacity is brought back into 0...1.
    k.opacity = std::clamp(lerp(a.opacity, b.opacity), 0.0, 1.0);
    std::set<std::string> names;
    for (const auto &[name, v] : a.params)
        names.insert(name);
    for (const auto &[name, v] : b.params)
        names.insert(name);
    // A parameter that only one of the two keyframes holds takes that value on both sides, so it
    // stays constant across the segment.
    for (const auto &name : names) {
        auto ia = a.params.find(name);
        auto ib = b.params.find(name);
        const double va = ia != a.params.end() ? ia->second : ib->second;
        const double vb = ib != b.params.end() ? ib->second : ia->second;
        k.params[name] = lerp(va, vb);
    }
    return k;
}

Annotation Annotation::animated(double time) const {
    const auto k = interpolatedKeyframe(time);
    if (!k)
        return *this;
    Annotation out = *this;
    // Half extents keep their sign, so an end left of or above the start stays there. From (0, 0)
    // and (100, 40), a keyframe centred on (200, 100) with scale 2 gives (100, 60) and (300, 140).
    const double hx = (end.x() - start.x()) * 0.5;
    const double hy = (end.y() - start.y()) * 0.5;
    out.start = QPointF(k->cx - hx * k->scale, k->cy - hy * k->scale);
    out.end = QPointF(k->cx + hx * k->scale, k->cy + hy * k->scale);
    out.rotation = k->rotation;
    out.yaw = k->yaw;
    out.pitch = k->pitch;
    out.opacity = k->opacity;
    for (const auto &p : animParams()) {
        // A parameter needs both its name in animatedParams and a value in the keyframe; otherwise
        // the annotation's own value stands.
        if (std::find(animatedParams.begin(), animatedParams.end(), p.name) == animatedParams.end())
            continue;
        if (auto it = k->params.find(p.name); it != k->params.end())
            out.*p.field = it->second;
    }
    return out;
}

double Annotation::fadeFactor(double t) const {
    double a = 1;
    if (animFadeIn > 0.001)
        a = std::clamp((t - animTIn) / animFadeIn, 0.0, 1.0);
    // A negative animTOut means no end time, so there is nothing to fade towards.
    if (animFadeOut > 0.001 && animTOut >= 0)
        return a * std::clamp((animTOut - t) / animFadeOut, 0.0, 1.0);
    return a;
}

AnimKeyframe Annotation::makeKeyframe(double time, double scale) const {
    AnimKeyframe k;
    k.t = time;
    k.cx = (start.x() + end.x()) / 2;
    k.cy = (start.y() + end.y()) / 2;
    k.rotation = rotation;
    k.yaw = yaw;
    k.pitch = pitch;
    k.opacity = opacity;
    k.scale = scale;
    // Records every parameter of the table, animated or not; syncStaticParamsToKeyframes later
    // refreshes those that are not animated.
    for (const auto &p : animParams())
        k.params[p.name] = this->*p.field;
    return k;
}

// Copies the current values of parameters that are not animated into the keyframes. If lineWidth
// is 3 in all of them and now 5 on the annotation, all get 5; keyframes holding 3 and 8 are left
// alone.
void Annotation::syncStaticParamsToKeyframes() {
    if (animKeys.empty())
        return;
    for (const auto &p : animParams()) {
        if (std::find(animatedParams.begin(), animatedParams.end(), p.name) != animatedParams.end())
            continue;
        // Keyframes without the parameter have no say. If none holds it, agree stays true and the
        // value is added to all of them.
        std::optional<double> first;
        bool agree = true;
        for (const auto &k : animKeys) {
            auto it = k.params.find(p.name);
            if (it == k.params.end())
                continue;
            if (!first)
                first = it->second;
            else if (!(std::fabs(it->second - *first) < 0.0001))
                agree = false;
        }
        if (!agree)
            continue; // the keyframes still carry a former animation of this parameter
        for (auto &k : animKeys)
            k.params[p.name] = this->*p.field;
    }
}

} // namespace pictavo
