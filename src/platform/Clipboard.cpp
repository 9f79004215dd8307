#include "platform/Clipboard.h"

#include "platform/PngText.h"
#include "platform/WaylandSelection.h"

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
#include <functional>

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

// PNG bytes offered as they are, and as TIFF for applications that paste only TIFF. The TIFF is
// made when a reader first asks for it: decoding a large PNG and writing its TIFF took several
// times longer than the copy itself, for a format few readers want. TIFF is offered only for
// bytes that carry a PNG header and where Qt has a TIFF writer (the image-formats plugins).
class PngMimeData : public QMimeData {
public:
    explicit PngMimeData(QByteArray png)
        : png_(std::move(png)),
          offersTiff_(
              PngText::dimensions(std::string_view(png_.constData(), std::size_t(png_.size()))) &&
              QImageWriter::supportedImageFormats().contains("tiff")) {}

    bool hasFormat(const QString &mimeType) const override { return formats().contains(mimeType); }

    QStringList formats() const override {
        QStringList out{QString::fromLatin1(pngMimeType)};
        if (offersTiff_)
            out << QString::fromLatin1(tiffMimeType);
        return out;
    }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType) const override {
        if (mimeType == QLatin1String(pngMimeType))
            return png_;
        if (mimeType == QLatin1String(tiffMimeType) && offersTiff_)
            return tiff();
        return {};
    }

private:
    const QByteArray &tiff() const {
        if (!tiffMade_) {
            tiffMade_ = true;
            QImage image;
            if (image.loadFromData(png_, "PNG")) {
                QBuffer buffer(&tiff_);
                buffer.open(QIODevice::WriteOnly);
                if (!QImageWriter(&buffer, "tiff").write(image))
                    tiff_.clear();
            }
        }
        return tiff_;
    }

    QByteArray png_;
    bool offersTiff_;
    mutable bool tiffMade_ = false;
    mutable QByteArray tiff_;
};

} // namespace

namespace {

void copyPNGThroughQt(QByteArray png) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->setMimeData(new PngMimeData(std::move(png)), QClipboard::Clipboard); // owns it now
}

void copyTextThroughQt(const QString &text) {
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}

// On a Wayland desktop the copy goes through wl-copy where it is installed (see
// WaylandSelection.h), and through Qt when it cannot take it.
bool offerOnWayland(const QByteArray &bytes, const QString &mimeType,
                    std::function<void()> fallback) {
    const QString copier = WaylandSelection::program();
    if (copier.isEmpty())
        return false;
    WaylandSelection::offer(copier, bytes, mimeType, [fallback = std::move(fallback)](bool taken) {
        if (taken)
            ++clipboardChanges;
        else
            fallback();
    });
    return true;
}

} // namespace

void copyPNG(std::string_view png) {
    watchClipboard();
    QByteArray bytes(png.data(), static_cast<qsizetype>(png.size()));
    if (offerOnWayland(bytes, QLatin1String(pngMimeType), [bytes] { copyPNGThroughQt(bytes); }))
        return;
    copyPNGThroughQt(std::move(bytes));
}

void copyText(const QString &text) {
    watchClipboard();
    if (offerOnWayland(text.toUtf8(), QStringLiteral("text/plain;charset=utf-8"),
                       [text] { copyTextThroughQt(text); }))
        return;
    copyTextThroughQt(text);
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
