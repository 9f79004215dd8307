/*
 * Moves framing settings between a canvas's framing state, a named preset and JSON by walking one
 * field table, so a plain field added to the list in the header needs no change here. The code
 * around the walks handles what a row cannot express, such as the name, the device light and
 * gloss, and the outline kind.
 */
#include "document/presets/FramingPreset.h"

#include "document/FieldCoding.h"
#include "document/payload/FramingFields.h"
#include "document/payload/FramingState.h"
#include "document/payload/InsetKind.h"
#include "document/presets/FramingPresetFields.h"

#include <type_traits>

namespace pictavo {

namespace {

// Ignores references and const. False means that the two sides differ in form, as when the preset
// holds an optional and the state a plain value.
template <class A, class B>
constexpr bool sameType = std::is_same_v<std::decay_t<A>, std::decay_t<B>>;

} // namespace

FramingPreset FramingPreset::from(const FramingState &s, const QString &name,
                                  double lightBrightness, double glossiness) {
    static const FramingState fresh;
    FramingPreset p;
    p.name = name;
    framing_preset_fields::forEach([&](const auto &r) {
        // Rows without a state member are skipped at compile time: the crops keep their 0, and
        // light and gloss are filled in from the arguments below.
        if constexpr (!std::is_null_pointer_v<decltype(r.state)>) {
            auto &to = p.*r.preset;
            const auto &from = s.*r.state;
            if constexpr (sameType<decltype(to), decltype(from)>)
                to = from;
            else if (from != fresh.*r.state) // an optional: kept only when not the plain value
                to = from;
        }
    });
    // The halftone is kept only while the effect is on; the shadows' switch always.
    if (!(s.halftone && s.halftone->on))
        p.halftone.reset();
    // Overwrites the result of the walk, which leaves out a switch that has its plain value.
    p.shadowsOn = s.shadowsOn;
    p.lightBrightness = lightBrightness;
    p.glossiness = glossiness;
    return p;
}

void FramingPreset::apply(FramingState &s, bool keepVideoLayout) const {
    static const FramingState fresh;
    framing_preset_fields::forEach([&](const auto &r) {
        if constexpr (!std::is_null_pointer_v<decltype(r.state)>) {
            // Leaves the lambda for this one field; the walk goes on with the next.
            if (keepVideoLayout && r.videoLayout)
                return;
            auto &to = s.*r.state;
            const auto &from = this->*r.preset;
            // An absent optional puts the state back to its plain value, so nothing from the
            // earlier framing shows through.
            if constexpr (sameType<decltype(to), decltype(from)>)
                to = from;
            else
                to = from.value_or(fresh.*r.state);
        }
    });
    // No row covers insKind, so it follows from the colour: four components give solid, while []
    // or any other length gives auto_.
    s.insKind =
        InsetKindInfo::rawValue(insetColor.size() == 4 ? InsetKind::solid : InsetKind::auto_);
    // A preset holds no second outline: the canvas's is reset.
    framing_fields::forEach([&](const auto &r) {
        if (r.group == framing_fields::Group::secondOutline)
            s.*r.state = fresh.*r.state;
    });
}

nlohmann::ordered_json FramingPreset::toJson() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // Set before the walk because ordered_json keeps insertion order, which makes the name the
    // first key.
    out["name"] = name.toStdString();
    fieldcoding::Writer writer(out);
    framing_preset_fields::forEach([&](const auto &r) { writer(r.key, this->*r.preset); });
    return out;
}

FramingPreset FramingPreset::fromJson(const nlohmann::json &object) {
    jsonread::requireObject(object, "");
    FramingPreset p;
    if (const auto *v = jsonread::find(object, "name"))
        p.name = jsonread::text(*v, "name");
    fieldcoding::Reader reader(object);
    framing_preset_fields::forEach([&](const auto &r) { reader(r.key, p.*r.preset); });
    return p;
}

} // namespace pictavo
