#include "platform/Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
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
    QProcess reader;
    QEventLoop loop;
    QObject::connect(&reader, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    reader.start(xclip, {"-selection", "clipboard", "-t", "image/png", "-o"});
    loop.exec();
    ASSERT_EQ(reader.state(), QProcess::NotRunning);
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    EXPECT_EQ(reader.readAllStandardOutput().toStdString(), bytes);
}

} // namespace
} // namespace pictavo
