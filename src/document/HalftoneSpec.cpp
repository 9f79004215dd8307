/*
 * Converts the halftone settings to and from JSON. The two colours are optional in both
 * directions, while a missing value for another field fails the read. Both fromJson overloads
 * share readHalftoneSpec, so a new field needs a line there and one in writeJson.
 */
#include "document/HalftoneSpec.h"

#include "document/CodingSupport.h"
#include "foundation/JsonReadDom.h"

namespace pictavo {

nlohmann::ordered_json HalftoneSpec::toJson() const {
    return jsonwrite::treeOf(*this);
}

void HalftoneSpec::writeJson(jsonwrite::TextWriter &w) const {
    w.beginObject();
    w.member("on", on);
    w.member("style", style);
    w.member("dotSize", dotSize);
    w.member("angle", angle);
    w.member("sharpness", sharpness);
    w.member("colorMode", colorMode);
    // An unset colour leaves its key out instead of writing null; a colour that is set but holds
    // no numbers is still written.
    if (fg) {
        w.key("fg");
        coding::numbers(w, *fg, "fg");
    }
    if (bg) {
        w.key("bg");
        coding::numbers(w, *bg, "bg");
    }
    w.member("fade", fade);
    w.member("fadeAngle", fadeAngle);
    w.member("fadeInvert", fadeInvert);
    w.endObject();
}

namespace {
template <class V> HalftoneSpec readHalftoneSpec(const V &v) {
    using namespace jsonread;
    requireObject(v, "");
    HalftoneSpec h;
    // Fields are read in written order, so when several required keys are missing the error
    // concerns the first of them.
    h.on = boolean(required(v, "on"), "on");
    h.style = integer(required(v, "style"), "style");
    // The screen pitch sets the dot count of the renderer.
    h.dotSize = boundedNumber(required(v, "dotSize"), "dotSize", coding::kCoordinateLimit);
    h.angle = number(required(v, "angle"), "angle");
    h.sharpness = number(required(v, "sharpness"), "sharpness");
    h.colorMode = integer(required(v, "colorMode"), "colorMode");
    // find treats null like an absent key, so "fg": null leaves the optional empty, while a
    // present value of the wrong type throws.
    if (const auto f = find(v, "fg"))
        h.fg = coding::readNumbers(*f, "fg");
    if (const auto b = find(v, "bg"))
        h.bg = coding::readNumbers(*b, "bg");
    h.fade = integer(required(v, "fade"), "fade");
    h.fadeAngle = number(required(v, "fadeAngle"), "fadeAngle");
    h.fadeInvert = boolean(required(v, "fadeInvert"), "fadeInvert");
    return h;
}
} // namespace

HalftoneSpec HalftoneSpec::fromJson(const nlohmann::json &v) {
    return readHalftoneSpec(v);
}

template <jsonread::DomValue D> HalftoneSpec HalftoneSpec::fromJson(const D &v) {
    return readHalftoneSpec(v);
}
template HalftoneSpec HalftoneSpec::fromJson<jsonread::Dom>(const jsonread::Dom &);

} // namespace pictavo
