/*
 * Translates the shadow keys of a JSON request into changes of a ShadowSpec. The central piece is
 * a function object that carries its own copy of the request and edits only the fields whose keys
 * are usable. A single shadow can be changed by applying it to an existing spec, while the list
 * reader applies it to a fresh default for each entry. The two entry points differ in strictness:
 * a bad key is skipped silently, but a list entry that is no object makes the whole list
 * unreadable.
 */
#include "control/args/ShadowArgs.h"

#include "canvas/automation/OptionReaders.h"

#include <cmath>
#include <numbers>

namespace pictavo::ShadowArgs {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;

// Names match exactly, case included. "linearBurn" is folded into multiply, so the distinction is
// not kept in the spec. An unknown name gives none, which the caller takes as no change.
std::optional<ShadowSpec::Blend> blendNamed(const std::string &name) {
    if (name == "normal")
        return ShadowSpec::Blend::normal;
    if (name == "multiply" || name == "linearBurn")
        return ShadowSpec::Blend::multiply;
    return std::nullopt;
}

// Matches exact names, and none tells the caller to keep the contour the shadow already has.
std::optional<ShadowSpec::Contour> contourNamed(const std::string &name) {
    if (name == "linear")
        return ShadowSpec::Contour::linear;
    if (name == "gaussian")
        return ShadowSpec::Contour::gaussian;
    if (name == "ring")
        return ShadowSpec::Contour::ring;
    return std::nullopt;
}

// The first three numbers of an array of at least three numbers.
std::optional<std::vector<double>> shadowColor(const json *value) {
    // `value` may be null, which is how an absent key arrives here.
    if (!value || !value->is_array() || value->size() < 3)
        return std::nullopt;
    std::vector<double> rgb;
    // A fourth number such as alpha is neither read nor checked: [0.2, 0.4, 0.6, 0.5] gives 0.2,
    // 0.4, 0.6. One bad value among the first three rejects the whole colour, so a shadow never
    // gets a partly replaced one.
    for (std::size_t i = 0; i < 3; ++i) {
        const auto n = A::boundedNumber((*value)[i]);
        if (!n)
            return std::nullopt;
        rgb.push_back(*n);
    }
    return rgb;
}

} // namespace

// The extern declaration in the header gives this constant external linkage; without it, a const
// at namespace scope would be visible in this translation unit only.
const char *const globalLightWarning =
    "the global light source no longer drives shadow direction (retired 2026-07-09; the value is "
    "stored for old files only) \xE2\x80\x94 set angle/distance (or offsetX/offsetY) per shadow "
    "with setShadowFull";

// The default values live in the member initialisers of ShadowSpec, so a change there also changes
// what every list entry starts from.
ShadowSpec shadowDefault() {
    return ShadowSpec{};
}

std::function<void(ShadowSpec &)> shadowMutation(const json &request) {
    // The request is captured by copy, so the function can be kept and run after the caller's JSON
    // is gone, and run on several shadows with the same result. The pointers found inside refer to
    // that copy.
    return [request](ShadowSpec &s) {
        if (const json *type = A::find(request, "type"); type && type->is_string()) {
            const std::string name = type->get<std::string>();
            // "text" is mapped to "drop" before the lookup. A name the lookup does not know leaves
            // the type as it was while the remaining keys still apply.
            if (const auto kind = ShadowSpec::kindFromRaw(name == "text" ? "drop" : name))
                s.type = *kind;
        }
        if (const auto rgb = shadowColor(A::find(request, "color")))
            s.color = *rgb;
        // Writes the field only when the key yields a number, so absent keys keep what the shadow
        // had. No range is enforced here: an opacity of 3 would be stored as 3.
        const auto number = [&](const char *key, double &field) {
            if (const auto v = A::optionalNumber(request, key))
                field = *v;
        };
        number("opacity", s.opacity);
        number("blur", s.blur);
        number("spread", s.spread);
        number("grain", s.grain);
        number("taper", s.taper);
        if (const json *blend = A::find(request, "blend"); blend && blend->is_string())
            if (const auto b = blendNamed(blend->get<std::string>()))
                s.blend = *b;
        if (const json *contour = A::find(request, "contour"); contour && contour->is_string())
            if (const auto c = contourNamed(contour->get<std::string>()))
                s.contour = *c;
        // Only a JSON boolean counts for the two switches; 1 or "true" changes nothing.
        if (const json *v = A::find(request, "knockout"); v && v->is_boolean())
            s.knockout = v->get<bool>();
        if (const json *v = A::find(request, "useGlobalLight"); v && v->is_boolean())
            s.useGlobalLight = v->get<bool>();
        const auto distance = A::optionalNumber(request, "distance");
        const auto angle = A::optionalNumber(request, "angle");
        // Both are needed for a direction, so a distance or an angle alone is ignored. Distance 10
        // at 90 degrees gives offsetX of about 0 and offsetY of 10; at 0 degrees it gives 10 and
        // 0.
        if (distance && angle) {
            const double radians = *angle * std::numbers::pi / 180;
            s.offsetX = *distance * std::cos(radians);
            s.offsetY = *distance * std::sin(radians);
        }
        // These come after the polar form so that an explicit offset wins, each axis on its own:
        // distance 10, angle 90 and offsetX 4 give (4, 10). Moving them above the block would
        // reverse that.
        number("offsetX", s.offsetX);
        number("offsetY", s.offsetY);
    };
}

// An empty array gives an empty list, which differs from none: the first is a valid list without
// shadows, the second a value that could not be read.
std::optional<std::vector<ShadowSpec>> shadowList(const json *value) {
    if (!value || !value->is_array())
        return std::nullopt;
    std::vector<ShadowSpec> out;
    for (const json &entry : *value) {
        // One entry that is no object drops the entries already read, so the caller never receives
        // part of a list.
        if (!entry.is_object())
            return std::nullopt;
        ShadowSpec s = shadowDefault();
        // Each entry starts from a new default and not from its predecessor, so keys given in one
        // entry do not carry over to the next.
        shadowMutation(entry)(s);
        out.push_back(std::move(s));
    }
    return out;
}

bool anyUsesGlobalLight(const json &shadows) {
    if (!shadows.is_array())
        return false;
    for (const json &entry : shadows) {
        const json *v = A::find(entry, "useGlobalLight");
        // The kind is tested before get<bool>, which throws on a value that is no boolean. The
        // first entry with true ends the search.
        if (v && v->is_boolean() && v->get<bool>())
            return true;
    }
    return false;
}

} // namespace pictavo::ShadowArgs
