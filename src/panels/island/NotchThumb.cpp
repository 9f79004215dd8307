/*
 * Makes thumbnails for library files and keeps them in the shared HistoryThumbCache. image() forms
 * a key from the file and the pixel size and answers from the cache when it can. Otherwise
 * isMovie() picks the decoder, and a successful result is stored before it is returned.
 */
#include "panels/island/NotchThumb.h"

#include "document/library/CaptureFiles.h"
#include "editor/sidebars/HistoryThumbCache.h"
#include "editor/sidebars/HistoryThumbnail.h"

#include <QColor>
#include <algorithm>

namespace pictavo::NotchThumb {

bool isMovie(const std::filesystem::path &file) {
    std::string ext = file.extension().string();
    // extension() keeps its dot, so "clip.MP4" gives ".MP4" here and "mp4" after the two steps.
    if (!ext.empty())
        ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == CaptureFiles::blankVideoProjectExtension ||
           std::find(CaptureFiles::videoExtensions.begin(), CaptureFiles::videoExtensions.end(),
                     ext) != CaptureFiles::videoExtensions.end();
}

std::optional<QImage> image(const std::filesystem::path &file, int maxPixel) {
    // The sidebar keeps its own size under the plain key; the tab's sizes get their own entries.
    const std::optional<QString> fileKey = HistoryThumbCache::key(file);
    if (!fileKey)
        return std::nullopt;
    const QString key = *fileKey + QStringLiteral("#notch") + QString::number(maxPixel);
    HistoryThumbCache &cache = HistoryThumbCache::shared();
    if (const HistoryThumbnail *cached = cache.find(key))
        return cached->image;
    std::optional<HistoryThumbnail> made =
        isMovie(file) ? HistoryThumbnails::videoHistoryThumbnail(file, maxPixel)
                      : HistoryThumbnails::decodeHistoryThumbnail(file, maxPixel);
    // A failed decode is not stored, so the next call tries the file again.
    if (!made || made->image.isNull())
        return std::nullopt;
    // Taken before the move below hands `made` to the cache; copying a QImage shares its pixels.
    QImage result = made->image;
    cache.insert(key, std::move(*made));
    return result;
}

const QImage &placeholder() {
    static const QImage image = [] {
        QImage i(4, 4, QImage::Format_ARGB32_Premultiplied);
        i.fill(QColor::fromRgbF(1, 1, 1, 0.06f));
        return i;
    }();
    return image;
}

} // namespace pictavo::NotchThumb
