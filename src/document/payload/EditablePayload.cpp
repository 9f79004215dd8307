#include "document/payload/EditablePayload.h"

#include "document/FieldCoding.h"
#include "document/JsonPieces.h"
#include "document/payload/FramingFields.h"
#include "document/payload/FramingState.h"
#include "foundation/JsonReadDom.h"

#include <cmath>
#include <string>
#include <type_traits>

namespace pictavo {

namespace {

using fieldcoding::Json;
using fieldcoding::OJson;

// Every field after the four header fields (version, base image and its point size), in the
// written order: the annotations, the framing in the framing table's order, then the rest.
template <class P, class V> void visitBodyFields(P &p, V &&v) {
    v("annotations", p.annotations);
    framing_fields::forEach([&](const auto &r) { v(r.payloadKey, p.*r.payload); });
    v("draft", p.draft);
    v("isBlankCanvas", p.isBlankCanvas);
    v("baseImageOriginalPNG", p.baseImageOriginalPNG);
    v("counterStartNumbers", p.counterStartNumbers);
    v("counterPositionOrder", p.counterPositionOrder);
}

// Assignment between the two sides; the payload's optional corner style reads as the plain
// style 1 when absent.
struct Assign {
    template <class T> void operator()(T &to, const T &from) const { to = from; }
    void operator()(std::int64_t &to, const std::optional<std::int64_t> &from) const {
        to = from.value_or(1);
    }
    void operator()(std::optional<std::int64_t> &to, const std::int64_t &from) const { to = from; }
};

[[noreturn]] void invalid(std::string_view key, std::string expected) {
    jsonread::fail(DecodeError::Reason::invalidValue, key, std::move(expected));
}

// Why `w` x `h` cannot be a base image's point size; empty when it can.
std::string pointSizeProblem(double w, double h) {
    const double side = EditablePayload::maxPointSide;
    auto bad = [&](double v) { return !std::isfinite(v) || v <= 0 || v > side; };
    if (bad(w))
        return "basePointWidth";
    if (bad(h))
        return "basePointHeight";
    if (w * h > EditablePayload::maxPointArea)
        return "basePointWidth";
    return {};
}

std::string pointSizeExpectation() {
    return "a finite size above 0, each side at most " +
           std::to_string(static_cast<long long>(EditablePayload::maxPointSide)) +
           " points and at most " +
           std::to_string(static_cast<long long>(EditablePayload::maxPointArea)) + " square points";
}

} // namespace

FramingState EditablePayload::framing() const {
    FramingState f;
    framing_fields::forEach([&](const auto &r) { Assign{}(f.*r.state, this->*r.payload); });
    return f;
}

void EditablePayload::setFraming(const FramingState &state) {
    framing_fields::forEach([&](const auto &r) { Assign{}(this->*r.payload, state.*r.state); });
}

nlohmann::ordered_json EditablePayload::toJson() const {
    return jsonwrite::treeOf(*this);
}

void EditablePayload::writeJson(jsonwrite::TextWriter &w) const {
    w.beginObject();
    fieldcoding::TextFields writer(w);
    writer("version", version);
    writer("baseImagePNG", baseImagePNG);
    writer("basePointWidth", basePointWidth);
    writer("basePointHeight", basePointHeight);
    visitBodyFields(*this, writer);
    w.endObject();
}

std::string EditablePayload::toJsonText() const {
    std::string text;
    jsonwrite::TextWriter w(text);
    writeJson(w);
    return text;
}

EditablePayload EditablePayload::fromJson(const nlohmann::json &value) {
    return read(value);
}

EditablePayload EditablePayload::fromJsonText(std::string_view text) {
    // The annotations are most of a large document's text: it is parsed in pieces cut there.
    return jsonpieces::readTextWith<EditablePayload>(text, "\"annotations\":[",
                                                     [](const auto &v) { return read(v); });
}

template <class V> EditablePayload EditablePayload::read(const V &value) {
    using namespace jsonread;
    requireObject(value, "");
    EditablePayload p;
    p.version = optInteger(value, "version").value_or(1);
    // Base64 is all that is asked: the image is judged where it is decoded.
    p.baseImagePNG = data(required(value, "baseImagePNG"), "baseImagePNG");
    p.basePointWidth = number(required(value, "basePointWidth"), "basePointWidth");
    p.basePointHeight = number(required(value, "basePointHeight"), "basePointHeight");
    if (const auto key = pointSizeProblem(p.basePointWidth, p.basePointHeight); !key.empty())
        invalid(key, pointSizeExpectation());
    fieldcoding::Reader reader(value);
    visitBodyFields(p, reader);
    return p;
}

std::optional<std::string> EditablePayload::storageProblem() const {
    if (const auto key = pointSizeProblem(basePointWidth, basePointHeight); !key.empty())
        return key + " is not " + pointSizeExpectation();
    const auto tooLarge = [](const QByteArray &b) {
        return static_cast<std::size_t>(b.size()) > jsonread::kMaxBlobBytes;
    };
    if (tooLarge(baseImagePNG) || (baseImageOriginalPNG && tooLarge(*baseImageOriginalPNG)))
        return "an image is larger than " + std::to_string(jsonread::kMaxBlobBytes) + " bytes";
    return std::nullopt;
}

} // namespace pictavo
