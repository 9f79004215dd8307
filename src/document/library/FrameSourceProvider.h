#pragma once

#include "document/library/FrameSource.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// Lists the background sources (the wallpaper first, then the user's pictures) and hands out
// full images, thumbnails and pre-scaled bases for blurring, with caches that live as long as
// the process. Indexes are positions in `sources()`, which is what documents store. Every
// picture file is read within `BackdropFileRead`'s limits. Main thread only.
class FrameSourceProvider {
public:
    static constexpr const char *desktopId = "desktop";
    static constexpr int blurBaseMaxPixels = 1400;

    // A picture scaled down for blurring: `scale` was applied to its pixels, `extent` is the
    // scaled image's rectangle in pixels, `pointSize` the original's size in points.
    struct BlurBase {
        QImage image;
        double scale = 1;
        QRectF extent;
        QSizeF pointSize;
    };

    // Ways to find the wallpaper, tried in order: a picture of it (the root window's
    // background), then the picture file the desktop environment names. Both run off the main
    // thread and answer nothing when they find nothing.
    using WallpaperCapture = std::function<std::optional<QImage>()>;
    using WallpaperFile = std::function<std::optional<std::filesystem::path>()>;

    static FrameSourceProvider &shared();
    FrameSourceProvider(WallpaperCapture capture, WallpaperFile file);

    std::vector<FrameSource> sources() const;
    std::optional<QImage> thumbnail(const FrameSource &source, QSizeF size);
    // An index outside the list gives the wallpaper.
    std::optional<QImage> fullImage(int index);
    // An index outside the list gives nothing.
    std::optional<BlurBase> baseCI(int index);
    static QImage aspectFillThumb(const QImage &image, QSizeF size);

    // Starts finding the wallpaper; `completion` runs on the main thread once it was found.
    // While a request runs, further requests are ignored and their completions never run.
    void requestDesktopWallpaper(std::function<void()> completion);
    bool desktopRequesting() const { return desktopRequesting_; }
    const std::optional<QImage> &desktopWallpaper() const { return desktopWallpaper_; }

    std::optional<QImage> load(const FrameSource &source);
    std::optional<BlurBase> blurBase(const FrameSource &source);
    // Replaces the wallpaper and forgets its thumbnails and blur base; user images keep theirs.
    void setDesktopWallpaper(const QImage &image);

private:
    WallpaperCapture capture_;
    WallpaperFile file_;
    std::map<std::string, QImage> fullCache_;
    std::map<std::string, QImage> thumbCache_;
    std::map<std::string, BlurBase> blurBaseCache_;
    std::optional<QImage> desktopWallpaper_;
    bool desktopRequesting_ = false;
    // The last request found nothing and said so in the diagnostic log.
    bool wallpaperFailureLogged_ = false;
};

} // namespace pictavo
