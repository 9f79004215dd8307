/*
 * Writes an animation loop as a JSON object of four members and reads it back through one template
 * shared by both fromJson overloads.
 */
#include "document/AnimLoopSpec.h"

#include "foundation/JsonReadDom.h"
#include "foundation/JsonWrite.h"

#include <nlohmann/json.hpp>

namespace pictavo {

nlohmann::ordered_json AnimLoopSpec::toJson() const {
    return jsonwrite::treeOf(*this);
}

void AnimLoopSpec::writeJson(jsonwrite::TextWriter &w) const {
    w.beginObject();
    w.member("period", period);
    w.member("count", count);
    w.member("alternate", alternate);
    w.member("delay", delay);
    w.endObject();
}

namespace {
template <class V> AnimLoopSpec readAnimLoopSpec(const V &v) {
    using namespace jsonread;
    requireObject(v, "");
    AnimLoopSpec l;
    // No range is imposed on the values here. The evaluation in loopedTime copes with them: a
    // period of 0.0001 or less means no loop, and a count of 0 or less never ends.
    l.period = number(required(v, "period"), "period");
    l.count = number(required(v, "count"), "count");
    l.alternate = boolean(required(v, "alternate"), "alternate");
    l.delay = number(required(v, "delay"), "delay");
    return l;
}
} // namespace

AnimLoopSpec AnimLoopSpec::fromJson(const nlohmann::json &v) {
    return readAnimLoopSpec(v);
}

template <jsonread::DomValue D> AnimLoopSpec AnimLoopSpec::fromJson(const D &v) {
    return readAnimLoopSpec(v);
}
template AnimLoopSpec AnimLoopSpec::fromJson<jsonread::Dom>(const jsonread::Dom &);

} // namespace pictavo
