// libFuzzer target on the terminal's pictures: the input is fed as a program's output (APC G
// and DCS q strings among other bytes), cut by two control bytes into resizes and full resets.
// Seeds: the recorded streams of tests/fixtures/terminal-graphics. ASan reserves terabytes of
// shadow address space, so it cannot start under an RLIMIT_AS; libFuzzer's limits stand in for
// the 2 GiB cap (a run fails on any allocation or resident size beyond them):
//   build-fuzz/fuzz/terminal/terminal_graphics_fuzz -max_total_time=60 -rss_limit_mb=2048 \
//       -malloc_limit_mb=2048 corpus/ tests/fixtures/terminal-graphics/
#include "../FuzzHome.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/graphics/KittyGraphics.h"
#include "terminal/graphics/KittyPlacementImage.h"
#include "terminal/host/HeadlessTerminal.h"

#include <cstdio>
#include <cstdlib>

namespace pictavo::term {

namespace {

void require(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "graphics invariant broken: %s\n", what);
        std::abort();
    }
}

void checkInvariants(Terminal &t) {
    const KittyGraphicsState &s = t.kittyGraphics().state();
    std::int64_t sum = 0;
    for (const auto &[id, image] : s.imagesById)
        sum += image.byteSize;
    require(s.totalImageBytes == sum, "byte total equals the sum of the store");
    require(!t.kittyGraphics().placementContext(), "no placement context outside a command");
    for (Buffer *b : {&t.normalBuffer(), &t.altBuffer()}) {
        std::int64_t withImages = 0;
        auto &lines = b->lines();
        for (std::int64_t i = 0; i < lines.count(); ++i) {
            if (!lines.hasLine(i) || !lines[i].hasImages())
                continue;
            ++withImages;
            require(!lines[i].images()->empty(), "an image list is never empty");
        }
        require(withImages == b->linesWithImagesCount(), "image-line count matches a recount");
    }
}

} // namespace

int fuzzTerminalGraphics(const std::uint8_t *data, std::size_t size) {
    TerminalOptions options;
    options.cols = 40;
    options.rows = 12;
    options.scrollback = 30;
    options.kittyImageCacheLimitBytes = 1 << 20;
    auto host = HeadlessTerminal::create(options);
    Terminal &t = host->terminal();
    std::size_t start = 0;
    for (std::size_t at = 0; at <= size; ++at) {
        const bool end = at == size;
        if (!end && data[at] != 0xFE && data[at] != 0xFD)
            continue;
        if (at > start)
            t.feed(ByteSpan(data + start, at - start));
        checkInvariants(t);
        if (end)
            break;
        if (data[at] == 0xFD) {
            t.resetToInitialState();
            start = at + 1;
        } else if (at + 2 < size) {
            t.resize(2 + data[at + 1] % 60, 1 + data[at + 2] % 20, false);
            start = at + 3;
            at += 2;
        } else {
            start = at + 1;
        }
        checkInvariants(t);
    }
    return 0;
}

} // namespace pictavo::term

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    pictavo::fuzz::isolateHome("pictavo-terminal-graphics-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return pictavo::term::fuzzTerminalGraphics(data, size);
}
