#include "foundation/JsonReadDom.h"

#include <algorithm>

namespace pictavo::jsonread {

using Reason = DecodeError::Reason;

namespace {

// Documents larger than this are parsed by a parser of their own, so that no thread keeps the
// buffers of one huge document for the rest of its life.
constexpr std::size_t kKeptParserBytes = 8u << 20;

struct ThreadParser {
    simdjson::dom::parser parser;
    std::string padded; // the text with simdjson's padding behind it
    bool busy = false;
};

bool parseWith(simdjson::dom::parser &parser, std::string &padded, std::string_view text,
               const std::function<void(const Dom &)> &read) {
    const detail::ParseMemos memos;
    Dom root;
    if (!parsePadded(parser, padded, {text}, root))
        return false;
    read(root);
    return true;
}

} // namespace

bool parsePadded(simdjson::dom::parser &parser, std::string &padded,
                 std::initializer_list<std::string_view> parts, Dom &root) {
    padded.clear();
    std::size_t length = 0;
    for (const std::string_view part : parts)
        length += part.size();
    padded.reserve(length + simdjson::SIMDJSON_PADDING);
    for (const std::string_view part : parts)
        padded.append(part);
    padded.append(simdjson::SIMDJSON_PADDING, ' ');
    return parser.parse(padded.data(), length, false).get(root) == simdjson::SUCCESS;
}

bool readText(std::string_view text, const std::function<void(const Dom &)> &read) {
    thread_local ThreadParser kept;
    if (kept.busy || text.size() > kKeptParserBytes) {
        simdjson::dom::parser parser;
        std::string padded;
        return parseWith(parser, padded, text, read);
    }
    kept.busy = true;
    struct Release {
        bool &busy;
        ~Release() { busy = false; }
    } release{kept.busy};
    return parseWith(kept.parser, kept.padded, text, read);
}

} // namespace pictavo::jsonread
