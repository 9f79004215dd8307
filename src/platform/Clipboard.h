#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <optional>
#include <string_view>

class QMimeData;

// The desktop's clipboard (the CLIPBOARD selection on X11).
namespace pictavo::Clipboard {

inline constexpr const char *pngMimeType = "image/png";
inline constexpr const char *tiffMimeType = "image/tiff";

// Replaces the clipboard's contents with the PNG bytes, offered as "image/png" exactly as given
// (not re-encoded), and the same image as "image/tiff", written when a reader first asks for it.
// Main thread.
void copyPNG(std::string_view png);

// Replaces the clipboard's contents with plain text. Main thread.
void copyText(const QString &text);
// How often the clipboard's contents changed since this process first asked (a copy here or in
// any other application counts). Two equal readings mean nothing was copied in between. Main
// thread.
std::uint64_t changeCount();

// The encoded image that `mime` carries, at most `maxBytes` long: the first of its local file
// URLs that names a regular image file, else its "image/png" data, else other image data as
// PNG. None when it holds no image or only larger ones. The bytes are not decoded: the caller
// decodes them under its own pixel limits.
std::optional<QByteArray> imageBytes(const QMimeData &mime, qint64 maxBytes);
// The same for the clipboard's current contents. Main thread.
std::optional<QByteArray> imageBytes(qint64 maxBytes);

// Whether a drag offers something to drop as a picture: local file URLs, or PNG or TIFF data.
bool offersFilesOrImage(const QMimeData &mime);

} // namespace pictavo::Clipboard
