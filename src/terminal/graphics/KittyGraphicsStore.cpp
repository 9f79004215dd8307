/*
 * Keeps the stored images with their byte total and numbers, and clears images and placements from
 * the buffers. Storing or accessing an image stamps it from a running counter, and storing ends
 * with the budget check. An image counts as used while a line of either buffer shows it or a
 * placement record names it, so clearImages drops placements first and unused images last.
 */
#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/graphics/ImageBudget.h"
#include "terminal/graphics/KittyGraphics.h"
#include "terminal/graphics/KittyPlacementImage.h"
#include "terminal/graphics/PictureBudget.h"

#include <algorithm>

namespace pictavo::term {

namespace {

void collectLineImageIds(Buffer &buffer, std::unordered_set<std::uint32_t> &into) {
    auto &lines = buffer.lines();
    for (std::int64_t i = 0; i < lines.count(); ++i) {
        if (!lines.hasLine(i) || !lines[i].hasImages())
            continue;
        for (const auto &image : *lines[i].images())
            if (auto *k = dynamic_cast<const KittyPlacementImage *>(image.get()))
                if (auto id = k->kittyImageId())
                    into.insert(*id);
    }
}

} // namespace

// An image stored again under its id first leaves the byte total: with 1000 in total, replacing
// 400 bytes by 300 gives 900. The budget check comes last, so that it sees the new image and
// total.
void KittyGraphics::storeImage(std::shared_ptr<const KittyGraphicsPayload> payload,
                               std::uint32_t imageId, std::optional<std::uint32_t> imageNumber) {
    const std::int64_t size = payload->byteSize();
    const std::uint64_t tick = state_.nextImageAccessTick++;
    if (auto it = state_.imagesById.find(imageId); it != state_.imagesById.end())
        state_.totalImageBytes =
            std::max<std::int64_t>(0, state_.totalImageBytes - it->second.byteSize);
    state_.imagesById[imageId] =
        KittyGraphicsImage{std::move(payload), size, tick, nextPictureStamp()};
    state_.totalImageBytes += size;
    if (imageNumber)
        state_.imageNumbers[*imageNumber] = imageId;
    enforceCacheLimit();
}

// Marks the image as the most recently used. The pointer leads into the map and holds until this
// entry is erased; null means the id is not stored.
const KittyGraphicsImage *KittyGraphics::updateImageAccess(std::uint32_t imageId) {
    auto it = state_.imagesById.find(imageId);
    if (it == state_.imagesById.end())
        return nullptr;
    it->second.lastAccessTick = state_.nextImageAccessTick++;
    it->second.pictureStamp = nextPictureStamp();
    return &it->second;
}

void KittyGraphics::removeImage(std::uint32_t imageId) {
    auto it = state_.imagesById.find(imageId);
    if (it == state_.imagesById.end())
        return;
    state_.totalImageBytes =
        std::max<std::int64_t>(0, state_.totalImageBytes - it->second.byteSize);
    state_.imagesById.erase(it);
    removeImageNumbers(imageId);
}

void KittyGraphics::enforceCacheLimit() {
    // Stored images share one budget with the terminal's other pictures.
    PictureBudget::enforce(t);
}

std::unordered_set<std::uint32_t> KittyGraphics::collectUsedImageIds() const {
    std::unordered_set<std::uint32_t> used;
    collectLineImageIds(t.normalBuffer(), used);
    collectLineImageIds(t.altBuffer(), used);
    // Virtual placements have a record but no strip, and strips without a placement id have no
    // record, so lines and records are both needed.
    for (const auto &[key, record] : state_.placementsByKey)
        used.insert(record.imageId);
    return used;
}

void KittyGraphics::cleanupUnusedImages() {
    const auto used = collectUsedImageIds();
    // Ids are gathered first because removeImage erases from the map this loop walks.
    std::vector<std::uint32_t> unused;
    for (const auto &[id, image] : state_.imagesById)
        if (!used.count(id))
            unused.push_back(id);
    for (std::uint32_t id : unused)
        removeImage(id);
}

// The map leads from number to id, so the way back is a scan. Several numbers may name one image,
// and they all go.
void KittyGraphics::removeImageNumbers(std::uint32_t imageId) {
    std::erase_if(state_.imageNumbers, [imageId](const auto &e) { return e.second == imageId; });
}

void KittyGraphics::clearAllImages() {
    // The active buffer, then the alternate one: on the alternate screen the normal buffer's
    // lines keep their pictures.
    for (Buffer *b : {&t.activeBuffer(), &t.altBuffer()}) {
        auto &lines = b->lines();
        for (std::int64_t i = 0; i < lines.count(); ++i)
            if (lines.hasLine(i))
                b->clearImagesFromLine(i);
        if (b == &t.altBuffer())
            break;
    }
    state_.imagesById.clear();
    state_.imageNumbers.clear();
    state_.placementsByKey.clear();
    state_.totalImageBytes = 0;
    // Ticks can restart at 1 because no image with an older tick is left to compare with.
    state_.nextImageAccessTick = 1;
    t.updateRange(t.activeBuffer().scrollTop(), t.activeBuffer().scrollBottom(), false);
}

void KittyGraphics::clearImages(Buffer &buffer, bool isAlternateBuffer) {
    const auto lineKeys = removePlacements(buffer, 0, buffer.lines().count(),
                                           [](const KittyPlacementImage &) { return true; });
    const auto recordKeys =
        removePlacementRecords([isAlternateBuffer](const KittyPlacementRecord &r) {
            return r.isAlternateBuffer == isAlternateBuffer;
        });
    // Keys whose record belonged to this buffer but which had no strip on its lines; strips under
    // them are then looked for in both buffers.
    KittyPlacementKeySet leftover;
    for (const auto &k : recordKeys)
        if (!lineKeys.count(k))
            leftover.insert(k);
    removePlacementsByKey(leftover);
    cleanupUnusedImages();
}

KittyPlacementKeySet KittyGraphics::removePlacementsByKey(const KittyPlacementKeySet &keys) {
    if (keys.empty())
        return {};
    // Both ids must be present before they are read to form a key, so an image lacking either one
    // never matches.
    auto test = [&keys](const KittyPlacementImage &image) {
        return image.kittyImageId() && image.kittyPlacementId() &&
               keys.count({*image.kittyImageId(), *image.kittyPlacementId()});
    };
    return removePlacementsInBothBuffers(test);
}

} // namespace pictavo::term
