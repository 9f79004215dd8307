#include "document/ColorAdjustment.h"

#include "document/CodingSupport.h"
#include "foundation/JsonWrite.h"

namespace pictavo {

nlohmann::ordered_json ColorAdjustment::toJson() const {
    using jsonwrite::finite;
    nlohmann::ordered_json j;
    j["brightness"] = finite(brightness, "brightness");
    j["contrast"] = finite(contrast, "contrast");
    j["saturation"] = finite(saturation, "saturation");
    j["temperature"] = finite(temperature, "temperature");
    nlohmann::ordered_json c = nlohmann::ordered_json::array();
    for (const auto &p : curve)
        c.push_back(coding::numbers(p, "curve"));
    j["curve"] = std::move(c);
    return j;
}

ColorAdjustment ColorAdjustment::fromJson(const nlohmann::json &v) {
    using namespace jsonread;
    requireObject(v, "");
    ColorAdjustment a;
    a.brightness = number(required(v, "brightness"), "brightness");
    a.contrast = number(required(v, "contrast"), "contrast");
    a.saturation = number(required(v, "saturation"), "saturation");
    a.temperature = number(required(v, "temperature"), "temperature");
    a.curve =
        coding::readList<std::vector<double>>(required(v, "curve"), "curve", coding::readNumbers);
    return a;
}

} // namespace pictavo
