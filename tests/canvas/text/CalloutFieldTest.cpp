/*
 * Checks that the text field opened on a callout lies over the plate the canvas draws, at two
 * content scales and two magnifications, and that typing writes into the document while Escape
 * takes it back. CalloutCanvas builds a framed view with one callout; the tests open annotation 0
 * for editing, then compare the field's geometry with the plate that CalloutGeometry computes,
 * brought to widget pixels by widgetPoint. Editing has to begin before the field is fetched, and a
 * new magnification needs applyWorkspaceFrame before positions are compared.
 */
#include "../CanvasTestSupport.h"
#include "LookGrab.h"
#include "canvas/CanvasView.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/painters/AutoContrast.h"
#include "document/paint/GradientSpecOps.h"
#include "document/shapes/CalloutGeometry.h"

#include <QTest>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

struct CalloutCanvas {
    CanvasView view;
    explicit CalloutCanvas(double scale)
        : view(CapturedImage{[] {
                                 QImage i(500, 300, QImage::Format_ARGB32_Premultiplied);
                                 i.fill(QColor(230, 230, 230));
                                 return i;
                             }(),
                             QSizeF(500, 300), false}) {
        // This replaces the whole framing, so the padding and the scale have to be set after it.
        view.document().framing = test::bareFraming();
        view.document().framing.bgPadding = 30;
        view.document().framing.bgScale = scale;
        view.resize(1200, 800);
        view.applyWorkspaceFrame();
        Annotation c(Tool::callout, {60, 50}, {200, 110}, Color::rgba(0.1, 0.3, 0.8));
        c.text = "Hi";
        c.calloutTail = {120, 180};
        view.document().setAnnotations({c});
    }
    QPointF widgetPoint(QPointF doc) const {
        // Document point (0, 0) lands on the anchor; other points are scaled first, then shifted
        // by it. With the anchor at (30, 30) and scale 2, (60, 50) gives (150, 130) on the canvas,
        // which canvasToWidget then maps to widget pixels.
        const BGLayout layout = view.document().layout();
        return view.canvasToWidget().map(
            layout.documentAnchor(view.document().effectiveContentRect()) +
            doc * layout.contentScale);
    }
    // Reads the live document, so a call after typing sees the new text.
    const Annotation &callout() const { return view.document().annotations()[0]; }
};

TEST(CalloutField, LiesOverThePlateAsDrawnAndGrowsItWithTheText) {
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        CalloutCanvas c(scale);
        ASSERT_TRUE(c.view.textEditor().session().beginTextEditing(0));
        CalloutField *field = c.view.textEditor().calloutField();
        ASSERT_NE(field, nullptr);
        const auto expectOverPlate = [&] {
            // Computed anew at each call, since the plate widens as the text grows.
            const QRectF plate = CalloutGeometry::calloutPlate(c.callout());
            // At content scale 1: 12 and 9 points in, 24 and 18 points smaller.
            const QRectF inner = plate.adjusted(12, 9, -12, -9);
            // The insets are in document units: at scale 2 the 12 becomes 24 before the mapping to
            // the widget.
            const QPointF tl = c.widgetPoint(inner.topLeft());
            const QPointF br = c.widgetPoint(inner.bottomRight());
            EXPECT_NEAR(field->geometry().left(), tl.x(), 1);
            EXPECT_NEAR(field->geometry().top(), tl.y(), 1);
            EXPECT_NEAR(field->geometry().width(), br.x() - tl.x(), 1);
            EXPECT_NEAR(field->geometry().height(), br.y() - tl.y(), 1);
        };
        expectOverPlate();
        // The callout's colour behind the text, the text in the colour that reads on it, and
        // a font 0.7 times the callout's at the scale drawn.
        EXPECT_EQ(field->palette().color(QPalette::Base), toQColor(c.callout().color));
        EXPECT_EQ(field->palette().color(QPalette::Text),
                  toQColor(AutoContrast::autoContrastColor(c.callout().color)));
        // pixelSize() is -1 for a font set in points; its points then become pixels at 96 per
        // inch, so 12 points give 16.
        EXPECT_NEAR(field->font().pixelSize() > 0 ? field->font().pixelSize()
                                                  : field->font().pointSizeF() * 96 / 72,
                    0.7 * c.callout().fontSize * scale, 1);

        const double widthBefore = CalloutGeometry::calloutPlate(c.callout()).width();
        // Typing goes in at the cursor, which must stand after "Hi" for the text expected below.
        field->moveCursor(QTextCursor::End);
        QTest::keyClicks(field, " there, a much longer line");
        EXPECT_EQ(c.callout().text, "Hi there, a much longer line"); // written as typed
        EXPECT_GT(CalloutGeometry::calloutPlate(c.callout()).width(), widthBefore);
        expectOverPlate();
        test::saveLookGrab(c.view.grab(), QStringLiteral("CalloutField"),
                           QStringLiteral("callout-field-%1").arg(scale));

        QTest::keyClick(field, Qt::Key_Return); // a line break, not a commit
        EXPECT_TRUE(c.view.textEditor().session().calloutOpen());
        EXPECT_TRUE(c.callout().text.endsWith('\n'));
        // The typed text is already in the document, so Escape has to put the old text back, not
        // just close the field.
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_FALSE(c.view.textEditor().session().calloutOpen());
        EXPECT_EQ(c.callout().text, "Hi");
    }
}

// After a zoom the field lies over the plate as it is drawn now, its font scaled with it.
TEST(CalloutField, FollowsThePlateThroughAZoom) {
    for (double magnification : {2.0, 0.5}) {
        SCOPED_TRACE(magnification);
        // Content scale 1 leaves the magnification as the one factor in the font size expected
        // below.
        CalloutCanvas c(1);
        ASSERT_TRUE(c.view.textEditor().session().beginTextEditing(0));
        c.view.sizer().setMagnification(magnification);
        c.view.applyWorkspaceFrame();
        const CalloutField *field = c.view.textEditor().calloutField();
        ASSERT_NE(field, nullptr);
        const QRectF inner = CalloutGeometry::calloutPlate(c.callout()).adjusted(12, 9, -12, -9);
        // Mapping both corners, not one corner and a size, brings the zoom into the width and
        // height as well.
        const QRectF drawn(c.widgetPoint(inner.topLeft()), c.widgetPoint(inner.bottomRight()));
        EXPECT_NEAR(field->geometry().left(), drawn.left(), 1);
        EXPECT_NEAR(field->geometry().top(), drawn.top(), 1);
        EXPECT_NEAR(field->geometry().width(), drawn.width(), 1);
        EXPECT_NEAR(field->geometry().height(), drawn.height(), 1);
        EXPECT_NEAR(field->font().pixelSize() > 0 ? field->font().pixelSize()
                                                  : field->font().pointSizeF() * 96 / 72,
                    0.7 * c.callout().fontSize * magnification, 1);
    }
}

} // namespace
} // namespace pictavo
