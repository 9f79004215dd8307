#include "document/library/FrameSourceProvider.h"

#include "document/library/BackdropFileRead.h"
#include "document/library/FrameSourceStore.h"
#include "platform/DebugLog.h"
#include "platform/Dispatch.h"
#include "platform/RootBackground.h"
#include "platform/Workspace.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace pictavo {

namespace fs = std::filesystem;

namespace {

std::string thumbKey(const std::string &id, QSizeF size) {
    return id + "|" + std::to_string(static_cast<long long>(size.width())) + "x" +
           std::to_string(static_cast<long long>(size.height()));
}

// The desktop's wallpaper file, or nothing with what was wrong with it added to `why`.
std::optional<QImage> readWallpaperFile(const fs::path &p, std::string &why) {
    std::string refusal;
    auto image = BackdropFileRead::read(p, &refusal);
    if (!image)
        why += " and the desktop's wallpaper file " + p.string() + " cannot be read: " + refusal;
    return image;
}

} // namespace

FrameSourceProvider &FrameSourceProvider::shared() {
    static FrameSourceProvider instance([] { return RootBackground::capture(); },
                                        [] { return Workspace::desktopImageURL(); });
    return instance;
}

FrameSourceProvider::FrameSourceProvider(WallpaperCapture capture, WallpaperFile file)
    : capture_(std::move(capture)), file_(std::move(file)) {}

std::vector<FrameSource> FrameSourceProvider::sources() const {
    std::vector<FrameSource> out{{desktopId, std::nullopt, true}};
    for (const auto &url : FrameSourceStore::userImageURLs())
        out.push_back({url.filename().string(), url, false});
    return out;
}

std::optional<QImage> FrameSourceProvider::load(const FrameSource &source) {
    if (auto it = fullCache_.find(source.id); it != fullCache_.end())
        return it->second;
    std::optional<QImage> image;
    if (source.isDesktop)
        image = desktopWallpaper_;
    else if (source.url)
        image = BackdropFileRead::read(*source.url);
    if (image && !image->isNull())
        fullCache_[source.id] = *image;
    else
        image.reset();
    return image;
}

std::optional<QImage> FrameSourceProvider::thumbnail(const FrameSource &source, QSizeF size) {
    const std::string key = thumbKey(source.id, size);
    if (auto it = thumbCache_.find(key); it != thumbCache_.end())
        return it->second;
    const auto image = load(source);
    if (!image)
        return std::nullopt;
    QImage thumb = aspectFillThumb(*image, size);
    thumbCache_[key] = thumb;
    return thumb;
}

QImage FrameSourceProvider::aspectFillThumb(const QImage &image, QSizeF size) {
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(size.width()))),
                       std::max(1, static_cast<int>(std::ceil(size.height()))));
    QImage thumb(pixels, QImage::Format_ARGB32_Premultiplied);
    thumb.fill(Qt::transparent);
    const double iw = image.width() / image.devicePixelRatio();
    const double ih = image.height() / image.devicePixelRatio();
    if (iw <= 0 || ih <= 0)
        return thumb;
    QPainter painter(&thumb);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), size), 6, 6);
    painter.setClipPath(clip);
    const double scale = std::max(size.width() / iw, size.height() / ih);
    const QSizeF scaled(iw * scale, ih * scale);
    const QPointF origin((size.width() - scaled.width()) * 0.5,
                         (size.height() - scaled.height()) * 0.5);
    painter.drawImage(QRectF(origin, scaled), image);
    return thumb;
}

std::optional<QImage> FrameSourceProvider::fullImage(int index) {
    const auto list = sources();
    if (list.empty())
        return std::nullopt;
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        index = 0;
    return load(list[static_cast<size_t>(index)]);
}

std::optional<FrameSourceProvider::BlurBase> FrameSourceProvider::baseCI(int index) {
    const auto list = sources();
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return std::nullopt;
    return blurBase(list[static_cast<size_t>(index)]);
}

std::optional<FrameSourceProvider::BlurBase> FrameSourceProvider::blurBase(const FrameSource &s) {
    if (auto it = blurBaseCache_.find(s.id); it != blurBaseCache_.end())
        return it->second;
    const auto image = load(s);
    if (!image)
        return std::nullopt;
    BlurBase base;
    base.pointSize = QSizeF(image->width(), image->height()) / image->devicePixelRatio();
    QImage pixels = image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    pixels.setDevicePixelRatio(1);
    const int m = std::max(pixels.width(), pixels.height());
    if (m > blurBaseMaxPixels) {
        base.scale = static_cast<double>(blurBaseMaxPixels) / m;
        pixels =
            pixels.scaled(std::max(1, static_cast<int>(std::lround(pixels.width() * base.scale))),
                          std::max(1, static_cast<int>(std::lround(pixels.height() * base.scale))),
                          Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    base.image = pixels;
    base.extent = QRectF(0, 0, pixels.width(), pixels.height());
    blurBaseCache_[s.id] = base;
    return base;
}

void FrameSourceProvider::setDesktopWallpaper(const QImage &image) {
    desktopWallpaper_ = image;
    fullCache_[desktopId] = image;
    const std::string prefix = std::string(desktopId) + "|";
    for (auto it = thumbCache_.begin(); it != thumbCache_.end();)
        it = it->first.rfind(prefix, 0) == 0 ? thumbCache_.erase(it) : std::next(it);
    blurBaseCache_.erase(desktopId);
}

void FrameSourceProvider::requestDesktopWallpaper(std::function<void()> completion) {
    if (desktopRequesting_)
        return;
    desktopRequesting_ = true;
    Dispatch::background(
        [this, capture = capture_, file = file_, completion = std::move(completion)]() mutable {
            std::optional<QImage> image = capture ? capture() : std::nullopt;
            std::string why;
            if (!image || image->isNull()) {
                image.reset();
                why = "the root window publishes no background pixmap (_XROOTPMAP_ID)";
                if (const auto path = file ? file() : std::nullopt) {
                    image = readWallpaperFile(*path, why);
                } else {
                    why += " and the desktop names no wallpaper file";
                }
            }
            Dispatch::onMain([this, image = std::move(image), why = std::move(why),
                              completion = std::move(completion)] {
                if (image) {
                    wallpaperFailureLogged_ = false;
                    setDesktopWallpaper(*image);
                    if (completion)
                        completion();
                } else if (!wallpaperFailureLogged_) {
                    // Every framing panel asks again: one line per run of failures is enough.
                    DebugLog::log("frames: no wallpaper picture: " + why);
                    wallpaperFailureLogged_ = true;
                }
                desktopRequesting_ = false;
            });
        });
}

} // namespace pictavo
