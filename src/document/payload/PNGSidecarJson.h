#pragma once

// The text of an editable document, written and read quickly although most of it is the base64
// of its images: those strings are put in and taken out as they are, and only the rest goes
// through the JSON writer and parser (which handle a string a character at a time).

#include <QByteArray>
#include <cstddef>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo {

struct EditablePayload;

namespace sidecarjson {

// The Description text of a document, base64 of its JSON, made piece by piece: neither the JSON
// nor the text is ever held whole, which for an image of tens of megabytes saves as many
// megabytes of memory to fill. Holds (shared) copies of the payload's images.
class DescriptionText {
public:
    // Throws SidecarError (payloadNotWritable) when a value cannot be written.
    explicit DescriptionText(const EditablePayload &payload);

    // The length of the text: base64 of what EditablePayload::toJsonText() writes.
    std::size_t size() const;
    // Hands the text to `sink` in pieces, in order.
    void write(const std::function<void(std::string_view)> &sink) const;
    // The whole text at once.
    std::string whole() const;

private:
    // A stretch of json_, followed by the base64 of `image`.
    struct Part {
        std::size_t begin;
        std::size_t end;
        QByteArray image;
    };
    std::string json_; // without the images' base64
    std::vector<Part> parts_;
    std::size_t jsonSize_ = 0; // with it
};

// What nlohmann::json::parse gives for `text` (discarded when it is not JSON).
nlohmann::json parseDocument(std::string_view text);

} // namespace sidecarjson

} // namespace pictavo
