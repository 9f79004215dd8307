/*
 * Converts one shadow layer to and from JSON, maps its enums to their stored texts, and derives a
 * layer from the simple strength and opacity form. The writer leaves out several fields at their
 * defaults, and the reader puts the same values back for absent keys, so the two have to agree on
 * every such default. Unknown enum texts fall back to a default instead of failing, while the
 * lengths are held to a limit.
 */
#include "document/ShadowSpec.h"

#include "document/CodingSupport.h"
#include "foundation/JsonReadDom.h"

#include <array>

namespace pictavo {

namespace {
// In the order of ShadowSpec::Kind, since the position is the enumerator: "contact" at index 2 is
// Kind::contact. A new kind needs its name at the matching place, or both directions of the
// mapping shift.
constexpr std::array<std::string_view, 7> kKindNames{"drop", "inner",     "contact", "cast",
                                                     "long", "longSolid", "hard"};
} // namespace

ShadowSpec ShadowSpec::legacyDrop(double strength, double opacity, std::vector<double> color) {
    ShadowSpec s;
    s.color = std::move(color);
    s.opacity = opacity;
    s.offsetX = 0;
    // Offset and blur grow linearly with strength and keep a minimum: strength 0 gives 2 and 4,
    // strength 0.5 gives 8 and 18.
    s.offsetY = 12 * strength + 2;
    s.blur = 28 * strength + 4;
    return s;
}

Color ShadowSpec::colorNS() const {
    // A short list is padded with zeros, so {1, 0.5} becomes red 1, green 0.5, blue 0. The layer's
    // opacity is a separate field and is not applied here.
    auto at = [&](std::size_t i) { return i < color.size() ? color[i] : 0.0; };
    return Color::rgba(at(0), at(1), at(2), 1);
}

std::string_view ShadowSpec::rawValue(Kind k) {
    return kKindNames[static_cast<std::size_t>(k)];
}

std::optional<ShadowSpec::Kind> ShadowSpec::kindFromRaw(std::string_view text) {
    // The match is exact, including case. No match gives an empty result, which leaves the
    // fallback to the caller.
    for (std::size_t i = 0; i < kKindNames.size(); ++i)
        if (kKindNames[i] == text)
            return static_cast<Kind>(i);
    return std::nullopt;
}

std::string_view ShadowSpec::rawValue(Blend b) {
    return b == Blend::multiply ? "multiply" : "normal";
}

std::string_view ShadowSpec::rawValue(Contour c) {
    switch (c) {
    case Contour::linear:
        return "linear";
    case Contour::ring:
        return "ring";
    // Leaves the switch for the shared return, which also gives a value outside the enumerators a
    // text.
    case Contour::gaussian:
        break;
    }
    return "gaussian";
}

nlohmann::ordered_json ShadowSpec::toJson() const {
    return jsonwrite::treeOf(*this);
}

void ShadowSpec::writeJson(jsonwrite::TextWriter &w) const {
    w.beginObject();
    w.key("type");
    w.string(rawValue(type));
    w.key("color");
    coding::numbers(w, color, "color");
    w.member("opacity", opacity);
    w.member("offsetX", offsetX);
    w.member("offsetY", offsetY);
    w.member("blur", blur);
    // From here on a key is written only when its field differs from what the reader assumes for a
    // missing key. A changed default must therefore change in both places, or saved layers would
    // read back differently.
    if (spread != 0)
        w.member("spread", spread);
    if (blend == Blend::multiply) {
        w.key("blend");
        w.string("multiply");
    }
    if (knockout)
        w.member("knockout", true);
    if (grain != 0)
        w.member("grain", grain);
    if (taper != 0)
        w.member("taper", taper);
    if (contour != Contour::gaussian) {
        w.key("contour");
        w.string(rawValue(contour));
    }
    if (useGlobalLight)
        w.member("useGlobalLight", true);
    w.endObject();
}

namespace {
template <class V> ShadowSpec readShadowSpec(const V &v) {
    using Kind = ShadowSpec::Kind;
    using Blend = ShadowSpec::Blend;
    using Contour = ShadowSpec::Contour;
    jsonread::requireObject(v, "");
    static constexpr std::array<std::string_view, 13> kKeys{
        "type",  "color",    "opacity", "offsetX", "offsetY",        "blur", "spread",
        "blend", "knockout", "grain",   "contour", "useGlobalLight", "taper"};
    const jsonread::KnownMembers m(v, kKeys);
    // The member initialisers serve as the defaults: with no "blur" key the blur stays 8, with no
    // "opacity" key the opacity stays 0.5.
    ShadowSpec s;
    // Offsets, blur and spread size the offscreen layers of the renderer: absurd values fail.
    auto length = [&](const char *key, double &field) {
        if (const auto p = jsonread::find(m, key))
            field = jsonread::boundedNumber(*p, key, coding::kCoordinateLimit);
    };
    if (auto t = jsonread::optString(m, "type"))
        s.type = ShadowSpec::kindFromRaw(*t).value_or(Kind::drop);
    if (const auto c = jsonread::find(m, "color"))
        coding::readNumbersOnto(*c, "color", s.color); // the default's storage reused
    s.opacity = jsonread::optNumber(m, "opacity").value_or(s.opacity);
    length("offsetX", s.offsetX);
    length("offsetY", s.offsetY);
    length("blur", s.blur);
    length("spread", s.spread);
    // The old text is not kept: a layer read with "linearBurn" is written back as "multiply".
    // Other texts read as normal, which the writer then leaves out.
    if (auto b = jsonread::optString(m, "blend"))
        s.blend = (*b == "multiply" || *b == "linearBurn") ? Blend::multiply : Blend::normal;
    s.knockout = jsonread::optBoolean(m, "knockout").value_or(false);
    s.grain = jsonread::optNumber(m, "grain").value_or(0);
    if (auto c = jsonread::optString(m, "contour"))
        s.contour = *c == "linear" ? Contour::linear
                    : *c == "ring" ? Contour::ring
                                   : Contour::gaussian;
    s.useGlobalLight = jsonread::optBoolean(m, "useGlobalLight").value_or(false);
    s.taper = jsonread::optNumber(m, "taper").value_or(0);
    return s;
}
} // namespace

ShadowSpec ShadowSpec::fromJson(const nlohmann::json &v) {
    return readShadowSpec(v);
}

template <jsonread::DomValue D> ShadowSpec ShadowSpec::fromJson(const D &v) {
    return readShadowSpec(v);
}
template ShadowSpec ShadowSpec::fromJson<jsonread::Dom>(const jsonread::Dom &);

} // namespace pictavo
