/*
 * Validates UTF-8 and cuts text at code point boundaries by looking at the bytes alone, with no
 * shared state. Validation decodes each sequence in full, while the cutting functions only tell
 * continuation bytes (10xxxxxx) from the rest, so they rely on text that is already well-formed.
 * The two byte-limited cuts return views into the caller's buffer, which must outlive them; the
 * cut that counts code points returns a copy.
 */
#include "platform/Utf8.h"

#include <cstdint>

namespace pictavo {

bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const auto c = static_cast<uint8_t>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Checked before the continuation bytes are read, so a sequence cut short by the end of
        // the text is rejected without reading past it.
        if (i + static_cast<size_t>(len) > n)
            return false;
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Each length has a smallest value it may carry: C0 80 decodes to 0, below 0x80, so it is
        // refused as overlong.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<size_t>(len);
    }
    return true;
}

std::string utf8Suffix(std::string_view text, std::size_t count) {
    if (count == 0)
        return {};
    size_t seen = 0;
    size_t i = text.size();
    while (i > 0) {
        --i;
        // A code point starts at every byte that is not a continuation byte.
        if ((static_cast<uint8_t>(text[i]) & 0xC0) != 0x80 && ++seen == count)
            return std::string(text.substr(i));
    }
    return std::string(text);
}

std::string_view utf8PrefixBytes(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    // text[end] is the first byte left out, and is in range because the text is longer than the
    // limit. For C3 A9 with a limit of 1, `end` backs up from A9 to 0 and the result is empty.
    size_t end = maxBytes;
    // Back up to the start of the sequence that the cut would split.
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string_view utf8SuffixBytes(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    size_t start = text.size() - maxBytes;
    // Move forward past the continuation bytes of the sequence that the cut would split.
    while (start < text.size() && (static_cast<uint8_t>(text[start]) & 0xC0) == 0x80)
        ++start;
    return text.substr(start);
}

} // namespace pictavo
