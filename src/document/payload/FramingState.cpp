/*
 * Codes the framing state as JSON both ways by walking one field table, so writing and reading
 * cannot disagree on keys.
 */
#include "document/payload/FramingState.h"

#include "document/FieldCoding.h"
#include "document/payload/FramingFields.h"

namespace pictavo {

nlohmann::ordered_json FramingState::toJson() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    fieldcoding::Writer writer(out);
    framing_fields::forEach([&](const auto &r) { writer(r.stateKey, this->*r.state); });
    return out;
}

FramingState FramingState::fromJson(const nlohmann::json &value) {
    jsonread::requireObject(value, "");
    // Local, so a throw midway through the table discards the partly filled state.
    FramingState s;
    fieldcoding::Reader reader(value);
    framing_fields::forEach([&](const auto &r) { reader(r.stateKey, s.*r.state); });
    return s;
}

} // namespace pictavo
