#include "document/SmartInvert.h"

#include "document/CodingSupport.h"
#include "foundation/JsonWrite.h"

namespace pictavo {

nlohmann::ordered_json SmartInvert::toJson() const {
    using jsonwrite::finite;
    nlohmann::ordered_json j;
    j["mode"] = mode;
    if (sensitivity != 50)
        j["sensitivity"] = finite(sensitivity, "sensitivity");
    if (minRegionWidth != -1)
        j["minRegionWidth"] = finite(minRegionWidth, "minRegionWidth");
    if (invertStyle != 1)
        j["invertStyle"] = invertStyle;
    if (feather != -1)
        j["feather"] = finite(feather, "feather");
    if (scope != 0)
        j["scope"] = scope;
    if (fixedColor)
        j["fixedColor"] = fixedColor->toJson();
    return j;
}

SmartInvert SmartInvert::fromJson(const nlohmann::json &v) {
    using namespace jsonread;
    requireObject(v, "");
    SmartInvert s;
    s.mode = optInteger(v, "mode").value_or(0);
    s.sensitivity = optNumber(v, "sensitivity").value_or(50);
    // Region width and feather size the renderer's mask kernels.
    s.minRegionWidth = -1;
    if (const auto *m = find(v, "minRegionWidth"))
        s.minRegionWidth = boundedNumber(*m, "minRegionWidth", coding::kCoordinateLimit);
    s.invertStyle = optInteger(v, "invertStyle").value_or(1);
    s.feather = -1;
    if (const auto *f = find(v, "feather"))
        s.feather = boundedNumber(*f, "feather", coding::kCoordinateLimit);
    s.scope = optInteger(v, "scope").value_or(0);
    if (const auto *c = find(v, "fixedColor"))
        s.fixedColor = Color::fromJson(*c, "fixedColor");
    return s;
}

} // namespace pictavo
