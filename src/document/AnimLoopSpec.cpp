#include "document/AnimLoopSpec.h"

#include "foundation/JsonRead.h"
#include "foundation/JsonWrite.h"

#include <nlohmann/json.hpp>

namespace pictavo {

nlohmann::ordered_json AnimLoopSpec::toJson() const {
    using jsonwrite::finite;
    nlohmann::ordered_json j;
    j["period"] = finite(period, "period");
    j["count"] = finite(count, "count");
    j["alternate"] = alternate;
    j["delay"] = finite(delay, "delay");
    return j;
}

AnimLoopSpec AnimLoopSpec::fromJson(const nlohmann::json &v) {
    using namespace jsonread;
    requireObject(v, "");
    AnimLoopSpec l;
    l.period = number(required(v, "period"), "period");
    l.count = number(required(v, "count"), "count");
    l.alternate = boolean(required(v, "alternate"), "alternate");
    l.delay = number(required(v, "delay"), "delay");
    return l;
}

} // namespace pictavo
