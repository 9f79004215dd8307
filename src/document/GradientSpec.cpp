/*
 * Converts a gradient to and from JSON as an object holding one list, leaving the form of each
 * entry to GradientStop in both directions.
 */
#include "document/GradientSpec.h"

#include "document/CodingSupport.h"
#include "foundation/JsonReadDom.h"

namespace pictavo {

nlohmann::ordered_json GradientSpec::toJson() const {
    return jsonwrite::treeOf(*this);
}

void GradientSpec::writeJson(jsonwrite::TextWriter &w) const {
    w.beginObject();
    w.key("stops");
    w.beginArray();
    // Stops go out in their stored order, without sorting, so a round trip compares equal under
    // the member-wise operator==.
    for (const auto &s : stops)
        s.writeJson(w);
    w.endArray();
    w.endObject();
}

namespace {
template <class V> GradientSpec readGradientSpec(const V &v) {
    jsonread::requireObject(v, "");
    GradientSpec g;
    g.stops = coding::readList<GradientStop>(
        jsonread::required(v, "stops"), "stops", [](const auto &e, const std::string &k) {
            // Here k names the list entry, such as "stops[2]", and nested rethrows the stop's own
            // error as seen from it.
            return jsonread::nested(k, [&] { return GradientStop::fromJson(e); });
        });
    return g;
}
} // namespace

GradientSpec GradientSpec::fromJson(const nlohmann::json &v) {
    return readGradientSpec(v);
}

template <jsonread::DomValue D> GradientSpec GradientSpec::fromJson(const D &v) {
    return readGradientSpec(v);
}
template GradientSpec GradientSpec::fromJson<jsonread::Dom>(const jsonread::Dom &);

} // namespace pictavo
