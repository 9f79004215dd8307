// The card's yaw in the framing inspector of a real editor window: a drag of the slider turns the
// card by what the knob travelled, and a reopened tilted card shows its yaw.
#include "EditorWindowFixture.h"
#include "editor/framing/FramingInspector.h"
#include "kit/slider/IV2Slider.h"
#include "kit/slider/LabeledSlider.h"

#include <cmath>
#include <numbers>

using namespace pictavo;
using namespace pictavo::test;

namespace {

class CardTiltInspector : public EditorWindowTest {};

double degrees(double radians) {
    return radians * 180 / std::numbers::pi;
}

} // namespace

TEST_F(CardTiltInspector, TheYawFollowsTheDragAndComesBackWithTheReopenedCard) {
    AnnotationEditor::present(shot(writeShot("tilt.png", 600, 400)));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    e->window()->resize(1280, 900);
    e->window()->show();
    settle(100);
    LabeledSlider *yaw = e->framingInspector()->rows().slider("yawLS");
    ASSERT_NE(yaw, nullptr);
    IV2Slider *track = yaw->slider();
    ASSERT_GT(track->width(), 100);
    EXPECT_DOUBLE_EQ(yaw->value(), 0);

    // A drag from the knob to the right, in steps: at each step the knob sits under the pointer
    // and the card is turned by the knob's value.
    const double knob = track->knobCentreX(track->value());
    const QPoint from(int(std::lround(knob)), track->height() / 2);
    QTest::mousePress(track, Qt::LeftButton, Qt::NoModifier, from);
    for (int dx : {10, 25, 40, 60}) {
        SCOPED_TRACE(dx);
        const QPoint at = from + QPoint(dx, 0);
        QMouseEvent move(QEvent::MouseMove, at, track->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(track, &move);
        const double expected = track->valueAtX(from.x() + dx + (knob - from.x()));
        EXPECT_NEAR(yaw->value(), expected, 0.5);
        EXPECT_NEAR(track->knobCentreX(track->value()), knob + dx, 1.0);
        EXPECT_NEAR(degrees(e->canvas()->document().framing.bgYaw), yaw->value(), 0.5);
    }
    QTest::mouseRelease(track, Qt::LeftButton, Qt::NoModifier, from + QPoint(60, 0));
    settle();
    const double turned = degrees(e->canvas()->document().framing.bgYaw);
    ASSERT_GT(turned, 10);

    // Saved, then opened again: the inspector shows the yaw the card has.
    std::optional<CapturedImage> shown;
    AnnotationEditor::shellHooks().showQuickAccess = [&](const CapturedImage &c) { shown = c; };
    e->donePressed();
    settle();
    ASSERT_TRUE(shown && shown->sourceURL);
    const auto reopened = CapturedImage::load(*shown->sourceURL);
    ASSERT_TRUE(reopened.has_value());
    clearEditors();
    AnnotationEditor::present(*reopened);
    AnnotationEditor *again = AnnotationEditor::debugCurrent();
    ASSERT_NE(again, nullptr);
    settle(100);
    EXPECT_NEAR(degrees(again->canvas()->document().framing.bgYaw), turned, 0.01);
    LabeledSlider *shownYaw = again->framingInspector()->rows().slider("yawLS");
    ASSERT_NE(shownYaw, nullptr);
    EXPECT_NEAR(shownYaw->value(), turned, 0.01);
}
