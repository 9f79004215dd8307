#include "platform/ImageSignature.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

QImage picture() {
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(QColor(20, 90, 160));
    QPainter p(&image);
    p.fillRect(8, 6, 20, 12, QColor(240, 200, 40));
    p.drawLine(0, 31, 47, 0);
    return image;
}

QByteArray encoded(const QImage &image, const QByteArray &format) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image) ? buffer.data() : QByteArray();
}

struct Read {
    QByteArray format;
    QImage image;
};

Read readBack(const QByteArray &bytes, bool pinned) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (pinned)
        ImageSignature::pinFormat(reader, bytes);
    Read out;
    out.format = reader.format(); // the handler chosen; gone once the image is read
    out.image = reader.read();
    return out;
}

} // namespace

// Every format the signature knows, written by the installed writers: the signature names the
// format the guessing reader settles on, and the reader told it decodes the same pixels.
TEST(ImageSignature, NamesWhatTheGuessingReaderFindsAndDecodesTheSamePixels) {
    const QImage image = picture();
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    int tried = 0;
    for (const QByteArray format : {"png", "jpeg", "gif", "webp", "bmp", "tiff"}) {
        SCOPED_TRACE(format.toStdString());
        if (!writable.contains(format))
            continue; // no writer installed for it
        const QByteArray bytes = encoded(image, format);
        ASSERT_FALSE(bytes.isEmpty());
        const Read guessed = readBack(bytes, false);
        ASSERT_FALSE(guessed.image.isNull());
        EXPECT_EQ(ImageSignature::formatOf(bytes), guessed.format);
        const Read pinned = readBack(bytes, true);
        EXPECT_EQ(pinned.format, guessed.format);
        EXPECT_EQ(pinned.image, guessed.image);
        ++tried;
    }
    EXPECT_GE(tried, 3) << "png, jpeg and bmp are always installed with Qt";
}

// Bytes with no known signature, or too short to hold one, name nothing and leave the reader
// guessing: an SVG (which starts with text) still opens, and garbage is still refused.
TEST(ImageSignature, UnknownOrShortBytesKeepTheReaderGuessing) {
    for (const QByteArray &head :
         {QByteArray(), QByteArray("\x89PNG\r\n", 6), QByteArray("\xff\xd8", 2),
          QByteArray("GIF88a"), QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16), QByteArray("RIFF"),
          QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"), QByteArray("MM\0+", 4)}) {
        SCOPED_TRACE(head.toHex().toStdString());
        EXPECT_TRUE(ImageSignature::formatOf(head).isEmpty());
        QImageReader reader;
        ImageSignature::pinFormat(reader, head);
        EXPECT_TRUE(reader.autoDetectImageFormat());
        EXPECT_TRUE(reader.format().isEmpty());
    }
    const QByteArray svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"6\">"
                         "<rect width=\"8\" height=\"6\" fill=\"red\"/></svg>");
    if (QImageReader::supportedImageFormats().contains("svg")) {
        EXPECT_EQ(readBack(svg, true).image.size(), QSize(8, 6));
    }
    EXPECT_TRUE(readBack(QByteArray("not a picture at all"), true).image.isNull());
}

// A PNG whose bytes are cut short after the signature is refused by the reader told the format,
// as by the guessing one: pinning never turns an unreadable file into a picture.
TEST(ImageSignature, APinnedReaderStillRefusesABrokenFile) {
    QByteArray bytes = encoded(picture(), "png");
    ASSERT_FALSE(bytes.isEmpty());
    bytes.truncate(40);
    EXPECT_TRUE(readBack(bytes, false).image.isNull());
    EXPECT_TRUE(readBack(bytes, true).image.isNull());
}
