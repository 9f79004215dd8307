#include "document/HalftoneSpec.h"

#include "document/CodingSupport.h"
#include "foundation/JsonWrite.h"

namespace pictavo {

nlohmann::ordered_json HalftoneSpec::toJson() const {
    using jsonwrite::finite;
    nlohmann::ordered_json j;
    j["on"] = on;
    j["style"] = style;
    j["dotSize"] = finite(dotSize, "dotSize");
    j["angle"] = finite(angle, "angle");
    j["sharpness"] = finite(sharpness, "sharpness");
    j["colorMode"] = colorMode;
    if (fg)
        j["fg"] = coding::numbers(*fg, "fg");
    if (bg)
        j["bg"] = coding::numbers(*bg, "bg");
    j["fade"] = fade;
    j["fadeAngle"] = finite(fadeAngle, "fadeAngle");
    j["fadeInvert"] = fadeInvert;
    return j;
}

HalftoneSpec HalftoneSpec::fromJson(const nlohmann::json &v) {
    using namespace jsonread;
    requireObject(v, "");
    HalftoneSpec h;
    h.on = boolean(required(v, "on"), "on");
    h.style = integer(required(v, "style"), "style");
    // The screen pitch sets the dot count of the renderer.
    h.dotSize = boundedNumber(required(v, "dotSize"), "dotSize", coding::kCoordinateLimit);
    h.angle = number(required(v, "angle"), "angle");
    h.sharpness = number(required(v, "sharpness"), "sharpness");
    h.colorMode = integer(required(v, "colorMode"), "colorMode");
    if (const auto *f = find(v, "fg"))
        h.fg = coding::readNumbers(*f, "fg");
    if (const auto *b = find(v, "bg"))
        h.bg = coding::readNumbers(*b, "bg");
    h.fade = integer(required(v, "fade"), "fade");
    h.fadeAngle = number(required(v, "fadeAngle"), "fadeAngle");
    h.fadeInvert = boolean(required(v, "fadeInvert"), "fadeInvert");
    return h;
}

} // namespace pictavo
