/*
 * Encodes an image to WebP in memory. It checks the dimensions, makes sure the library group is
 * loaded before the first libwebp call, sets up the configuration, and picks an importer that fits
 * the pixel layout, converting the image only when none does. The importer fills libwebp's
 * picture, and the encoder then appends its output to a byte array through a callback. Every
 * failure returns no data and, if the caller asked, a reason.
 */
#include "platform/WebPEncoder.h"

#include "platform/LazyLibrary.h"

#include <webp/encode.h>

namespace pictavo::WebPEncoder {

namespace {

using Importer = int (*)(WebPPicture *, const std::uint8_t *, int);

// Whether every pixel of a 32-bit image with alpha in its top byte (or, for the byte-ordered
// RGBA formats, its last byte) is opaque.
bool allOpaque(const QImage &image, int alphaByte) {
    // Stops at the first pixel that is not opaque, so only a fully opaque image is scanned to the
    // end.
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t *row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (row[x * 4 + alphaByte] != 0xff)
                return false;
    }
    return true;
}

// The importer that reads `image`'s rows as they are, or none when its pixels need a
// converted copy first (premultiplied pixels that are not all opaque, other formats).
Importer importerFor(const QImage &image) {
    // RGB32 and ARGB32 pixels are native 32-bit words, 0xAARRGGBB, which lie in memory as B, G, R,
    // A only on a little-endian machine. The 8888 formats have a fixed byte order and need no such
    // condition.
    constexpr bool little = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    switch (image.format()) {
    case QImage::Format_RGB32:
        // The importers ending in X ignore the fourth byte, so the picture counts as opaque
        // whatever that byte holds.
        return little ? WebPPictureImportBGRX : nullptr;
    case QImage::Format_ARGB32:
        return little ? WebPPictureImportBGRA : nullptr;
    case QImage::Format_ARGB32_Premultiplied:
        // Opaque pixels are the same premultiplied or not.
        return little && allOpaque(image, 3) ? WebPPictureImportBGRX : nullptr;
    case QImage::Format_RGBX8888:
        return WebPPictureImportRGBX;
    case QImage::Format_RGBA8888:
        return WebPPictureImportRGBA;
    case QImage::Format_RGBA8888_Premultiplied:
        return allOpaque(image, 3) ? WebPPictureImportRGBX : nullptr;
    case QImage::Format_RGB888:
        return WebPPictureImportRGB;
    case QImage::Format_BGR888:
        return WebPPictureImportBGR;
    default:
        return nullptr;
    }
}

// The encoder's output callback, which may be called several times with successive pieces.
// Returning 1 lets encoding go on; 0 would abort it.
int appendTo(const std::uint8_t *data, std::size_t size, const WebPPicture *picture) {
    auto *out = static_cast<QByteArray *>(picture->custom_ptr);
    out->append(reinterpret_cast<const char *>(data), qsizetype(size));
    return 1;
}

std::string describe(WebPEncodingError code) {
    switch (code) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
        return "out of memory";
    case VP8_ENC_ERROR_BAD_DIMENSION:
        return "the image's size is not allowed";
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
    case VP8_ENC_ERROR_PARTITION_OVERFLOW:
    case VP8_ENC_ERROR_FILE_TOO_BIG:
        return "the encoded image is too large";
    default:
        return "encoder error " + std::to_string(int(code));
    }
}

} // namespace

std::optional<QByteArray> encode(const QImage &image, std::optional<float> quality,
                                 std::string *error) {
    auto fail = [error](const std::string &why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (image.isNull())
        return fail("the image is empty");
    if (image.width() > WEBP_MAX_DIMENSION || image.height() > WEBP_MAX_DIMENSION)
        return fail("the image is larger than WebP allows (" + std::to_string(WEBP_MAX_DIMENSION) +
                    " pixels a side)");
    if (std::string why; !LazyLibrary::ensure(LazyLibrary::Group::stillformats, &why))
        return fail(why);
    // This tests whether a quality was given, not its value: a quality of 0 is still lossy.
    const bool lossless = !quality;
    WebPConfig config;
    // libwebp's own one-call functions: the default preset, quality 70 when lossless.
    if (!WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, quality.value_or(70.f)))
        return fail("libwebp does not match its headers");
    // Set after the preset, which fills the whole configuration and would overwrite these fields.
    config.lossless = lossless ? 1 : 0;
    config.thread_level = 1;
    // The caller's quality is passed on unclamped, so a value such as 101 is refused here.
    if (!WebPValidateConfig(&config))
        return fail("the quality is out of range");

    Importer import = importerFor(image);
    // Stays null unless a conversion is needed, which is how `pixels` chooses its source below. It
    // is declared at this level so that the converted pixels are still alive during the import.
    QImage straight;
    if (!import) {
        // Straight alpha in the byte order the importer below reads.
        constexpr bool little = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
        straight = image.convertToFormat(little ? QImage::Format_ARGB32 : QImage::Format_RGBA8888);
        if (straight.isNull())
            return fail("the image could not be converted");
        import = little ? WebPPictureImportBGRA : WebPPictureImportRGBA;
    }
    const QImage &pixels = straight.isNull() ? image : straight;

    WebPPicture picture;
    if (!WebPPictureInit(&picture))
        return fail("libwebp does not match its headers");
    // Must be set before the import, as must the size: it decides whether the importer stores
    // ARGB, which lossless coding needs, or converts to YUV for lossy coding.
    picture.use_argb = lossless ? 1 : 0;
    picture.width = pixels.width();
    picture.height = pixels.height();
    QByteArray out;
    picture.writer = appendTo;
    picture.custom_ptr = &out;
    // The stride is passed because rows may be padded: an RGB888 row 5 pixels wide holds 15 bytes
    // but usually takes 16. A failed import skips the encoder.
    const bool ok = import(&picture, pixels.constBits(), int(pixels.bytesPerLine())) &&
                    WebPEncode(&config, &picture);
    // Taken out before the picture is freed, which happens on success and failure alike.
    const WebPEncodingError code = picture.error_code;
    WebPPictureFree(&picture);
    if (!ok || out.isEmpty())
        return fail(describe(code));
    return out;
}

} // namespace pictavo::WebPEncoder
