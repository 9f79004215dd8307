#include "canvas/chrome/SelectionChrome.h"

#include "InteractionTestSupport.h"
#include "canvas/interaction/PointerController.h"
#include "canvas/state/CanvasViewState.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace pictavo;
using pictavo::test::bareDocument;
using pictavo::test::shape;

TEST(SelectionChrome, SizeBadgeWhileDrawing) {
    struct Case {
        const char *name;
        Annotation current;
        QPointF mouse;
        std::optional<QString> text;
        bool below;
    } cases[] = {
        {"a line 3 long",
         shape(Tool::line, {10, 10}, {13, 10}),
         {0, 0},
         QStringLiteral("3 px"),
         true},
        {"a 2 x 2 drag shows nothing", shape(Tool::rect, {10, 10}, {12, 12}), {0, 0}, {}, false},
        {"a pencil never shows one", shape(Tool::pencil, {10, 10}, {90, 90}), {0, 0}, {}, false},
        {"a box shows width and height, above when the mouse is below its middle",
         shape(Tool::rect, {10, 10}, {60.4, 40}),
         {30, 35},
         QStringLiteral("50 × 30 px"),
         false},
    };
    for (const Case &c : cases) {
        CanvasDocument doc = bareDocument();
        CanvasViewState view;
        PointerController pointer(doc, view);
        view.current = c.current;
        const auto badge = SelectionChrome::annotationSizeBadge(doc, pointer, view, c.mouse);
        ASSERT_EQ(badge.has_value(), c.text.has_value()) << c.name;
        if (!badge)
            continue;
        EXPECT_EQ(badge->text, *c.text) << c.name;
        EXPECT_EQ(badge->below, c.below) << c.name;
    }
}

TEST(SelectionChrome, SizeBadgeDuringHandleDrags) {
    struct Case {
        int handle;
        std::optional<QString> text;
    } cases[] = {{3, QStringLiteral("24 pt")}, {99, {}}, {900, {}}};
    for (const Case &c : cases) {
        CanvasDocument doc = bareDocument();
        CanvasViewState view;
        PointerController pointer(doc, view);
        Annotation text = shape(Tool::text, {100, 100}, {100, 100});
        text.text = "Hello";
        text.fontSize = 24;
        doc.setAnnotations({text});
        doc.setSelection({0});
        pointer.applyHandle = [](const Annotation &a, int, QPointF) { return a; };
        pointer.handleAnchor = [](const Annotation &a, int) { return a.start; };
        const auto handles = HitTester::handles(text);
        const QPointF at = c.handle == 99 ? QPointF() : handles[3];
        PointerEvent e;
        e.doc = at;
        if (c.handle == 3) {
            pointer.mouseDown(e);
            ASSERT_TRUE(pointer.dragMode());
            ASSERT_EQ(pointer.dragMode()->index, 3);
            const auto badge = SelectionChrome::annotationSizeBadge(doc, pointer, view, at);
            ASSERT_TRUE(badge);
            EXPECT_EQ(badge->text, *c.text);
        } else {
            EXPECT_FALSE(SelectionChrome::annotationSizeBadge(doc, pointer, view, at))
                << "no drag, no badge";
        }
    }
}

TEST(SelectionChrome, SnapGuidesRunFarPastTheCapture) {
    CanvasDocument doc = bareDocument({100, 80});
    CanvasViewState view;
    PointerController pointer(doc, view);
    doc.setAnnotations({shape(Tool::rect, {10, 10}, {40, 40})});
    pointer.tool = Tool::rect;
    PointerEvent e;
    e.doc = {60, 60};
    pointer.mouseDown(e);
    e.doc = {50.5, 61};
    pointer.mouseDragged(e); // x snaps to the document's centre line 50
    ASSERT_EQ(pointer.snapV(), std::vector<double>{50});
    // Drawn at a tenth: the canvas spans 10 x 8 pixels, the guide runs the whole picture.
    QImage image(200, 900, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.translate(100, 450);
        p.scale(0.1, 0.1);
        SelectionChrome::drawSnapGuides(p, doc, pointer, 0.1);
    }
    const int x = 100 + 5;
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    // 4000 points on both sides at a tenth: 400 pixels above and below, dashed 4 on 3 off.
    EXPECT_GT(painted, 400);
    EXPECT_LT(painted, 600);
}

TEST(SelectionChrome, CropModeShowsOnlyTheCropFrame) {
    CanvasDocument doc = bareDocument();
    CanvasViewState view;
    PointerController pointer(doc, view);
    doc.setAnnotations(
        {shape(Tool::object, {100, 100}, {200, 160}), shape(Tool::rect, {250, 100}, {300, 160})});
    doc.setSelection({1});
    const auto render = [&] {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        SelectionChrome::drawOverlayChrome(p, doc, pointer, view, 1, {});
        p.end();
        return image;
    };
    const QImage normal = render();
    EXPECT_GT(qAlpha(normal.pixel(300, 160)), 128) << "the selected rectangle's handle";
    EXPECT_EQ(qAlpha(normal.pixel(200, 160)), 0);
    pointer.cropMode = CropTarget{CropTarget::Kind::object, 0};
    const QImage crop = render();
    EXPECT_EQ(qAlpha(crop.pixel(300, 160)), 0) << "no selection chrome in crop mode";
    EXPECT_GT(qAlpha(crop.pixel(200, 160)), 128) << "the crop frame's corner handle";
    EXPECT_EQ(QColor(crop.pixel(200 - 3, 160 - 3)), QColor(Qt::white)) << "handles are 10 wide";
}
