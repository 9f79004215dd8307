/*
 * Builds CapturedImage values from files, raw bytes, the clipboard or a plain colour, and encodes
 * them back to PNG or JPEG. File, byte and clipboard-PNG input runs through one path: decode tries
 * the fast PNG decoder, falls back to Qt's reader, then divides the pixel size by the resolution
 * that pixelsPerPoint finds to get the point size. Files and raw bytes are then searched a second
 * time for an embedded document. tooManyPixels applies one pixel limit to images read by Qt, solid
 * fills and clipboard images. On the way out, data turns the point size back into a density, so a
 * reload lays the image out at the same scale.
 */
#include "document/payload/CapturedImage.h"

#include "document/payload/PNGSidecar.h"
#include "document/payload/PngEncode.h"
#include "foundation/Localization.h"
#include "platform/DebugLog.h"
#include "platform/ImageSignature.h"
#include "platform/PngChunks.h"
#include "platform/PngPlainDecode.h"
#include "platform/PngText.h"
#include "platform/UserFileRead.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pictavo {

namespace {

constexpr double kMetersPerInch = 0.0254;
constexpr double kPointsPerInch = 72;

// Zero in either direction counts as too many, so null images are refused here too. The product is
// formed only after both sides have passed maxDimension, which keeps the multiplication from
// seeing huge values. A negative int passed in becomes an enormous unsigned number and is refused
// by the same comparison.
bool tooManyPixels(std::uint64_t width, std::uint64_t height) {
    return width == 0 || height == 0 || width > PngText::maxDimension ||
           height > PngText::maxDimension || width * height > PngText::maxPixels;
}

// Needs at least four bytes. The cast to unsigned char keeps bytes from 0x80 up from being
// sign-extended into the higher ones. Example: 00 00 16 25 gives 5669.
std::uint32_t bigEndian32(std::string_view s) {
    auto b = [&](int i) { return std::uint32_t(static_cast<unsigned char>(s[i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// Pixels per point, x and y, as the file records its resolution; none when it records none.
// A resolution is a ratio stored in whole units (pixels per metre, dots per inch), so a 2x file
// reads as 1.9999: the ratio is rounded to thousandths, which gives back the written point size.
std::optional<std::pair<double, double>> pixelsPerPoint(const QByteArray &bytes) {
    const std::string_view s(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::optional<std::pair<double, double>> dpi;
    if (PngText::hasPngSignature(s)) {
        if (auto chunks = pngchunks::walk(s)) {
            for (const auto &c : *chunks) {
                // A PNG's pHYs chunk has to come before its image data, so the search can end at
                // the first IDAT.
                if (c.type == "IDAT")
                    break;
                // Unit 1 means pixels per metre. With any other unit the chunk gives only an
                // aspect ratio, which says nothing about points. Example: 5669 per metre is 143.99
                // dpi, a ratio of 1.9999, rounded to 2.
                if (c.type == "pHYs" && c.data.size() == 9 && c.data[8] == 1) {
                    dpi = {{bigEndian32(c.data.substr(0, 4)) * kMetersPerInch,
                            bigEndian32(c.data.substr(4, 4)) * kMetersPerInch}};
                    break;
                }
            }
        }
    } else if (s.size() >= 18 && s.substr(0, 4) == std::string_view("\xFF\xD8\xFF\xE0", 4) &&
               s.substr(6, 5) == std::string_view("JFIF\0", 5)) {
        auto u16 = [&](std::size_t i) {
            return double(static_cast<unsigned char>(s[i]) << 8 |
                          static_cast<unsigned char>(s[i + 1]));
        };
        const int units = static_cast<unsigned char>(s[13]);
        // JFIF unit 1 is dots per inch and unit 2 dots per centimetre, hence 2.54. Other units
        // carry just an aspect ratio, and factor 0 leaves the density unset.
        const double factor = units == 1 ? 1.0 : units == 2 ? 2.54 : 0.0;
        if (factor > 0)
            dpi = {{u16(14) * factor, u16(16) * factor}};
    }
    if (!dpi || dpi->first <= 0 || dpi->second <= 0)
        return std::nullopt;
    auto ratio = [](double d) { return std::round(d / kPointsPerInch * 1000) / 1000; };
    const double rx = ratio(dpi->first), ry = ratio(dpi->second);
    // Rounding can turn a tiny positive density into 0: one pixel per metre is 0.0254 dpi, a ratio
    // of 0.00035. Callers divide by these values, so zero must not get out.
    if (rx <= 0 || ry <= 0)
        return std::nullopt;
    return {{rx, ry}};
}

// An image with its layout size in points, which equals the pixel size when the bytes record no
// usable resolution.
struct Decoded {
    QImage image;
    QSizeF pointSize;
};

// Through Qt's reader: every format it reads, and the PNG files the fast decoder leaves to it.
std::optional<QImage> readerDecode(const QByteArray &bytes, std::string *why) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    ImageSignature::pinFormat(reader, bytes);
    if (!reader.canRead()) {
        *why = "not an image";
        return std::nullopt;
    }
    const QSize claimed = reader.size();
    // The header's size is checked before read, so an oversized image costs no pixel memory. The
    // "image claims" wording is matched by open to choose its failure; change both together.
    if (claimed.isValid() && tooManyPixels(claimed.width(), claimed.height())) {
        *why = "image claims " + std::to_string(claimed.width()) + "x" +
               std::to_string(claimed.height()) + " pixels";
        return std::nullopt;
    }
    // Formats that do not tell their size up front are held to the largest accepted image at
    // 8 bytes a pixel.
    reader.setAllocationLimit(static_cast<int>(PngText::maxPixels * 8 / (1024 * 1024) + 1));
    QImage image;
    // The size is tested again on the decoded image, because some formats report no valid size
    // beforehand.
    if (!reader.read(&image) || image.isNull() || tooManyPixels(image.width(), image.height())) {
        *why = "decode failed";
        return std::nullopt;
    }
    return image;
}

// The first image of the bytes, refused before any pixel is decoded when it claims more pixels
// than a document may hold (the same limits as an editable document's base image).
std::optional<Decoded> decode(const QByteArray &bytes, std::string *why) {
    // A refusal by the fast decoder is not final. Qt's reader gets the same bytes and, if it fails
    // too, fills in `why`; on success `why` is left untouched.
    std::optional<QImage> decoded = PngPlainDecode::decode(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
        PngText::maxDimension, PngText::maxPixels);
    if (!decoded)
        decoded = readerDecode(bytes, why);
    if (!decoded)
        return std::nullopt;
    QImage &image = *decoded;
    QSizeF points(image.width(), image.height());
    // Example: 2880 x 1800 pixels at 144 dpi give a ratio of 2 and so 1440 x 900 points. The two
    // axes are scaled separately, since a file may record different densities.
    if (auto ratio = pixelsPerPoint(bytes))
        points = QSizeF(image.width() / ratio->first, image.height() / ratio->second);
    return Decoded{std::move(image), points};
}

// Embedded document and blank-canvas flag of the bytes.
std::pair<std::optional<EditablePayload>, bool> document(const QByteArray &bytes) {
    auto payload = PNGSidecar::extract(bytes);
    // Read before the payload is moved into the result; afterwards the flag would come from a
    // moved-from object. Bytes without a document count as not blank.
    const bool blank = payload && payload->isBlankCanvas;
    return {std::move(payload), blank};
}

} // namespace

CapturedImage::CapturedImage(QImage cgImage, QSizeF pointSize,
                             std::optional<EditablePayload> editable,
                             std::optional<std::filesystem::path> sourceURL, bool isBlankCanvas)
    : cgImage(std::move(cgImage)), pointSize(pointSize), editable(std::move(editable)),
      sourceURL(std::move(sourceURL)), isBlankCanvas(isBlankCanvas) {}

CapturedImage::CapturedImage(QImage cgImage, QSizeF pointSize, bool isBlankCanvas)
    : CapturedImage(std::move(cgImage), pointSize, std::nullopt, std::nullopt, isBlankCanvas) {}

CapturedImage::Loaded CapturedImage::open(const std::filesystem::path &url) {
    const std::string ext = url.extension().string();
    // The extension without its dot, for the log lines, which put the dot back. They name the kind
    // of file and the reason, not the path.
    const std::string kind = ext.empty() ? ext : ext.substr(1);
    Loaded out;
    UserFileRead::Result file = UserFileRead::read(url, maxFileBytes);
    if (!file.bytes) {
        switch (file.failure) {
        case UserFileRead::Failure::notRegularFile:
            out.failure = LoadFailure::notRegularFile;
            DebugLog::log("import: not a regular file ." + kind);
            break;
        case UserFileRead::Failure::tooLarge:
            out.failure = LoadFailure::fileTooLarge;
            DebugLog::log("import: file above " + std::to_string(maxFileBytes) + " bytes ." + kind);
            break;
        case UserFileRead::Failure::unreadable:
            out.failure = LoadFailure::unreadable;
            DebugLog::log("import: unreadable ." + kind);
            break;
        }
        return out;
    }
    std::string why;
    std::optional<Decoded> decoded = decode(*file.bytes, &why);
    if (!decoded) {
        // Only readerDecode's refusal of a claimed size starts with this prefix; every other
        // decode failure is reported as notAnImage.
        out.failure = why.rfind("image claims", 0) == 0 ? LoadFailure::tooManyPixels
                                                        : LoadFailure::notAnImage;
        DebugLog::log("import: decode failed ." + kind);
        return out;
    }
    auto [payload, blank] = document(*file.bytes);
    out.capture.emplace(std::move(decoded->image), decoded->pointSize, std::move(payload), url,
                        blank);
    return out;
}

QString CapturedImage::failureMessage(LoadFailure failure) {
    switch (failure) {
    case LoadFailure::notRegularFile:
        return LE("通常のファイルではないため開けません");
    case LoadFailure::fileTooLarge:
        return LE("ファイルが大きすぎるため開けません");
    case LoadFailure::unreadable:
        return LE("ファイルを読み取れませんでした");
    case LoadFailure::tooManyPixels:
        return LE("画像が大きすぎるため開けません");
    // Leaves the switch for the general message below, which also serves as the return for a value
    // outside the enumerators.
    case LoadFailure::notAnImage:
        break;
    }
    return LE("画像を読み込めませんでした");
}

std::optional<CapturedImage> CapturedImage::load(const std::filesystem::path &url) {
    return open(url).capture;
}

std::optional<CapturedImage> CapturedImage::fromPNGData(const QByteArray &bytes) {
    std::string why;
    auto decoded = decode(bytes, &why);
    if (!decoded)
        return std::nullopt;
    auto [payload, blank] = document(bytes);
    return CapturedImage(std::move(decoded->image), decoded->pointSize, std::move(payload),
                         std::nullopt, blank);
}

CapturedImage CapturedImage::solidColor(const QColor &color, QSizeF size) {
    // Fractions are cut off: 100.7 points become 100 pixels, while 1.5, negative, NaN and infinite
    // sizes become 2. Sizes past the limit are capped at maxDimension + 1, which still fails
    // tooManyPixels yet avoids converting a double too large for the integer type.
    auto pixels = [](double points) {
        if (!std::isfinite(points) || points < 2)
            return std::uint64_t(2);
        return points >= double(PngText::maxDimension) + 1
                   ? std::uint64_t(PngText::maxDimension) + 1
                   : std::uint64_t(points);
    };
    const std::uint64_t w = pixels(size.width()), h = pixels(size.height());
    QImage image;
    if (!tooManyPixels(w, h)) {
        image = QImage(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
        if (!image.isNull()) {
            const QColor rgb = color.isValid() ? color.toRgb() : QColor(Qt::black);
            image.fill(QColor(rgb.red(), rgb.green(), rgb.blue()));
        }
    }
    // A size beyond what can be allocated leaves an empty image, as a failed bitmap would.
    return CapturedImage(std::move(image), size, std::nullopt, std::nullopt, false);
}

std::optional<CapturedImage> CapturedImage::fromPasteboard() {
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard owns this object, so it is used within this call and not kept.
    const QMimeData *mime = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!mime)
        return std::nullopt;
    // PNG bytes first: they go through the size check and keep their resolution.
    if (mime->hasFormat(QStringLiteral("image/png"))) {
        std::string why;
        // When these bytes do not decode, control falls through to the image the clipboard offers
        // in converted form. A document embedded in the PNG is not looked up here.
        if (auto decoded = decode(mime->data(QStringLiteral("image/png")), &why))
            return CapturedImage(std::move(decoded->image), decoded->pointSize, std::nullopt,
                                 std::nullopt, false);
    }
    if (!mime->hasImage())
        return std::nullopt;
    QImage image = qvariant_cast<QImage>(mime->imageData());
    if (image.isNull() || tooManyPixels(image.width(), image.height()))
        return std::nullopt;
    // A converted image is taken at one pixel per point, whatever density it carries.
    const QSizeF points(image.width(), image.height());
    return CapturedImage(std::move(image), points, std::nullopt, std::nullopt, false);
}

std::optional<QByteArray> CapturedImage::data(std::string_view format) const {
    if (cgImage.isNull())
        return std::nullopt;
    const QString word = QString::fromUtf8(format.data(), qsizetype(format.size())).toLower();
    const bool jpeg = word == QLatin1String("jpg") || word == QLatin1String("jpeg");
    // The image's own density stands in when the point size is zero, negative or not finite and
    // cannot be divided by.
    QSize perMeter(cgImage.dotsPerMeterX(), cgImage.dotsPerMeterY());
    if (pointSize.width() > 0 && pointSize.height() > 0 && std::isfinite(pointSize.width()) &&
        std::isfinite(pointSize.height())) {
        // About 2834.65 points per metre. A 200-pixel image laid out at 100 points gets 5669,
        // which pixelsPerPoint reads back as exactly 2.
        const double pointsPerMeter = kPointsPerInch / kMetersPerInch;
        perMeter = QSize(int(std::lround(pointsPerMeter * cgImage.width() / pointSize.width())),
                         int(std::lround(pointsPerMeter * cgImage.height() / pointSize.height())));
    }
    // The PNG takes the density as it is written: the capture's pixels are not copied for it.
    if (!jpeg)
        return PngEncode::encode(cgImage, PngEncode::Use::kept, perMeter);
    // Shares pixels with cgImage until the density is set, which detaches this copy and leaves the
    // capture unchanged.
    QImage out = cgImage;
    out.setDotsPerMeterX(perMeter.width());
    out.setDotsPerMeterY(perMeter.height());
    if (out.hasAlphaChannel()) {
        // JPEG has no alpha: composite over white rather than let transparent pixels go black.
        QImage flat(out.size(), QImage::Format_RGB32);
        // A new QImage does not inherit the density, so without these two lines a flattened JPEG
        // would lose its resolution.
        flat.setDotsPerMeterX(out.dotsPerMeterX());
        flat.setDotsPerMeterY(out.dotsPerMeterY());
        flat.fill(Qt::white);
        // The temporary painter is destroyed at the end of this statement, so painting has
        // finished before `flat` is assigned.
        QPainter(&flat).drawImage(0, 0, out);
        out = flat;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    if (!writer.write(out) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

int CapturedImage::pixelDensity() const {
    // The floor of 1 keeps a zero or negative width out of the division.
    const double points = std::max(pointSize.width(), 1.0);
    const double ratio = double(cgImage.width()) / points;
    // A NaN width passes through std::max and ends here, before the conversion to int. A null
    // image has ratio 0, which the clamp raises to 1.
    if (!std::isfinite(ratio))
        return 1;
    // std::round rounds half away from zero: 1.5 pixels per point export at 2.
    return int(std::clamp(std::round(ratio), 1.0, 64.0));
}

} // namespace pictavo
