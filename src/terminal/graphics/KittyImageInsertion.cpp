/*
 * Sizes a picture in points, converts that to cells and lays it out as one strip per line from the
 * cursor down. While a placement context is set, its requests replace the insertion's own, and the
 * strips carry its ids. Rows are kept as absolute lines, because the line feeds between strips can
 * scroll the buffer.
 */
#include "terminal/graphics/KittyImageInsertion.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/graphics/KittyGraphics.h"
#include "terminal/graphics/PictureBudget.h"

#include <algorithm>
#include <cmath>

namespace pictavo::term {

namespace {

// Turns a request into points, or gives no value for an automatic side, which the caller fills in.
// Percent is taken of the whole screen side: 50 percent of 80 columns of 8 points is 320.
std::optional<double> requested(const ImageSizeRequest &r, double cell, double view) {
    switch (r.kind) {
    case ImageSizeRequest::Kind::cells:
        return double(r.value) * cell;
    case ImageSizeRequest::Kind::pixels:
        return double(r.value);
    case ImageSizeRequest::Kind::percent:
        return double(r.value) * view / 100.0;
    case ImageSizeRequest::Kind::auto_:
        break;
    }
    return std::nullopt;
}

} // namespace

KittyImageInsertion::Result KittyImageInsertion::insert(Terminal &t) const {
    const auto &context = t.kittyGraphics().placementContext();
    const ImageSizeRequest &wr = context ? context->widthRequest : width;
    const ImageSizeRequest &hr = context ? context->heightRequest : height;
    const bool keepAspect = context ? context->preserveAspectRatio : preserveAspectRatio;
    const double naturalW = double(pixelWidth) / scale, naturalH = double(pixelHeight) / scale;
    auto w = requested(wr, cellWidth, double(t.cols()) * cellWidth);
    auto h = requested(hr, cellHeight, double(t.rows()) * cellHeight);
    // One given side sets the other. A 200 by 100 pixel picture at scale 2 is naturally 100 by 50
    // points; a width of 10 cells of 8 makes it 80 wide, so 80 * 50 / 100 = 40 high. With both
    // sides given, neither is changed.
    if (keepAspect && naturalW > 0 && naturalH > 0) {
        if (w && !h)
            h = *w * naturalH / naturalW;
        else if (h && !w)
            w = *h * naturalW / naturalH;
    }
    Result r;
    r.width = std::max<std::int64_t>(0, std::llround(w.value_or(naturalW)));
    r.height = std::max<std::int64_t>(0, std::llround(h.value_or(naturalH)));
    // Cells are counted after rounding to whole points, and a partly filled cell counts in full:
    // 40 points over cells of 16 take 3 rows.
    r.cols = std::int64_t(std::ceil(double(r.width) / cellWidth));
    r.rows = std::int64_t(std::ceil(double(r.height) / cellHeight));

    Buffer &b = t.activeBuffer();
    const std::int64_t startCol = b.x(), startRow = b.y() + b.yBase();
    KittyImageStrip::Placement p;
    if (context) {
        p.isKitty = true;
        p.imageId = context->imageId;
        p.imageNumber = context->imageNumber;
        p.placementId = context->placementId;
        p.zIndex = context->zIndex;
        p.col = startCol;
        p.row = startRow;
        p.cols = r.cols;
        p.rows = r.rows;
        p.pixelOffsetX = context->pixelOffsetX;
        p.pixelOffsetY = context->pixelOffsetY;
        // Without both ids there is no key to record under; the strips are still attached.
        if (context->imageId && context->placementId) {
            KittyPlacementRecord rec;
            rec.imageId = *context->imageId;
            rec.placementId = *context->placementId;
            rec.parentImageId = context->parentImageId;
            rec.parentPlacementId = context->parentPlacementId;
            rec.parentOffsetH = context->parentOffsetH;
            rec.parentOffsetV = context->parentOffsetV;
            rec.pixelOffsetX = context->pixelOffsetX;
            rec.pixelOffsetY = context->pixelOffsetY;
            rec.col = startCol;
            rec.row = startRow;
            rec.cols = r.cols;
            rec.rows = r.rows;
            rec.zIndex = context->zIndex;
            rec.isAlternateBuffer = t.isCurrentBufferAlternate();
            t.kittyGraphics().recordPlacement(rec);
        }
    }
    bool scrolled = false;
    for (std::int64_t k = 0; k < r.rows; ++k) {
        Buffer &cur = t.activeBuffer();
        const std::int64_t line = cur.y() + cur.yBase();
        // A cursor below the screen (a relative origin far down) attaches nothing there.
        if (line >= 0 && line < cur.lines().count())
            cur.attachImage(makeStrip(r.width, std::int64_t(cellHeight), startCol, k, p), line);
        const std::int64_t yBase = cur.yBase(), y = cur.y();
        t.cmdLineFeedBasic();
        // A changed yBase or a cursor row that stayed put after the line feed is taken as
        // scrolling. One such step is enough to have the full screen updated after the loop.
        scrolled = scrolled || (cur.yBase() != yBase || cur.y() == y);
        cur.setX(startCol);
    }
    if (scrolled)
        t.updateFullScreen();
    PictureBudget::enforce(t);
    if (context && context->cursorPolicy == 0 && !context->isRelative) {
        Buffer &cur = t.activeBuffer();
        // A picture of zero size still moves the cursor by one column and one row. Subtracting the
        // present yBase accounts for scrolling: startRow 50, 4 rows and yBase 32 give screen row
        // 22.
        cur.setX(startCol + std::max<std::int64_t>(1, r.cols));
        cur.setY(startRow + std::max<std::int64_t>(1, r.rows) - cur.yBase());
        t.restrictCursor(true);
    }
    return r;
}

} // namespace pictavo::term
