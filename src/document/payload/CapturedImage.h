#pragma once

#include "document/payload/EditablePayload.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace pictavo {

// The value every capture yields and every editor opens: the pixels, the size in points at which
// they are laid out (a 2x capture has twice as many pixels as points), and what a loaded file
// brought with it. Copies share the pixels (QImage is implicitly shared).
struct CapturedImage {
    QImage cgImage;
    QSizeF pointSize;
    std::optional<EditablePayload> editable;
    std::optional<std::filesystem::path> sourceURL;
    bool isBlankCanvas = false;

    CapturedImage(QImage cgImage, QSizeF pointSize, std::optional<EditablePayload> editable,
                  std::optional<std::filesystem::path> sourceURL, bool isBlankCanvas);
    // Pixels laid out at `pointSize`, with nothing loaded alongside.
    CapturedImage(QImage cgImage, QSizeF pointSize, bool isBlankCanvas = false);

    // The largest image file read from a path: far above any screenshot, yet a file read whole
    // stays well inside the memory of a small machine.
    static constexpr std::int64_t maxFileBytes = 256ll * 1024 * 1024;

    // Why a file did not open, most specific first.
    enum class LoadFailure { notRegularFile, fileTooLarge, unreadable, tooManyPixels, notAnImage };
    struct Loaded;
    // The one reader of image files from a user path (editor, status menu, command line,
    // control commands, library): a regular file of at most maxFileBytes, decoded within the
    // capture pixel limit. Blocking: callers on the main thread hand it to a worker.
    static Loaded open(const std::filesystem::path &url);
    // The failure's text for the user, in the interface language.
    static QString failureMessage(LoadFailure failure);

    // A readable image file, with the document an editable PNG carries. The point size follows
    // the file's resolution (a 144-dpi file loads at half its pixel size). None, after one
    // diagnostic line, when `open` fails.
    static std::optional<CapturedImage> load(const std::filesystem::path &url);
    // Image bytes (in practice PNG) with their embedded document; none when not decodable.
    static std::optional<CapturedImage> fromPNGData(const QByteArray &bytes);
    // An opaque fill of the colour's RGB (its alpha is ignored), one pixel per point but at
    // least 2 x 2 pixels; `pointSize` is `size` as asked. An invalid colour fills black.
    static CapturedImage solidColor(const QColor &color, QSizeF size);
    // The image on the clipboard; none when it holds none. Main thread.
    static std::optional<CapturedImage> fromPasteboard();

    // The file bytes: JPEG (quality 90) for "jpg" and "jpeg" in any letter case, PNG for every
    // other word. Both record pixels per point as their resolution (72 dpi at 1x, 144 at 2x).
    // None when encoding fails.
    std::optional<QByteArray> data(std::string_view format) const;

    // Pixels per point across, as the capture's own export density (at least 1, whole).
    int pixelDensity() const;
};

// The outcome of CapturedImage::open: the capture, or why there is none.
struct CapturedImage::Loaded {
    std::optional<CapturedImage> capture;
    LoadFailure failure = LoadFailure::unreadable; // meaningful only without a capture
};

} // namespace pictavo
