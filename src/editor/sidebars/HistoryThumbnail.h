#pragma once

#include <QImage>
#include <QSize>
#include <filesystem>
#include <optional>

namespace pictavo {

// A library file's thumbnail and the pixel size the sidebar reports for it: the file's image
// size for pictures, the thumbnail's own size for movies and video projects.
struct HistoryThumbnail {
    QImage image;
    QSize pixelSize;
};

// The library sidebar's thumbnails: a picture decoded small within the capture pixel limit
// (animated GIFs get a play badge), a movie or video project from its poster sidecar or else
// the frame at 0.2 s (always with a play badge). Pure of the user interface and safe on any
// thread; each call reads only its own file.
namespace HistoryThumbnails {

// The largest thumbnail side the sidebar asks for.
inline constexpr int sidebarMaxPixel = 240;

// None for an unreadable, empty, truncated or oversized file.
std::optional<HistoryThumbnail> decodeHistoryThumbnail(const std::filesystem::path &file,
                                                       int maxPixel);
// The poster ".<name>.pvposter.png" beside the file, scaled to maxPixel; else the movie's
// frame at 0.2 s. None when neither reads.
std::optional<HistoryThumbnail> videoHistoryThumbnail(const std::filesystem::path &file,
                                                      int maxPixel);

// The bitmap a downscale to `height` at `aspect` (width ÷ height) makes: the aspect never
// narrower than 0.05, the width never below 2 pixels.
QSize downscaleSize(double height, double aspect);
// The image redrawn at downscaleSize; the input when no bitmap can be made.
QImage downscaleThumb(const QImage &image, double height, double aspect);
// The image with a play badge: a dark disc of 0.32 × the shorter side, a white triangle on it.
QImage withPlayBadge(const QImage &image);

} // namespace HistoryThumbnails
} // namespace pictavo
