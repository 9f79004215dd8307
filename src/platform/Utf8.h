#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pictavo {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// The last `count` code points of valid UTF-8 text (all of it when it holds fewer).
std::string utf8Suffix(std::string_view text, std::size_t count);

// The longest leading part of `text` of at most `maxBytes` bytes that does not end inside a
// UTF-8 sequence.
std::string_view utf8PrefixBytes(std::string_view text, std::size_t maxBytes);

// The longest trailing part of `text` of at most `maxBytes` bytes that does not begin inside a
// UTF-8 sequence.
std::string_view utf8SuffixBytes(std::string_view text, std::size_t maxBytes);

} // namespace pictavo
