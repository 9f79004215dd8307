// The area flow end to end on a real X server: a person's drag over a known pattern ends in a
// library file and a clipboard image equal to ImageMagick's grab of the same rectangle, and one
// toast. Runs on the xcb platform (the `.xcb` ctest entry) and skips elsewhere.
#include "LookGrab.h"
#include "capture/flows/CaptureCoordinator.h"

#include "../../kit/SourceLanguage.h"
#include "../../support/XdotoolDrag.h"
#include "../X11TestSupport.h"
#include "capture/CaptureFlowHooks.h"
#include "capture/flows/OverlayWindow.h"
#include "capture/flows/SelectionView.h"
#include "document/library/ImageSaver.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"

#include <QProcess>
#include <QTest>
#include <QWindow>
#include <filesystem>
#include <gtest/gtest.h>

#include "FlowsWait.h"

using namespace pictavo;

namespace {

// Grabs the root window with ImageMagick and cuts out `r`: QRect(100, 100, 640, 480) becomes the
// geometry "640x480+100+100". `+repage` drops the offset the crop would otherwise keep, and
// `png:-` sends the picture to standard output. A failed run gives a null image, which the caller
// has to rule out before comparing.
QImage flowsImportCrop(const QRect &r) {
    const auto png = test::runProgram(
        "import", {"-window", "root", "-crop",
                   QString("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()),
                   "+repage", "png:-"});
    return png ? QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_RGB32) : QImage();
}

// A size mismatch returns -1, so a check against 0 also fails for an image that did not load. Two
// null images have equal sizes and would count 0 differences, so at least one side must be known
// to hold a picture. The mask leaves the alpha byte out of the comparison.
int flowsDifferingPixels(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += (a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff);
    return n;
}

// The error code turns a folder that cannot be opened into an empty list instead of an exception.
// Dot files are left out of the count, and the order of the paths is unspecified.
std::vector<std::filesystem::path> libraryPNGs() {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(ImageSaver::directory(), ec))
        if (e.path().extension() == ".png" && e.path().filename().string()[0] != '.')
            out.push_back(e.path());
    return out;
}

// xclip reads the clipboard from this process, so the event loop must keep running meanwhile.
QByteArray clipboardThroughXclip() {
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
    if (!xclip.waitForStarted(3000))
        return {};
    // At most 100 waits of 50 ms, about 5 seconds. `waitForFinished` would block here while xclip
    // waits for this process to hand over the clipboard.
    for (int i = 0; i < 100 && xclip.state() != QProcess::NotRunning; ++i)
        QTest::qWait(50);
    return xclip.readAllStandardOutput();
}

} // namespace

