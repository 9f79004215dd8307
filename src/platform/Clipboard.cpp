#include "platform/Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QUrl>

namespace pictavo::Clipboard {

namespace {

std::uint64_t clipboardChanges = 0;

// Counts every change from the first call on: X11 tells the owner-changed event to every client.
void watchClipboard() {
    static bool watching = false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (watching || !clipboard)
        return;
    watching = true;
    QObject::connect(clipboard, &QClipboard::dataChanged, [] { ++clipboardChanges; });
}

// The file's bytes when it is a regular file of at most `maxBytes` whose content is an image.
// A FIFO or a device is never opened: reading one could block or never end.
std::optional<QByteArray> regularImageFileBytes(const QString &path, qint64 maxBytes) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > maxBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes || file.error() != QFileDevice::NoError)
        return std::nullopt;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (QImageReader::imageFormat(&buffer).isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace

void copyPNG(std::string_view png) {
    watchClipboard();
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    auto *mime = new QMimeData;
    const QByteArray bytes(png.data(), static_cast<qsizetype>(png.size()));
    mime->setData(QString::fromLatin1(pngMimeType), bytes);
    // Applications that paste only TIFF get the same pixels; without Qt's TIFF writer (the
    // image-formats plugins) the PNG is offered alone.
    QImage image;
    if (image.loadFromData(bytes, "PNG")) {
        QByteArray tiff;
        QBuffer buffer(&tiff);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "tiff");
        if (writer.write(image))
            mime->setData(QString::fromLatin1(tiffMimeType), tiff);
    }
    clipboard->setMimeData(mime, QClipboard::Clipboard); // the clipboard owns it now
}

void copyText(const QString &text) {
    watchClipboard();
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}

std::uint64_t changeCount() {
    watchClipboard();
    return clipboardChanges;
}

std::optional<QByteArray> imageBytes(const QMimeData &mime, qint64 maxBytes) {
    if (mime.hasUrls()) {
        for (const QUrl &url : mime.urls()) {
            if (!url.isLocalFile())
                continue;
            if (auto bytes = regularImageFileBytes(url.toLocalFile(), maxBytes))
                return bytes;
        }
    }
    const QString png = QString::fromLatin1(pngMimeType);
    if (mime.hasFormat(png)) {
        QByteArray bytes = mime.data(png);
        if (!bytes.isEmpty() && bytes.size() <= maxBytes)
            return bytes;
    }
    for (const QString &format : mime.formats()) {
        if (!format.startsWith(QLatin1String("image/")) || format == png)
            continue;
        QByteArray bytes = mime.data(format);
        if (!bytes.isEmpty() && bytes.size() <= maxBytes) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            if (!QImageReader::imageFormat(&buffer).isEmpty())
                return bytes;
        }
    }
    if (!mime.hasImage())
        return std::nullopt;
    // An image this process offered itself arrives decoded. Pixels are not encoded when they
    // take more than four times the byte limit: PNG rarely packs them tighter, and encoding
    // that much only to refuse it would stall the window.
    const QImage image = qvariant_cast<QImage>(mime.imageData());
    if (image.isNull() || qint64(image.sizeInBytes()) > maxBytes * 4)
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(image) || bytes.size() > maxBytes)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> imageBytes(qint64 maxBytes) {
    watchClipboard();
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *mime = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    return mime ? imageBytes(*mime, maxBytes) : std::nullopt;
}

bool offersFilesOrImage(const QMimeData &mime) {
    if (mime.hasUrls()) {
        for (const QUrl &url : mime.urls())
            if (url.isLocalFile())
                return true;
        return false;
    }
    return mime.hasFormat(QString::fromLatin1(pngMimeType)) ||
           mime.hasFormat(QStringLiteral("image/tiff"));
}

} // namespace pictavo::Clipboard
