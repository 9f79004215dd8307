#include "document/GradientSpec.h"

#include "document/CodingSupport.h"

namespace pictavo {

nlohmann::ordered_json GradientSpec::toJson() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto &s : stops)
        list.push_back(s.toJson());
    nlohmann::ordered_json j;
    j["stops"] = std::move(list);
    return j;
}

GradientSpec GradientSpec::fromJson(const nlohmann::json &v) {
    jsonread::requireObject(v, "");
    GradientSpec g;
    g.stops = coding::readList<GradientStop>(
        jsonread::required(v, "stops"), "stops", [](const nlohmann::json &e, const std::string &k) {
            return jsonread::nested(k, [&] { return GradientStop::fromJson(e); });
        });
    return g;
}

} // namespace pictavo
