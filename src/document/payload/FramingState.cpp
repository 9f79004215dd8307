#include "document/payload/FramingState.h"

#include "document/FieldCoding.h"

namespace pictavo {

nlohmann::ordered_json FramingState::toJson() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    fieldcoding::Writer writer(out);
    visitFields(*this, writer);
    return out;
}

FramingState FramingState::fromJson(const nlohmann::json &value) {
    jsonread::requireObject(value, "");
    FramingState s;
    fieldcoding::Reader reader(value);
    visitFields(s, reader);
    return s;
}

} // namespace pictavo
