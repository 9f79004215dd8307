/*
 * Converts smart-invert settings to and from JSON, leaving out fields that hold their missing-key
 * value. Those values are spelled out in both the writer and the reader and must match pair by
 * pair; the member initialisers can't stand in for them, because they differ for the invert style.
 */
#include "document/SmartInvert.h"

#include "document/CodingSupport.h"
#include "foundation/JsonReadDom.h"

namespace pictavo {

nlohmann::ordered_json SmartInvert::toJson() const {
    return jsonwrite::treeOf(*this);
}

void SmartInvert::writeJson(jsonwrite::TextWriter &w) const {
    w.beginObject();
    w.member("mode", mode);
    if (sensitivity != 50)
        w.member("sensitivity", sensitivity);
    if (minRegionWidth != -1)
        w.member("minRegionWidth", minRegionWidth);
    // Compared with 1, not with the initial 3: a new value is written as 3 and reads back as 3.
    // Leaving out 3 instead would turn it into 1 on reading.
    if (invertStyle != 1)
        w.member("invertStyle", invertStyle);
    if (feather != -1)
        w.member("feather", feather);
    if (scope != 0)
        w.member("scope", scope);
    if (fixedColor) {
        w.key("fixedColor");
        fixedColor->writeJson(w);
    }
    w.endObject();
}

namespace {
template <class V> SmartInvert readSmartInvert(const V &v) {
    using namespace jsonread;
    requireObject(v, "");
    // Starts with invertStyle 3, so the reader must assign that field even when its key is absent.
    SmartInvert s;
    s.mode = optInteger(v, "mode").value_or(0);
    s.sensitivity = optNumber(v, "sensitivity").value_or(50);
    // Region width and feather size the renderer's mask kernels.
    s.minRegionWidth = -1;
    if (const auto m = find(v, "minRegionWidth"))
        s.minRegionWidth = boundedNumber(*m, "minRegionWidth", coding::kCoordinateLimit);
    s.invertStyle = optInteger(v, "invertStyle").value_or(1);
    s.feather = -1;
    if (const auto f = find(v, "feather"))
        s.feather = boundedNumber(*f, "feather", coding::kCoordinateLimit);
    s.scope = optInteger(v, "scope").value_or(0);
    if (const auto c = find(v, "fixedColor"))
        s.fixedColor = Color::fromJson(*c, "fixedColor");
    return s;
}
} // namespace

SmartInvert SmartInvert::fromJson(const nlohmann::json &v) {
    return readSmartInvert(v);
}

template <jsonread::DomValue D> SmartInvert SmartInvert::fromJson(const D &v) {
    return readSmartInvert(v);
}
template SmartInvert SmartInvert::fromJson<jsonread::Dom>(const jsonread::Dom &);

} // namespace pictavo
