#include "foundation/Toast.h"
#include "SteppedAnimationClock.h"
#include "TimerMark.h"
#include "foundation/Localization.h"
#include "foundation/ToastPanel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <algorithm>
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

// The fade of `panel`, while it runs.
QPropertyAnimation *fadeOf(QWidget *panel) {
    return panel->findChild<QPropertyAnimation *>();
}

// Whether `panel` is still among the toasts (compared, never touched: it may be deleted).
bool isShown(const QWidget *panel) {
    const auto &list = Toast::panels();
    return std::find(list.begin(), list.end(), panel) != list.end();
}

// Runs the event loop until the fade of `panel` runs on `fades`, and moves it one millisecond
// in: then it is known to move with the clock (a fade just started joins the running ones
// later).
bool fadeBegun(test::SteppedAnimationClock &fades, QWidget *panel) {
    return spinUntil(
        [&] {
            QPropertyAnimation *fade = fadeOf(panel);
            if (!fade || !fades.isRunning())
                return false;
            if (fade->currentTime() == 0)
                fades.advanceBy(1);
            return fade->currentTime() > 0;
        },
        60000);
}

// Lets the fade of `panel` run out on `fades`; whether it began.
bool fadeOut(test::SteppedAnimationClock &fades, QWidget *panel) {
    if (!fadeBegun(fades, panel))
        return false;
    fades.advanceBy(300);
    return true;
}

// Pixels of the panel (of its rows from … to, when given) that are clearly lighter than the
// capsule: the label's glyphs.
int lightPixels(QWidget *panel, int from = 0, int to = -1) {
    const QImage img = panel->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = from; y < (to < 0 ? img.height() : std::min(to, img.height())); ++y)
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
    // The fades run on the test's clock, the times shown on the event loop's timers.
    test::SteppedAnimationClock fades;
    const size_t base = Toast::panels().size();
    Toast::show("保存しました", 0.0);
    // Due before the second toast's 2.5 s are up, even with a coarse timer's 5 % taken off them.
    test::TimerMark shownFor(std::chrono::milliseconds(2374));
    Toast::show("保存しました", 2.5);
    ASSERT_EQ(Toast::panels().size(), base + 2);
    QWidget *shorter = Toast::panels()[base], *longer = Toast::panels().back();
    // Stacked: the second stands above the first, of the same size, over the same centre.
    const QRect first = shorter->geometry(), second = longer->geometry();
    EXPECT_EQ(second.size(), first.size());
    EXPECT_EQ(second.center().x(), first.center().x());
    EXPECT_LE(second.bottom(), first.top() - 1);

    // Duration 0: fades at once, over 0.3 s, removing only itself; the other stays its 2.5 s.
    ASSERT_TRUE(fadeBegun(fades, shorter));
    ASSERT_EQ(fadeOf(shorter)->currentTime(), 1);
    fades.advanceBy(298);
    EXPECT_TRUE(isShown(shorter)) << "gone before its fade ended";
    fades.advanceBy(1);
    ASSERT_FALSE(isShown(shorter));
    EXPECT_TRUE(isShown(longer));

    ASSERT_TRUE(fadeBegun(fades, longer));
    EXPECT_TRUE(shownFor.fired()) << "began to fade before its 2.5 s were up";
    ASSERT_EQ(fadeOf(longer)->currentTime(), 1);
    fades.advanceBy(298);
    EXPECT_TRUE(isShown(longer)) << "gone before its fade ended";
    fades.advanceBy(1);
    EXPECT_FALSE(isShown(longer));
}

// What a person sees: a real screenshot of the X screen holds the toast's Japanese text. Runs
// under an X server with the xcb platform; skipped elsewhere.
TEST(Toast, ScreenshotUnderXShowsTheText) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X display and the xcb platform";
    L10n::shared().setLanguage(AppLanguage::ja);
    Toast::show("保存しました", 5);
    auto *panel = static_cast<ToastPanel *>(Toast::panels().back());
    spinUntil([] { return false; }, 400); // let the window map and paint
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect capsule =
        panel->capsuleRect().toAlignedRect().translated(panel->geometry().topLeft());
    const QImage shot =
        screen->grabWindow(0, capsule.x(), capsule.y(), capsule.width(), capsule.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    int light = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            light += qGray(shot.pixel(x, y)) > 160;
    EXPECT_GT(light, 40) << "no text in the screenshot of the toast";
}

