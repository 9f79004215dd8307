/*
 * Converts one gradient stop to and from JSON; GradientSpec calls this for each entry of its list.
 */
#include "document/GradientStop.h"

#include "document/CodingSupport.h"
#include "foundation/JsonReadDom.h"

namespace pictavo {

nlohmann::ordered_json GradientStop::toJson() const {
    return jsonwrite::treeOf(*this);
}

void GradientStop::writeJson(jsonwrite::TextWriter &w) const {
    w.beginObject();
    w.key("rgba");
    coding::numbers(w, rgba, "rgba");
    w.member("loc", loc);
    w.endObject();
}

namespace {
template <class V> GradientStop readGradientStop(const V &v) {
    jsonread::requireObject(v, "");
    static constexpr std::array<std::string_view, 2> kKeys{"rgba", "loc"};
    // Both lookups below go through m, and kKeys names exactly the keys they ask for, so a new
    // field has to be added in both places.
    const jsonread::KnownMembers m(v, kKeys);
    GradientStop s;
    // The array length is not fixed at four: three numbers are kept as three entries.
    s.rgba = coding::readNumbers(jsonread::required(m, "rgba"), "rgba");
    s.loc = jsonread::number(jsonread::required(m, "loc"), "loc");
    return s;
}
} // namespace

GradientStop GradientStop::fromJson(const nlohmann::json &v) {
    return readGradientStop(v);
}

template <jsonread::DomValue D> GradientStop GradientStop::fromJson(const D &v) {
    return readGradientStop(v);
}
template GradientStop GradientStop::fromJson<jsonread::Dom>(const jsonread::Dom &);

} // namespace pictavo
