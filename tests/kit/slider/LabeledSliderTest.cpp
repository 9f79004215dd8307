// The slider row as a widget: a real drag is one gesture, typing and arrow keys reach the core,
// the diamond reports and describes itself.
#include "kit/slider/LabeledSlider.h"

#include "../SourceLanguage.h"

#include "kit/slider/DetentSlider.h"
#include "kit/slider/IV2Slider.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// Counts gestures and collects reported values. Attaching takes over the core's three callbacks,
// so an owner's earlier ones would be replaced.
struct LabeledEvents {
    int begins = 0, ends = 0;
    std::vector<double> changes;
    void attach(LabeledSlider &row) {
        row.core().onBegin = [this] { ++begins; };
        row.core().onEnd = [this] { ++ends; };
        row.core().onChange = [this](double v) { changes.push_back(v); };
    }
};

} // namespace

TEST(LabeledSlider, DragIsOneGesture) {
    LabeledSlider row("ぼかし", 0, 100, 244);
    row.setValue(0);
    row.show();
    LabeledEvents ev;
    ev.attach(row);
    IV2Slider *track = row.slider();
    const int y = track->height() / 2;
    // Pressing on the knob's centre keeps the press from changing the value, so the changes
    // counted below come from the moves.
    const QPoint knob(int(track->knobCentreX(0)), y);
    QTest::mousePress(track, Qt::LeftButton, {}, knob);
    // Twenty moves of 10 pixels give twenty changes. The release lands where the last move did and
    // adds none.
    for (int i = 1; i <= 20; ++i)
        QTest::mouseMove(track, knob + QPoint(i * 10, 0));
    QTest::mouseRelease(track, Qt::LeftButton, {}, knob + QPoint(200, 0));
    EXPECT_EQ(ev.begins, 1);
    EXPECT_EQ(ev.changes.size(), 20u);
    EXPECT_EQ(ev.ends, 1);
    EXPECT_TRUE(std::is_sorted(ev.changes.begin(), ev.changes.end()));
    EXPECT_NEAR(ev.changes.back(), row.value(), 1e-9);
    // The field shows the value cut toward zero, not rounded, while the row keeps the fraction.
    EXPECT_EQ(row.field()->text(), QString::number(std::trunc(row.value())) + "px");
}

TEST(LabeledSlider, TypingArrowsAndFocus) {
    LabeledSlider row("幅", 0, 100, 244);
    row.setValue(10);
    row.show();
    LabeledEvents ev;
    ev.attach(row);
    // Key handling depends on focus, which the field gets once its window is the active one.
    row.field()->setFocus();
    QApplication::setActiveWindow(&row);
    // One arrow press is a full gesture from 10 to 11. The field then shows the bare number,
    // selected, so that typing replaces it.
    QTest::keyClick(row.field(), Qt::Key_Up);
    EXPECT_EQ(ev.changes, (std::vector<double>{11}));
    EXPECT_EQ(row.field()->text(), "11");
    EXPECT_EQ(row.field()->selectedText(), "11");
    // Letters never enter the field; Return commits what is typed.
    row.field()->selectAll();
    QTest::keyClicks(row.field(), "4a2x");
    EXPECT_EQ(row.field()->text(), "42");
    QTest::keyClick(row.field(), Qt::Key_Return);
    EXPECT_EQ(ev.changes.back(), 42);
    // The arrow step and the Return commit are one gesture each; the typed letters started none.
    EXPECT_EQ(ev.begins, 2);
    EXPECT_EQ(ev.ends, 2);
    EXPECT_DOUBLE_EQ(row.slider()->value(), 42);
}

TEST(LabeledSlider, DiamondAndEnablement) {
    test::SourceLanguage ja; // the accessible name is checked against the source title
    LabeledSlider row("角度", 0, 360, 244);
    row.show();
    QString toggled;
    row.onKeyframeToggle = [&](const QString &key) { toggled = key; };
    row.updateKeyframeDiamond(true, true, false, true);
    EXPECT_TRUE(row.keyframeDiamond()->isHidden()) << "no animation key, no diamond";
    row.animKey = QStringLiteral("rotation");
    // With an animation key set, the same call now shows the diamond, and its accessible name ends
    // with the row's title.
    row.updateKeyframeDiamond(true, true, true, false);
    EXPECT_FALSE(row.keyframeDiamond()->isHidden());
    EXPECT_TRUE(row.keyframeDiamond()->isChecked()) << "keyed reads as checked";
    EXPECT_EQ(row.keyframeDiamond()->opacity(), 0.35);
    EXPECT_TRUE(row.keyframeDiamond()->accessibleName().endsWith(QStringLiteral(" · 角度")));
    // Leaves the diamond unchecked before the click, so a button that toggled itself would be
    // caught by the last check.
    row.updateKeyframeDiamond(true, false, false, true);
    row.setRowEnabled(false);
    EXPECT_FALSE(row.slider()->isEnabled());
    EXPECT_FALSE(row.field()->isEnabled());
    QTest::mouseClick(row.keyframeDiamond(), Qt::LeftButton);
    EXPECT_EQ(toggled, "rotation") << "a disabled row keeps its diamond";
    EXPECT_FALSE(row.keyframeDiamond()->isChecked()) << "the owner sets the look, not the click";
}

// 52 lies within 3 of the detent at 50 and is forwarded as 50; 60 is out of reach and passes
// through.
TEST(DetentSlider, CatchesThenForwards) {
    DetentSlider s;
    s.setRange(0, 100);
    s.setFixedWidth(213);
    s.show();
    s.detents = {50};
    s.detentRadius = 3;
    std::vector<double> forwarded;
    s.onForward = [&](double v, SliderCore::Phase) { forwarded.push_back(v); };
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(int(s.knobCentreX(52)), 11));
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(int(s.knobCentreX(60)), 11));
    ASSERT_EQ(forwarded.size(), 4u); // press and release of each click
    EXPECT_EQ(forwarded[0], 50);
    // Entry 2 is the second click's press. The click point is cut to a whole pixel, and on a
    // 213-wide slider a pixel is worth about half a unit, hence the tolerance.
    EXPECT_NEAR(forwarded[2], 60, 0.6);
}
