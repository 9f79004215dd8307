/*
 * Converts the light settings to and from JSON, with one writer for text and one reader template
 * behind both fromJson overloads. Unlike the struct's defaults suggest, reading fills in nothing:
 * a partial object fails.
 */
#include "document/GlobalLight.h"

#include "foundation/JsonReadDom.h"
#include "foundation/JsonWrite.h"

#include <nlohmann/json.hpp>

namespace pictavo {

nlohmann::ordered_json GlobalLight::toJson() const {
    return jsonwrite::treeOf(*this);
}

void GlobalLight::writeJson(jsonwrite::TextWriter &w) const {
    w.beginObject();
    w.member("enabled", enabled);
    w.member("angleDeg", angleDeg);
    w.member("distance", distance);
    w.endObject();
}

namespace {
template <class V> GlobalLight readGlobalLight(const V &v) {
    jsonread::requireObject(v, "");
    // The defaults never survive a successful read: an object with "enabled" and "angleDeg" but no
    // "distance" throws instead of keeping 8.
    GlobalLight g;
    g.enabled = jsonread::boolean(jsonread::required(v, "enabled"), "enabled");
    g.angleDeg = jsonread::number(jsonread::required(v, "angleDeg"), "angleDeg");
    g.distance = jsonread::number(jsonread::required(v, "distance"), "distance");
    return g;
}
} // namespace

GlobalLight GlobalLight::fromJson(const nlohmann::json &v) {
    return readGlobalLight(v);
}

template <jsonread::DomValue D> GlobalLight GlobalLight::fromJson(const D &v) {
    return readGlobalLight(v);
}
template GlobalLight GlobalLight::fromJson<jsonread::Dom>(const jsonread::Dom &);

} // namespace pictavo
