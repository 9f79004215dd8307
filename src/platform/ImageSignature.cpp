#include "platform/ImageSignature.h"

#include <QImageReader>
#include <array>

namespace pictavo::ImageSignature {

namespace {

struct Signature {
    QByteArrayView magic;
    const char *format;
};

constexpr std::array<Signature, 7> signatures{{
    {QByteArrayView("\x89PNG\r\n\x1a\n", 8), "png"},
    {QByteArrayView("\xff\xd8\xff", 3), "jpeg"},
    {QByteArrayView("GIF87a", 6), "gif"},
    {QByteArrayView("GIF89a", 6), "gif"},
    {QByteArrayView("BM", 2), "bmp"},
    {QByteArrayView("II*\0", 4), "tiff"},
    {QByteArrayView("MM\0*", 4), "tiff"},
}};

} // namespace

QByteArray formatOf(QByteArrayView head) {
    for (const Signature &s : signatures)
        if (head.startsWith(s.magic))
            return QByteArray(s.format);
    // WebP is a RIFF container: the form type after the chunk's size names it.
    if (head.startsWith(QByteArrayView("RIFF", 4)) && head.size() >= 12 &&
        head.sliced(8, 4) == QByteArrayView("WEBP", 4))
        return QByteArray("webp");
    return {};
}

void pinFormat(QImageReader &reader, QByteArrayView head) {
    const QByteArray format = formatOf(head);
    if (format.isEmpty())
        return;
    reader.setFormat(format);
    // Told the format, the reader still asks every plugin first unless guessing is off.
    reader.setAutoDetectImageFormat(false);
}

} // namespace pictavo::ImageSignature
