#pragma once

#include "terminal/graphics/ImageBudget.h"
#include "terminal/graphics/KittyPlacementImage.h"

#include <algorithm>
#include <atomic>

namespace pictavo::term {

// One strip of an inserted picture as plain data: which strip of how many, its drawn size, and
// the placement properties (none unless a placement context was set when it was made). Views
// that draw keep their pixels beside it.
class KittyImageStrip : public KittyPlacementImage {
public:
    struct Placement {
        bool isKitty = false;
        std::optional<std::uint32_t> imageId, imageNumber, placementId;
        std::int64_t zIndex = 0, col = 0, row = 0, cols = 0, rows = 0;
        std::int64_t pixelOffsetX = 0, pixelOffsetY = 0;
    };

    KittyImageStrip(std::int64_t width, std::int64_t height, std::int64_t col,
                    std::int64_t stripIndex, Placement placement)
        : width_(width), height_(height), col_(col), stripIndex_(stripIndex),
          p_(std::move(placement)), stamp_(nextPictureStamp()) {}

    std::int64_t stripIndex() const { return stripIndex_; }
    // When the strip was made: later strips carry higher stamps.
    std::uint64_t stamp() const { return stamp_; }
    // The bytes its pixels take, one pixel a point.
    std::int64_t byteSize() const {
        return std::max<std::int64_t>(0, width_) * std::max<std::int64_t>(0, height_) * 4;
    }

    std::int64_t pixelWidth() const override { return width_; }
    std::int64_t pixelHeight() const override { return height_; }
    std::int64_t col() const override { return col_; }
    void setCol(std::int64_t col) override { col_ = col; }
    bool kittyIsKitty() const override { return p_.isKitty; }
    std::optional<std::uint32_t> kittyImageId() const override { return p_.imageId; }
    std::optional<std::uint32_t> kittyImageNumber() const override { return p_.imageNumber; }
    std::optional<std::uint32_t> kittyPlacementId() const override { return p_.placementId; }
    std::int64_t kittyZIndex() const override { return p_.zIndex; }
    std::int64_t kittyCol() const override { return p_.col; }
    void setKittyCol(std::int64_t col) override { p_.col = col; }
    std::int64_t kittyRow() const override { return p_.row; }
    void setKittyRow(std::int64_t row) override { p_.row = row; }
    std::int64_t kittyCols() const override { return p_.cols; }
    std::int64_t kittyRows() const override { return p_.rows; }
    std::int64_t kittyPixelOffsetX() const override { return p_.pixelOffsetX; }
    std::int64_t kittyPixelOffsetY() const override { return p_.pixelOffsetY; }

private:
    std::int64_t width_, height_, col_, stripIndex_;
    Placement p_;
    std::uint64_t stamp_;
};

} // namespace pictavo::term
