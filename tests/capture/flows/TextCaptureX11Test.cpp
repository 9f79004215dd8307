// The text capture on a real X server: what lands on the clipboard is what the tesseract command
// reads from ImageMagick's grab of the same rectangle.
#include "capture/flows/CaptureCoordinator.h"

#include "../../kit/SourceLanguage.h"
#include "../../support/XdotoolDrag.h"
#include "../X11TestSupport.h"
#include "capture/CaptureFlowHooks.h"
#include "capture/flows/OverlayWindow.h"
#include "foundation/Settings.h"

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "FlowsWait.h"

using namespace pictavo;

TEST(TextCaptureX11, ClipboardHoldsWhatTesseractReadsFromTheSameGrab) {
    if (!test::onX11())
        GTEST_SKIP() << "needs the xcb platform";
    if (QStandardPaths::findExecutable("tesseract").isEmpty() ||
        QStandardPaths::findExecutable("xclip").isEmpty())
        GTEST_SKIP() << "tesseract or xclip is not installed";
    // Kept until the end of the test, because the toast below is compared with its Japanese
    // wording.
    const test::SourceLanguage japanese;
    // Matches the "eng" given to the tesseract command below; with different languages the two
    // readings could differ.
    Settings::shared().setString("ocrLanguage", "en");
    CaptureCoordinator::shared().resetForTesting();
    std::vector<QString> toasts;
    auto &hooks = CaptureFlowHooks::shared();
    hooks = CaptureFlowHooks{};
    hooks.toast = [&](const QString &m, double) { toasts.push_back(m); };

    QImage page(700, 120, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the page before the
        // window receives the image.
        QPainter p(&page);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(30);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(20, 70), QStringLiteral("Hello https://example.com"));
    }
    test::PatternWindow window(QRect(100, 100, 700, 120), page);
    QTest::qWait(300);

    CaptureCoordinator::shared().captureOCR();
    ASSERT_NE(CaptureCoordinator::shared().session(), nullptr);
    FLOWS_WAIT_OVERLAYS_SHOWN();
    QProcess drag;
    // The drag spans 790 - 110 = 680 by 215 - 105 = 110 points, the same rectangle that the import
    // command crops below.
    drag.start("xdotool", test::xdotoolDragArgs({110, 105}, {790, 215}, 2, "0.5"));
    // Tesseract's reading takes 13-21 s on a loaded machine: wait well past that.
    FLOWS_WAIT((toasts.size()) == (size_t(1)), 45000);
    // The page holds one address, so the toast must count one link.
    EXPECT_TRUE(toasts[0].endsWith(QString::fromUtf8(" (リンク 1 件を検出)")))
        << toasts[0].toStdString();

    // The pattern window is still on screen here, so the root window shows the page again for the
    // second reading.
    const auto grab = test::runProgram(
        "import", {"-window", "root", "-crop", "680x110+110+105", "+repage", "png:-"});
    ASSERT_TRUE(grab.has_value());
    QTemporaryDir dir;
    QFile file(dir.filePath("grab.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*grab);
    file.close();
    const auto read =
        test::runProgram("tesseract", {file.fileName(), "stdout", "-l", "eng"}, 60000);
    ASSERT_TRUE(read.has_value());

    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-o"});
    ASSERT_TRUE(xclip.waitForStarted(3000));
    // Polls for up to 5 s with qWait rather than blocking, since the event loop must run for this
    // process to answer xclip when it owns the clipboard itself.
    for (int i = 0; i < 100 && xclip.state() != QProcess::NotRunning; ++i)
        QTest::qWait(50);
    const QString copied = QString::fromUtf8(xclip.readAllStandardOutput());
    // Whitespace is folded on both sides, so line ends and trailing breaks do not count as
    // differences.
    EXPECT_EQ(copied.simplified(), QString::fromUtf8(*read).simplified());
    EXPECT_TRUE(copied.contains("example.com")) << copied.toStdString();

    // The toast hook refers to the local list, so the shared hooks are emptied before that list
    // goes out of scope.
    hooks = CaptureFlowHooks{};
    Settings::shared().setString("ocrLanguage", "auto");
}
