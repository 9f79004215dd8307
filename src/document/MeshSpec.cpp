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
    MeshSpec m;
    const auto &list = required(v, "points");
    array(list, "points", kMaxMeshPoints);
    m.points = coding::readList<MeshPoint>(list, "points", [](const auto &e, const std::string &k) {
        return nested(k, [&] { return MeshPoint::fromJson(e); });
    });
    m.sharpness = optNumber(v, "sharpness").value_or(5.5);
    m.grain = optNumber(v, "grain").value_or(0);
    m.angle = optNumber(v, "angle").value_or(0);
    m.scale = optNumber(v, "scale").value_or(1);
    m.swirl = optNumber(v, "swirl").value_or(0);
    m.swirlX = optNumber(v, "swirlX").value_or(0.5);
    m.swirlY = optNumber(v, "swirlY").value_or(0.5);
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
