/*
 * Decodes or wraps picture data, has KittyImageInsertion lay it out at the cursor, and paints each
 * resulting strip with its share of the picture. Encoded pictures are reduced to the view's pixel
 * width while decoding, yet are laid out by their natural size. The view size is the one field
 * shared between threads here and has its own lock.
 */
#include "terminal/view/ImagePlacer.h"

#include "terminal/core/Terminal.h"
#include "terminal/graphics/KittyImageInsertion.h"
#include "terminal/host/TerminalHost.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <climits>
#include <cmath>
#include <limits>

namespace pictavo::term {

void ImagePlacer::setViewSize(QSizeF size) {
    std::lock_guard guard(viewSizeLock_);
    viewSize_ = size;
}

QSizeF ImagePlacer::viewSize() const {
    std::lock_guard guard(viewSizeLock_);
    return viewSize_;
}

std::optional<std::int64_t> ImagePlacer::widthBound(std::int64_t cols) const {
    const UICacheSnapshot ui = host_.uiCache();
    const double width = viewSize().width() > 0 ? viewSize().width() : double(cols) * ui.cellWidth;
    const double scale = ui.backingScale > 0 ? ui.backingScale : 1.0;
    // The negated test also rejects a NaN width.
    if (!(width > 0) || !std::isfinite(width * scale))
        return std::nullopt;
    // 400.5 points at scale 2 give 801 pixels. The cap of 1e9 keeps the result within int, which
    // decodeBounded casts it to.
    return std::max<std::int64_t>(1, std::int64_t(std::ceil(std::min(width * scale, 1e9))));
}

QImage ImagePlacer::imageFromRgba(const std::vector<std::uint8_t> &rgba, std::int64_t width,
                                  std::int64_t height) {
    // Keeps the row length, width × 4, within int. With both sides below 2^29, the byte count
    // compared below can't overflow 64 bits either.
    constexpr std::int64_t side = std::numeric_limits<int>::max() / 4;
    if (width <= 0 || height <= 0 || width > side || height > side ||
        std::uint64_t(width) * std::uint64_t(height) * 4 != rgba.size())
        return {};
    // Wraps the bytes, then copies them so the image owns its pixels.
    return QImage(rgba.data(), int(width), int(height), int(width * 4),
                  QImage::Format_RGBA8888_Premultiplied)
        .copy();
}

QRectF ImagePlacer::aspectFit(QSizeF image, QRectF rect) {
    if (image.width() <= 0 || image.height() <= 0 || rect.width() <= 0 || rect.height() <= 0)
        return rect;
    // The tighter side decides: 200 × 100 in a 100 × 100 rectangle gives k = 0.5, a size of 100 ×
    // 50 and a 25 margin above and below.
    const double k = std::min(rect.height() / image.height(), rect.width() / image.width());
    const QSizeF size = image * k;
    return QRectF(rect.x() + (rect.width() - size.width()) * 0.5,
                  rect.y() + (rect.height() - size.height()) * 0.5, size.width(), size.height());
}

bool ImagePlacer::placeEncoded(Terminal &terminal, const std::vector<std::uint8_t> &data,
                               const ImageSizeRequest &width, const ImageSizeRequest &height,
                               bool preserveAspectRatio) {
    const DecodedPicture picture = decodeBounded(data, widthBound(terminal.cols()));
    if (picture.image.isNull())
        return false;
    place(terminal, picture.image, picture.natural, width, height, preserveAspectRatio);
    return true;
}

ImagePlacer::DecodedPicture ImagePlacer::decodeBounded(const std::vector<std::uint8_t> &data,
                                                       std::optional<std::int64_t> widthBound) {
    if (data.size() > std::size_t(INT_MAX))
        return {};
    // Refers to the caller's bytes without copying them, so `data` must outlive the buffer and
    // reader; both are local.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data.data()),
                                               qsizetype(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asked before decoding, because the scaled size has to be set before read(). Some formats
    // can't tell their size in advance; those are decoded in full and measured afterwards.
    const QSize natural = reader.size();
    // 4000 × 3000 with a bound of 1000 is decoded at 1000 × 750. The minimum height of 1 keeps a
    // very flat picture from rounding to nothing.
    if (natural.isValid() && widthBound && natural.width() > *widthBound)
        reader.setScaledSize(
            QSize(int(*widthBound),
                  std::max(1, int(std::llround(double(natural.height()) * double(*widthBound) /
                                               double(natural.width()))))));
    DecodedPicture out;
    out.image = reader.read();
    out.natural = natural.isValid() ? natural : out.image.size();
    return out;
}

bool ImagePlacer::placeBitmap(Terminal &terminal, const std::vector<std::uint8_t> &rgba,
                              std::int64_t width, std::int64_t height) {
    const QImage image = imageFromRgba(rgba, width, height);
    if (image.isNull())
        return false;
    // A placement context, when set, decides the sizes instead (the insertion reads it).
    const bool tooWide = viewSize().width() < double(width);
    // Until a view size is set its width is 0, so every bitmap asks for 100 percent.
    place(terminal, image, image.size(),
          tooWide ? ImageSizeRequest::percent(100) : ImageSizeRequest::automatic(),
          ImageSizeRequest::automatic(), true);
    return true;
}

void ImagePlacer::place(Terminal &terminal, const QImage &image, QSize natural,
                        const ImageSizeRequest &width, const ImageSizeRequest &height,
                        bool preserveAspectRatio) {
    const UICacheSnapshot ui = host_.uiCache();
    // Nothing can be laid out without cell metrics. The callers still return true: their result
    // tells whether the data gave an image, not whether it was placed.
    if (ui.cellWidth <= 0 || ui.cellHeight <= 0)
        return;
    KittyImageInsertion insertion;
    insertion.pixelWidth = natural.width();
    insertion.pixelHeight = natural.height();
    insertion.width = width;
    insertion.height = height;
    insertion.preserveAspectRatio = preserveAspectRatio;
    insertion.cellWidth = ui.cellWidth;
    insertion.cellHeight = ui.cellHeight;
    insertion.scale = ui.backingScale > 0 ? ui.backingScale : 1.0;
    std::vector<std::shared_ptr<ViewImageStrip>> strips;
    // Strips are only collected while the insertion runs, since the total drawn height that
    // render() needs is known once insert() has returned.
    insertion.makeStrip =
        [&strips](std::int64_t w, std::int64_t h, std::int64_t col, std::int64_t stripIndex,
                  const KittyImageStrip::Placement &placement) -> std::shared_ptr<TerminalImage> {
        auto strip = std::make_shared<ViewImageStrip>(w, h, col, stripIndex, placement);
        strips.push_back(strip);
        return strip;
    };
    const KittyImageInsertion::Result placed = insertion.insert(terminal);
    for (const auto &strip : strips)
        strip->render(image, double(placed.height));
}

void ViewImageStrip::render(const QImage &picture, double drawnHeight) {
    if (pixelWidth() <= 0 || pixelHeight() <= 0 || drawnHeight <= 0)
        return;
    QImage strip(int(pixelWidth()), int(pixelHeight()), QImage::Format_RGBA8888_Premultiplied);
    if (strip.isNull())
        return;
    // A new QImage has undefined pixels, so whatever the picture doesn't cover must be cleared
    // first.
    strip.fill(Qt::transparent);
    // The band is a proportion of the picture's actual pixels, so a reduced decode works
    // unchanged. A picture 600 rows high drawn 300 high in strips of 20 gives bands of 40 rows;
    // strip 2 shows rows 80 to 120.
    const double band = double(picture.height()) * double(pixelHeight()) / drawnHeight;
    const QRectF source(0, band * double(stripIndex()), picture.width(), band);
    QPainter painter(&strip);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(strip.rect()), picture, source);
    // Painting has to end before the image is moved away from under the painter.
    painter.end();
    image_ = std::move(strip);
}

} // namespace pictavo::term
