/*
 * Drives a track settings popover with real pointer and keyboard input from xdotool, once in
 * English and once in Japanese. Each finished edit reaches onApply, which appends the complete set
 * of values to a list, and the checks read the newest entry. The edits build on one another: later
 * checks expect the start and duration typed earlier to be still there. After each edit the test
 * waits, so that the X events can come back and be handled before the list is read. It needs the
 * xcb platform and is skipped elsewhere.
 */
#include "TimelineTestSupport.h"
#include "foundation/Localization.h"
#include "video/timeline/TrackSettingsPopoverVC.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace pictavo::test {
namespace {

using Popover = TrackSettingsPopoverVC;

// The popover as the user meets it: a popup on the real X server, its fields clicked and typed
// into by xdotool, each edit applied as it is finished, and the sheet grabbed from the screen.
TEST(TrackSettingsPopoverX, TypedValuesAreAppliedOnTheRealServer) {
    if (!onRealXServer())
        GTEST_SKIP() << "needs the xcb platform and xdotool";
    // The language is shared by the whole process, so the one found here is put back after the
    // loop.
    const AppLanguage before = L10n::shared().language();
    for (AppLanguage lang : {AppLanguage::en, AppLanguage::ja}) {
        SCOPED_TRACE(int(lang));
        L10n::shared().setLanguage(lang);
        Popover::Values v;
        v.name = QStringLiteral("Logo");
        v.start = 2;
        v.duration = 3;
        v.fadeIn = 0.5;
        v.volume = 0.8;
        Popover p(false, v);
        std::vector<Popover::Values> applied;
        int done = 0;
        p.onApply = [&](const Popover::Values &got) { applied.push_back(got); };
        p.onDone = [&] { ++done; };
        p.move(80, 80);
        p.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
        QTest::qWait(300);

        // xdotool works in screen coordinates, so the widget's centre is mapped to global ones.
        const auto centre = [&](QWidget *w) { return w->mapToGlobal(w->rect().center()); };
        const auto click = [&](QPoint at) {
            return xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep",
                            "0.1", "click", "1", "sleep", "0.1"});
        };
        // Clicks a field, replaces its text and finishes with Return.
        const auto typeInto = [&](Popover::Tag tag, const QString &text) {
            // Ctrl+A selects the old text so that typing replaces it. The "--" ends xdotool's
            // options; without it "-3" would be read as one. The chain stops at the first command
            // that fails.
            const bool ok = click(centre(p.field(tag))) && xdotool({"key", "ctrl+a"}) &&
                            xdotool({"type", "--delay", "30", "--", text}) &&
                            xdotool({"key", "Return"});
            QTest::qWait(200);
            return ok;
        };

        ASSERT_TRUE(typeInto(Popover::start, QStringLiteral("4.25")));
        ASSERT_FALSE(applied.empty());
        EXPECT_DOUBLE_EQ(applied.back().start, 4.25);
        // A duration of 0 is raised to the shortest one accepted, 0.1, while a negative fade below
        // becomes 0.
        ASSERT_TRUE(typeInto(Popover::duration, QStringLiteral("0")));
        EXPECT_DOUBLE_EQ(applied.back().duration, 0.1);
        ASSERT_TRUE(typeInto(Popover::fadeOut, QStringLiteral("-3")));
        EXPECT_DOUBLE_EQ(applied.back().fadeOut, 0);
        ASSERT_TRUE(typeInto(Popover::start, QStringLiteral("abc")));
        EXPECT_DOUBLE_EQ(applied.back().start, 4.25); // no number: the last value stays

        // The up button beside "fade in" adds a tenth; the slider's left end is 0 %.
        QToolButton *up = nullptr;
        // The up buttons look alike, so the row tells them apart: the button's top must lie less
        // than 12 pixels from the field's.
        for (QToolButton *b : p.findChildren<QToolButton *>())
            if (b->arrowType() == Qt::UpArrow &&
                std::abs(b->mapTo(&p, QPoint()).y() - p.field(Popover::fadeIn)->y()) < 12)
                up = b;
        ASSERT_TRUE(up);
        ASSERT_TRUE(click(centre(up)));
        QTest::qWait(200);
        EXPECT_DOUBLE_EQ(applied.back().fadeIn, 0.6);
        EXPECT_EQ(p.field(Popover::fadeIn)->text(), "0.60");
        // The slider's handle dragged past its left end: 0 %.
        QSlider *slider = p.volumeSlider();
        QStyleOptionSlider opt;
        // initFrom copies only general widget state such as size and palette. Range, position and
        // orientation are filled in by hand, or the style would work out the handle's place for a
        // different slider.
        opt.initFrom(slider);
        opt.orientation = slider->orientation();
        opt.minimum = slider->minimum();
        opt.maximum = slider->maximum();
        opt.sliderPosition = opt.sliderValue = slider->value();
        const QPoint handle = slider->mapToGlobal(
            slider->style()
                ->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider)
                .center());
        // The press lands on the handle itself, so the move drags it. The pointer is let go 40
        // pixels left of the slider at the same height.
        ASSERT_TRUE(xdotool({"mousemove", QString::number(handle.x()), QString::number(handle.y()),
                             "sleep", "0.1", "mousedown", "1", "sleep", "0.1", "mousemove",
                             QString::number(slider->mapToGlobal(QPoint(-40, 0)).x()),
                             QString::number(handle.y()), "sleep", "0.1", "mouseup", "1"}));
        QTest::qWait(200);
        EXPECT_DOUBLE_EQ(applied.back().volume, 0);
        EXPECT_EQ(p.volumeLabel()->text(), "0%");
        EXPECT_DOUBLE_EQ(applied.back().start, 4.25);
        EXPECT_DOUBLE_EQ(applied.back().duration, 0.1);

        QApplication::processEvents();
        const QImage shot = p.screen()->grabWindow(p.winId()).toImage();
        shot.save(QDir(timelineGalleryDir())
                      .filePath(QStringLiteral("track-settings-x-%1.png").arg(int(lang))));
        // The grab counts device pixels: at a ratio of 2, a popover 300 wide gives a picture 600
        // wide.
        EXPECT_EQ(shot.size(), p.size() * p.devicePixelRatio());
        p.close();
        // Neither Return in a field nor close() reports the popover as done.
        EXPECT_EQ(done, 0);
    }
    L10n::shared().setLanguage(before);
}

} // namespace
} // namespace pictavo::test
