#include "document/VectorSubpath.h"

#include "document/CodingSupport.h"

namespace pictavo {

bool VectorSubpath::operator==(const VectorSubpath &o) const {
    return coding::same(anchors, o.anchors) && coding::same(tangents, o.tangents) &&
           coding::same(tangentsIn, o.tangentsIn) && closed == o.closed;
}

nlohmann::ordered_json VectorSubpath::toJson() const {
    nlohmann::ordered_json j;
    j["anchors"] = coding::points(anchors, "anchors");
    j["tangents"] = coding::points(tangents, "tangents");
    if (!tangentsIn.empty())
        j["tangentsIn"] = coding::points(tangentsIn, "tangentsIn");
    j["closed"] = closed;
    return j;
}

VectorSubpath VectorSubpath::fromJson(const nlohmann::json &v) {
    jsonread::requireObject(v, "");
    VectorSubpath s;
    if (const auto *a = jsonread::find(v, "anchors"))
        s.anchors = coding::readPoints(*a, "anchors");
    if (const auto *t = jsonread::find(v, "tangents"))
        s.tangents = coding::readPoints(*t, "tangents");
    if (const auto *t = jsonread::find(v, "tangentsIn"))
        s.tangentsIn = coding::readPoints(*t, "tangentsIn");
    s.closed = jsonread::optBoolean(v, "closed").value_or(true);
    return s;
}

} // namespace pictavo
