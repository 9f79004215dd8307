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
    VectorSubpath s;
    if (const auto a = jsonread::find(v, "anchors"))
        s.anchors = coding::readPoints(*a, "anchors");
    if (const auto t = jsonread::find(v, "tangents"))
        s.tangents = coding::readPoints(*t, "tangents");
    if (const auto t = jsonread::find(v, "tangentsIn"))
        s.tangentsIn = coding::readPoints(*t, "tangentsIn");
    s.closed = jsonread::optBoolean(v, "closed").value_or(true);
    return s;
}
} // namespace

VectorSubpath VectorSubpath::fromJson(const nlohmann::json &v) {
    return readVectorSubpath(v);
}

template <jsonread::DomValue D> VectorSubpath VectorSubpath::fromJson(const D &v) {
    return readVectorSubpath(v);
}
template VectorSubpath VectorSubpath::fromJson<jsonread::Dom>(const jsonread::Dom &);

} // namespace pictavo
