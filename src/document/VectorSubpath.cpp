/*
 * Compares one vector subpath with another and moves it to and from JSON. Writing goes through one
 * text writer with a fixed key order, and reading through one template that serves both kinds of
 * parsed value, so the two readers accept the same input.
 */
#include "document/VectorSubpath.h"

#include "document/CodingSupport.h"
#include "foundation/JsonReadDom.h"

namespace pictavo {

bool VectorSubpath::operator==(const VectorSubpath &o) const {
    return coding::same(anchors, o.anchors) && coding::same(tangents, o.tangents) &&
           coding::same(tangentsIn, o.tangentsIn) && closed == o.closed;
}

nlohmann::ordered_json VectorSubpath::toJson() const {
    return jsonwrite::treeOf(*this);
}

void VectorSubpath::writeJson(jsonwrite::TextWriter &w) const {
    w.beginObject();
    w.key("anchors");
    coding::points(w, anchors, "anchors");
    w.key("tangents");
    coding::points(w, tangents, "tangents");
    // An empty list is left out, and the reader turns the missing key back into an empty list, so
    // "none stored" survives a round trip.
    if (!tangentsIn.empty()) {
        w.key("tangentsIn");
        coding::points(w, tangentsIn, "tangentsIn");
    }
    w.member("closed", closed);
    w.endObject();
}

namespace {
template <class V> VectorSubpath readVectorSubpath(const V &v) {
    jsonread::requireObject(v, "");
    static constexpr std::array<std::string_view, 4> kKeys{"anchors", "tangents", "tangentsIn",
                                                           "closed"};
    const jsonread::KnownMembers m(v, kKeys);
    VectorSubpath s;
    if (const auto a = jsonread::find(m, "anchors"))
        s.anchors = coding::readPoints(*a, "anchors");
    if (const auto t = jsonread::find(m, "tangents"))
        s.tangents = coding::readPoints(*t, "tangents");
    if (const auto t = jsonread::find(m, "tangentsIn"))
        s.tangentsIn = coding::readPoints(*t, "tangentsIn");
    s.closed = jsonread::optBoolean(m, "closed").value_or(true);
    return s;
}
} // namespace

VectorSubpath VectorSubpath::fromJson(const nlohmann::json &v) {
    return readVectorSubpath(v);
}

template <jsonread::DomValue D> VectorSubpath VectorSubpath::fromJson(const D &v) {
    return readVectorSubpath(v);
}
// The template's body is in this source file, so other files link against this instantiation; a
// further value type needs its own line here.
template VectorSubpath VectorSubpath::fromJson<jsonread::Dom>(const jsonread::Dom &);

} // namespace pictavo
