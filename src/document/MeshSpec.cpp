/*
 * Turns a mesh gradient into a JSON object and back, leaving each control point to MeshPoint.
 * toJson goes through writeJson, and both fromJson overloads share one reader template, so a new
 * field is added once to the writer and once to the reader.
 */
#include "document/MeshSpec.h"

#include "document/CodingSupport.h"
#include "foundation/JsonReadDom.h"

namespace pictavo {

// A mesh renders one exponential per point and pixel; no real mesh has more points than this.
static constexpr std::size_t kMaxMeshPoints = 4096;

nlohmann::ordered_json MeshSpec::toJson() const {
    return jsonwrite::treeOf(*this);
}

void MeshSpec::writeJson(jsonwrite::TextWriter &w) const {
    w.beginObject();
    w.key("points");
    w.beginArray();
    for (const auto &p : points)
        p.writeJson(w);
    w.endArray();
    // The order of this table is the order of the keys in the written text.
    const std::pair<const char *, double> values[] = {
        {"sharpness", sharpness}, {"grain", grain},   {"angle", angle},  {"scale", scale},
        {"swirl", swirl},         {"swirlX", swirlX}, {"swirlY", swirlY}};
    for (const auto &[key, value] : values)
        w.member(key, value);
    w.endObject();
}

namespace {
template <class V> MeshSpec readMeshSpec(const V &v) {
    using namespace jsonread;
    requireObject(v, "");
    static constexpr std::array<std::string_view, 8> kKeys{
        "points", "sharpness", "grain", "angle", "scale", "swirl", "swirlX", "swirlY"};
    const KnownMembers o(v, kKeys);
    MeshSpec m;
    const auto &list = required(o, "points");
    // The size limit is applied before the points are read, so an oversized list does not get as
    // far as building them.
    array(list, "points", kMaxMeshPoints);
    // MeshPoint knows only its own member names, so each point is read inside the key of its list
    // entry.
    m.points = coding::readList<MeshPoint>(list, "points", [](const auto &e, const std::string &k) {
        return nested(k, [&] { return MeshPoint::fromJson(e); });
    });
    // These fallbacks repeat the member initialisers of MeshSpec and must change with them. An
    // object holding just "points" then equals a new MeshSpec given the same points.
    m.sharpness = optNumber(o, "sharpness").value_or(5.5);
    m.grain = optNumber(o, "grain").value_or(0);
    m.angle = optNumber(o, "angle").value_or(0);
    m.scale = optNumber(o, "scale").value_or(1);
    m.swirl = optNumber(o, "swirl").value_or(0);
    m.swirlX = optNumber(o, "swirlX").value_or(0.5);
    m.swirlY = optNumber(o, "swirlY").value_or(0.5);
    return m;
}
} // namespace

MeshSpec MeshSpec::fromJson(const nlohmann::json &v) {
    return readMeshSpec(v);
}

template <jsonread::DomValue D> MeshSpec MeshSpec::fromJson(const D &v) {
    return readMeshSpec(v);
}
template MeshSpec MeshSpec::fromJson<jsonread::Dom>(const jsonread::Dom &);

} // namespace pictavo
