#include "document/payload/PNGSidecar.h"

#include "document/payload/EditablePayload.h"
#include "document/payload/PNGSidecarJson.h"
#include "document/payload/SidecarError.h"
#include "foundation/Base64.h"
#include "foundation/DecodeError.h"
#include "platform/DebugLog.h"
#include "platform/ImageSignature.h"
#include "platform/PngChunks.h"
#include "platform/PngPlainDecode.h"
#include "platform/PngText.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace pictavo::PNGSidecar {

namespace {

using Reason = SidecarError::Reason;

std::string_view view(const QByteArray &bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

bool tooLarge(std::uint64_t width, std::uint64_t height) {
    return width > PngText::maxDimension || height > PngText::maxDimension ||
           width * height > PngText::maxPixels;
}

std::string sizeText(std::uint64_t width, std::uint64_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// The text of the Description entry, refused when the document would not read back.
sidecarjson::DescriptionText descriptionText(const EditablePayload &payload) {
    if (auto problem = payload.storageProblem())
        throw SidecarError(Reason::payloadNotWritable, *problem);
    sidecarjson::DescriptionText text(payload);
    // Our own reader refuses larger text entries: such a file would reopen as a plain image.
    if (text.size() > PngText::maxTextBytes)
        throw SidecarError(Reason::documentTooLarge,
                           "document text of " + std::to_string(text.size()) + " bytes");
    return text;
}

// The PNG's own chunks with the Description inserted ahead of the image data; earlier
// Description entries and animation frames are left out, so the result is the first image.
QByteArray splice(const std::vector<pngchunks::Chunk> &chunks,
                  const sidecarjson::DescriptionText &text) {
    std::string textChunk(keyword);
    textChunk.push_back('\0');
    textChunk.append(text.whole());
    std::size_t total = 8 + 12 + textChunk.size();
    for (const auto &c : chunks)
        total += c.whole.size();
    std::string out;
    out.reserve(total);
    out.append("\x89PNG\r\n\x1a\n", 8);
    bool inserted = false;
    for (const auto &c : chunks) {
        if (pngchunks::isAnimationChunk(c) || pngchunks::textKeyword(c) == keyword)
            continue;
        if (!inserted && c.type == "IDAT") {
            pngchunks::append(out, "tEXt", textChunk);
            inserted = true;
        }
        out.append(c.whole);
    }
    return QByteArray::fromStdString(out);
}

// The first image of `bytes` in any format the image readers know, refused before decoding
// when it claims too many pixels; `whyUnreadable` and `whyTooLarge` say why it was refused.
QImage decodeFirstImage(const QByteArray &bytes, Reason whyUnreadable, Reason whyTooLarge) {
    if (std::optional<QImage> plain =
            PngPlainDecode::decode(view(bytes), PngText::maxDimension, PngText::maxPixels))
        return std::move(*plain);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    ImageSignature::pinFormat(reader, bytes);
    reader.setAutoTransform(false);
    if (!reader.canRead())
        throw SidecarError(whyUnreadable, "no image reader recognises the bytes");
    const QSize claimed = reader.size();
    if (claimed.isValid() && tooLarge(claimed.width(), claimed.height()))
        throw SidecarError(whyTooLarge,
                           "image claims " + sizeText(claimed.width(), claimed.height()));
    // Room for the largest accepted image at 8 bytes a pixel (16-bit RGBA); formats that do not
    // tell their size up front are held to it as well.
    reader.setAllocationLimit(static_cast<int>(PngText::maxPixels * 8 / (1024 * 1024) + 1));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw SidecarError(whyUnreadable,
                           "image not decodable: " + reader.errorString().toStdString());
    if (tooLarge(image.width(), image.height()))
        throw SidecarError(whyTooLarge, "image has " + sizeText(image.width(), image.height()));
    return image;
}

// `image` as an 8-bit RGBA PNG whose Description is `text`, in one pass.
QByteArray encodeImage(const QImage &image, const sidecarjson::DescriptionText &text) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull())
        throw SidecarError(Reason::encodingFailed, "image conversion failed");
    const PngText::TextWriter entry{keyword, text.size(),
                                    [&](const PngText::TextSink &sink) { text.write(sink); }};
    QByteArray png;
    std::string error;
    if (!PngText::encodeRgba(png, rgba.constBits(), static_cast<std::uint32_t>(rgba.width()),
                             static_cast<std::uint32_t>(rgba.height()),
                             static_cast<std::size_t>(rgba.bytesPerLine()), entry, &error))
        throw SidecarError(Reason::encodingFailed, error);
    return png;
}

} // namespace

QByteArray embedOrThrow(const EditablePayload &payload, const QByteArray &image) {
    const std::string_view bytes = view(image);
    if (PngText::hasPngSignature(bytes)) {
        if (const auto dims = PngText::dimensions(bytes)) {
            // The format has no empty images, and the reader refuses a file claiming one.
            if (dims->first == 0 || dims->second == 0)
                throw SidecarError(Reason::notAnImage,
                                   "PNG claims " + sizeText(dims->first, dims->second));
            if (tooLarge(dims->first, dims->second))
                throw SidecarError(Reason::imageTooLarge,
                                   "PNG claims " + sizeText(dims->first, dims->second));
        }
        if (const auto chunks = pngchunks::parse(bytes)) {
            // The chunks are copied as they are: a PNG whose pixels do not decode would make
            // an editable file that no viewer shows.
            if (std::string error; !PngText::imageDecodes(bytes, &error))
                throw SidecarError(Reason::notAnImage, "PNG image data does not decode: " + error);
            return splice(*chunks, descriptionText(payload));
        }
    }
    // Not a PNG, or one whose structure is damaged: decode what the image readers can make of it.
    const QImage decoded = decodeFirstImage(image, Reason::notAnImage, Reason::imageTooLarge);
    return encodeImage(decoded, descriptionText(payload));
}

QByteArray encodeOrThrow(const EditablePayload &payload, const QImage &image) {
    if (image.isNull())
        throw SidecarError(Reason::notAnImage, "no image to encode");
    if (tooLarge(image.width(), image.height()))
        throw SidecarError(Reason::imageTooLarge,
                           "image has " + sizeText(image.width(), image.height()));
    return encodeImage(image, descriptionText(payload));
}

QByteArray embed(const EditablePayload &payload, const QByteArray &image) {
    try {
        return embedOrThrow(payload, image);
    } catch (const SidecarError &e) {
        DebugLog::log(std::string(e.what()) + "; the image is kept without its document");
        return image;
    }
}

std::optional<EditablePayload> extract(const QByteArray &image) {
    const std::string_view bytes = view(image);
    if (const auto dims = PngText::dimensions(bytes); dims && tooLarge(dims->first, dims->second))
        return std::nullopt;
    std::string inflated;
    const auto text = PngText::findText(bytes, keyword, inflated);
    if (!text)
        return std::nullopt;
    // Descriptions written by other programs are ordinary text: not being base64 JSON of a
    // document is the normal case and not worth a diagnostic.
    const auto json = Base64::decode(*text, PngText::maxTextBytes);
    if (!json)
        return std::nullopt;
    const nlohmann::json j = sidecarjson::parseDocument(view(*json));
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    try {
        return EditablePayload::fromJson(j);
    } catch (const DecodeError &e) {
        DebugLog::log(std::string("PNGSidecar: embedded document unreadable: ") + e.what());
        return std::nullopt;
    }
}

QImage decodeImage(const QByteArray &bytes) {
    return decodeFirstImage(bytes, Reason::documentImageUnreadable, Reason::documentImageTooLarge);
}

} // namespace pictavo::PNGSidecar
