#include "document/GlobalLight.h"

#include "foundation/JsonRead.h"
#include "foundation/JsonWrite.h"

#include <nlohmann/json.hpp>

namespace pictavo {

nlohmann::ordered_json GlobalLight::toJson() const {
    nlohmann::ordered_json j;
    j["enabled"] = enabled;
    j["angleDeg"] = jsonwrite::finite(angleDeg, "angleDeg");
    j["distance"] = jsonwrite::finite(distance, "distance");
    return j;
}

GlobalLight GlobalLight::fromJson(const nlohmann::json &v) {
    jsonread::requireObject(v, "");
    GlobalLight g;
    g.enabled = jsonread::boolean(jsonread::required(v, "enabled"), "enabled");
    g.angleDeg = jsonread::number(jsonread::required(v, "angleDeg"), "angleDeg");
    g.distance = jsonread::number(jsonread::required(v, "distance"), "distance");
    return g;
}

} // namespace pictavo
