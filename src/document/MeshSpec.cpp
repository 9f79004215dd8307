#include "document/MeshSpec.h"

#include "document/CodingSupport.h"
#include "foundation/JsonWrite.h"

namespace pictavo {

// A mesh renders one exponential per point and pixel; no real mesh has more points than this.
static constexpr std::size_t kMaxMeshPoints = 4096;

nlohmann::ordered_json MeshSpec::toJson() const {
    using jsonwrite::finite;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto &p : points)
        list.push_back(p.toJson());
    nlohmann::ordered_json j;
    j["points"] = std::move(list);
    j["sharpness"] = finite(sharpness, "sharpness");
    j["grain"] = finite(grain, "grain");
    j["angle"] = finite(angle, "angle");
    j["scale"] = finite(scale, "scale");
    j["swirl"] = finite(swirl, "swirl");
    j["swirlX"] = finite(swirlX, "swirlX");
    j["swirlY"] = finite(swirlY, "swirlY");
    return j;
}

MeshSpec MeshSpec::fromJson(const nlohmann::json &v) {
    using namespace jsonread;
    requireObject(v, "");
    MeshSpec m;
    const auto &list = array(required(v, "points"), "points", kMaxMeshPoints);
    m.points = coding::readList<MeshPoint>(
        list, "points", [](const nlohmann::json &e, const std::string &k) {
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

} // namespace pictavo
