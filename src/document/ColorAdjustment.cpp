/*
 * Converts the colour adjustment to and from JSON. Writing has one definition of the layout,
 * writeJson, and toJson hands the value to treeOf for the tree form. Reading also has one body,
 * readColorAdjustment, which both fromJson overloads call, so nlohmann and simdjson input follow
 * the same rules.
 */
#include "document/ColorAdjustment.h"

#include "document/CodingSupport.h"
#include "foundation/JsonReadDom.h"

namespace pictavo {

nlohmann::ordered_json ColorAdjustment::toJson() const {
    return jsonwrite::treeOf(*this);
}

void ColorAdjustment::writeJson(jsonwrite::TextWriter &w) const {
    // The array order is the written key order, with the curve following after the four numbers.
    const std::pair<const char *, double> values[] = {{"brightness", brightness},
                                                      {"contrast", contrast},
                                                      {"saturation", saturation},
                                                      {"temperature", temperature}};
    w.beginObject();
    for (const auto &[key, value] : values)
        w.member(key, value);
    // Written even when there are no points, so a neutral value still carries an empty "curve"
    // array.
    w.key("curve");
    w.beginArray();
    for (const auto &p : curve)
        coding::numbers(w, p, "curve");
    w.endArray();
    w.endObject();
}

namespace {
template <class V> ColorAdjustment readColorAdjustment(const V &v) {
    using namespace jsonread;
    requireObject(v, "");
    // An absent key keeps its neutral value, so an older document without "temperature" keeps
    // the rest of its adjustment; a value of the wrong type still fails the whole value.
    ColorAdjustment a;
    // For example, {"contrast": 1.2} gives contrast 1.2 with brightness 0, saturation 1 and
    // temperature 0.
    a.brightness = optNumber(v, "brightness").value_or(a.brightness);
    a.contrast = optNumber(v, "contrast").value_or(a.contrast);
    a.saturation = optNumber(v, "saturation").value_or(a.saturation);
    a.temperature = optNumber(v, "temperature").value_or(a.temperature);
    if (const auto curve = find(v, "curve"))
        a.curve = coding::readList<std::vector<double>>(
            *curve, "curve",
            [](const auto &e, const std::string &k) { return coding::readNumbers(e, k); });
    return a;
}
} // namespace

ColorAdjustment ColorAdjustment::fromJson(const nlohmann::json &v) {
    return readColorAdjustment(v);
}

template <jsonread::DomValue D> ColorAdjustment ColorAdjustment::fromJson(const D &v) {
    return readColorAdjustment(v);
}
// The template body lives in this source file, so other files can link only against the
// instantiation made here.
template ColorAdjustment ColorAdjustment::fromJson<jsonread::Dom>(const jsonread::Dom &);

} // namespace pictavo
