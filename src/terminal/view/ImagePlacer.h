#pragma once

#include "terminal/core/OscRecords.h"
#include "terminal/graphics/KittyImageStrip.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace pictavo::term {

class Terminal;
class TerminalHost;

// One cell-high band of a placed picture, kept on its buffer line so that it scrolls with the
// text.
class ViewImageStrip final : public KittyImageStrip {
public:
    ViewImageStrip(std::int64_t width, std::int64_t height, std::int64_t col,
                   std::int64_t stripIndex, Placement placement)
        : KittyImageStrip(width, height, col, stripIndex, std::move(placement)) {}
    const QImage &image() const { return image_; }
    // The view's strip among a line's images, or null for another kind.
    static const ViewImageStrip *of(const std::shared_ptr<TerminalImage> &image) {
        return dynamic_cast<const ViewImageStrip *>(image.get());
    }
    // Draws band `stripIndex` of `picture`, drawn `drawnHeight` points high in all, scaled to
    // fill the strip. Done once, before the strip's line is released to the other threads.
    void render(const QImage &picture, double drawnHeight);

private:
    QImage image_;
};

// Places pictures the program sends at the cursor. Runs on the parsing thread with the host lock
// held, so it reads no view state: the cell size and scale come from the host's published
// metrics and the view size from a copy the main thread keeps current.
class ImagePlacer {
public:
    explicit ImagePlacer(TerminalHost &host) : host_(host) {}

    // Main thread: the view's size in points.
    void setViewSize(QSizeF size);
    QSizeF viewSize() const;
    // The widest picture the view can show, in device pixels: its width (or, before it has one,
    // that of `cols` cells) at the screen's scale. None without a cell size.
    std::optional<std::int64_t> widthBound(std::int64_t cols) const;

    // Encoded data (PNG, JPEG, …); false when it does not decode.
    bool placeEncoded(Terminal &terminal, const std::vector<std::uint8_t> &data,
                      const ImageSizeRequest &width, const ImageSizeRequest &height,
                      bool preserveAspectRatio);
    // Premultiplied RGBA rows; a picture wider than the view is fitted to its width.
    bool placeBitmap(Terminal &terminal, const std::vector<std::uint8_t> &rgba, std::int64_t width,
                     std::int64_t height);

    // Encoded data decoded, straight to `widthBound` pixels wide (its height in proportion) when
    // it is wider, so that it never takes its full size in memory; `natural` is its own size,
    // which sizes it on the screen. A null image when the data does not decode.
    struct DecodedPicture {
        QImage image;
        QSize natural;
    };
    static DecodedPicture decodeBounded(const std::vector<std::uint8_t> &data,
                                        std::optional<std::int64_t> widthBound);
    // Premultiplied RGBA bytes as an image; null when the sizes do not match the bytes.
    static QImage imageFromRgba(const std::vector<std::uint8_t> &rgba, std::int64_t width,
                                std::int64_t height);
    // The largest rectangle of the image's aspect ratio centred in `rect`.
    static QRectF aspectFit(QSizeF image, QRectF rect);

private:
    // `natural`: the picture's own size, which sizes it on the screen (the image may have been
    // decoded smaller).
    void place(Terminal &terminal, const QImage &image, QSize natural,
               const ImageSizeRequest &width, const ImageSizeRequest &height,
               bool preserveAspectRatio);

    TerminalHost &host_;
    mutable std::mutex viewSizeLock_;
    QSizeF viewSize_;
};

} // namespace pictavo::term
