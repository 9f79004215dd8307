// The curve widgets flip the models' y-up geometry: the top of the widget is y = 1 (tone) or
// y = 1.5 (ease); Delete without a deletable point beeps.
#include "kit/curves/KeyframeCurveEditor.h"
#include "kit/curves/ToneCurveView.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;

TEST(ToneCurveView, FlipsAndBeeps) {
    ToneCurveView view;
    view.resize(216, 216);
    view.show();
    int beeps = 0, commits = 0;
    view.onBeep = [&] { ++beeps; };
    view.model().onCommit = [&] { ++commits; };
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(58, 58)); // model (0.25, 0.75)
    ASSERT_EQ(view.points().size(), 3u);
    EXPECT_NEAR(view.points()[1][0], 0.25, 1e-9);
    EXPECT_NEAR(view.points()[1][1], 0.75, 1e-9);
    EXPECT_EQ(commits, 1);
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(view.points().size(), 2u);
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_EQ(beeps, 1);
    // The drawn curve passes through the drawn point (same table as the grading).
    view.setPoints({{0, 0}, {0.5, 0.8}, {1, 1}});
    const QImage img = view.grab().toImage();
    const QColor onCurve = img.pixelColor(108, 216 - 8 - 160); // the point's dot, white
    EXPECT_GT(onCurve.lightness(), 200);
}

TEST(KeyframeCurveEditor, FlipsY) {
    KeyframeCurveEditor editor;
    editor.resize(232, 232);
    editor.show();
    std::vector<double> last;
    editor.model().onChange = [&](const std::vector<double> &c) { last = c; };
    // The first control point (1/3, 1/3) sits at widget y = 232 − (16 + 0.8333 × 100).
    const QPoint first(16 + 67, 232 - 16 - 83);
    QTest::mousePress(&editor, Qt::LeftButton, {}, first);
    QTest::mouseMove(&editor, QPoint(116, 16));
    QTest::mouseRelease(&editor, Qt::LeftButton, {}, QPoint(116, 16));
    ASSERT_EQ(last.size(), 4u);
    EXPECT_NEAR(last[0], 0.5, 1e-9);
    EXPECT_NEAR(last[1], 1.5, 1e-9) << "the widget's top is the plot's highest y";
}
