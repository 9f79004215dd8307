/*
 * Shows images at the cursor, at an offset from a parent placement, or as virtual placements that
 * exist as records alone. displayImage checks and crops the input, resolves the origin, sets
 * context_ for the host's image creation and then settles the cursor. Placement records hold
 * absolute rows, but for a visible placement the strips found on the buffer's lines take
 * precedence. resolveOrigin and updateRelativePlacementsForCurrentBuffer both follow parent chains
 * through resolvePosition, which works within the current buffer only.
 */
#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/graphics/KittyGraphics.h"
#include "terminal/graphics/KittyPlacementImage.h"
#include "terminal/graphics/KittyPng.h"

#include <algorithm>
#include <cmath>

namespace pictavo::term {

namespace {

// A reported cell size, or none when the delegate reports none or a side of 0.
std::optional<std::pair<std::int64_t, std::int64_t>> cellSize(Terminal &t) {
    auto d = t.delegate();
    if (!d)
        return std::nullopt;
    auto size = d->cellSizeInPixels(t);
    if (!size || size->first <= 0 || size->second <= 0)
        return std::nullopt;
    return size;
}

} // namespace

// Each offset stays between 0 and the cell side minus 1. With a 10 by 20 cell, offsets 15 and -3
// become 9 and 0. Without a known cell size just the lower limit holds.
std::pair<std::int64_t, std::int64_t>
KittyGraphics::clampPixelOffsets(const KittyGraphicsControl &control) {
    if (control.pixelOffsetX <= 0 && control.pixelOffsetY <= 0)
        return {0, 0};
    std::int64_t x = std::max<std::int64_t>(0, control.pixelOffsetX);
    std::int64_t y = std::max<std::int64_t>(0, control.pixelOffsetY);
    if (auto cell = cellSize(t)) {
        x = std::min(x, std::max<std::int64_t>(0, cell->first - 1));
        y = std::min(y, std::max<std::int64_t>(0, cell->second - 1));
    }
    return {x, y};
}

void KittyGraphics::recordPlacement(const KittyPlacementRecord &record) {
    state_.placementsByKey[record.key()] = record;
}

// Returns false once an error reply has been sent, true otherwise. Parent, crop and range are
// settled before an old placement is removed, the cursor moves or the host is called, so a failed
// command changes none of these.
bool KittyGraphics::displayImage(const KittyGraphicsPayload &payloadIn,
                                 const KittyGraphicsControl &c,
                                 std::optional<std::uint32_t> imageId,
                                 std::optional<std::uint32_t> imageNumber) {
    Buffer &b = t.activeBuffer();
    if (c.unicodePlaceholder == 1) {
        if (c.parentImageId || c.parentPlacementId) {
            sendError(c, "EINVAL: virtual placement cannot refer to parent");
            return false;
        }
        // A virtual placement is a record keyed by image id. Without an id nothing is recorded and
        // the call still succeeds.
        if (!imageId)
            return true;
        const Origin origin = resolveOrigin(c);
        if (origin.error) {
            sendError(c, *origin.error);
            return false;
        }
        std::uint32_t placementId = 0;
        if (c.placementId) {
            placementId = *c.placementId;
        } else {
            // After the highest 32-bit id the counter wraps to 0, which this max turns back into
            // 1.
            placementId = std::max<std::uint32_t>(state_.nextPlacementId, 1);
            state_.nextPlacementId = placementId + 1;
        }
        removePlacement(*imageId, placementId);
        const auto [px, py] = clampPixelOffsets(c);
        KittyPlacementRecord r;
        r.imageId = *imageId;
        r.placementId = placementId;
        r.pixelOffsetX = px;
        r.pixelOffsetY = py;
        r.col = b.x();
        // Records hold absolute buffer lines: screen row 5 with yBase 100 is stored as 105.
        r.row = b.y() + b.yBase();
        r.cols = std::max<std::int64_t>(0, c.columns);
        r.rows = std::max<std::int64_t>(0, c.rows);
        r.zIndex = c.zIndex;
        r.isVirtual = true;
        r.isAlternateBuffer = t.isCurrentBufferAlternate();
        recordPlacement(r);
        return true;
    }

    const auto widthRequest =
        c.columns >= 1 ? ImageSizeRequest::cells(c.columns) : ImageSizeRequest::automatic();
    const auto heightRequest =
        c.rows >= 1 ? ImageSizeRequest::cells(c.rows) : ImageSizeRequest::automatic();
    // Aspect is kept while a side is left at 0. Columns 10 and rows 0 derive the height from the
    // width; columns 10 and rows 4 fill that box, even if this distorts the picture.
    const bool preserveAspectRatio = c.columns == 0 || c.rows == 0;
    const bool wantsCrop = c.cropX != 0 || c.cropY != 0 || c.cropWidth != 0 || c.cropHeight != 0;

    const Origin origin = resolveOrigin(c);
    if (origin.error) {
        sendError(c, *origin.error);
        return false;
    }

    // A crop works on pixels: PNG data is decoded first.
    std::optional<KittyGraphicsPayload> cropped;
    if (wantsCrop) {
        KittyGraphicsPayload rgba;
        if (payloadIn.kind == KittyGraphicsPayload::Kind::png) {
            auto decoded = kittypng::decode(payloadIn.bytes);
            if (!decoded) {
                sendError(c, "ENOTSUP: cannot crop png");
                return false;
            }
            rgba.bytes = std::move(decoded->bytes);
            rgba.width = decoded->width;
            rgba.height = decoded->height;
        } else {
            rgba = payloadIn;
        }
        const std::int64_t W = rgba.width, H = rgba.height;
        // The start is clamped into the picture, and a crop size of 0 or less means up to the
        // edge. In a picture 100 wide, cropX 90 with cropWidth 20 gives cw 10, and cropX 100 gives
        // cw 0, which is refused below.
        const std::int64_t x0 = std::clamp<std::int64_t>(c.cropX, 0, W);
        const std::int64_t y0 = std::clamp<std::int64_t>(c.cropY, 0, H);
        const std::int64_t cw = c.cropWidth > 0 ? std::min(W - x0, c.cropWidth) : W - x0;
        const std::int64_t ch = c.cropHeight > 0 ? std::min(H - y0, c.cropHeight) : H - y0;
        if (std::min(W, c.cropX) <= 0 && std::min(H, c.cropY) <= 0 && cw == W && ch == H) {
            cropped = std::move(rgba);
        } else if (cw < 1 || ch < 1) {
            sendError(c, "EINVAL: bad crop");
            return false;
        } else {
            KittyGraphicsPayload out;
            out.width = cw;
            out.height = ch;
            out.bytes.assign(static_cast<std::size_t>(cw * ch * 4), 0);
            // Source rows are W pixels apart but output rows cw, so each row is copied on its own.
            // At 4 bytes a pixel, W 100, x0 30 and y0 2 put the first source byte at (2 * 100 +
            // 30) * 4 = 920.
            for (std::int64_t i = 0; i < ch; ++i)
                std::copy_n(rgba.bytes.begin() + ((y0 + i) * W + x0) * 4, cw * 4,
                            out.bytes.begin() + i * cw * 4);
            cropped = std::move(out);
        }
    }
    const KittyGraphicsPayload &payload = cropped ? *cropped : payloadIn;

    const auto [px, py] = clampPixelOffsets(c);
    // The parent's position is checked before the old placement under this key goes, so a
    // command that fails loses nothing.
    std::optional<std::int64_t> screenRow;
    if (origin.col && origin.row) {
        screenRow = *origin.row - b.yBase();
        if (*screenRow < 0 || *screenRow >= b.lines().count()) {
            sendError(c, "EINVAL: placement out of range");
            return false;
        }
    }
    // The delegate calls below carry no placement ids; KittyImageInsertion reads them from
    // context_. It has to be set before the call and reset after it, or a later picture would be
    // taken for this placement.
    KittyPlacementContext ctx;
    ctx.imageId = imageId ? imageId : c.imageId;
    ctx.imageNumber = imageNumber ? imageNumber : c.imageNumber;
    ctx.placementId = c.placementId;
    ctx.parentImageId = c.parentImageId;
    ctx.parentPlacementId = c.parentPlacementId;
    ctx.parentOffsetH = c.offsetH;
    ctx.parentOffsetV = c.offsetV;
    ctx.zIndex = c.zIndex;
    ctx.widthRequest = widthRequest;
    ctx.heightRequest = heightRequest;
    ctx.preserveAspectRatio = preserveAspectRatio;
    ctx.cursorPolicy = c.cursorPolicy;
    ctx.isRelative = origin.isRelative;
    ctx.pixelOffsetX = px;
    ctx.pixelOffsetY = py;
    context_ = ctx;

    const std::int64_t savedX = b.x(), savedY = b.y();
    // Must come before the host call, which may record and attach the new placement under this
    // same key; a later removal would take that one away too.
    if (imageId && c.placementId)
        removePlacement(*imageId, *c.placementId);
    if (screenRow) {
        b.setY(*screenRow);
        b.setX(std::clamp<std::int64_t>(*origin.col, 0, t.cols() - 1));
    }
    const std::int64_t startCol = b.x();
    // Kept as an absolute line, since the insertion may scroll and change yBase before the cursor
    // is settled.
    const std::int64_t startRow = b.y() + b.yBase();

    t.markCheckpointUnsupported();
    if (auto d = t.delegate()) {
        if (payload.kind == KittyGraphicsPayload::Kind::rgba) {
            std::vector<std::uint8_t> pixels = payload.bytes;
            d->createImageFromBitmap(t, pixels, payload.width, payload.height);
        } else {
            d->createImage(t, payload.bytes, widthRequest, heightRequest, preserveAspectRatio);
        }
    }
    Buffer &after = t.activeBuffer();
    if (origin.isRelative || c.cursorPolicy == 1) {
        after.setX(savedX);
        after.setY(savedY);
    } else if (c.columns >= 1 && c.rows >= 1) {
        applyCursorMovement(startCol, startRow, c.columns, c.rows, !cellSize(t));
    } else if (auto cell = cellSize(t); cell && payload.width > 0 && payload.height > 0) {
        // Works out the extent in pixels first. A 200 by 100 picture with columns 10 and an 8 by
        // 16 cell is 80 wide, so 40 high at aspect 2, which takes ceil(40 / 16) = 3 rows.
        const double W = double(payload.width), H = double(payload.height);
        const double cw = double(cell->first), ch = double(cell->second);
        double widthPx = c.columns >= 1 ? double(c.columns) * cw : W;
        double heightPx = c.rows >= 1 ? double(c.rows) * ch : H;
        if (preserveAspectRatio) {
            const double aspect = W / H;
            if (c.columns >= 1)
                heightPx = widthPx / aspect;
            else if (c.rows >= 1)
                widthPx = aspect * heightPx;
        }
        // Pixel offsets push the far edge outward, so they count toward the extent: 80 pixels plus
        // offset 5 over cells of 8 make 11 columns, not 10.
        const auto cols =
            std::max<std::int64_t>(1, std::int64_t(std::ceil((widthPx + double(px)) / cw)));
        const auto rows =
            std::max<std::int64_t>(1, std::int64_t(std::ceil((heightPx + double(py)) / ch)));
        applyCursorMovement(startCol, startRow, cols, rows, false);
    }
    context_.reset();
    return true;
}

// Puts the cursor to the right of the picture's columns and below its rows. As startRow is
// absolute, scrolling in the meantime cancels out: start 120, rows 5 and yBase 103 give screen row
// 22.
void KittyGraphics::applyCursorMovement(std::int64_t startCol, std::int64_t startRow,
                                        std::int64_t cols, std::int64_t rows, bool useIndex) {
    Buffer &b = t.activeBuffer();
    if (!useIndex) {
        b.setX(startCol + cols);
        b.setY(startRow + rows - b.yBase());
    } else {
        b.setX(startCol);
        b.setY(startRow - b.yBase());
        // Without a cell size the cursor goes down one index command at a time. The column is set
        // from startCol afterwards, so it does not depend on these steps.
        for (std::int64_t i = 0; i < rows; ++i) {
            t.restrictCursor(false);
            t.cmdIndex();
            t.updateRange(t.activeBuffer().y());
        }
        t.activeBuffer().setX(startCol + cols);
    }
    t.restrictCursor(true);
}

// Gives an empty origin when the control lacks either parent id, an origin with error set, or a
// relative one with col and row. Callers must look at error first. The parent has to be in the
// current buffer, because its row is a line of that buffer.
KittyGraphics::Origin KittyGraphics::resolveOrigin(const KittyGraphicsControl &c) {
    if (!c.parentImageId || !c.parentPlacementId)
        return {};
    Origin o;
    o.isRelative = true;
    const KittyPlacementKey parent{*c.parentImageId, *c.parentPlacementId};
    auto it = state_.placementsByKey.find(parent);
    if (it == state_.placementsByKey.end()) {
        o.error = "ENOPARENT: parent placement not found";
        return o;
    }
    if (it->second.isAlternateBuffer != t.isCurrentBufferAlternate()) {
        o.error = "ENOPARENT: parent placement not in current buffer";
        return o;
    }
    const auto positions = collectPlacementPositions(t.activeBuffer());
    PositionMap resolved;
    KittyPlacementKeySet visiting;
    const auto at = resolvePosition(parent, positions, resolved, visiting);
    if (!at) {
        o.error = "ENOPARENT: parent placement not found";
        return o;
    }
    o.col = at->col + c.offsetH;
    o.row = at->row + c.offsetV;
    return o;
}

KittyGraphics::PositionMap KittyGraphics::collectPlacementPositions(Buffer &buffer) const {
    PositionMap map;
    auto &lines = buffer.lines();
    for (std::int64_t i = 0; i < lines.count(); ++i) {
        if (!lines.hasLine(i) || !lines[i].hasImages())
            continue;
        for (const auto &image : *lines[i].images()) {
            auto *k = dynamic_cast<const KittyPlacementImage *>(image.get());
            if (!k || !k->kittyIsKitty() || !k->kittyImageId() || !k->kittyPlacementId())
                continue;
            map.try_emplace({*k->kittyImageId(), *k->kittyPlacementId()}, Position{i, k->col()});
        }
    }
    return map;
}

// Climbs to an ancestor without a parent, then adds the offsets on the way back. resolved caches
// finished keys across calls, while visiting holds just the chain being climbed, so each key
// inserted is erased before returning. No value means a missing record, a record of the other
// buffer or a cycle, here or at an ancestor.
std::optional<KittyGraphics::Position>
KittyGraphics::resolvePosition(const KittyPlacementKey &key, const PositionMap &positions,
                               PositionMap &resolved, KittyPlacementKeySet &visiting) const {
    if (auto it = resolved.find(key); it != resolved.end())
        return it->second;
    auto rec = state_.placementsByKey.find(key);
    if (rec == state_.placementsByKey.end() ||
        rec->second.isAlternateBuffer != t.isCurrentBufferAlternate())
        return std::nullopt;
    if (!visiting.insert(key).second)
        return std::nullopt; // a cycle in the parent chain
    const KittyPlacementRecord &r = rec->second;
    Position at{r.row, r.col};
    if (!r.isVirtual)
        if (auto p = positions.find(key); p != positions.end())
            at = p->second;
    if (r.parentImageId && r.parentPlacementId) {
        const auto parent = resolvePosition({*r.parentImageId, *r.parentPlacementId}, positions,
                                            resolved, visiting);
        if (!parent) {
            visiting.erase(key);
            return std::nullopt;
        }
        // The parent's position replaces the placement's own: a parent at row 20, column 4 with
        // offsets V 2 and H -1 gives row 22, column 3.
        at = {parent->row + r.parentOffsetV, parent->col + r.parentOffsetH};
    }
    visiting.erase(key);
    resolved[key] = at;
    return at;
}

void KittyGraphics::removePlacement(std::uint32_t imageId, std::uint32_t placementId) {
    auto test = [imageId, placementId](const KittyPlacementImage &image) {
        return image.kittyImageId() == imageId && image.kittyPlacementId() == placementId;
    };
    for (const auto &k : removePlacementsInBothBuffers(test))
        state_.placementsByKey.erase(k);
    // Needed for records with no strip on a line, such as virtual placements, whose keys a scan of
    // the lines cannot return.
    state_.placementsByKey.erase({imageId, placementId});
}

// First refreshes visible records from their strips, then puts each relative placement back at its
// parent plus offset. All share one resolved map, so a parent that is itself relative counts at
// its new place, whichever of the two is handled first.
void KittyGraphics::updateRelativePlacementsForCurrentBuffer() {
    Buffer &b = t.activeBuffer();
    const bool alt = t.isCurrentBufferAlternate();
    const auto positions = collectPlacementPositions(b);
    if (!positions.empty()) {
        for (auto &[key, record] : state_.placementsByKey) {
            if (record.isAlternateBuffer != alt || record.isVirtual)
                continue;
            if (auto p = positions.find(key); p != positions.end()) {
                record.row = p->second.row;
                record.col = p->second.col;
            }
        }
    }
    PositionMap resolved;
    KittyPlacementKeySet visiting;
    std::vector<KittyPlacementKey> relative;
    for (const auto &[key, record] : state_.placementsByKey)
        if (record.isAlternateBuffer == alt && record.parentImageId && record.parentPlacementId)
            relative.push_back(key);
    for (const auto &key : relative) {
        const auto at = resolvePosition(key, positions, resolved, visiting);
        if (!at)
            continue;
        KittyPlacementRecord &record = state_.placementsByKey[key];
        if (!record.isVirtual) {
            Position current{record.row, record.col};
            if (auto p = positions.find(key); p != positions.end())
                current = p->second;
            if (current != *at)
                movePlacementImages(b, key, at->row - current.row, at->row, at->col);
        }
        record.row = at->row;
        record.col = at->col;
    }
}

void KittyGraphics::movePlacementImages(Buffer &buffer, const KittyPlacementKey &key,
                                        std::int64_t deltaRow, std::int64_t newTopRow,
                                        std::int64_t newLeftCol) {
    const auto taken = takePlacementImages(
        buffer, 0, buffer.lines().count(), [&key](const KittyPlacementImage &k) {
            return k.kittyImageId() == key.imageId && k.kittyPlacementId() == key.placementId;
        });
    const std::int64_t count = buffer.lines().count();
    for (const auto &[image, line] : taken) {
        const std::int64_t target = line + deltaRow;
        if (target < 0 || target >= count)
            continue;
        auto *k = dynamic_cast<KittyPlacementImage *>(image.get());
        image->setCol(newLeftCol);
        k->setKittyCol(newLeftCol);
        // Each strip carries the top row of the whole placement, not its own line, just as at
        // insertion.
        k->setKittyRow(newTopRow);
        buffer.attachImage(image, target);
    }
}

} // namespace pictavo::term
