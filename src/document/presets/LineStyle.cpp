/*
 * Carries line settings between an annotation, a LineStyle and JSON, with one walk over the field
 * list behind all four methods. Only the dashed flag and the older arrow keys are handled outside
 * that walk.
 */
#include "document/presets/LineStyle.h"

#include "document/FieldCoding.h"
#include "document/presets/LineStyleFields.h"
#include "document/presets/StyleTransfer.h"

#include <string_view>

namespace pictavo {

LineStyle LineStyle::from(const Annotation &a) {
    LineStyle s;
    line_style_fields::forEach([&](std::string_view, auto styleMember, auto annotationMember) {
        style_transfer::capture(s.*styleMember, a.*annotationMember);
    });
    return s;
}

void LineStyle::apply(Annotation &a) const {
    line_style_fields::forEach([&](std::string_view, auto styleMember, auto annotationMember) {
        style_transfer::apply(this->*styleMember, a.*annotationMember);
    });
    // The field list has no dashed entry, so the flag is derived here: a dashStyle of 1 sets it
    // and any other value clears it.
    a.dashed = dashStyle == 1;
}

nlohmann::ordered_json LineStyle::toJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    fieldcoding::Writer writer(j);
    line_style_fields::forEach(
        [&](std::string_view key, auto styleMember, auto) { writer(key, this->*styleMember); });
    return j;
}

LineStyle LineStyle::fromJson(const nlohmann::json &object) {
    jsonread::requireObject(object, "");
    // The older flags are checked even where a head key makes them irrelevant: a non-boolean
    // there is a malformed style all the same.
    const auto arrowStart = jsonread::optBoolean(object, "arrowStartHead");
    const auto arrowEnd = jsonread::optBoolean(object, "arrowEndHead");
    LineStyle s;
    // The heads are seeded before the walk so that a head key read there wins. With "arrowEndHead"
    // false, headEnd starts at 0 and stays 0 unless "headEnd" is given too.
    s.headStart = arrowStart.value_or(false) ? 2 : 0;
    s.headEnd = arrowEnd.value_or(true) ? 2 : 0;
    fieldcoding::Reader reader(object);
    line_style_fields::forEach(
        [&](std::string_view key, auto styleMember, auto) { reader(key, s.*styleMember); });
    return s;
}

} // namespace pictavo
