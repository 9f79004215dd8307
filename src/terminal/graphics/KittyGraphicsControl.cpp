/*
 * Splits a graphics command at its first ';' into control keys and payload, and turns the keys
 * into typed fields. parse() first collects the last value of each single-letter key, then reads
 * each field through a small helper that falls back to the default when the value is missing or
 * unusable. Nothing here reports an error. The payload is a view into the caller's bytes, so it
 * lives only as long as they do.
 */
#include "terminal/graphics/KittyGraphicsControl.h"

#include <charconv>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace pictavo::term {

namespace {

bool isAscii(std::string_view s) {
    // The cast matters because char may be signed, and bytes from 0x80 up would then compare as
    // negative.
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::optional<std::int64_t> parseInteger(std::string_view v) {
    // from_chars does not accept a leading '+', so it is removed here. "+-5" is refused
    // explicitly, since the rest would otherwise parse as -5.
    if (!v.empty() && v.front() == '+') {
        v.remove_prefix(1);
        if (!v.empty() && v.front() == '-')
            return std::nullopt;
    }
    std::int64_t out = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    // The whole value must be a number in range: "12px", an empty value and an overflow all count
    // as absent.
    if (ec != std::errc() || end != v.data() + v.size())
        return std::nullopt;
    return out;
}

std::optional<std::uint32_t> parseId(std::string_view v) {
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    if (v.empty() || v.front() == '-' || v.front() == '+')
        return std::nullopt;
    std::uint32_t out = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    // Zero is refused along with values above 4294967295, so an id that is present is never 0.
    if (ec != std::errc() || end != v.data() + v.size() || out == 0)
        return std::nullopt;
    return out;
}

} // namespace

KittyGraphicsControl::Parsed KittyGraphicsControl::parse(ByteSpan data) {
    std::size_t semi = 0;
    while (semi < data.size() && data[semi] != ';')
        ++semi;
    const std::string_view keys(reinterpret_cast<const char *>(data.data()), semi);
    Parsed out;
    out.payload = semi < data.size() ? data.subspan(semi + 1) : ByteSpan();

    // Later keys replace earlier ones; only single-letter keys mean anything.
    std::unordered_map<char, std::string_view> pairs;
    std::size_t start = 0;
    // The `<=` ends the loop after the last segment, when start becomes size + 1. Empty keys give
    // one empty segment, which is skipped.
    while (start <= keys.size()) {
        std::size_t comma = keys.find(',', start);
        if (comma == std::string_view::npos)
            comma = keys.size();
        const std::string_view seg = keys.substr(start, comma - start);
        start = comma + 1;
        const std::size_t eq = seg.find('=');
        if (eq == std::string_view::npos || !isAscii(seg))
            continue;
        // "a=" is kept with an empty value and "ab=1" is dropped.
        if (eq == 1)
            pairs[seg[0]] = seg.substr(2);
    }

    KittyGraphicsControl &c = out.control;
    auto character = [&](char key) -> std::optional<char> {
        auto it = pairs.find(key);
        if (it == pairs.end() || it->second.empty())
            return std::nullopt;
        return it->second.front();
    };
    // An unusable value leaves the default in place. As the last key wins even then, "s=5,s=x"
    // gives width 0, not 5.
    auto integer = [&](char key, std::int64_t &field) {
        auto it = pairs.find(key);
        if (it != pairs.end())
            if (auto v = parseInteger(it->second))
                field = *v;
    };
    auto id = [&](char key) -> std::optional<std::uint32_t> {
        auto it = pairs.find(key);
        return it == pairs.end() ? std::nullopt : parseId(it->second);
    };

    c.action = character('a').value_or('t');
    integer('q', c.suppressResponses);
    integer('f', c.format);
    c.transmission = character('t').value_or('d');
    integer('s', c.width);
    integer('v', c.height);
    integer('x', c.cropX);
    integer('y', c.cropY);
    integer('w', c.cropWidth);
    integer('h', c.cropHeight);
    integer('S', c.dataSize);
    integer('O', c.dataOffset);
    c.imageId = id('i');
    c.imageNumber = id('I');
    c.placementId = id('p');
    c.parentImageId = id('P');
    c.parentPlacementId = id('Q');
    integer('H', c.offsetH);
    integer('V', c.offsetV);
    integer('X', c.pixelOffsetX);
    integer('Y', c.pixelOffsetY);
    integer('U', c.unicodePlaceholder);
    integer('z', c.zIndex);
    integer('m', c.more);
    // With m cleared, handle() runs such a command at once instead of waiting for more chunks.
    if (c.transmission != 'd')
        c.more = 0; // only direct payloads come in chunks
    c.compression = character('o');
    integer('c', c.columns);
    integer('r', c.rows);
    integer('C', c.cursorPolicy);
    c.deleteMode = character('d');
    return out;
}

} // namespace pictavo::term
