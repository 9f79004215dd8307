#include "document/GradientStop.h"

#include "document/CodingSupport.h"
#include "foundation/JsonWrite.h"

namespace pictavo {

nlohmann::ordered_json GradientStop::toJson() const {
    nlohmann::ordered_json j;
    j["rgba"] = coding::numbers(rgba, "rgba");
    j["loc"] = jsonwrite::finite(loc, "loc");
    return j;
}

GradientStop GradientStop::fromJson(const nlohmann::json &v) {
    jsonread::requireObject(v, "");
    GradientStop s;
    s.rgba = coding::readNumbers(jsonread::required(v, "rgba"), "rgba");
    s.loc = jsonread::number(jsonread::required(v, "loc"), "loc");
    return s;
}

} // namespace pictavo
