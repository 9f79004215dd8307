#include "document/payload/PNGSidecar.h"

#include "document/payload/EditablePayload.h"
#include "document/payload/SidecarError.h"
#include "foundation/Base64.h"
#include "foundation/DecodeError.h"
#include "foundation/EncodeError.h"
#include "platform/DebugLog.h"
#include "platform/PngChunks.h"
#include "platform/PngText.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstring>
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

// The two fields that hold images: most of a document's text is their base64.
constexpr std::string_view kImageKeys[] = {"baseImagePNG", "baseImageOriginalPNG"};

// Where the value of one member of a JSON object lies: for a string without escapes, its
// content between the quotes; for any other value, the whole value.
struct Member {
    std::string_view key;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool plainString = false;
};

bool isJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void skipSpace(std::string_view t, std::size_t &i) {
    while (i < t.size() && isJsonSpace(t[i]))
        ++i;
}

// Moves `i` from an opening quote past the closing one; `plain` tells whether the string holds
// no escape. False when the text ends first.
bool skipString(std::string_view t, std::size_t &i, bool &plain) {
    const std::size_t start = ++i;
    for (std::size_t from = start;;) {
        const void *q = std::memchr(t.data() + from, '"', t.size() - from);
        if (!q)
            return false;
        const std::size_t quote = static_cast<const char *>(q) - t.data();
        std::size_t backslashes = 0;
        while (quote - backslashes > start && t[quote - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0) {
            plain = !std::memchr(t.data() + start, '\\', quote - start);
            i = quote + 1;
            return true;
        }
        from = quote + 1;
    }
}

// Moves `i` past one value that is not a string.
bool skipValue(std::string_view t, std::size_t &i) {
    if (t[i] != '{' && t[i] != '[') { // a number or a literal
        const std::size_t start = i;
        while (i < t.size() && !isJsonSpace(t[i]) && t[i] != ',' && t[i] != '}' && t[i] != ']')
            ++i;
        return i > start;
    }
    int depth = 0;
    while (i < t.size()) {
        const char c = t[i];
        if (c == '"') {
            bool plain = false;
            if (!skipString(t, i, plain))
                return false;
            continue;
        }
        ++i;
        if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return true;
        }
    }
    return false;
}

// The members of the JSON object `t`, found without decoding their values: strings are
// skipped by looking for their closing quote, which runs at memory speed over the megabytes of
// an image's base64. None when `t` does not look like one object whose keys hold no escapes;
// the JSON parser has the last word on its validity.
std::optional<std::vector<Member>> objectMembers(std::string_view t) {
    std::vector<Member> members;
    std::size_t i = 0;
    skipSpace(t, i);
    if (i == t.size() || t[i++] != '{')
        return std::nullopt;
    skipSpace(t, i);
    if (i < t.size() && t[i] == '}') {
        ++i;
    } else {
        while (true) {
            bool plain = false;
            if (i == t.size() || t[i] != '"')
                return std::nullopt;
            const std::size_t keyStart = i + 1;
            if (!skipString(t, i, plain) || !plain)
                return std::nullopt;
            Member m{t.substr(keyStart, i - 1 - keyStart)};
            skipSpace(t, i);
            if (i == t.size() || t[i++] != ':')
                return std::nullopt;
            skipSpace(t, i);
            if (i == t.size())
                return std::nullopt;
            m.begin = i;
            if (t[i] == '"') {
                if (!skipString(t, i, m.plainString))
                    return std::nullopt;
                m.begin += 1;
                m.end = i - 1;
            } else {
                if (!skipValue(t, i))
                    return std::nullopt;
                m.end = i;
            }
            members.push_back(m);
            skipSpace(t, i);
            if (i < t.size() && t[i] == ',') {
                ++i;
                skipSpace(t, i);
                continue;
            }
            if (i < t.size() && t[i] == '}') {
                ++i;
                break;
            }
            return std::nullopt;
        }
    }
    skipSpace(t, i);
    if (i != t.size())
        return std::nullopt;
    return members;
}

