#pragma once

#include "terminal/core/OscRecords.h"
#include "terminal/graphics/KittyBase64Decoder.h"
#include "terminal/graphics/KittyGraphicsControl.h"
#include "terminal/graphics/KittyGraphicsPayload.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pictavo::term {

// A stored image: its payload (shared, so a put copies nothing), the bytes it counts against the
// budget, and its access stamp (higher is more recent); `pictureStamp` orders it among the
// terminal's other pictures for the budget (`nextPictureStamp`).
struct KittyGraphicsImage {
    std::shared_ptr<const KittyGraphicsPayload> payload;
    std::int64_t byteSize = 0;
    std::uint64_t lastAccessTick = 0;
    std::uint64_t pictureStamp = 0;
};

// A chunked transmission in progress: the first chunk's control governs it. Its payload is
// decoded from base64 as the chunks arrive; `base64Bytes` counts the text received.
struct KittyGraphicsPending {
    KittyGraphicsControl control;
    std::vector<std::uint8_t> data;
    KittyBase64Decoder decoder;
    std::size_t base64Bytes = 0;
};

struct KittyPlacementKey {
    std::uint32_t imageId = 0;
    std::uint32_t placementId = 0;
    bool operator==(const KittyPlacementKey &) const = default;
};

struct KittyPlacementKeyHash {
    std::size_t operator()(const KittyPlacementKey &k) const {
        return std::hash<std::uint64_t>()((std::uint64_t(k.imageId) << 32) | k.placementId);
    }
};

// Where a placement is shown: columns 0-based, `row` an absolute line of its buffer.
struct KittyPlacementRecord {
    std::uint32_t imageId = 0;
    std::uint32_t placementId = 0;
    std::optional<std::uint32_t> parentImageId;
    std::optional<std::uint32_t> parentPlacementId;
    std::int64_t parentOffsetH = 0;
    std::int64_t parentOffsetV = 0;
    std::int64_t pixelOffsetX = 0;
    std::int64_t pixelOffsetY = 0;
    std::int64_t col = 0;
    std::int64_t row = 0;
    std::int64_t cols = 0;
    std::int64_t rows = 0;
    std::int64_t zIndex = 0;
    bool isVirtual = false;
    bool isAlternateBuffer = false;

    KittyPlacementKey key() const { return {imageId, placementId}; }
};

using KittyPlacementKeySet = std::unordered_set<KittyPlacementKey, KittyPlacementKeyHash>;

// What the host's image creation needs to make a placement; set only during that call.
struct KittyPlacementContext {
    std::optional<std::uint32_t> imageId;
    std::optional<std::uint32_t> imageNumber;
    std::optional<std::uint32_t> placementId;
    std::optional<std::uint32_t> parentImageId;
    std::optional<std::uint32_t> parentPlacementId;
    std::int64_t parentOffsetH = 0;
    std::int64_t parentOffsetV = 0;
    std::int64_t zIndex = 0;
    ImageSizeRequest widthRequest;
    ImageSizeRequest heightRequest;
    bool preserveAspectRatio = true;
    std::int64_t cursorPolicy = 0;
    bool isRelative = false;
    std::int64_t pixelOffsetX = 0;
    std::int64_t pixelOffsetY = 0;
};

// A terminal's graphics-protocol state: the image store and its budget accounting, the image
// numbers, the pending chunked transmission and the placement records.
struct KittyGraphicsState {
    std::unordered_map<std::uint32_t, KittyGraphicsImage> imagesById;
    std::unordered_map<std::uint32_t, std::uint32_t> imageNumbers;
    std::uint32_t nextImageId = 1;
    std::uint32_t nextPlacementId = 1;
    std::optional<KittyGraphicsPending> pending;
    std::unordered_map<KittyPlacementKey, KittyPlacementRecord, KittyPlacementKeyHash>
        placementsByKey;
    std::int64_t totalImageBytes = 0;
    std::uint64_t nextImageAccessTick = 1;
};

} // namespace pictavo::term
