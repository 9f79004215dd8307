#include "document/ColorAdjustment.h"

#include "document/CodingSupport.h"
#include "foundation/JsonReadDom.h"

namespace pictavo {

nlohmann::ordered_json ColorAdjustment::toJson() const {
    return jsonwrite::treeOf(*this);
}

void ColorAdjustment::writeJson(jsonwrite::TextWriter &w) const {
    const std::pair<const char *, double> values[] = {{"brightness", brightness},
                                                      {"contrast", contrast},
                                                      {"saturation", saturation},
                                                      {"temperature", temperature}};
    w.beginObject();
    for (const auto &[key, value] : values)
        w.member(key, value);
    w.key("curve");
    w.beginArray();
    for (const auto &p : curve)
        coding::numbers(w, p, "curve");
    w.endArray();
    w.endObject();
}

namespace {
template <class V> ColorAdjustment read(const V &v) {
    using namespace jsonread;
    requireObject(v, "");
    ColorAdjustment a;
    a.brightness = number(required(v, "brightness"), "brightness");
    a.contrast = number(required(v, "contrast"), "contrast");
    a.saturation = number(required(v, "saturation"), "saturation");
    a.temperature = number(required(v, "temperature"), "temperature");
    a.curve = coding::readList<std::vector<double>>(
        required(v, "curve"), "curve",
        [](const auto &e, const std::string &k) { return coding::readNumbers(e, k); });
    return a;
}
} // namespace

ColorAdjustment ColorAdjustment::fromJson(const nlohmann::json &v) {
    return read(v);
}

template <jsonread::DomValue D> ColorAdjustment ColorAdjustment::fromJson(const D &v) {
    return read(v);
}
template ColorAdjustment ColorAdjustment::fromJson<jsonread::Dom>(const jsonread::Dom &);

} // namespace pictavo
