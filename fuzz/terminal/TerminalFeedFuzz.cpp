#include "TerminalFeedFuzz.h"

#include "../FuzzHome.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HeadlessTerminal.h"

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
    Buffer &b = t.activeBuffer();
    require(b.x() >= 0 && b.x() <= t.cols(), "cursor column in range");
    require(b.y() >= 0 && b.y() < t.rows(), "cursor row in range");
    require(b.lines().count() <= b.lines().maxLength(), "ring within its capacity");
    require(b.yBase() + t.rows() <= b.lines().count(), "screen inside the ring");
    require(t.internedClusterCount() <= Terminal::maxInternedClusters, "cluster map capped");
    require(t.parser()._pars.size() <= EscapeSequenceParser::maxParameters, "parameters capped");
    require(t.parser()._osc.size() <= EscapeSequenceParser::maxStringLength, "OSC capped");
    require(b.yDisp() >= 0 && b.yDisp() <= b.yBase(), "viewport inside the ring");
    Buffer &normal = t.normalBuffer();
    const std::int64_t images = normal.linesWithImagesCount();
    normal.recalculateLinesWithImagesCount();
    require(images == normal.linesWithImagesCount(), "image-line count matches a recount");
    for (std::int64_t i = 0; i < normal.lines().count(); ++i)
        require(normal.lines()[i].count() == normal.cols(), "reflowed lines as wide as the screen");
}

// Resizes the terminal, then takes a checkpoint of both buffers, restores it and checks that a
// second capture gives the same records.
void resizeAndCheckpoint(Terminal &t, std::int64_t cols, std::int64_t rows) {
    t.resize(cols, rows, false);

    std::vector<CheckpointAttribute> attributes;
    Buffer::AttributeIDs ids;
    const CheckpointBuffer normal = t.normalBuffer().checkpoint(t, attributes, ids);
    const CheckpointBuffer alternate = t.altBuffer().checkpoint(t, attributes, ids);
    require(t.normalBuffer().restoreCheckpoint(normal, t, attributes), "normal record restores");
    require(t.altBuffer().restoreCheckpoint(alternate, t, attributes), "alternate record restores");
    std::vector<CheckpointAttribute> again;
    Buffer::AttributeIDs againIDs;
    require(t.normalBuffer().checkpoint(t, again, againIDs) == normal, "normal record round trip");
    require(t.altBuffer().checkpoint(t, again, againIDs) == alternate,
            "alternate record round trip");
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
        // A slice starting with 0xFF resizes to the size its next two bytes give; any other
        // slice's length comes from the byte at its start.
        if (data[at] == 0xFF && at + 2 < size) {
            resizeAndCheckpoint(t, 2 + data[at + 1] % 40, 1 + data[at + 2] % 12);
            checkInvariants(t);
            at += 3;
            continue;
        }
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
    pictavo::fuzz::isolateHome("pictavo-terminal-feed-fuzz");
    return 0;
}

#ifdef PICTAVO_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return pictavo::term::fuzzTerminalFeed(data, size);
}
#endif
