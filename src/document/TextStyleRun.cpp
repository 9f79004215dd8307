/*
 * Converts one styled stretch of text to and from JSON. Absence carries meaning here: an empty
 * optional is written as no key and a missing key is read as an empty optional, so inherited
 * fields stay inherited through a save and a load.
 */
#include "document/TextStyleRun.h"

#include "document/CodingSupport.h"
#include "foundation/JsonReadDom.h"

namespace pictavo {

nlohmann::ordered_json TextStyleRun::toJson() const {
    return jsonwrite::treeOf(*this);
}

void TextStyleRun::writeJson(jsonwrite::TextWriter &w) const {
    w.beginObject();
    w.member("length", length);
    // The tests below ask whether a field is set, not what it holds. An italic of false is
    // written, since it overrides an italic base style, and so is a weight of 0.
    if (fontSize)
        w.member("fontSize", *fontSize);
    if (color) {
        w.key("color");
        coding::numbers(w, *color, "color");
    }
    if (weight)
        w.member("weight", *weight);
    if (italic)
        w.member("italic", *italic);
    w.endObject();
}

namespace {
template <class V> TextStyleRun readTextStyleRun(const V &v) {
    jsonread::requireObject(v, "");
    static constexpr std::array<std::string_view, 5> kKeys{"length", "fontSize", "color", "weight",
                                                           "italic"};
    const jsonread::KnownMembers m(v, kKeys);
    TextStyleRun r;
    r.length = jsonread::integer(jsonread::required(m, "length"), "length");
    if (const auto f = jsonread::find(m, "fontSize"))
        r.fontSize = jsonread::boundedNumber(*f, "fontSize", coding::kCoordinateLimit);
    if (const auto c = jsonread::find(m, "color"))
        r.color = coding::readNumbers(*c, "color");
    // No fallback value is given, unlike in the other readers: a default of 0 or false would
    // override the base style.
    r.weight = jsonread::optNumber(m, "weight");
    r.italic = jsonread::optBoolean(m, "italic");
    return r;
}
} // namespace

TextStyleRun TextStyleRun::fromJson(const nlohmann::json &v) {
    return readTextStyleRun(v);
}

template <jsonread::DomValue D> TextStyleRun TextStyleRun::fromJson(const D &v) {
    return readTextStyleRun(v);
}
template TextStyleRun TextStyleRun::fromJson<jsonread::Dom>(const jsonread::Dom &);

} // namespace pictavo
