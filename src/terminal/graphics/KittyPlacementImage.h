#pragma once

#include "terminal/buffer/TerminalImage.h"

#include <cstdint>
#include <optional>

namespace pictavo::term {

// A line image that shows one strip of a graphics-protocol placement. Every strip of a placement
// carries the geometry of the whole placement: its top-left cell (`kittyCol`, `kittyRow`, an
// absolute line) and its size in cells. The terminal reads these and moves strips by writing
// `kittyCol`, `kittyRow` and `col`; the host that makes the strips provides the class.
class KittyPlacementImage : public TerminalImage {
public:
    virtual bool kittyIsKitty() const = 0;
    virtual std::optional<std::uint32_t> kittyImageId() const = 0;
    virtual std::optional<std::uint32_t> kittyImageNumber() const = 0;
    virtual std::optional<std::uint32_t> kittyPlacementId() const = 0;
    virtual std::int64_t kittyZIndex() const = 0;
    virtual std::int64_t kittyCol() const = 0;
    virtual void setKittyCol(std::int64_t col) = 0;
    virtual std::int64_t kittyRow() const = 0;
    virtual void setKittyRow(std::int64_t row) = 0;
    virtual std::int64_t kittyCols() const = 0;
    virtual std::int64_t kittyRows() const = 0;
    virtual std::int64_t kittyPixelOffsetX() const = 0;
    virtual std::int64_t kittyPixelOffsetY() const = 0;
};

} // namespace pictavo::term