// The image members of an object's members: those whose value is a string without escapes and
// whose key appears once (a JSON parser keeps only one of repeated keys).
std::vector<Member> imageMembers(const std::vector<Member> &members) {
    std::vector<Member> found;
    for (const std::string_view key : kImageKeys) {
        const Member *only = nullptr;
        int count = 0;
        for (const Member &m : members)
            if (m.key == key) {
                only = &m;
                ++count;
            }
        if (count == 1 && only->plainString)
            found.push_back(*only);
    }
    std::sort(found.begin(), found.end(),
              [](const Member &a, const Member &b) { return a.begin < b.begin; });
    return found;
}

// The payload's JSON text. The writer would escape-check the images' base64 a character at a
// time, and it is most of the text: the rest is written without the images, and their base64
// is put into the empty strings left for them.
std::string documentJson(const EditablePayload &payload) {
    EditablePayload shell = payload;
    shell.baseImagePNG.clear();
    if (shell.baseImageOriginalPNG)
        shell.baseImageOriginalPNG->clear();
    std::string json;
    try {
        json = shell.toJsonText();
    } catch (const EncodeError &e) {
        throw SidecarError(Reason::payloadNotWritable, e.what());
    }
    const auto members = objectMembers(json);
    const auto images = members ? imageMembers(*members) : std::vector<Member>{};
    if (images.size() != (payload.baseImageOriginalPNG ? 2u : 1u))
        return payload.toJsonText(); // not the shape expected: the writer does it all
    std::string out;
    std::size_t at = 0;
    for (const Member &m : images) {
        const QByteArray &bytes =
            m.key == kImageKeys[0] ? payload.baseImagePNG : *payload.baseImageOriginalPNG;
        out.append(json, at, m.begin - at);
        out.append(Base64::encode(bytes));
        at = m.end;
    }
    out.append(json, at);
    return out;
}

// Base64 of the payload's JSON: the text of the Description entry.
std::string descriptionText(const EditablePayload &payload) {
    if (auto problem = payload.storageProblem())
        throw SidecarError(Reason::payloadNotWritable, *problem);
    const std::string json = documentJson(payload);
    std::string text = Base64::encode(QByteArray::fromRawData(json.data(), json.size()));
    // Our own reader refuses larger text entries: such a file would reopen as a plain image.
    if (text.size() > PngText::maxTextBytes)
        throw SidecarError(Reason::documentTooLarge,
                           "document text of " + std::to_string(text.size()) + " bytes");
    return text;
}

// The PNG's own chunks with the Description inserted ahead of the image data; earlier
// Description entries and animation frames are left out, so the result is the first image.
QByteArray splice(const std::vector<pngchunks::Chunk> &chunks, const std::string &text) {
    std::string textChunk(keyword);
    textChunk.push_back('\0');
    textChunk.append(text);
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
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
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
QByteArray encodeImage(const QImage &image, std::string text) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull())
        throw SidecarError(Reason::encodingFailed, "image conversion failed");
    std::vector<PngText::Entry> entries;
    entries.push_back({keyword, std::move(text)});
    std::string error;
    auto png = PngText::encodeRgba(rgba.constBits(), static_cast<std::uint32_t>(rgba.width()),
                                   static_cast<std::uint32_t>(rgba.height()),
                                   static_cast<std::size_t>(rgba.bytesPerLine()), entries, &error,
                                   PngText::TextForm::plain);
    if (!png)
        throw SidecarError(Reason::encodingFailed, error);
    return QByteArray::fromStdString(*png);
}

// Whether JSON `text` can hold an object: past a byte-order mark and white space it opens one.
// Any other JSON is ordinary text in a Description, not a document.
bool startsAnObject(std::string_view text) {
    if (text.substr(0, 3) == "\xef\xbb\xbf")
        text.remove_prefix(3);
    const auto first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '{';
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
    const std::string_view document(json->constData(), static_cast<std::size_t>(json->size()));
    if (!startsAnObject(document))
        return std::nullopt;
    try {
        return EditablePayload::fromJsonText(document);
    } catch (const nlohmann::json::exception &) {
        return std::nullopt; // not JSON
    } catch (const DecodeError &e) {
        DebugLog::log(std::string("PNGSidecar: embedded document unreadable: ") + e.what());
        return std::nullopt;
    }
}

QImage decodeImage(const QByteArray &bytes) {
    return decodeFirstImage(bytes, Reason::documentImageUnreadable, Reason::documentImageTooLarge);
}

} // namespace pictavo::PNGSidecar
