#include "editor/sidebars/HistoryThumbnail.h"

#include "document/library/CaptureFiles.h"
#include "platform/MovieReader.h"
#include "platform/PngText.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace pictavo::HistoryThumbnails {

namespace {

namespace fs = std::filesystem;

// The capture loader's limit: a header that claims more is refused before anything is decoded.
bool thumbTooManyPixels(QSize size) {
    const auto w = std::uint64_t(std::max(size.width(), 0));
    const auto h = std::uint64_t(std::max(size.height(), 0));
    return w > PngText::maxDimension || h > PngText::maxDimension || w * h > PngText::maxPixels;
}

QString thumbPathText(const fs::path &p) {
    return QString::fromStdString(p.string());
}

// The image of the reader scaled down to fit maxPixel on its longer side; none when it does
// not decode whole.
std::optional<QImage> readScaled(QImageReader &reader, int maxPixel, QSize claimed) {
    if (claimed.isValid() && !claimed.isEmpty()) {
        const double scale = double(maxPixel) / double(std::max(claimed.width(), claimed.height()));
        if (scale < 1)
            reader.setScaledSize(QSize(std::max(1, int(std::lround(claimed.width() * scale))),
                                       std::max(1, int(std::lround(claimed.height() * scale)))));
    }
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    if (std::max(image.width(), image.height()) > maxPixel)
        image = image.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

std::optional<QImage> posterImage(const fs::path &file, int maxPixel) {
    const fs::path poster =
        file.parent_path() / CaptureFiles::sidecarName(file.filename().string(), "pvposter.png");
    std::error_code ec;
    if (!fs::is_regular_file(poster, ec))
        return std::nullopt;
    QImageReader reader(thumbPathText(poster));
    reader.setAllocationLimit(int(PngText::maxPixels * 4 / (1024 * 1024) + 1));
    const QSize claimed = reader.size();
    if (thumbTooManyPixels(claimed))
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    const double scale = double(maxPixel) / double(std::max(image.width(), image.height()));
    if (scale < 1)
        return downscaleThumb(image, scale * image.height(),
                              double(image.width()) / std::max(image.height(), 1));
    return image;
}

} // namespace

QSize downscaleSize(double height, double aspect) {
    const double w = height * std::max(aspect, 0.05);
    return QSize(std::max(2, int(w)), std::max(1, int(height)));
}

QImage downscaleThumb(const QImage &image, double height, double aspect) {
    if (!(height >= 1) || !std::isfinite(height) || !std::isfinite(aspect))
        return image;
    const QSize size = downscaleSize(height, aspect);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return image;
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRectF(0, 0, height * std::max(aspect, 0.05), height), image);
    return out;
}

QImage withPlayBadge(const QImage &image) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return image;
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    const double d = 0.32 * std::min(out.width(), out.height());
    const QPointF c(out.width() / 2.0, out.height() / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0, 0, 0, 0.45f));
    p.drawEllipse(c, d / 2, d / 2);
    const double t = 0.32 * d;
    QPainterPath triangle;
    triangle.moveTo(c.x() - t / 2, c.y() - t);
    triangle.lineTo(c.x() - t / 2, c.y() + t);
    triangle.lineTo(c.x() + t, c.y());
    triangle.closeSubpath();
    p.setBrush(QColor::fromRgbF(1, 1, 1, 0.95f));
    p.drawPath(triangle);
    return out;
}

std::optional<HistoryThumbnail> videoHistoryThumbnail(const fs::path &file, int maxPixel) {
    if (maxPixel < 1)
        return std::nullopt;
    std::optional<QImage> image = posterImage(file, maxPixel);
    if (!image) {
        std::string error;
        if (auto movie = MovieReader::open(file, &error))
            image = movie->frameAt(0.2, maxPixel, &error);
    }
    if (!image || image->isNull())
        return std::nullopt;
    QImage badged = withPlayBadge(*image);
    const QSize size = badged.size();
    return HistoryThumbnail{std::move(badged), size};
}

std::optional<HistoryThumbnail> decodeHistoryThumbnail(const fs::path &file, int maxPixel) {
    if (maxPixel < 1)
        return std::nullopt;
    const std::string ext = CaptureFiles::lowerExtension(file.filename().string());
    if (CaptureFiles::isVideoExtension(ext) || ext == CaptureFiles::blankVideoProjectExtension)
        return videoHistoryThumbnail(file, maxPixel);
    QImageReader reader(thumbPathText(file));
    reader.setAutoTransform(true);
    // Nothing larger than the capture limit is ever allocated, whatever the header claims.
    reader.setAllocationLimit(int(PngText::maxPixels * 4 / (1024 * 1024) + 1));
    if (!reader.canRead())
        return std::nullopt;
    const QSize claimed = reader.size();
    if (thumbTooManyPixels(claimed))
        return std::nullopt;
    const int frames = reader.imageCount();
    std::optional<QImage> image = readScaled(reader, maxPixel, claimed);
    if (!image)
        return std::nullopt;
    QSize pixelSize = claimed.isValid() && !claimed.isEmpty() ? claimed : image->size();
    if (ext == "gif" && frames > 1)
        *image = withPlayBadge(*image);
    return HistoryThumbnail{std::move(*image), pixelSize};
}

} // namespace pictavo::HistoryThumbnails
