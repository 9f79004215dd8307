/*
 * Turns a QImage into PNG bytes by converting it to RGBA8888 and passing the rows, density and
 * compression level to PngText. The two-argument form takes the density from the image and
 * forwards to the other, where failures end as an empty optional.
 */
#include "document/payload/PngEncode.h"

#include "platform/DebugLog.h"
#include "platform/PngText.h"

namespace pictavo::PngEncode {

std::optional<QByteArray> encode(const QImage &image, Use use) {
    return encode(image, use, QSize(image.dotsPerMeterX(), image.dotsPerMeterY()));
}

std::optional<QByteArray> encode(const QImage &image, Use use, QSize pixelsPerMeter) {
    if (image.isNull())
        return std::nullopt;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull())
        return std::nullopt;
    PngText::ImageOptions options;
    options.compressionLevel = use == Use::transient ? 1 : -1;
    options.upFilterOnly = true;
    // Both densities must be positive: the casts would turn a negative one into a huge unsigned
    // number, and with either missing the options keep their defaults.
    if (pixelsPerMeter.width() > 0 && pixelsPerMeter.height() > 0) {
        options.pixelsPerMeterX = std::uint32_t(pixelsPerMeter.width());
        options.pixelsPerMeterY = std::uint32_t(pixelsPerMeter.height());
    }
    std::string error;
    const std::optional<std::string> png = PngText::encodeRgba(
        rgba.constBits(), std::uint32_t(rgba.width()), std::uint32_t(rgba.height()),
        std::size_t(rgba.bytesPerLine()), {}, &error, PngText::TextForm::compressed, options);
    if (!png) {
        DebugLog::log("png: encoding " + std::to_string(image.width()) + "x" +
                      std::to_string(image.height()) + " failed: " + error);
        return std::nullopt;
    }
    return QByteArray(png->data(), qsizetype(png->size()));
}

} // namespace pictavo::PngEncode
