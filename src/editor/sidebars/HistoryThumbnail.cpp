/*
 * Decodes one library file into a small image and the size to report for it. The extension picks
 * the route: movies and video projects try the poster, then a movie frame, and get a badge; other
 * files are read as pictures, and a GIF with several frames gets the badge too. Failures come back
 * as an empty optional.
 */
#include "editor/sidebars/HistoryThumbnail.h"

#include "document/library/CaptureFiles.h"
#include "platform/MovieReader.h"
#include "platform/ThumbnailRead.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace pictavo::HistoryThumbnails {

namespace {

namespace fs = std::filesystem;

// The poster beside a movie or project, and the size of the picture it shows.
std::optional<HistoryThumbnail> posterImage(const fs::path &file, int maxPixel) {
    const fs::path poster =
        file.parent_path() / CaptureFiles::sidecarName(file.filename().string(), "pvposter.png");
    auto thumb = ThumbnailRead::read(poster, maxPixel);
    if (!thumb)
        return std::nullopt;
    // A very tall poster keeps a visible width: never narrower than one in twenty.
    const QSize full = thumb->pixelSize;
    // A 100 × 4000 poster has aspect 0.025. With a thumbnail 240 high it is redrawn 12 wide
    // instead of about 6, stretched sideways, while the reported size stays 100 × 4000.
    const double aspect = double(full.width()) / std::max(full.height(), 1);
    if (aspect < 0.05 && std::max(full.width(), full.height()) > maxPixel)
        return HistoryThumbnail{downscaleThumb(thumb->image, thumb->image.height(), aspect), full};
    return HistoryThumbnail{std::move(thumb->image), full};
}

} // namespace

QSize downscaleSize(double height, double aspect) {
    const double w = height * std::max(aspect, 0.05);
    // Fractions are cut off: height 100 at aspect 0.333 gives 33 × 100. The lower bounds keep a
    // tiny height from making an empty bitmap.
    return QSize(std::max(2, int(w)), std::max(1, int(height)));
}

QImage downscaleThumb(const QImage &image, double height, double aspect) {
    // Written as a negation so that a NaN height is refused too, before the conversion to int.
    if (!(height >= 1) || !std::isfinite(height) || !std::isfinite(aspect))
        return image;
    const QSize size = downscaleSize(height, aspect);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return image;
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The target keeps the fractions that the bitmap size dropped, so a sliver at the right or
    // bottom edge may fall outside.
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
    // For a shorter side of 100 the disc is 32 across and t is 10.24. The triangle runs from 5.12
    // left of the centre to 10.24 right of it, which puts its centroid on the disc's centre, and
    // its corners stay inside the radius of 16.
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
    // The row tells the movie's own size, as it does a picture's, never the thumbnail's.
    std::optional<HistoryThumbnail> thumb = posterImage(file, maxPixel);
    // The movie is opened only when no poster could be read.
    if (!thumb) {
        std::string error;
        // Whatever lies in the library folder gets a few seconds and at most an 8K picture.
        if (auto movie = MovieReader::open(file, &error, {3.0, std::int64_t(8192) * 8192}))
            if (std::optional<QImage> frame = movie->frameAt(0.2, maxPixel, &error)) {
                // A phone's upright movie is stored on its side: its shown size is turned.
                const QRect shown =
                    movie->preferredTransform().mapRect(QRect(QPoint(0, 0), movie->size()));
                thumb = HistoryThumbnail{std::move(*frame), shown.size()};
            }
    }
    if (!thumb || thumb->image.isNull())
        return std::nullopt;
    thumb->image = withPlayBadge(thumb->image);
    // An empty reported size is replaced by that of the finished thumbnail.
    if (thumb->pixelSize.isEmpty())
        thumb->pixelSize = thumb->image.size();
    return thumb;
}

std::optional<HistoryThumbnail> decodeHistoryThumbnail(const fs::path &file, int maxPixel) {
    if (maxPixel < 1)
        return std::nullopt;
    const std::string ext = CaptureFiles::lowerExtension(file.filename().string());
    if (CaptureFiles::isVideoExtension(ext) || ext == CaptureFiles::blankVideoProjectExtension)
        return videoHistoryThumbnail(file, maxPixel);
    auto thumb = ThumbnailRead::read(file, maxPixel);
    if (!thumb)
        return std::nullopt;
    if (ext == "gif" && thumb->frames > 1)
        thumb->image = withPlayBadge(thumb->image);
    return HistoryThumbnail{std::move(thumb->image), thumb->pixelSize};
}

} // namespace pictavo::HistoryThumbnails
