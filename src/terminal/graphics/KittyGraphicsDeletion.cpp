/*
 * Deletes placements by position, id or z-index. Each public deletion builds two matching tests,
 * one for the images attached to buffer lines and one for the placement records, and hands them to
 * deleteMatching(). That walks the lines through removePlacements() and takePlacementImages(),
 * then drops the matching records and passes on the keys the walk did not meet. Cells arrive
 * 1-based and relative to the screen, while lines and records count from the top of the buffer, so
 * rows are shifted by yBase first.
 */
#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/graphics/KittyGraphics.h"
#include "terminal/graphics/KittyPlacementImage.h"

#include <algorithm>
#include <limits>

namespace pictavo::term {

namespace {

// Whether v lies in the span [start, start + max(1, length) - 1].
bool inSpan(std::int64_t v, std::int64_t start, std::int64_t length) {
    // Start 4 with length 3 covers 4, 5 and 6; length 0 still covers 4.
    return v >= start && v <= start + std::max<std::int64_t>(1, length) - 1;
}

} // namespace

std::vector<std::pair<std::shared_ptr<TerminalImage>, std::int64_t>>
KittyGraphics::takePlacementImages(Buffer &buffer, std::int64_t from, std::int64_t to,
                                   const ImageTest &test) {
    std::vector<std::pair<std::shared_ptr<TerminalImage>, std::int64_t>> taken;
    auto &lines = buffer.lines();
    // Cutting the range to the existing lines lets callers pass allLines.
    to = std::min(lines.count(), to);
    for (std::int64_t i = std::max<std::int64_t>(0, from); i < to; ++i) {
        if (!lines.hasLine(i) || !lines[i].hasImages())
            continue;
        BufferLine &line = lines[i];
        // The images to keep are gathered in a new list, so the line's own list is not changed
        // while it is being read. The shared pointers in `taken` keep the removed images alive for
        // the caller.
        BufferLine::Images kept;
        const std::size_t before = taken.size();
        for (const auto &image : *line.images()) {
            auto *k = dynamic_cast<const KittyPlacementImage *>(image.get());
            // Images of other kinds fail the cast or kittyIsKitty() and stay on the line.
            if (k && k->kittyIsKitty() && test(*k))
                taken.emplace_back(image, i);
            else
                kept.push_back(image);
        }
        // Nothing on this line matched, so it is left untouched and `kept` is thrown away.
        if (taken.size() == before)
            continue;
        // A line left without images leaves the buffer's count of such lines too, so the count
        // stays what a recount gives.
        if (kept.empty())
            buffer.clearImagesFromLine(i);
        else
            line.setImages(std::move(kept));
    }
    // The entries are in ascending line order, and removePlacements() relies on that to find the
    // range to repaint.
    return taken;
}

KittyPlacementKeySet KittyGraphics::removePlacements(Buffer &buffer, std::int64_t from,
                                                     std::int64_t to, const ImageTest &test) {
    const auto taken = takePlacementImages(buffer, from, to, test);
    KittyPlacementKeySet keys;
    for (const auto &[image, line] : taken) {
        auto *k = dynamic_cast<const KittyPlacementImage *>(image.get());
        // An image lacking either id is still removed, but it has no key to report.
        if (k->kittyImageId() && k->kittyPlacementId())
            keys.insert({*k->kittyImageId(), *k->kittyPlacementId()});
    }
    if (!taken.empty() && &buffer == &t.activeBuffer()) {
        const std::int64_t top = taken.front().second - buffer.yBase();
        const std::int64_t bottom = taken.back().second - buffer.yBase();
        if (bottom >= 0 && top < t.rows())
            t.updateRange(std::max<std::int64_t>(0, top), std::min(bottom, t.rows() - 1), false);
    }
    return keys;
}

KittyPlacementKeySet KittyGraphics::removePlacementsInBothBuffers(const ImageTest &test) {
    auto keys = removePlacements(t.normalBuffer(), 0, t.normalBuffer().lines().count(), test);
    auto more = removePlacements(t.altBuffer(), 0, t.altBuffer().lines().count(), test);
    keys.insert(more.begin(), more.end());
    return keys;
}

KittyPlacementKeySet KittyGraphics::removePlacementRecords(const RecordTest &test) {
    KittyPlacementKeySet removed;
    // Keys are collected first and erased afterwards, because erasing inside the loop would
    // invalidate its iterator.
    for (const auto &[key, record] : state_.placementsByKey)
        if (test(record))
            removed.insert(key);
    for (const auto &key : removed)
        state_.placementsByKey.erase(key);
    return removed;
}

// The range [from, to) counts only when currentBufferOnly is set; otherwise both buffers are
// walked in full.
void KittyGraphics::deleteMatching(const ImageTest &imageTest, const RecordTest &recordTest,
                                   bool currentBufferOnly, std::int64_t from, std::int64_t to) {
    const KittyPlacementKeySet lineKeys =
        currentBufferOnly ? removePlacements(t.activeBuffer(), from, to, imageTest)
                          : removePlacementsInBothBuffers(imageTest);
    // Records that matched although no image of theirs was found in the walk. Their keys go to
    // removePlacementsByKey().
    KittyPlacementKeySet leftover;
    for (const auto &key : removePlacementRecords(recordTest))
        if (!lineKeys.count(key))
            leftover.insert(key);
    removePlacementsByKey(leftover);
}

namespace {
constexpr std::int64_t allLines = std::numeric_limits<std::int64_t>::max();
}

void KittyGraphics::deleteVisibleOnScreen() {
    const std::int64_t yBase = t.activeBuffer().yBase();
    const std::int64_t cols = t.cols(), rows = t.rows();
    // For images the line range alone decides, so their test accepts everything. Records are
    // tested for overlap with the screen: with yBase 100, a record at row 98 with 3 rows ends on
    // row 100 and matches, while one with 2 rows ends on 99 and does not.
    deleteMatching([](const KittyPlacementImage &) { return true; },
                   [=](const KittyPlacementRecord &r) {
                       return r.col <= cols - 1 &&
                              r.col + std::max<std::int64_t>(1, r.cols) - 1 >= 0 &&
                              r.row <= yBase + rows - 1 &&
                              r.row + std::max<std::int64_t>(1, r.rows) - 1 >= yBase;
                   },
                   true, yBase, yBase + rows);
}

void KittyGraphics::deleteByImageId(std::uint32_t imageId,
                                    std::optional<std::uint32_t> placementId) {
    // Without a placement id, all placements of the image match. An image without an id never
    // equals imageId, as an empty optional differs from any value.
    deleteMatching(
        [=](const KittyPlacementImage &k) {
            return k.kittyImageId() == imageId &&
                   (!placementId || k.kittyPlacementId() == placementId);
        },
        [=](const KittyPlacementRecord &r) {
            return r.imageId == imageId && (!placementId || r.placementId == *placementId);
        },
        false, 0, allLines);
}

void KittyGraphics::deleteAtCell(std::int64_t col, std::int64_t row,
                                 std::optional<std::int64_t> zIndex) {
    // Screen row 3 with yBase 100 becomes buffer row 102. All lines are walked, not just that one,
    // because the test goes by the row span an image reports and not by the line it is found on.
    const std::int64_t col0 = col - 1, absRow = row - 1 + t.activeBuffer().yBase();
    deleteMatching(
        [=](const KittyPlacementImage &k) {
            return (!zIndex || k.kittyZIndex() == *zIndex) &&
                   inSpan(col0, k.kittyCol(), k.kittyCols()) &&
                   inSpan(absRow, k.kittyRow(), k.kittyRows());
        },
        [=](const KittyPlacementRecord &r) {
            return (!zIndex || r.zIndex == *zIndex) && inSpan(col0, r.col, r.cols) &&
                   inSpan(absRow, r.row, r.rows);
        },
        true, 0, allLines);
}

void KittyGraphics::deleteInColumn(std::int64_t col) {
    const std::int64_t col0 = col - 1;
    // No row is tested, so lines above the screen are included as well.
    deleteMatching(
        [=](const KittyPlacementImage &k) { return inSpan(col0, k.kittyCol(), k.kittyCols()); },
        [=](const KittyPlacementRecord &r) { return inSpan(col0, r.col, r.cols); }, true, 0,
        allLines);
}

void KittyGraphics::deleteInRow(std::int64_t row) {
    const std::int64_t absRow = row - 1 + t.activeBuffer().yBase();
    deleteMatching(
        [=](const KittyPlacementImage &k) { return inSpan(absRow, k.kittyRow(), k.kittyRows()); },
        [=](const KittyPlacementRecord &r) { return inSpan(absRow, r.row, r.rows); }, true, 0,
        allLines);
}

void KittyGraphics::deleteWithZIndex(std::int64_t zIndex) {
    // Unlike the deletions by cell, column or row, this one covers both buffers.
    deleteMatching([=](const KittyPlacementImage &k) { return k.kittyZIndex() == zIndex; },
                   [=](const KittyPlacementRecord &r) { return r.zIndex == zIndex; }, false, 0,
                   allLines);
}

void KittyGraphics::deleteByImageIdRange(std::uint32_t minId, std::uint32_t maxId) {
    deleteMatching(
        [=](const KittyPlacementImage &k) {
            // Both ends of the range are included. The id must be checked for presence before it
            // is read.
            return k.kittyImageId() && *k.kittyImageId() >= minId && *k.kittyImageId() <= maxId;
        },
        [=](const KittyPlacementRecord &r) { return r.imageId >= minId && r.imageId <= maxId; },
        false, 0, allLines);
}

} // namespace pictavo::term
