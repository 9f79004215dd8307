/*
 * Turns a transition into a JSON object and back, checking each key on reading so that fromJson
 * either returns a complete transition or throws.
 */
#include "video/model/VideoTransition.h"

#include "video/model/ProjectCoding.h"

namespace pictavo {

using projectcoding::OJson;

OJson VideoTransition::toJson() const {
    OJson o = OJson::object();
    // An ordered object keeps insertion order, so these lines fix the order of the keys in the
    // file.
    o["boundary"] = boundary;
    o["type"] = std::string(VideoTransitionTypeInfo::rawValue(type));
    o["duration"] = projectcoding::number(duration, "duration");
    return o;
}

VideoTransition VideoTransition::fromJson(const nlohmann::json &v) {
    using namespace jsonread;
    requireObject(v, "");
    VideoTransition t;
    t.boundary = integer(required(v, "boundary"), "boundary");
    const std::string type = string(required(v, "type"), "type");
    t.duration = number(required(v, "duration"), "duration");
    // Looked up after the duration is read: when both values are bad, the error names the
    // duration.
    const auto kind = VideoTransitionTypeInfo::fromRaw(type);
    if (!kind)
        throw DecodeError(DecodeError::Reason::invalidValue, "type",
                          "a transition name (none, fade, dissolve, wipeLeft, ...)");
    t.type = *kind;
    return t;
}

} // namespace pictavo
