// JSON writing and reading of Annotation, driven by the key table of AnnotationKeys.h.

#include "document/Annotation.h"

#include "document/AnnotationKeys.h"
#include "document/FieldCoding.h"

#include <algorithm>
#include <type_traits>

namespace pictavo {

// Tools and text styles are stored as their integer codes.
template <> struct fieldcoding::EnumCodes<Tool> {
    static constexpr std::int64_t count = ToolInfo::count;
    static constexpr const char *expected = "a tool code 0...21";
};
template <> struct fieldcoding::EnumCodes<TextStyle> {
    static constexpr std::int64_t count = 7;
    static constexpr const char *expected = "a text style code 0...6";
};

namespace {

using namespace annotation_keys;
using fieldcoding::encode;
using fieldcoding::IsOptional;
using fieldcoding::IsVector;
using fieldcoding::OJson;
using Json = nlohmann::json;

// ---------------------------------------------------------------- writing values

template <class T> bool isEmpty(const T &v) {
    if constexpr (std::is_same_v<T, QString>)
        return v.isEmpty();
    else
        return v.empty();
}

template <class T> bool sameValue(const T &a, const T &b) {
    if constexpr (std::is_same_v<T, QPointF>)
        return coding::same(a, b);
    else
        return a == b;
}

bool groupOn(Group g, const Annotation &a) {
    switch (g) {
    case Group::none:
        return true;
    case Group::magScope:
        return a.magScope;
    case Group::html:
        return !a.htmlSource.isEmpty();
    case Group::clipAudio:
        return a.clipAudioOn;
    case Group::videoSrc:
        return a.videoSrcIn >= 0;
    }
    return true;
}

template <class T> bool shouldWrite(const Row<T> &row, const Annotation &a) {
    if (!groupOn(row.group, a))
        return false;
    const T &v = a.*row.field;
    switch (row.when) {
    case When::always:
        return true;
    case When::ifTrue:
    case When::ifFalse:
        if constexpr (std::is_same_v<T, bool>)
            return v == (row.when == When::ifTrue);
        return true;
    case When::ifPresent:
        if constexpr (IsOptional<T>::value)
            return v.has_value();
        return true;
    case When::ifNotEmpty:
        if constexpr (IsVector<T>::value || std::is_same_v<T, QString>)
            return !isEmpty(v);
        return true;
    case When::ifNot:
        return !sameValue(v, row.unless);
    case When::custom:
        return row.writeIf(a);
    }
    return true;
}

// ---------------------------------------------------------------- reading values

// Older documents stored these looks as flags and text styles; derive the current fields when
// the object lacks their keys. `o` is the object being read, `a` holds what was read so far.
void convertOlderForms(const Json &o, Annotation &a) {
    auto missing = [&](const char *key) { return jsonread::find(o, key) == nullptr; };
    if (missing("mosaicStyle"))
        a.mosaicStyle = a.blurIsGaussian ? 1 : 0;
    if (missing("counterShape"))
        a.counterShape = a.isSquare ? 1 : 0;
    if (missing("headStart"))
        a.headStart = a.arrowStartHead ? 2 : 0;
    if (missing("headEnd"))
        a.headEnd = a.arrowEndHead ? 2 : 0;
    if (missing("strokeEnabled"))
        a.strokeEnabled = !a.filled;
    if (missing("dashStyle"))
        a.dashStyle = a.dashed ? 1 : 0;
    if (missing("shadowStrength"))
        a.shadowStrength = jsonread::optBoolean(o, "shadowEnabled").value_or(false) ? 0.5 : 0;
    else if (const auto *s = jsonread::find(o, "shadowEnabled"))
        jsonread::boolean(*s, "shadowEnabled"); // still a boolean, or the record is malformed

    // A current document carries "textV2" (any value); older texts held their look in textStyle.
    if (o.contains("textV2"))
        return;
    if (a.textStyle == TextStyle::rounded || a.textStyle == TextStyle::roundedBox)
        a.fontFamily = QStringLiteral("__rounded__");
    else if (a.textStyle == TextStyle::mono || a.textStyle == TextStyle::monoBox)
        a.fontFamily = QStringLiteral("__mono__");
    if (a.tool != Tool::text)
        return;
    if (TextStyleInfo::hasBox(a.textStyle)) {
        a.filled = true;
        a.cornerRadius = TextStyleInfo::boxRounded(a.textStyle) ? std::max(a.cornerRadius, 8.0) : 0;
    }
    if (TextStyleInfo::outlined(a.textStyle) && a.outlineWidth < 0.5)
        a.outlineWidth = std::max(0.085 * a.fontSize, 2.0);
}

} // namespace

OJson Annotation::toJson() const {
    OJson j = OJson::object();
    forEachKey([&]<class R>(const R &row) {
        if constexpr (std::is_same_v<R, Marker>) {
            if (row.key == "textV2")
                j["textV2"] = true;
        } else {
            if (!shouldWrite(row, *this))
                return;
            const std::string key(row.key);
            j[key] = row.derive ? encode(row.derive(*this), key) : encode(this->*row.field, key);
        }
    });
    return j;
}

Annotation Annotation::fromJson(const Json &o) {
    jsonread::requireObject(o, "");
    Annotation a(fieldcoding::decode<Tool>(jsonread::required(o, "tool"), "tool", Limit::none),
                 fieldcoding::decode<QPointF>(jsonread::required(o, "start"), "start", Limit::none),
                 fieldcoding::decode<QPointF>(jsonread::required(o, "end"), "end", Limit::none),
                 fieldcoding::decode<Color>(jsonread::required(o, "color"), "color", Limit::none));
    forEachKey([&]<class R>(const R &row) {
        if constexpr (!std::is_same_v<R, Marker>) {
            using T = std::remove_cvref_t<decltype(a.*row.field)>;
            if (const Json *v = jsonread::find(o, row.key))
                a.*row.field = fieldcoding::decode<T>(*v, row.key, row.limit);
            else if (row.missing)
                a.*row.field = *row.missing;
        }
    });
    convertOlderForms(o, a);
    return a;
}

} // namespace pictavo
