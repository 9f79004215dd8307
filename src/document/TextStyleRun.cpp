#include "document/TextStyleRun.h"

#include "document/CodingSupport.h"
#include "foundation/JsonWrite.h"

namespace pictavo {

nlohmann::ordered_json TextStyleRun::toJson() const {
    nlohmann::ordered_json j;
    j["length"] = length;
    if (fontSize)
        j["fontSize"] = jsonwrite::finite(*fontSize, "fontSize");
    if (color)
        j["color"] = coding::numbers(*color, "color");
    if (weight)
        j["weight"] = jsonwrite::finite(*weight, "weight");
    if (italic)
        j["italic"] = *italic;
    return j;
}

TextStyleRun TextStyleRun::fromJson(const nlohmann::json &v) {
    jsonread::requireObject(v, "");
    TextStyleRun r;
    r.length = jsonread::integer(jsonread::required(v, "length"), "length");
    if (const auto *f = jsonread::find(v, "fontSize"))
        r.fontSize = jsonread::boundedNumber(*f, "fontSize", coding::kCoordinateLimit);
    if (const auto *c = jsonread::find(v, "color"))
        r.color = coding::readNumbers(*c, "color");
    r.weight = jsonread::optNumber(v, "weight");
    r.italic = jsonread::optBoolean(v, "italic");
    return r;
}

} // namespace pictavo
