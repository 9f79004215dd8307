#include "document/payload/PngEncode.h"

#include "platform/DebugLog.h"
#include "platform/PngText.h"

namespace pictavo::PngEncode {

std::optional<QByteArray> encode(const QImage &image, Use use) {
    if (image.isNull())
        return std::nullopt;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull())
        return std::nullopt;
    PngText::ImageOptions options;
    options.compressionLevel = use == Use::transient ? 1 : -1;
    options.upFilterOnly = true;
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        options.pixelsPerMeterX = std::uint32_t(image.dotsPerMeterX());
        options.pixelsPerMeterY = std::uint32_t(image.dotsPerMeterY());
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
