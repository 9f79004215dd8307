#pragma once

#include "terminal/graphics/KittyGraphicsState.h"
#include "terminal/graphics/KittyPayloadLoader.h"

#include <functional>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace pictavo::term {

class Buffer;
class KittyPlacementImage;
class TerminalImage;
class Terminal;

// The graphics protocol (APC G) of one terminal: commands and their replies, the image store with
// its byte budget, placements and their deletion. Owned by the terminal; runs on the thread that
// feeds it, inside the parse of a command.
class KittyGraphics {
public:
    explicit KittyGraphics(Terminal &terminal) : t(terminal) {}

    KittyGraphicsState &state() { return state_; }
    const KittyGraphicsState &state() const { return state_; }
    // Set only while the host's image creation runs for a placement.
    const std::optional<KittyPlacementContext> &placementContext() const { return context_; }
    // When false, graphics commands are ignored.
    bool processGraphics = true;
    // The base64 text a chunked transmission may send before it is refused.
    std::size_t pendingLimit = kittylimits::pendingLimit;

    // Commands and replies.
    void handle(ByteSpan data);
    void process(const KittyGraphicsControl &control, ByteSpan base64Payload);
    void sendOk(const KittyGraphicsControl &control, std::optional<std::uint32_t> imageId,
                std::optional<std::uint32_t> imageNumber, std::optional<std::uint32_t> placementId);
    void sendError(const KittyGraphicsControl &control, std::string_view message);

    // The image store.
    void storeImage(std::shared_ptr<const KittyGraphicsPayload> payload, std::uint32_t imageId,
                    std::optional<std::uint32_t> imageNumber);
    const KittyGraphicsImage *updateImageAccess(std::uint32_t imageId);
    void enforceCacheLimit();
    std::unordered_set<std::uint32_t> collectUsedImageIds() const;
    void cleanupUnusedImages();
    void removeImageNumbers(std::uint32_t imageId);
    // Drops a stored image (its placements stay until they are deleted or dropped).
    void removeImage(std::uint32_t imageId);
    // Drops every image, number and record, and the images on the lines of the active buffer and
    // of the alternate one (on the alternate screen the normal buffer's pictures stay).
    void clearAllImages();
    void clearImages(Buffer &buffer, bool isAlternateBuffer);
    KittyPlacementKeySet removePlacementsByKey(const KittyPlacementKeySet &keys);

    // Placements.
    bool displayImage(const KittyGraphicsPayload &payload, const KittyGraphicsControl &control,
                      std::optional<std::uint32_t> imageId,
                      std::optional<std::uint32_t> imageNumber);
    void removePlacement(std::uint32_t imageId, std::uint32_t placementId);
    // After a scroll of the current buffer: records take their strips' lines, and relative
    // placements follow their parents.
    void updateRelativePlacementsForCurrentBuffer();
    // Records a placement (the host's image creation does, before it attaches strips).
    void recordPlacement(const KittyPlacementRecord &record);

    // Deletion (cells 1-based).
    void deleteVisibleOnScreen();
    void deleteByImageId(std::uint32_t imageId, std::optional<std::uint32_t> placementId);
    void deleteAtCell(std::int64_t col, std::int64_t row, std::optional<std::int64_t> zIndex);
    void deleteInColumn(std::int64_t col);
    void deleteInRow(std::int64_t row);
    void deleteWithZIndex(std::int64_t zIndex);
    void deleteByImageIdRange(std::uint32_t minId, std::uint32_t maxId);

    using ImageTest = std::function<bool(const KittyPlacementImage &)>;
    using RecordTest = std::function<bool(const KittyPlacementRecord &)>;
    // Takes the placement images that pass the test off the lines [from, to) of the buffer and
    // returns the keys of those that have both ids.
    KittyPlacementKeySet removePlacements(Buffer &buffer, std::int64_t from, std::int64_t to,
                                          const ImageTest &test);
    // The same over all lines of the normal buffer, then of the alternate one.
    KittyPlacementKeySet removePlacementsInBothBuffers(const ImageTest &test);
    KittyPlacementKeySet removePlacementRecords(const RecordTest &test);

    struct Position {
        std::int64_t row = 0;
        std::int64_t col = 0;
        bool operator==(const Position &) const = default;
    };
    using PositionMap = std::unordered_map<KittyPlacementKey, Position, KittyPlacementKeyHash>;
    PositionMap collectPlacementPositions(Buffer &buffer) const;

private:
    // A whole chunked transmission, its payload decoded.
    void processChunked(KittyGraphicsPending pending);
    void answerQuery(const KittyGraphicsControl &control, bool decoded);
    void handleTransmit(const KittyGraphicsControl &control, KittyPayloadLoader::Result loaded,
                        bool display);
    void handlePut(const KittyGraphicsControl &control);
    void handleDelete(const KittyGraphicsControl &control);
    void sendReply(const KittyGraphicsControl &control, std::string_view text);

    struct Origin {
        std::optional<std::int64_t> col, row;
        bool isRelative = false;
        std::optional<std::string_view> error;
    };
    Origin resolveOrigin(const KittyGraphicsControl &control);
    std::optional<Position> resolvePosition(const KittyPlacementKey &key,
                                            const PositionMap &positions, PositionMap &resolved,
                                            KittyPlacementKeySet &visiting) const;
    std::pair<std::int64_t, std::int64_t> clampPixelOffsets(const KittyGraphicsControl &control);
    void applyCursorMovement(std::int64_t startCol, std::int64_t startRow, std::int64_t cols,
                             std::int64_t rows, bool useIndex);
    // Takes the placement images that pass the test off the lines [from, to), with the line each
    // was on.
    std::vector<std::pair<std::shared_ptr<TerminalImage>, std::int64_t>>
    takePlacementImages(Buffer &buffer, std::int64_t from, std::int64_t to, const ImageTest &test);
    void movePlacementImages(Buffer &buffer, const KittyPlacementKey &key, std::int64_t deltaRow,
                             std::int64_t newTopRow, std::int64_t newLeftCol);
    // The shared shape of the deletions: line walk, record filter, and the records' strips
    // that the walk did not reach.
    void deleteMatching(const ImageTest &imageTest, const RecordTest &recordTest,
                        bool currentBufferOnly, std::int64_t from, std::int64_t to);

    Terminal &t;
    KittyGraphicsState state_;
    std::optional<KittyPlacementContext> context_;
    // The rest of a chunked transmission that was refused for its size is dropped up to its
    // final chunk.
    bool discardingChunks_ = false;
};

} // namespace pictavo::term
