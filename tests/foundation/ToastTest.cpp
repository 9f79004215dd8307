#include "foundation/Toast.h"
#include "foundation/Localization.h"
#include "foundation/ToastPanel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {
bool spinUntil(const std::function<bool()> &done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Pixels of the panel that are clearly lighter than the capsule: the label's glyphs.
int lightPixels(QWidget *panel) {
    const QImage img = panel->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qGray(img.pixel(x, y)) > 160 && qAlpha(img.pixel(x, y)) > 200;
    return n;
}
} // namespace

TEST(Toast, GeometryFollowsTheLabel) {
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    L10n::shared().setLanguage(AppLanguage::ja);
    const size_t base = Toast::panels().size(); // toasts earlier tests left may still be fading
    Toast::show("保存しました", 5);
    ASSERT_EQ(Toast::panels().size(), base + 1);
    auto *panel = static_cast<ToastPanel *>(Toast::panels().back());
    const QSizeF label = panel->labelSize();
    EXPECT_EQ(panel->width(), static_cast<int>(label.width() + 28 + 36));
    EXPECT_EQ(panel->height(), static_cast<int>(label.height() + 16 + 36));
    EXPECT_DOUBLE_EQ(panel->capsuleRect().height() / 2, (label.height() + 16) / 2);

    const QRect visible = screen->availableGeometry();
    const QRect g = panel->geometry();
    EXPECT_LE(std::abs(g.center().x() - visible.center().x()), 1);
    // The capsule's bottom edge is 100 points above the bottom of the visible area.
    EXPECT_EQ(g.y() + static_cast<int>(panel->capsuleRect().bottom()), visible.bottom() + 1 - 100);
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_GT(lightPixels(panel), 40); // the Japanese glyphs were drawn

    // A longer message widens the capsule and stays centred.
    Toast::show("保存しました。保存しました。保存しました。", 5);
    auto *wide = Toast::panels().back();
    EXPECT_GT(wide->width(), panel->width());
    EXPECT_LE(std::abs(wide->geometry().center().x() - visible.center().x()), 1);
}

TEST(Toast, MessageIsTranslated) {
    L10n::shared().setLanguage(AppLanguage::de);
    Toast::show("保存しました", 5);
    auto *panel = static_cast<ToastPanel *>(Toast::panels().back());
    EXPECT_EQ(panel->text(), "Gespeichert");
    L10n::shared().setLanguage(AppLanguage::ja);
}

TEST(Toast, EachToastLeavesAfterItsOwnDuration) {
    const size_t base = Toast::panels().size();
    Toast::show("保存しました", 0.0);
    Toast::show("保存しました", 2.5);
    ASSERT_EQ(Toast::panels().size(), base + 2);
    QWidget *longer = Toast::panels().back();
    EXPECT_EQ(Toast::panels()[base]->geometry(), longer->geometry()); // same place, stacked

    // Duration 0: fades at once (0.3 s), removing only itself; the other stays its 2.5 s.
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(spinUntil([&] { return Toast::panels().size() == base + 1; }, 2000));
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_EQ(Toast::panels().back(), longer);
    EXPECT_TRUE(spinUntil([&] { return Toast::panels().size() == base; }, 8000));
    EXPECT_GE(clock.elapsed(), 2500);
}

// What a person sees: a real screenshot of the X screen holds the toast's Japanese text. Runs
// under an X server with the xcb platform; skipped elsewhere.
TEST(Toast, ScreenshotUnderXShowsTheText) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X display and the xcb platform";
    L10n::shared().setLanguage(AppLanguage::ja);
    Toast::show("保存しました", 5);
    auto* panel = static_cast<ToastPanel*>(Toast::panels().back());
    spinUntil([] { return false; }, 400); // let the window map and paint
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect capsule =
        panel->capsuleRect().toAlignedRect().translated(panel->geometry().topLeft());
    const QImage shot = screen->grabWindow(0, capsule.x(), capsule.y(), capsule.width(),
                                           capsule.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    int light = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            light += qGray(shot.pixel(x, y)) > 160;
    EXPECT_GT(light, 40) << "no text in the screenshot of the toast";
}
