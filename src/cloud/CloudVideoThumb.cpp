#include "cloud/CloudVideoThumb.h"

#include "platform/DebugLog.h"
#include "platform/MovieReader.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cctype>

namespace pictavo::CloudFiles {

namespace {

constexpr int kLargestSide = 480;
constexpr int kQuality = 80;
// Bounds for a file the user chose from the library: opening and decoding end in time, and a
// frame far larger than any screen is refused.
constexpr double kOpenSeconds = 20;
constexpr std::int64_t kMaxPixels = 16384LL * 16384;

std::optional<QImage> firstFrame(const std::filesystem::path &file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".gif") {
        QImageReader reader(QString::fromStdString(file.string()));
        reader.setAllocationLimit(int(kMaxPixels * 4 / (1 << 20)));
        QImage image = reader.read();
        if (image.isNull())
            return std::nullopt;
        return image;
    }
    std::string error;
    auto movie = MovieReader::open(file, &error, MovieReader::Limits{kOpenSeconds, kMaxPixels});
    if (!movie) {
        DebugLog::log("cloud: thumbnail: " + error);
        return std::nullopt;
    }
    std::optional<QImage> frame = movie->frameAt(0, kLargestSide, &error);
    if (!frame || frame->isNull()) {
        DebugLog::log("cloud: thumbnail: " + error);
        return std::nullopt;
    }
    // Only the turn of the display matrix matters here; its translation is in full-size pixels
    // and QImage::transformed places the result at the origin anyway.
    const QTransform m = movie->preferredTransform();
    const QTransform turn(m.m11(), m.m12(), m.m21(), m.m22(), 0, 0);
    if (!turn.isIdentity())
        *frame = frame->transformed(turn, Qt::SmoothTransformation);
    return frame;
}

} // namespace

std::optional<std::string> makeVideoThumbJPEG(const std::filesystem::path &file) {
    const std::optional<QImage> image = firstFrame(file);
    if (!image)
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha: a transparent GIF frame is laid on white first.
    QImage opaque = image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image->hasAlphaChannel()) {
        QImage flat(opaque.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, opaque);
        opaque = flat;
    }
    if (!opaque.save(&buffer, "JPG", kQuality) || bytes.isEmpty())
        return std::nullopt;
    return bytes.toStdString();
}

} // namespace pictavo::CloudFiles