// A toast longer than its screen is wide (the tray notice's sentences, a long run of words, one
// word longer than a line) wraps into lines within the screen's visible area, less a margin
// either side, every line drawn; two toasts shown together stand one above the other, neither
// covering the other. Run on a 640 x 400 screen as well.
TEST(Toast, ALongToastWrapsWithinTheScreenAndToastsDoNotCoverEachOther) {
    test::SteppedAnimationClock fades;
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    L10n::shared().setLanguage(AppLanguage::ja);
    const QRect visible = screen->availableGeometry();
    const QRect allowed =
        visible.adjusted(ToastPanel::screenMargin, 0, -ToastPanel::screenMargin, 0);
    const QString longJapanese = QString::fromUtf8(
        "このデスクトップにはトレイがないため、アイコンは表示されません。アプリランチャーから開"
        "くか、コマンドをデスクトップのキーボード設定でキーに割り当ててください。");
    const QString longWord = QStringLiteral("--") + QString(200, QLatin1Char('x'));
    const QString words = QString(QStringLiteral("open it from the launcher ")).repeated(12);
    const size_t base = Toast::panels().size();
    const auto frameOf = [](QWidget *w) {
        const QRect g = w->geometry();
        return std::to_string(g.x()) + "," + std::to_string(g.y()) + " " +
               std::to_string(g.width()) + "x" + std::to_string(g.height());
    };
    int oneLine = 0;
    for (const QString &text : {QStringLiteral("保存しました"), longWord, words, longJapanese}) {
        SCOPED_TRACE(text.left(30).toStdString());
        Toast::show(text, 0); // each leaves at once, before the next
        auto *panel = static_cast<ToastPanel *>(Toast::panels().back());
        EXPECT_TRUE(allowed.contains(panel->geometry())) << frameOf(panel);
        EXPECT_LE(std::abs(panel->geometry().center().x() - visible.center().x()), 1);
        const int height = int(panel->labelSize().height());
        if (oneLine == 0)
            oneLine = height;
        else // wrapped into lines
            EXPECT_GE(height, 2 * oneLine);
        // Its last line is drawn inside the capsule, as its first is.
        const QRectF capsule = panel->capsuleRect();
        EXPECT_GT(lightPixels(panel, int(capsule.center().y()), int(capsule.bottom())), 40);
        ASSERT_TRUE(fadeOut(fades, panel));
        ASSERT_FALSE(isShown(panel));
    }

    // The tray notice's toast and a capture's at once: one above the other.
    Toast::show(longJapanese, 5);
    Toast::show(QStringLiteral("保存しました"), 5);
    ASSERT_EQ(Toast::panels().size(), base + 2);
    QWidget *notice = Toast::panels()[base], *saved = Toast::panels()[base + 1];
    EXPECT_TRUE(allowed.contains(notice->geometry())) << frameOf(notice);
    EXPECT_TRUE(allowed.contains(saved->geometry())) << frameOf(saved);
    EXPECT_FALSE(notice->geometry().intersects(saved->geometry()))
        << frameOf(notice) << " and " << frameOf(saved);
}

// Where the desktop places every window itself (a Wayland compositor centres them all), two
// toasts cannot stand apart: the newest is shown alone, and the one it hid comes back when it
// leaves, for the rest of its own time.
TEST(Toast, WhereTheDesktopPlacesWindowsTheNewestHidesTheOthersUntilItLeaves) {
    test::SteppedAnimationClock fades;
    Toast::setCompositorPlacesForTesting(true);
    const size_t base = Toast::panels().size();
    Toast::show(QStringLiteral("保存しました"), 4);
    Toast::show(QStringLiteral("保存しました。保存しました。"), 0);
    ASSERT_EQ(Toast::panels().size(), base + 2);
    QWidget *notice = Toast::panels()[base], *saved = Toast::panels()[base + 1];
    for (size_t i = 0; i < base + 1; ++i)
        EXPECT_FALSE(Toast::panels()[i]->isVisible());
    EXPECT_TRUE(saved->isVisible());
    ASSERT_TRUE(fadeOut(fades, saved));
    EXPECT_FALSE(isShown(saved));
    EXPECT_EQ(Toast::panels().back(), notice);
    EXPECT_TRUE(notice->isVisible());
    Toast::setCompositorPlacesForTesting(std::nullopt);
}
