#pragma once

#include "terminal/parser/EscapeSequenceParser.h"

#include <cstdint>
#include <optional>

namespace pictavo::term {

// One parsed graphics command (APC G): its control keys, each with the protocol's default when
// absent or unusable. Ids are unsigned 32-bit and never 0; 0 or anything unparsable is absent.
struct KittyGraphicsControl {
    char action = 't';
    std::int64_t suppressResponses = 0;
    std::int64_t format = 32;
    char transmission = 'd';
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t cropX = 0;
    std::int64_t cropY = 0;
    std::int64_t cropWidth = 0;
    std::int64_t cropHeight = 0;
    std::int64_t dataSize = 0;
    std::int64_t dataOffset = 0;
    std::optional<std::uint32_t> imageId;
    std::optional<std::uint32_t> imageNumber;
    std::optional<std::uint32_t> placementId;
    std::optional<std::uint32_t> parentImageId;
    std::optional<std::uint32_t> parentPlacementId;
    std::int64_t offsetH = 0;
    std::int64_t offsetV = 0;
    std::int64_t pixelOffsetX = 0;
    std::int64_t pixelOffsetY = 0;
    std::int64_t unicodePlaceholder = 0;
    std::int64_t zIndex = 0;
    std::int64_t more = 0;
    std::optional<char> compression;
    std::int64_t columns = 0;
    std::int64_t rows = 0;
    std::int64_t cursorPolicy = 0;
    std::optional<char> deleteMode;

    // The control keys before the first ';' and the payload after it (empty without one).
    struct Parsed;
    static Parsed parse(ByteSpan data);
};

struct KittyGraphicsControl::Parsed {
    KittyGraphicsControl control;
    ByteSpan payload;
};

} // namespace pictavo::term
