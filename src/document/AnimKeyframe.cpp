/*
 * Shapes the time between two keyframes and carries a keyframe to and from JSON.
 * Annotation::interpolatedKeyframe calls shapedTime on the keyframe that begins a segment and
 * blends the values with the result. Writing leaves out empty params, a linear ease and an absent
 * easeCP, and reading puts the same defaults back. Both fromJson overloads run one template, so
 * the nlohmann tree and the Dom follow the same rules.
 */
#include "document/AnimKeyframe.h"

#include "document/CodingSupport.h"
#include "foundation/JsonReadDom.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace pictavo {

double AnimKeyframe::shapedTime(double f) const {
    const double s = std::clamp(f, 0.0, 1.0);
    // A list of any other length is ignored here and the named ease applies.
    if (easeCP && easeCP->size() == 4) {
        const double x1 = (*easeCP)[0], y1 = (*easeCP)[1], x2 = (*easeCP)[2], y2 = (*easeCP)[3];
        auto bezier = [](double q, double p1, double p2) {
            const double r = 1 - q;
            return 3 * q * r * r * p1 + 3 * q * q * r * p2 + q * q * q;
        };
        // Finds the curve parameter q whose x equals s, by bisection that starts from s itself.
        // This relies on x growing with q, as it does when x1 and x2 lie in 0...1. With x1 = 0.5,
        // x2 = 1 and s = 0.5, x is 0.6875 at q = 0.5, so q drops to 0.25, where x is about 0.367,
        // and then rises to 0.375.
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
        // Only the input is clamped: y1 or y2 outside 0...1 can push the result past either end.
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
        // Two cubic halves that meet at 0.5: s = 0.25 gives 0.0625 and s = 0.75 gives 0.9375.
        return s < 0.5 ? 4 * s * s * s : 1 - std::pow(2 - 2 * s, 3) / 2;
    }
    return s;
}

nlohmann::ordered_json AnimKeyframe::toJson() const {
    return jsonwrite::treeOf(*this);
}

void AnimKeyframe::writeJson(jsonwrite::TextWriter &w) const {
    const std::pair<const char *, double> values[] = {
        {"t", t},     {"cx", cx},       {"cy", cy},           {"rotation", rotation},
        {"yaw", yaw}, {"pitch", pitch}, {"opacity", opacity}, {"scale", scale}};
    w.beginObject();
    for (const auto &[key, value] : values)
        w.member(key, value);
    if (!params.empty()) {
        w.key("params");
        w.beginObject();
        for (const auto &[name, value] : params) {
            w.key(name);
            // Checked here so that the error names the parameter with its "params." prefix. The
            // members before it have already gone to the writer.
            if (!std::isfinite(value))
                throw EncodeError("params." + name);
            w.number(value, name);
        }
        w.endObject();
    }
    if (ease != KeyframeEase::linear) {
        w.key("ease");
        w.integer(KeyframeEaseInfo::rawValue(ease));
    }
    if (easeCP) {
        w.key("easeCP");
        coding::numbers(w, *easeCP, "easeCP");
    }
    w.endObject();
}

namespace {
template <class V> AnimKeyframe readAnimKeyframe(const V &v) {
    using namespace jsonread;
    requireObject(v, "");
    // Holds the keys looked up below; a new field needs its key here, a larger array size and a
    // line in writeJson.
    static constexpr std::array<std::string_view, 11> kKeys{
        "t",       "cx",    "cy",     "rotation", "yaw",   "pitch",
        "opacity", "scale", "params", "ease",     "easeCP"};
    const KnownMembers m(v, kKeys);
    constexpr double L = coding::kCoordinateLimit;
    AnimKeyframe k;
    k.t = number(required(m, "t"), "t");
    k.cx = boundedNumber(required(m, "cx"), "cx", L);
    k.cy = boundedNumber(required(m, "cy"), "cy", L);
    k.rotation = optNumber(m, "rotation").value_or(0);
    k.yaw = optNumber(m, "yaw").value_or(0);
    k.pitch = optNumber(m, "pitch").value_or(0);
    k.opacity = optNumber(m, "opacity").value_or(1);
    // The scale multiplies the box's extents.
    if (const auto s = find(m, "scale"))
        k.scale = boundedNumber(*s, "scale", L);
    if (const auto p = find(m, "params")) {
        if (!isObject(*p))
            fail(DecodeError::Reason::wrongType, "params", "an object of numbers");
        const auto list = members(*p);
        // The count is checked before an entry is read, so an oversized object fails early.
        if (list.size() > coding::kMaxListCount)
            fail(DecodeError::Reason::invalidValue, "params", "fewer entries");
        // Parameters are written unchanged into the fields they animate (line width, font size,
        // radii...), so they keep the bound those fields have on reading.
        // The names come sorted and each once: every entry goes at the end of the map, its name
        // made in its node.
        for (const auto &[name, value] : list) {
            // The number is read under an empty key and the full name is built only on failure,
            // which spares a string for each good entry. The temporary double lives until the end
            // of the whole expression, so the tuple may refer to it.
            try {
                k.params.emplace_hint(k.params.end(), std::piecewise_construct,
                                      std::forward_as_tuple(name),
                                      std::forward_as_tuple(boundedNumber(value, "", L)));
            } catch (const DecodeError &e) {
                throw e.within("params." + std::string(name));
            }
        }
    }
    if (const auto e = find(m, "ease")) {
        auto ease = KeyframeEaseInfo::fromRaw(integer(*e, "ease"));
        if (!ease)
            fail(DecodeError::Reason::invalidValue, "ease", "an ease code 0...3");
        k.ease = *ease;
    }
    // The count is not compared with four here; shapedTime decides whether the list is used.
    if (const auto cp = find(m, "easeCP"))
        k.easeCP = coding::readNumbers(*cp, "easeCP");
    return k;
}
} // namespace

AnimKeyframe AnimKeyframe::fromJson(const nlohmann::json &v) {
    return readAnimKeyframe(v);
}

template <jsonread::DomValue D> AnimKeyframe AnimKeyframe::fromJson(const D &v) {
    return readAnimKeyframe(v);
}
// The template's body is visible only in this source file, so each further Dom type needs its own
// instantiation here.
template AnimKeyframe AnimKeyframe::fromJson<jsonread::Dom>(const jsonread::Dom &);

} // namespace pictavo
