#include "document/AnimKeyframe.h"

#include "document/CodingSupport.h"
#include "foundation/JsonWrite.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

double AnimKeyframe::shapedTime(double f) const {
    const double s = std::clamp(f, 0.0, 1.0);
    if (easeCP && easeCP->size() == 4) {
        const double x1 = (*easeCP)[0], y1 = (*easeCP)[1], x2 = (*easeCP)[2], y2 = (*easeCP)[3];
        auto bezier = [](double q, double p1, double p2) {
            const double r = 1 - q;
            return 3 * q * r * r * p1 + 3 * q * q * r * p2 + q * q * q;
        };
        double q = s, lo = 0, hi = 1;
        for (int i = 0; i < 24; ++i) {
            const double x = bezier(q, x1, x2);
            if (std::fabs(x - s) < 0.00001)
                break;
            if (x < s)
                lo = q;
            else
                hi = q;
            q = (lo + hi) / 2;
        }
        return bezier(q, y1, y2);
    }
    switch (ease) {
    case KeyframeEase::linear:
        return s;
    case KeyframeEase::easeIn:
        return s * s * s;
    case KeyframeEase::easeOut:
        return 1 - std::pow(1 - s, 3);
    case KeyframeEase::easeInOut:
        return s < 0.5 ? 4 * s * s * s : 1 - std::pow(2 - 2 * s, 3) / 2;
    }
    return s;
}

nlohmann::ordered_json AnimKeyframe::toJson() const {
    using jsonwrite::finite;
    nlohmann::ordered_json j;
    j["t"] = finite(t, "t");
    j["cx"] = finite(cx, "cx");
    j["cy"] = finite(cy, "cy");
    j["rotation"] = finite(rotation, "rotation");
    j["yaw"] = finite(yaw, "yaw");
    j["pitch"] = finite(pitch, "pitch");
    j["opacity"] = finite(opacity, "opacity");
    j["scale"] = finite(scale, "scale");
    if (!params.empty()) {
        nlohmann::ordered_json p = nlohmann::ordered_json::object();
        for (const auto &[name, value] : params)
            p[name] = finite(value, "params." + name);
        j["params"] = std::move(p);
    }
    if (ease != KeyframeEase::linear)
        j["ease"] = KeyframeEaseInfo::rawValue(ease);
    if (easeCP)
        j["easeCP"] = coding::numbers(*easeCP, "easeCP");
    return j;
}

AnimKeyframe AnimKeyframe::fromJson(const nlohmann::json &v) {
    using namespace jsonread;
    requireObject(v, "");
    constexpr double L = coding::kCoordinateLimit;
    AnimKeyframe k;
    k.t = number(required(v, "t"), "t");
    k.cx = boundedNumber(required(v, "cx"), "cx", L);
    k.cy = boundedNumber(required(v, "cy"), "cy", L);
    k.rotation = optNumber(v, "rotation").value_or(0);
    k.yaw = optNumber(v, "yaw").value_or(0);
    k.pitch = optNumber(v, "pitch").value_or(0);
    k.opacity = optNumber(v, "opacity").value_or(1);
    // The scale multiplies the box's extents.
    if (const auto *s = find(v, "scale"))
        k.scale = boundedNumber(*s, "scale", L);
    if (const auto *p = find(v, "params")) {
        if (!p->is_object())
            fail(DecodeError::Reason::wrongType, "params", "an object of numbers");
        if (p->size() > coding::kMaxListCount)
            fail(DecodeError::Reason::invalidValue, "params", "fewer entries");
        // Parameters are written unchanged into the fields they animate (line width, font size,
        // radii...), so they keep the bound those fields have on reading.
        for (const auto &[name, value] : p->items())
            k.params[name] = boundedNumber(value, "params." + name, L);
    }
    if (const auto *e = find(v, "ease")) {
        auto ease = KeyframeEaseInfo::fromRaw(integer(*e, "ease"));
        if (!ease)
            fail(DecodeError::Reason::invalidValue, "ease", "an ease code 0...3");
        k.ease = *ease;
    }
    if (const auto *cp = find(v, "easeCP"))
        k.easeCP = coding::readNumbers(*cp, "easeCP");
    return k;
}

} // namespace pictavo
