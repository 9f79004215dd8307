#include "platform/Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

std::string pngBytes() {
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(QColor(10, 200, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes.toStdString();
}

TEST(ClipboardTest, OffersTheBytesUnchangedAsPng) {
    for (const std::string &bytes : {pngBytes(), std::string("not an image")}) {
        Clipboard::copyPNG(bytes);
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(mime, nullptr);
        EXPECT_EQ(mime->data("image/png").toStdString(), bytes);
        EXPECT_FALSE(mime->hasText());
    }
}

// TIFF is offered beside a PNG (made only when read) and decodes to the PNG's pixels; bytes
// that are no PNG are offered as given and nothing else.
TEST(ClipboardTest, OffersATiffOfTheSamePixelsOnlyForAPng) {
    if (!QImageWriter::supportedImageFormats().contains("tiff"))
        GTEST_SKIP() << "Qt's TIFF plugin is not installed";
    struct Case {
        const char *name;
        std::string bytes;
        bool tiff;
    };
    for (const Case &c : {Case{"png", pngBytes(), true}, Case{"text", "not an image", false},
                          Case{"png header only", pngBytes().substr(0, 33), true}}) {
        Clipboard::copyPNG(c.bytes);
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(mime, nullptr) << c.name;
        EXPECT_TRUE(mime->hasFormat("image/png")) << c.name;
        EXPECT_EQ(mime->hasFormat("image/tiff"), c.tiff) << c.name;
        EXPECT_EQ(mime->formats().contains("image/tiff"), c.tiff) << c.name;
        QImage png, tiff;
        if (!png.loadFromData(QByteArray::fromStdString(c.bytes), "PNG")) {
            EXPECT_TRUE(mime->data("image/tiff").isEmpty()) << c.name;
            continue;
        }
        ASSERT_TRUE(tiff.loadFromData(mime->data("image/tiff"), "TIFF")) << c.name;
        EXPECT_EQ(tiff.convertToFormat(QImage::Format_ARGB32),
                  png.convertToFormat(QImage::Format_ARGB32))
            << c.name;
    }
}

// Another X client reads what we copied. Runs under an X server with the xcb platform
// (QT_QPA_PLATFORM=xcb xvfb-run ...); skipped elsewhere.
TEST(ClipboardTest, AnotherXClientReadsThePng) {
    if (QGuiApplication::platformName() != "xcb" || qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display and the xcb platform";
    const QString xclip = QStandardPaths::findExecutable("xclip");
    if (xclip.isEmpty())
        GTEST_SKIP() << "xclip is not installed";
    const std::string bytes = pngBytes();
    Clipboard::copyPNG(bytes);
    // Our process serves the selection, so its event loop must run while xclip reads.
    auto read = [&](const char *type) {
        QProcess reader;
        QEventLoop loop;
        QObject::connect(&reader, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        reader.start(xclip, {"-selection", "clipboard", "-t", type, "-o"});
        loop.exec();
        EXPECT_EQ(reader.state(), QProcess::NotRunning) << type;
        EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        return reader.readAllStandardOutput();
    };
    EXPECT_EQ(read("image/png").toStdString(), bytes);

    // The TIFF is written while the other client waits for it.
    if (!QImageWriter::supportedImageFormats().contains("tiff"))
        return;
    QImage tiff, png;
    ASSERT_TRUE(tiff.loadFromData(read("image/tiff"), "TIFF"));
    ASSERT_TRUE(png.loadFromData(QByteArray::fromStdString(bytes), "PNG"));
    EXPECT_EQ(tiff.convertToFormat(QImage::Format_ARGB32),
              png.convertToFormat(QImage::Format_ARGB32));
}

} // namespace
} // namespace pictavo
