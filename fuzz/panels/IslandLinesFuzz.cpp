// Feeds arbitrary bytes to the island bridge's line framer in chunks the input chooses, and
// decodes every line as the bridge does. Each complete line must come out exactly once, and a
// line that decodes must read back the same after writing: encode(decode(encode(decode(x))))
// equals encode(decode(x)) (the message has no equality of its own; its text stands for it).
#include "panels/island/WidgetLineFramer.h"
#include "panels/island/WidgetProtocol.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void roundTrip(std::string_view line) {
    const std::optional<pictavo::WidgetMessage> first = pictavo::WidgetProtocol::tryDecode(line);
    if (!first)
        return;
    const std::optional<std::string> text = pictavo::WidgetProtocol::line(*first);
    if (!text) {
        std::fprintf(stderr, "a decoded message does not encode: %.*s\n", int(line.size()),
                     line.data());
        std::abort();
    }
    if (text->find('\n') != text->size() - 1) {
        std::fprintf(stderr, "an encoded message is not one line: %s", text->c_str());
        std::abort();
    }
    const std::optional<pictavo::WidgetMessage> second =
        pictavo::WidgetProtocol::tryDecode(std::string_view(*text).substr(0, text->size() - 1));
    if (!second || pictavo::WidgetProtocol::line(*second) != text) {
        std::fprintf(stderr, "does not read back: %s", text->c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte seeds the chunk sizes; the rest is the stream.
    unsigned seed = data[0];
    std::string_view stream(reinterpret_cast<const char *>(data + 1), size - 1);
    std::size_t lineFeeds = 0;
    for (const char c : stream)
        lineFeeds += c == '\n';
    pictavo::WidgetLineFramer framer;
    std::size_t lines = 0;
    bool overflowed = false;
    while (!stream.empty()) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t take = std::min<std::size_t>(stream.size(), 1 + (seed >> 16) % 97);
        overflowed |= !framer.feed(stream.substr(0, take), [&](std::string_view line) {
            ++lines;
            roundTrip(line);
        });
        stream.remove_prefix(take);
    }
    if (!overflowed && lines != lineFeeds) {
        std::fprintf(stderr, "%zu lines for %zu line feeds\n", lines, lineFeeds);
        std::abort();
    }
    return 0;
}
