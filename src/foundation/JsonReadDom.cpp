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
    padded.assign(text);
    padded.append(simdjson::SIMDJSON_PADDING, ' ');
    Dom root;
    if (parser.parse(padded.data(), text.size(), false).get(root) != simdjson::SUCCESS)
        return false;
    read(root);
    return true;
}

} // namespace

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
