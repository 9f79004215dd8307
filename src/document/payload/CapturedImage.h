#pragma once

#include "document/payload/EditablePayload.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSizeF>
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

    // A readable image file, with the document an editable PNG carries. The point size follows
    // the file's resolution (a 144-dpi file loads at half its pixel size). None, after one
    // diagnostic line, when the file cannot be read or decoded or claims too many pixels.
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

} // namespace pictavo
