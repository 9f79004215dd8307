/*
 * Writes a mesh control point as a JSON object of five numbers and reads it back. The tree form is
 * built from writeJson, and both fromJson overloads run one reader template, so the two kinds of
 * input are held to the same rules.
 */
#include "document/MeshPoint.h"

#include "foundation/JsonReadDom.h"
#include "foundation/JsonWrite.h"

#include <nlohmann/json.hpp>

namespace pictavo {

nlohmann::ordered_json MeshPoint::toJson() const {
    return jsonwrite::treeOf(*this);
}

void MeshPoint::writeJson(jsonwrite::TextWriter &w) const {
    w.beginObject();
    w.member("x", x);
    w.member("y", y);
    w.member("r", r);
    w.member("g", g);
    w.member("b", b);
    w.endObject();
}

namespace {
template <class V> MeshPoint readMeshPoint(const V &v) {
    using namespace jsonread;
    requireObject(v, "");
    static constexpr std::array<std::string_view, 5> kKeys{"x", "y", "r", "g", "b"};
    const KnownMembers m(v, kKeys);
    MeshPoint p;
    p.x = number(required(m, "x"), "x");
    p.y = number(required(m, "y"), "y");
    p.r = number(required(m, "r"), "r");
    p.g = number(required(m, "g"), "g");
    p.b = number(required(m, "b"), "b");
    return p;
}
} // namespace

MeshPoint MeshPoint::fromJson(const nlohmann::json &v) {
    return readMeshPoint(v);
}

template <jsonread::DomValue D> MeshPoint MeshPoint::fromJson(const D &v) {
    return readMeshPoint(v);
}
// The template's body is in this source file, so this instantiation is what other sources link
// against; another reader type would need its own line here.
template MeshPoint MeshPoint::fromJson<jsonread::Dom>(const jsonread::Dom &);

} // namespace pictavo
