#include "document/MeshPoint.h"

#include "foundation/JsonRead.h"
#include "foundation/JsonWrite.h"

#include <nlohmann/json.hpp>

namespace pictavo {

nlohmann::ordered_json MeshPoint::toJson() const {
    using jsonwrite::finite;
    nlohmann::ordered_json j;
    j["x"] = finite(x, "x");
    j["y"] = finite(y, "y");
    j["r"] = finite(r, "r");
    j["g"] = finite(g, "g");
    j["b"] = finite(b, "b");
    return j;
}

MeshPoint MeshPoint::fromJson(const nlohmann::json &v) {
    using namespace jsonread;
    requireObject(v, "");
    MeshPoint p;
    p.x = number(required(v, "x"), "x");
    p.y = number(required(v, "y"), "y");
    p.r = number(required(v, "r"), "r");
    p.g = number(required(v, "g"), "g");
    p.b = number(required(v, "b"), "b");
    return p;
}

} // namespace pictavo
