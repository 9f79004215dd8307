/*
 * Reads loosely typed JSON arguments into a corner-style request and applies corner and halftone
 * changes. parseCornerStyle turns each key into a number, flag or list, with -1 or no value where
 * nothing usable was given. debugSetCornerStyle then either writes to the card's framing directly
 * or passes the request to the liveCorners callback. debugSetHalftone checks its input before it
 * touches anything, then updates the shared style and either one annotation or whatever the
 * SelectionStyle applies to.
 */
#include "canvas/automation/StyleCommands.h"

#include "canvas/setters/SelectionStyle.h"
#include "canvas/state/CanvasDocument.h"
#include "document/presets/NextAnnotationStyle.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace pictavo::StyleCommands {

namespace {

// The whole string as a decimal integer.
std::optional<std::int64_t> integerText(const std::string &text) {
    std::int64_t value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it can't use, so "12px" fails the end test; a
    // leading space or plus sign and an overflowing number are refused too.
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

// A JSON number as an integer (fractions cut off); none for other types and for values no
// 64-bit integer holds.
std::optional<std::int64_t> integerNumber(const nlohmann::json &v) {
    if (v.is_number_integer())
        return v.get<std::int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The bound lies a little under 2^63 (about 9.22e18), which keeps the conversion defined;
        // 2.9 becomes 2 and -2.9 becomes -2.
        if (std::isfinite(d) && std::abs(d) < 9.0e18)
            return std::int64_t(d);
    }
    return std::nullopt;
}

std::string lower(std::string text) {
    // tolower is undefined for negative values other than EOF, so bytes above 127 must arrive as
    // unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::int64_t cornerStyleCode(const std::string &name) {
    struct Name {
        std::string_view text;
        std::int64_t code;
    };
    static constexpr std::array<Name, 13> names{{
        {"square", 0},
        {"none", 0},
        {"sharp", 0},
        {"right", 0},
        {"round", 1},
        {"invround", 2},
        {"inverted", 2},
        {"invert", 2},
        {"scoop", 2},
        {"inner", 2},
        {"chamfer", 3},
        {"bevel", 3},
        {"cut", 3},
    }};
    const std::string key = lower(name);
    for (const Name &n : names)
        if (n.text == key)
            return n.code;
    // Text that is no known name may still be a number: "2" gives 2 and "wavy" gives -1. The range
    // is not checked here.
    return integerText(name).value_or(-1);
}

// Arguments that are not an object behave like an empty one. The pointer refers into `args` and
// must not outlive it.
const nlohmann::json *find(const nlohmann::json &args, const char *key) {
    if (!args.is_object())
        return nullptr;
    const auto it = args.find(key);
    return it == args.end() ? nullptr : &*it;
}

} // namespace

CornerStyleRequest parseCornerStyle(const nlohmann::json &args) {
    CornerStyleRequest r;
    if (const auto *v = find(args, "corner")) {
        if (v->is_string()) {
            const auto text = v->get<std::string>();
            r.corner = lower(text) == "all" ? -1 : integerText(text).value_or(-1);
        } else {
            r.corner = integerNumber(*v).value_or(-1);
        }
    }
    if (const auto *v = find(args, "style")) {
        if (v->is_string())
            r.style = cornerStyleCode(v->get<std::string>());
        else
            r.style = integerNumber(*v).value_or(-1);
    }
    if (const auto *v = find(args, "radius"); v && v->is_number()) {
        const double radius = v->get<double>();
        if (std::isfinite(radius))
            r.radius = radius;
    }
    if (const auto *v = find(args, "card")) {
        if (v->is_boolean())
            r.card = v->get<bool>();
        else if (v->is_number())
            r.card = v->get<double>() != 0;
    }
    // An array always sets `indices`, even when no entry is usable: ["a"] gives an empty list,
    // which differs from no list, the value that means the selection.
    if (const auto *v = find(args, "index")) {
        if (v->is_array()) {
            std::vector<std::int64_t> list;
            for (const auto &entry : *v)
                if (const auto i = integerNumber(entry))
                    list.push_back(*i);
            r.indices = std::move(list);
        } else if (const auto i = integerNumber(*v)) {
            r.indices = std::vector<std::int64_t>{*i};
        }
    }
    return r;
}

bool debugSetCornerStyle(SelectionStyle &s, const nlohmann::json &args,
                         const LiveCornerStyle &liveCorners) {
    const CornerStyleRequest r = parseCornerStyle(args);
    if (r.card) {
        CanvasFraming &framing = s.document().framing;
        // The card draws square corners for style 0, so that is what it stores.
        if (r.style >= 0)
            framing.bgCornerStyle = std::min<std::int64_t>(r.style, 3);
        // Zero is a real radius, and only negative values mean "not given". Dropping the
        // per-corner radii leaves the single radius as the one stored value.
        if (r.radius >= 0) {
            framing.bgCorner = r.radius;
            framing.bgCornerRadii.reset();
        }
        if (r.style >= 0 || r.radius >= 0)
            s.requestRedisplay();
        return true;
    }
    // Calling an empty std::function would throw, so its absence is reported as false instead.
    if (!liveCorners)
        return false;
    // Passed on as parsed: -1 still marks what was not given, and the style is not capped at 3 as
    // it is for the card.
    liveCorners(r.corner, r.style, r.radius, r.indices);
    return true;
}

bool debugSetHalftone(SelectionStyle &s, std::optional<std::int64_t> index,
                      const EffectSetters::HalftoneChange &change) {
    if (!change.valid())
        return false;
    CanvasDocument &doc = s.document();
    if (index && (*index < 0 || std::size_t(*index) >= doc.annotations().size()))
        return false;
    // Comes after both checks, so a refused request leaves the style for the next annotation
    // alone.
    change.applyTo(s.style());
    if (!index) {
        s.apply(true, [&](Annotation &a) { change.applyTo(a); });
        return true;
    }
    // The undo step has to be recorded before the replacement. The change is made on a copy, which
    // is then handed back through replaceAnnotation.
    doc.recordUndo();
    Annotation a = doc.annotations()[std::size_t(*index)];
    change.applyTo(a);
    doc.replaceAnnotation(std::size_t(*index), std::move(a));
    s.requestRedisplay();
    return true;
}

} // namespace pictavo::StyleCommands
