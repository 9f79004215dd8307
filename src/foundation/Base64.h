#pragma once

#include <QByteArray>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pictavo::Base64 {

// Standard base64 (RFC 4648 alphabet "+/") with "=" padding and no line breaks.
std::string encode(const QByteArray &bytes);

// Strict decoding: only the standard alphabet, a length that is a multiple of 4, padding only at
// the end, no whitespace and no stray bits in the last group. Absent for anything else, and when
// the decoded bytes would exceed `maxBytes` (checked before any allocation).
std::optional<QByteArray> decode(std::string_view text, std::size_t maxBytes);

} // namespace pictavo::Base64
