/*
 * Keeps a terminal's pictures within its byte budget in two phases. The first walks both buffers,
 * adds up the bytes and lists what could go, stopping there if the total fits. The second adds the
 * stored images, lets evictOldestOverBudget choose, and only then changes lines, placements and
 * images. The list holds raw pointers to strips, so nothing may be removed while the choice is
 * still being made.
 */
#include "terminal/graphics/PictureBudget.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/graphics/ImageBudget.h"
#include "terminal/graphics/KittyGraphics.h"
#include "terminal/graphics/KittyImageStrip.h"

#include <unordered_map>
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
            // Line images of other classes fail the cast, so they are neither counted nor offered
            // for dropping. The callback must not change the line's images during this loop.
            for (const auto &image : *lines[i].images())
                if (const auto *strip = dynamic_cast<const KittyImageStrip *>(image.get()))
                    f(*b, i, *strip);
        }
    }
}

// The placement a strip belongs to, when it has one that can be dropped as a whole.
std::optional<KittyPlacementKey> placementOf(const KittyImageStrip &s) {
    // Without both ids there is no key to remove the placement by, so enforce treats such a strip
    // as a victim of its own.
    if (!s.kittyIsKitty() || !s.kittyImageId() || !s.kittyPlacementId())
        return std::nullopt;
    return KittyPlacementKey{*s.kittyImageId(), *s.kittyPlacementId()};
}

} // namespace

std::int64_t PictureBudget::totalBytes(Terminal &t) {
    std::int64_t total = t.kittyGraphics().state().totalImageBytes;
    forEachPictureStrip(
        t, [&](Buffer &, std::int64_t, const KittyImageStrip &s) { total += s.byteSize(); });
    return total;
}

void PictureBudget::enforce(Terminal &t) {
    // What the budget may drop: a strip of its own, a whole placement, or a stored image.
    struct Victim {
        enum Kind { strip, placement, image } kind;
        std::int64_t bytes = 0;
        Buffer *buffer = nullptr;           // strip
        std::int64_t line = 0;              // strip
        const KittyImageStrip *s = nullptr; // strip
        KittyPlacementKey key;              // placement
        std::uint32_t imageId = 0;          // image
        bool shown = false;
        std::uint64_t stamp = 0;
    };
    KittyGraphics &graphics = t.kittyGraphics();
    const std::int64_t limit = imageBudgetLimit(t.options());
    Buffer &active = t.activeBuffer();
    // On the screen: the rows the view shows and the rows the program writes to.
    auto shown = [&](Buffer &b, std::int64_t line) {
        // Nothing on the inactive buffer is visible, whatever its line number.
        if (&b != &active)
            return false;
        return (line >= b.yDisp() && line < b.yDisp() + t.rows()) ||
               (line >= b.yBase() && line < b.yBase() + t.rows());
    };
    std::vector<Victim> victims;
    std::unordered_map<KittyPlacementKey, std::size_t, KittyPlacementKeyHash> placements;
    std::int64_t total = graphics.state().totalImageBytes;
    forEachPictureStrip(t, [&](Buffer &b, std::int64_t line, const KittyImageStrip &s) {
        total += s.byteSize();
        const bool onScreen = shown(b, line);
        if (const auto key = placementOf(s)) {
            // Maps the key to an index, not a pointer, because victims may move its elements as it
            // grows. Three strips of 100 bytes with one key become a single victim of 300 bytes,
            // shown if any strip is and as recent as its newest.
            auto [it, fresh] = placements.try_emplace(*key, victims.size());
            if (fresh) {
                Victim v{Victim::placement};
                v.key = *key;
                victims.push_back(v);
            }
            Victim &v = victims[it->second];
            v.bytes += s.byteSize();
            v.shown = v.shown || onScreen;
            v.stamp = std::max(v.stamp, s.stamp());
            return;
        }
        Victim v{Victim::strip};
        v.bytes = s.byteSize();
        v.buffer = &b;
        v.line = line;
        v.s = &s;
        v.shown = onScreen;
        v.stamp = s.stamp();
        victims.push_back(v);
    });
    if (total <= limit)
        return;
    const auto used = graphics.collectUsedImageIds();
    for (const auto &[id, image] : graphics.state().imagesById) {
        Victim v{Victim::image};
        v.bytes = image.byteSize;
        v.imageId = id;
        // For a stored image, shown means that its id is among those in use, not that it is on the
        // screen.
        v.shown = used.count(id) != 0;
        v.stamp = image.pictureStamp;
        victims.push_back(v);
    }
    std::vector<BudgetCandidate<std::size_t>> candidates;
    candidates.reserve(victims.size());
    // The index k travels with each candidate so that the callback can find its victim again.
    for (std::size_t k = 0; k < victims.size(); ++k)
        candidates.push_back({victims[k].stamp, k, victims[k].shown});

    std::unordered_set<const TerminalImage *> droppedStrips;
    KittyPlacementKeySet droppedPlacements;
    std::vector<std::uint32_t> droppedImages;
    bool droppedShown = false;
    // The callback only notes what goes. Removing strips here would free objects that later
    // victims still point to.
    evictOldestOverBudget(std::move(candidates), total, limit, [&](std::size_t k) {
        const Victim &v = victims[k];
        total -= v.bytes;
        droppedShown = droppedShown || (v.kind != Victim::image && v.shown);
        if (v.kind == Victim::strip)
            droppedStrips.insert(v.s);
        else if (v.kind == Victim::placement)
            droppedPlacements.insert(v.key);
        else
            droppedImages.push_back(v.imageId);
    });

    // Each line that lost a strip keeps the others; a line left with none leaves the buffer's
    // count of lines with images as well.
    const Victim *done = nullptr; // the last line filtered
    for (const Victim &v : victims) {
        if (v.kind != Victim::strip || !droppedStrips.count(v.s) ||
            (done && done->buffer == v.buffer && done->line == v.line))
            continue;
        done = &v;
        BufferLine &line = v.buffer->lines()[v.line];
        BufferLine::Images kept;
        for (const auto &image : *line.images())
            if (!droppedStrips.count(image.get()))
                kept.push_back(image);
        if (kept.empty())
            v.buffer->clearImagesFromLine(v.line);
        else
            line.setImages(std::move(kept));
    }
    // A placement exists as strips on lines and as a record; both are matched by key, so neither
    // is left behind without the other.
    if (!droppedPlacements.empty()) {
        graphics.removePlacementsByKey(droppedPlacements);
        graphics.removePlacementRecords(
            [&](const KittyPlacementRecord &r) { return droppedPlacements.count(r.key()) != 0; });
    }
    for (std::uint32_t id : droppedImages)
        graphics.removeImage(id);
    // Dropping strips and placements that were off the screen changes nothing visible and needs no
    // redraw.
    if (droppedShown)
        t.updateFullScreen();
}

} // namespace pictavo::term
