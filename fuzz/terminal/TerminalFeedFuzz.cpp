#include "TerminalFeedFuzz.h"

#include "terminal/Buffer.h"
#include "terminal/HeadlessTerminal.h"
#include "terminal/Terminal.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace pictavo::term {

namespace {

void require(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "terminal invariant broken: %s\n", what);
        std::abort();
    }
}

void checkInvariants(Terminal &t) {
    Buffer &b = *t.buffer;
    require(b.x() >= 0 && b.x() <= t.cols, "cursor column in range");
    require(b.y() >= 0 && b.y() < t.rows, "cursor row in range");
    require(b.lines().count() <= b.lines().maxLength(), "ring within its capacity");
    require(b.yBase() + t.rows <= b.lines().count(), "screen inside the ring");
    require(t.charToIndexMap.size() <= Terminal::maxInternedClusters, "cluster map capped");
    require(t.parser._pars.size() <= EscapeSequenceParser::maxParameters, "parameters capped");
    require(t.parser._osc.size() <= EscapeSequenceParser::maxStringLength, "OSC capped");
}

} // namespace

int fuzzTerminalFeed(const std::uint8_t *data, std::size_t size) {
    if (size < 2)
        return 0;
    TerminalOptions options;
    options.cols = 2 + data[0] % 40;
    options.rows = 1 + data[1] % 12;
    options.scrollback = 20;
    options.regionalIndicatorWidth =
        (data[0] & 0x80) ? RegionalIndicatorWidth::narrow : RegionalIndicatorWidth::wide;
    options.ambiguousCharsAreWide = (data[1] & 0x80) != 0;
    auto host = HeadlessTerminal::create(options);
    Terminal &t = host->terminal();
    std::size_t at = 2;
    while (at < size) {
        // Each slice's length comes from the byte at its start.
        const std::size_t len = 1 + data[at] % 64;
        const std::size_t end = at + 1 + len < size ? at + 1 + len : size;
        if (at + 1 < end)
            t.feed(ByteSpan(data + at + 1, end - at - 1));
        checkInvariants(t);
        at = end;
    }
    return 0;
}

} // namespace pictavo::term

// Sequences the terminal does not offer yet are reported to the diagnostic log under the XDG
// folders: keep that log away from the real user's files.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    const auto home = std::filesystem::temp_directory_path() / "pictavo-terminal-feed-fuzz";
    std::filesystem::create_directories(home);
    for (const char *var :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        setenv(var, home.c_str(), 1);
    return 0;
}

#ifdef PICTAVO_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return pictavo::term::fuzzTerminalFeed(data, size);
}
#endif