// Makes one real drag, then follows its result through the toast, the usage event, the saved file
// and the clipboard. The last part cancels a second selection and checks that none of those
// records grow.
TEST(CaptureFlowsX11, DraggedAreaLandsInTheLibraryAndOnTheClipboardAsOnScreen) {
    if (!test::onX11())
        GTEST_SKIP() << "needs the xcb platform";
    const test::SourceLanguage japanese;
    CaptureEngine::setContentSourceForTesting({});
    CaptureCoordinator::shared().resetForTesting();
    std::filesystem::create_directories(ImageSaver::directory());
    Settings::shared().setBool(SettingsKeys::showOverlayAfterCapture.key, false);
    Settings::shared().setBool(SettingsKeys::playSounds.key, false);
    std::vector<QString> toasts;
    std::vector<nlohmann::json> events;
    int cards = 0;
    // A reference to the shared hooks: assigning to it replaces them for the whole process, and
    // unset hooks fall back to a fresh object's defaults.
    auto &hooks = CaptureFlowHooks::shared();
    hooks = CaptureFlowHooks{};
    hooks.toast = [&](const QString &m, double) { toasts.push_back(m); };
    hooks.recordUsage = [&](const std::string &, const nlohmann::json &p) { events.push_back(p); };
    hooks.showQuickAccess = [&](const CapturedImage &) { ++cards; };

    // The window spans (40, 40) to (900, 660), so the dragged rectangle from (100, 100) to (740,
    // 580) lies wholly on the pattern.
    test::PatternWindow pattern(QRect(40, 40, 860, 620), test::testPattern({860, 620}, 3));
    QTest::qWait(300);
    // The library may already hold pictures, so the check below is for one more than this count.
    const size_t before = libraryPNGs().size();

    CaptureCoordinator::shared().captureArea();
    ASSERT_NE(CaptureCoordinator::shared().session(), nullptr);
    FLOWS_WAIT_OVERLAYS_SHOWN();
    QProcess drag;
    // Started without waiting for its end, because the overlay can only follow the pointer while
    // this thread's event loop runs.
    drag.start("xdotool", test::xdotoolDragArgs({100, 100}, {740, 580}, 10, "1.2"));
    ASSERT_TRUE(drag.waitForStarted(3000));
    // Mid-drag the overlay is grabbed for a look at its label, dimming and border.
    QTest::qWait(1300);
    if (SelectionSession *session = CaptureCoordinator::shared().session()) {
        const OverlayWindow *overlay = session->overlays().front();
        test::saveLookGrab(overlay->view()->grab(), QStringLiteral("CaptureFlowsX11"),
                           QStringLiteral("capture-flows-overlay-drag"));
        const auto label = overlay->view()->labelRect();
        ASSERT_TRUE(label.has_value());
        // The selection is in the view's own coordinates, and the view need not begin at the
        // screen's corner. In an overlay starting at (-2, -2), the global point (100, 100) would
        // be (102, 102).
        const QPointF origin = overlay->view()->mapFromGlobal(QPoint(100, 100));
        EXPECT_EQ(overlay->view()->selection(), QRectF(origin, QSizeF(640, 480)));
        // The label starts 8 points right of the selection: 640 of width plus 8 makes 648.
        EXPECT_DOUBLE_EQ(label->left(), origin.x() + 648);
    }
    // The toast marks the end of the flow, so the event, the file and the clipboard are looked at
    // only after it.
    FLOWS_WAIT((toasts.size()) == (size_t(1)), 10000);
    EXPECT_EQ(toasts[0], QString::fromUtf8("保存・コピーしました"));
    EXPECT_EQ(cards, 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["kind"], "area");
    EXPECT_EQ(events[0]["ok"], true);
    EXPECT_TRUE(events[0].contains("ms"));
    EXPECT_FALSE(events[0].contains("reason"));

    // Taken while the pattern window is still up. Anything else left over the rectangle would show
    // up as differing pixels.
    const QImage expected = flowsImportCrop(QRect(100, 100, 640, 480));
    ASSERT_FALSE(expected.isNull());
    const auto files = libraryPNGs();
    ASSERT_EQ(files.size(), before + 1);
    // Directory order says nothing about age, so the new file is picked by its write time. The
    // count check above ensures that `front()` exists.
    std::filesystem::path newest = files.front();
    for (const auto &f : files)
        if (std::filesystem::last_write_time(f) > std::filesystem::last_write_time(newest))
            newest = f;
    const QImage saved =
        QImage(QString::fromStdString(newest.string())).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(saved.size(), QSize(640, 480));
    EXPECT_EQ(flowsDifferingPixels(saved, expected), 0);
    const QImage copied =
        QImage::fromData(clipboardThroughXclip(), "PNG").convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(flowsDifferingPixels(copied, expected), 0);

    // Escape cancels: no toast, no event, the previous area kept.
    CaptureCoordinator::shared().captureArea();
    QTest::qWait(300);
    test::runProgram("xdotool", {"key", "Escape"});
    FLOWS_WAIT(CaptureCoordinator::shared().session() == nullptr, 3000);
    // Leaves time for a late toast or event, which would otherwise arrive after the counts were
    // checked.
    QTest::qWait(300);
    EXPECT_EQ(toasts.size(), 1u);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(CaptureCoordinator::shared().lastAreaRect().has_value());

    // The hooks refer to local variables of this test, so they are replaced before those go out of
    // scope.
    hooks = CaptureFlowHooks{};
    Settings::shared().setBool(SettingsKeys::showOverlayAfterCapture.key, true);
    Settings::shared().setBool(SettingsKeys::playSounds.key, true);
}
