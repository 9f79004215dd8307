#include "document/presets/ShapeStyle.h"

#include "document/FieldCoding.h"
#include "document/presets/ShapeStyleFields.h"
#include "document/presets/StyleTransfer.h"

#include <string_view>

namespace pictavo {

namespace {
bool isArcField(std::string_view key) {
    return key == "arcStart" || key == "arcEnd";
}
} // namespace

ShapeStyle ShapeStyle::from(const Annotation &a) {
    ShapeStyle s;
    shape_style_fields::forEach([&](std::string_view, auto styleMember, auto annotationMember) {
        style_transfer::capture(s.*styleMember, a.*annotationMember);
    });
    return s;
}

void ShapeStyle::apply(Annotation &a) const {
    const bool arcApplies = a.tool == Tool::ellipse;
    shape_style_fields::forEach([&](std::string_view key, auto styleMember, auto annotationMember) {
        if (isArcField(key) && !arcApplies)
            return;
        style_transfer::apply(this->*styleMember, a.*annotationMember);
    });
    a.dashed = dashStyle == 1;
}

nlohmann::ordered_json ShapeStyle::toJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    fieldcoding::Writer writer(j);
    shape_style_fields::forEach(
        [&](std::string_view key, auto styleMember, auto) { writer(key, this->*styleMember); });
    return j;
}

ShapeStyle ShapeStyle::fromJson(const nlohmann::json &object) {
    jsonread::requireObject(object, "");
    ShapeStyle s;
    fieldcoding::Reader reader(object);
    shape_style_fields::forEach(
        [&](std::string_view key, auto styleMember, auto) { reader(key, s.*styleMember); });
    return s;
}

} // namespace pictavo
