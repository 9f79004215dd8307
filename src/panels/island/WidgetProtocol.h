#pragma once

#include "foundation/JsonFwd.h"
#include "panels/island/WidgetMessage.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The coding of the notch host's line format: one WidgetMessage per line, as compact JSON, in
// both directions. Reading is strict at every depth, also inside the records this program never
// reads: a required key missing or null, or any value of the wrong JSON type, fails the whole
// message; null means absent; keys the records do not name are ignored. An integer field takes
// 1.0 and refuses 1.5; a number field takes 640. Writing leaves absent fields out and fails as a
// whole on a number JSON cannot hold. No state is kept between messages.
namespace pictavo::WidgetProtocol {

// Arrays and objects nest at most this deep in a line; the format itself needs six levels.
inline constexpr std::size_t maxDepth = 64;
// Longest list read anywhere in a message.
inline constexpr std::size_t maxListCount = 1u << 20;

// The message from the bytes of one line (without its line feed). Throws DecodeError, naming the
// key, for text that is not one JSON object of the format.
WidgetMessage decode(std::string_view line);
// The same, none for a line that does not decode.
std::optional<WidgetMessage> tryDecode(std::string_view line);
// The message from a JSON value (throws DecodeError).
WidgetMessage fromJson(const nlohmann::json &value);

// The compact JSON text of the message, without a line feed; string content escapes every line
// feed, so the text is one line. Throws EncodeError for a number that is not finite and
// nlohmann's type error for text that is not UTF-8.
std::string encode(const WidgetMessage &message);
// The text and its line feed, ready to send; none when the message cannot be encoded.
std::optional<std::string> line(const WidgetMessage &message);

// Any of the eleven records alone, by the same rules.
template <class R> R decodeRecord(const nlohmann::json &value);
template <class R> std::string encodeRecord(const R &record);

} // namespace pictavo::WidgetProtocol
