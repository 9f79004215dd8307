#include "terminal/graphics/PictureBudget.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/graphics/ImageBudget.h"
#include "terminal/graphics/KittyImageStrip.h"

#include <unordered_set>
#include <vector>

namespace pictavo::term {

namespace {

// Calls `f(buffer, line, strip)` for every picture strip on the lines of both buffers, line by
// line in ring order.
template <typename F> void forEachPictureStrip(Terminal &t, F &&f) {
    for (Buffer *b : {&t.normalBuffer(), &t.altBuffer()}) {
        if (!b->hasAnyImages())
            continue;
        auto &lines = b->lines();
        for (std::int64_t i = 0; i < lines.count(); ++i) {
            if (!lines.hasLine(i) || !lines[i].hasImages())
                continue;
            for (const auto &image : *lines[i].images()) {
                const auto *strip = dynamic_cast<const KittyImageStrip *>(image.get());
                if (strip && !strip->kittyIsKitty())
                    f(*b, i, *strip);
            }
        }
    }
}

} // namespace

std::int64_t PictureBudget::totalBytes(Terminal &t) {
    std::int64_t total = 0;
    forEachPictureStrip(
        t, [&](Buffer &, std::int64_t, const KittyImageStrip &s) { total += s.byteSize(); });
    return total;
}

void PictureBudget::enforce(Terminal &t) {
    struct Held {
        Buffer *buffer;
        std::int64_t line;
        const KittyImageStrip *strip;
    };
    const std::int64_t limit = imageBudgetLimit(t.options());
    Buffer &active = t.activeBuffer();
    // On the screen: the rows the view shows and the rows the program writes to.
    auto shown = [&](Buffer &b, std::int64_t line) {
        if (&b != &active)
            return false;
        return (line >= b.yDisp() && line < b.yDisp() + t.rows()) ||
               (line >= b.yBase() && line < b.yBase() + t.rows());
    };
    std::vector<Held> held;
    std::vector<BudgetCandidate<std::size_t>> candidates;
    std::int64_t total = 0;
    forEachPictureStrip(t, [&](Buffer &b, std::int64_t line, const KittyImageStrip &s) {
        total += s.byteSize();
        candidates.push_back({s.stamp(), held.size(), shown(b, line)});
        held.push_back({&b, line, &s});
    });
    if (total <= limit)
        return;
    std::unordered_set<const TerminalImage *> dropped;
    bool droppedShown = false;
    evictOldestOverBudget(std::move(candidates), total, limit, [&](std::size_t k) {
        dropped.insert(held[k].strip);
        total -= held[k].strip->byteSize();
        droppedShown = droppedShown || shown(*held[k].buffer, held[k].line);
    });
    // Each line that lost a strip keeps the others; a line left with none leaves the buffer's
    // count of lines with images as well.
    const Held *done = nullptr; // the last line filtered
    for (std::size_t k = 0; k < held.size(); ++k) {
        if (!dropped.count(held[k].strip) ||
            (done && done->buffer == held[k].buffer && done->line == held[k].line))
            continue;
        done = &held[k];
        Buffer &b = *held[k].buffer;
        BufferLine &line = b.lines()[held[k].line];
        BufferLine::Images kept;
        for (const auto &image : *line.images())
            if (!dropped.count(image.get()))
                kept.push_back(image);
        if (kept.empty())
            b.clearImagesFromLine(held[k].line);
        else
            line.setImages(std::move(kept));
    }
    if (droppedShown)
        t.updateFullScreen();
}

} // namespace pictavo::term
