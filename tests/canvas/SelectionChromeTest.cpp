/*
 * Builds small documents, feeds presses and drags to a PointerController, and checks what
 * SelectionChrome then reports or paints. Badge tests read the returned text, side and anchor
 * directly. Painting tests draw the chrome into a transparent image and probe single pixels, so an
 * alpha of 0 means that nothing was drawn there. Document, view state and pointer controller are
 * shared by the gesture and the chrome call, so the gesture has to come first. Probe coordinates
 * are worked out by hand from the shapes, and moving a shape means moving its probes too.
 */
#include "canvas/chrome/SelectionChrome.h"
#include "LookGrab.h"

#include "InteractionTestSupport.h"
#include "canvas/interaction/PointerController.h"
#include "canvas/interaction/CardHits.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/layout/CardPlacement.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasViewState.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace pictavo;
using pictavo::test::bareDocument;
using pictavo::test::shape;

// No press is made here: the annotation being drawn is put straight into `view.current`. The box
// case runs from x 10 to 60.4 and y 10 to 40, so 50.4 is shown as 50. Its middle is at y 25 and
// the mouse at 35 is below that, which puts the badge above.
TEST(SelectionChrome, SizeBadgeWhileDrawing) {
    struct Case {
        const char *name;
        Annotation current;
        QPointF mouse;
        // Empty means that no badge is expected; `below` is then not looked at.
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
        // Both sides must agree on whether there is a badge, so past the check below `*c.text` is
        // known to hold a value. A mismatch ends the whole test, not just this case.
        ASSERT_EQ(badge.has_value(), c.text.has_value()) << c.name;
        if (!badge)
            continue;
        EXPECT_EQ(badge->text, *c.text) << c.name;
        EXPECT_EQ(badge->below, c.below) << c.name;
    }
}

// Only the row for handle 3 presses the mouse. The other two rows ask for a badge without any
// drag, 99 with the mouse at the origin and 900 with it resting on handle 3's position, so
// hovering over a handle must not be enough.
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
        // Hands the annotation back unchanged, so the font size stays 24 and the expected "24 pt"
        // follows from the setup alone.
        pointer.applyHandle = [](const Annotation &a, int, QPointF) { return a; };
        pointer.handleAnchor = [](const Annotation &a, int) { return a.start; };
        // The handle positions are asked for rather than written down, because the extent of a
        // text depends on its font and not on its start and end, which are the same point here.
        const auto handles = HitTester::handles(text);
        const QPointF at = c.handle == 99 ? QPointF() : handles[3];
        PointerEvent e;
        e.doc = at;
        if (c.handle == 3) {
            pointer.mouseDown(e);
            // Checked before the next line dereferences the mode.
            ASSERT_TRUE(pointer.dragMode());
            ASSERT_EQ(pointer.dragMode()->as<drag::Handle>()->handle, 3);
            const auto badge = SelectionChrome::annotationSizeBadge(doc, pointer, view, at);
            ASSERT_TRUE(badge);
            EXPECT_EQ(badge->text, *c.text);
        } else {
            EXPECT_FALSE(SelectionChrome::annotationSizeBadge(doc, pointer, view, at))
                << "no drag, no badge";
        }
    }
}

// The capture is 100 wide, so its centre line is x = 50. The drag ends at x 50.5, half a point
// off, and must snap to it; the comparison with a one-element list also rules out a second
// vertical guide.
TEST(SelectionChrome, SnapGuidesRunFarPastTheCapture) {
    CanvasDocument doc = bareDocument({100, 80});
    CanvasViewState view;
    PointerController pointer(doc, view);
    doc.setAnnotations({shape(Tool::rect, {10, 10}, {40, 40})});
    pointer.tool = Tool::rect;
    PointerEvent e;
    // Outside the existing rectangle, which ends at 40, so the press does not land on that shape.
    e.doc = {60, 60};
    pointer.mouseDown(e);
    e.doc = {50.5, 61};
    pointer.mouseDragged(e); // x snaps to the document's centre line 50
    ASSERT_EQ(pointer.snapV(), std::vector<double>{50});
    // Drawn at a tenth: the canvas spans 10 x 8 pixels, the guide runs the whole picture.
    QImage image(200, 900, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and the count below relies on untouched pixels having
    // alpha 0.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels are read.
        QPainter p(&image);
        // Puts the document's origin at pixel (100, 450), leaving 450 rows above it and 450 below
        // for the guide to run into.
        p.translate(100, 450);
        p.scale(0.1, 0.1);
        SelectionChrome::drawSnapGuides(p, doc, pointer, 0.1);
    }
    // Document x 50 at a tenth is 5 pixels right of the origin at 100.
    const int x = 100 + 5;
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    // 4000 points on both sides at a tenth: 400 pixels above and below, dashed 4 on 3 off.
    EXPECT_GT(painted, 400);
    // The guide covers 400 + 8 + 400 = 808 rows, and 4 of every 7 are painted, about 462. A solid
    // line would exceed the upper limit, and one confined to the capture would paint at most about
    // 8 rows.
    EXPECT_LT(painted, 600);
}

// The cropped object (index 0) and the selected rectangle (index 1) are different shapes, so each
// has a corner of its own to probe: (200, 160) for the crop frame and (300, 160) for the
// selection. Entering crop mode must swap which of the two is painted.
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
        // The return value is formed before `p` would be destroyed, so painting is ended
        // explicitly first.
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
    // Three pixels in from the corner both ways is still within the half width of 5, and shows the
    // handle's white filling rather than its rim.
    EXPECT_EQ(QColor(crop.pixel(200 - 3, 160 - 3)), QColor(Qt::white)) << "handles are 10 wide";
}

namespace {

// The overlay chrome of `doc` at magnification 1 on a transparent picture of the canvas.
QImage overlay(const CanvasDocument &doc, const PointerController &pointer,
               const CanvasViewState &view, QPointF mouse = {}) {
    // One pixel per canvas point, so that tests can use canvas coordinates as pixel positions.
    const QSizeF canvas = doc.layout().canvas;
    QImage image(canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    SelectionChrome::drawOverlayChrome(p, doc, pointer, view, 1, mouse);
    p.end();
    // Shared by all calls in the process, so no two grabs get the same name; the number a picture
    // gets depends on which tests ran before it.
    static int n = 0;
    test::saveLookGrab(image, QStringLiteral("SelectionChrome"),
                       QStringLiteral("overlay-%1").arg(++n));
    // Straight (not premultiplied) colours, so that a translucent pixel shows its hue.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Whether the pixel is close to `c` (antialiasing and translucency aside).
bool near(QRgb pixel, const QColor &c, int tolerance = 40) {
    // A QColor made from a QRgb ignores its alpha, so a faint pixel of the right hue passes; where
    // strength matters, the caller checks the alpha itself. An untouched pixel reads as black.
    const QColor q(pixel);
    return std::abs(q.red() - c.red()) <= tolerance &&
           std::abs(q.green() - c.green()) <= tolerance &&
           std::abs(q.blue() - c.blue()) <= tolerance;
}

} // namespace

// The card spans y 40 to 340, so the probes at y 5 and 375 lie beyond it on either side and only a
// guide across the whole canvas reaches both. The probe at (5, 190) is on the row of the card's
// centre, where a horizontal guide would run.
TEST(SelectionChrome, CardMoveShowsTheCentreGuideUntilTheRelease) {
    test::CardCanvas k;
    k.press(k.card.center());
    k.drag(k.card.center() + QPointF(5, 60)); // x snaps back to the centre, y stays off it
    ASSERT_TRUE(k.pointer.showVCenterGuide());
    const QImage during = overlay(k.doc, k.pointer, k.view);
    EXPECT_TRUE(near(during.pixel(240, 5), SelectionChrome::selectionRing()))
        << "the vertical centre line runs the whole canvas height";
    EXPECT_TRUE(near(during.pixel(240, 375), SelectionChrome::selectionRing()));
    EXPECT_EQ(qAlpha(during.pixel(5, 190)), 0) << "no horizontal guide";
    k.release(k.card.center());
    const QImage after = overlay(k.doc, k.pointer, k.view);
    EXPECT_EQ(qAlpha(after.pixel(240, 5)), 0) << "the release clears the guide";
}

// The card spans (40, 40) to (440, 340), with its middle at y 190. The resize is pressed and
// dragged at the same corner point, so the size stays 400 × 300. The corner drag ends 20 in both
// ways from the corner, a diagonal distance of 28.28, shown as 28. The badge's side depends on the
// separate `mouse` value, not on where the drag ended.
TEST(SelectionChrome, CardSizeBadgeDuringCardResizeAndCornerDrags) {
    struct Case {
        const char *name;
        QPointF press, drag, mouse;
        std::optional<QString> text;
        bool below;
    } cases[] = {
        {"a card move shows none", {240, 190}, {260, 230}, {0, 0}, {}, false},
        {"a resize shows the card's size, below it with the mouse above its middle",
         {440, 340},
         {440, 340},
         {240, 100},
         QStringLiteral("400 × 300 px"),
         true},
        {"a corner drag shows the radius, above with the mouse below the middle",
         QPointF(40, 40) + QPointF(11.3, 11.3),
         QPointF(40, 40) + QPointF(20, 20),
         {240, 300},
         QStringLiteral("r 28 px"),
         false},
    };
    for (const Case &c : cases) {
        test::CardCanvas k;
        k.press(c.press);
        k.drag(c.drag);
        const auto badge = SelectionChrome::cardSizeBadge(k.doc, k.pointer, c.mouse);
        ASSERT_EQ(badge.has_value(), c.text.has_value()) << c.name;
        if (!badge)
            continue;
        EXPECT_EQ(badge->text, *c.text) << c.name;
        EXPECT_EQ(badge->below, c.below) << c.name;
        // Whichever side it takes, the badge is centred on the card horizontally and hangs on the
        // edge it is nearest to.
        EXPECT_EQ(badge->anchor,
                  QPointF(k.card.center().x(), c.below ? k.card.bottom() : k.card.top()))
            << c.name;
    }
    // Drawn: an accent plate 8 points under the card's bottom edge, its text white; the corner
    // drag's knob carries the "R" label.
    test::CardCanvas k;
    k.press(QPointF(40, 40) + QPointF(11.3, 11.3));
    k.drag(QPointF(40, 40) + QPointF(20, 20));
    // The mouse at y 50 is above the card's middle, which sends the plate below the card, where
    // the next probes look.
    const QImage image = overlay(k.doc, k.pointer, k.view, QPointF(200, 50));
    EXPECT_EQ(qAlpha(image.pixel(240, 340 + 3)), 0) << "the gap between card and plate";
    bool plate = false, label = false;
    // The white text may cover some of the pixels, so a single accent one in the row around the
    // centre x 240 is enough.
    for (int x = 225; x <= 255; ++x)
        plate = plate || near(image.pixel(x, 340 + 10), SelectionChrome::accent(), 10);
    const QPointF knob(40 + 20, 40 + 20); // where a 28 radius puts the top-left knob
    // Searches the row 10 above the knob's centre, from 10 to 29 pixels to its right, beside the
    // dot itself.
    for (int x = int(knob.x()) + 10; x < int(knob.x()) + 30; ++x)
        label = label || near(image.pixel(x, int(knob.y()) - 10), SelectionChrome::accent(), 10);
    EXPECT_TRUE(plate);
    EXPECT_TRUE(label);
}

// Corner 0 is the top left and corner 1 the top right. A knob sits 16 in from its corner along the
// diagonal, so knob 0 is at about (111.3, 111.3). Dragging it to 30 along the same diagonal must
// give a radius of 30.
TEST(SelectionChrome, LiveCornerKnobsAndTheirRadiusBadge) {
    CanvasDocument doc = bareDocument();
    CanvasViewState view;
    PointerController pointer(doc, view);
    doc.setAnnotations({shape(Tool::rect, {100, 100}, {300, 200})});
    doc.setSelection({0});
    doc.selectedCorners = {0};
    // One over the square root of two: (u, u) is a diagonal of length 1, so multiplying it by a
    // number moves by exactly that distance.
    const double u = 0.7071067811865476;
    const QPointF knob0 = QPointF(100, 100) + QPointF(u, u) * 16;
    const QPointF knob1 = QPointF(300, 100) + QPointF(-u, u) * 16;
    const QImage still = overlay(doc, pointer, view);
    EXPECT_TRUE(near(still.pixel(int(knob0.x()), int(knob0.y())), SelectionChrome::accent()))
        << "the picked corner's dot is the accent colour";
    const QColor unpicked(still.pixel(int(knob1.x()), int(knob1.y())));
    EXPECT_GT(unpicked.blue(), 200);
    EXPECT_GT(unpicked.red(), 200) << "an unpicked corner's dot is white";

    PointerEvent e;
    e.doc = knob0;
    pointer.mouseDown(e);
    e.doc = QPointF(100, 100) + QPointF(u, u) * 30;
    pointer.mouseDragged(e);
    // The mouse at y 50 is above the box's middle at 150, so the badge is expected under the
    // bottom edge at y 200.
    const auto badge = SelectionChrome::annotationSizeBadge(doc, pointer, view, {200, 50});
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text, QStringLiteral("r 30 px"));
    EXPECT_EQ(badge->anchor, QPointF(200, 200)) << "below the shape's box";
}

// The same document is painted before and after selecting the text, so that the baseline can be
// put down to the selection.
TEST(SelectionChrome, TextOnAPathShowsItsBaseline) {
    CanvasDocument doc = bareDocument();
    CanvasViewState view;
    PointerController pointer(doc, view);
    Annotation text = shape(Tool::text, {60, 150}, {60, 150});
    text.text = QStringLiteral("along the path");
    text.fontSize = 24;
    text.textPathMode = 1;
    text.points = {{60, 150}, {340, 150}};
    doc.setAnnotations({text});
    const QImage unselected = overlay(doc, pointer, view);
    doc.setSelection({0});
    const QImage selected = overlay(doc, pointer, view);
    // Halfway between the two path points, away from every knob, the baseline is drawn in the
    // accent colour at half strength.
    // The line at y = 150 covers half of the pixel rows 149 and 150.
    EXPECT_EQ(qAlpha(unselected.pixel(200, 150)), 0);
    EXPECT_TRUE(near(selected.pixel(200, 150), SelectionChrome::accent(), 10));
    // The two rows share one line's coverage, so their alphas add up to the line's full strength:
    // half of 255 is about 128, and the limits leave room for rounding.
    const int strength = qAlpha(selected.pixel(200, 149)) + qAlpha(selected.pixel(200, 150));
    EXPECT_GT(strength, 100);
    EXPECT_LT(strength, 160);
    EXPECT_EQ(qAlpha(selected.pixel(200, 156)), 0);
}

TEST(SelectionChrome, TextBeingTypedHasItsFrameAndCropUsesTheRingColour) {
    CanvasDocument doc = bareDocument();
    CanvasViewState view;
    PointerController pointer(doc, view);
    // The document has no annotations at this point, so the handles, knob and frame have to come
    // from this rectangle. It spans x 100 to 220, which puts its top middle at x 160 and the knob
    // at y 74.
    pointer.editingChromeRect = [] { return std::optional<QRectF>(QRectF(100, 100, 120, 30)); };
    const QImage typing = overlay(doc, pointer, view);
    EXPECT_EQ(QColor(typing.pixel(100, 100)), QColor(Qt::white)) << "a handle at each corner";
    EXPECT_EQ(QColor(typing.pixel(160, 100 - 26)), QColor(Qt::white))
        << "the knob 26 above the top middle";
    EXPECT_TRUE(near(typing.pixel(160, 85), SelectionChrome::accent(), 10)) << "its stalk";
    // The frame's top left corner is at (94, 94), so this probe is 2 pixels along its top edge,
    // within the first dash.
    EXPECT_TRUE(near(typing.pixel(96, 94), SelectionChrome::accent(), 10))
        << "the dashed frame 6 outside";
    EXPECT_EQ(qAlpha(typing.pixel(90, 100)), 0) << "nothing outside the frame";

    // Cleared so that the typing frame cannot appear in the crop picture.
    pointer.editingChromeRect = nullptr;
    doc.setAnnotations({shape(Tool::object, {100, 100}, {200, 160})});
    pointer.cropMode = CropTarget{CropTarget::Kind::object, 0};
    const QImage crop = overlay(doc, pointer, view);
    // On the crop frame's top edge, a quarter of the way along, clear of handles at the corners
    // and the middle.
    EXPECT_TRUE(near(crop.pixel(125, 100), SelectionChrome::selectionRing(), 10));
}

// The limit between flat and tilted lies somewhere between a yaw of 0.00005 and 0.0002. Such
// angles hardly move the card on screen, so the same probe positions serve every row.
TEST(SelectionChrome, CardOverlayFlatTiltedAndCropping) {
    struct Case {
        const char *name;
        double yaw;
        FrameStyle frame;
        bool crop;
        bool knobs, rotationKnob;
    } cases[] = {
        {"flat", 0, FrameStyle::none, false, true, true},
        {"a yaw of 0.00005 still counts as flat", 0.00005, FrameStyle::none, false, true, true},
        {"a yaw of 0.0002 is a tilted card: no corner knobs", 0.0002, FrameStyle::none, false,
         false, true},
        {"a card crop shows only the crop frame", 0, FrameStyle::none, true, false, false},
    };
    for (const Case &c : cases) {
        test::CardCanvas k;
        k.doc.framing.bgYaw = c.yaw;
        k.doc.framing.bgFrame = c.frame;
        if (c.crop)
            k.pointer.cropMode = CropTarget{CropTarget::Kind::card, 0};
        // Read after the framing has been changed, so that the probes follow the layout being
        // painted.
        const QRectF card = k.doc.layout().card;
        const QImage image = overlay(k.doc, k.pointer, k.view);
        const QPointF knob = card.topLeft() + QPointF(11.31, 11.31); // 16 in along the diagonal
        // Compares two truth values, so a row that expects no knob fails if one is painted.
        EXPECT_EQ(near(image.pixel(int(knob.x()), int(knob.y())), SelectionChrome::accent(), 10),
                  c.knobs)
            << c.name;
        const QPointF rotation(card.center().x(), card.top() - 26);
        EXPECT_EQ(QColor(image.pixel(int(rotation.x()), int(rotation.y()))) == QColor(Qt::white),
                  c.rotationKnob)
            << c.name;
        // The flat outline runs 2 outside the card, the projected one and the crop frame on it.
        bool ring = false;
        // These rows take in both places the line can be, 2 above the card's top and right on it.
        // The column 100 in from the left is away from the corners and the rotation knob.
        for (int y = int(card.top()) - 3; y <= int(card.top()) + 1; ++y)
            ring = ring || near(image.pixel(int(card.left() + 100), y),
                                SelectionChrome::selectionRing(), 10);
        EXPECT_TRUE(ring) << c.name << ": the outline or crop frame in the ring colour";
    }
}

// A selected phone card turned in depth, drawn as the canvas draws it (the projected faces: no
// device model is installed) with its selection chrome, at 2 pixels per point. The corner
// squares and the rotate knob sit on the projected front, where the drag gestures take them,
// not on the flat card's box; the picture is kept for a look when PICTAVO_GRAB_DIR
// names a folder.
TEST(SelectionChrome, ATiltedDeviceCardsHandlesSitOnItsProjectedFront) {
    QImage shot(585, 1266, QImage::Format_ARGB32_Premultiplied);
    // Slightly off white, because the handles are recognised by pure white and the screenshot must
    // not pass for one.
    shot.fill(QColor(236, 238, 242));
    {
        QPainter p(&shot);
        for (int i = 0; i < 24; ++i)
            p.fillRect(QRect(40, 90 + i * 46, 200 + (i * 71) % 300, 22), QColor(40, 90, 200));
    }
    // `pointer` is built from `doc` and `view`, so they have to be declared before it: members are
    // initialised in the order of declaration.
    struct {
        CanvasDocument doc;
        CanvasViewState view;
        PointerController pointer{doc, view};
    } k{CanvasDocument(CapturedImage{shot, QSizeF(195, 422), false}), {}};
    k.doc.framing = test::bareFraming();
    CanvasFraming &f = k.doc.framing;
    f.bgKind = BGKind::solid;
    f.bgColor = Color::rgba(0.18, 0.2, 0.24);
    f.bgPadding = 70;
    f.bgFrame = FrameStyle::iphone;
    f.bgYaw = 0.55;
    f.bgPitch = 0.18;
    const QRectF card = k.doc.layout().card;
    // Paints card and chrome with only the card's selection differing between calls, so a pixel
    // that differs between the two pictures is due to the selection. Each call leaves its
    // selection state behind in the document.
    const auto picture = [&](bool selected) {
        k.doc.setCardSelected(selected);
        const QSizeF canvas = k.doc.layout().canvas;
        QImage image((canvas * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(2, 2);
        RenderCaches caches;
        CanvasRenderer(k.doc, k.view, caches, PainterSet::builtIn())
            .draw(p, CanvasRenderer::Options{false, 2, {}});
        // The magnification stays 1 because the painter already doubles everything: a 9 point
        // square comes out 18 pixels wide.
        SelectionChrome::drawOverlayChrome(p, k.doc, k.pointer, k.view, 1, {});
        p.end();
        return image;
    };
    const QImage plain = picture(false);
    const QImage chosen = picture(true);
    test::saveLookGrab(chosen, QStringLiteral("SelectionChrome"),
                       QStringLiteral("tilted-device-card-selected"));

    // A handle's white middle: the 3 x 3 pixels at its centre (the squares are 9 points wide).
    const auto whiteAt = [](const QImage &image, QPointF at) {
        // Canvas points are doubled to get pixels. The block reaches only 1 pixel from the centre,
        // well inside a half width of 9 pixels, so rounding the position down does not matter.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (QColor(image.pixel(int(2 * at.x()) + dx, int(2 * at.y()) + dy)) !=
                    QColor(Qt::white))
                    return false;
        return true;
    };
    const auto quad = CardPlacement::cardQuadCanvas(f, card);
    const QPointF knob = CardHits::cardRotateHandle(f, card, 1);
    const std::pair<const char *, QPointF> handles[] = {
        {"bottom-left", quad[0]}, {"bottom-right", quad[1]}, {"top-right", quad[2]},
        {"top-left", quad[3]},    {"rotate knob", knob},
    };
    // The second check keeps the first honest: white already in the card's own picture would
    // otherwise count as a handle.
    for (const auto &[what, at] : handles) {
        EXPECT_TRUE(whiteAt(chosen, at)) << what << " at " << at.x() << "," << at.y();
        EXPECT_FALSE(whiteAt(plain, at)) << what << ": white there before the selection";
    }
    // Where the tilt moved a corner well off the flat box, nothing marks the box's corner.
    const QPointF flat[] = {card.bottomLeft(), card.bottomRight(), card.topRight(),
                            card.topLeft()};
    int moved = 0;
    // `flat` lists its corners in the same order as `quad`, bottom left, bottom right, top right,
    // top left, so one index names the same corner in both.
    for (int i = 0; i < 4; ++i) {
        // A corner that moved less than this is left out, as the handle on the projected corner
        // could reach over the flat one.
        if (std::hypot(quad[i].x() - flat[i].x(), quad[i].y() - flat[i].y()) < 12)
            continue;
        ++moved;
        // The flat corner may lie on the card or its background, so it is compared with the
        // unselected picture instead of with a fixed colour.
        EXPECT_EQ(chosen.pixel(int(2 * flat[i].x()), int(2 * flat[i].y())),
                  plain.pixel(int(2 * flat[i].x()), int(2 * flat[i].y())))
            << "flat corner " << i;
    }
    // Without this, a pose that moved no corner would skip every comparison above and still pass.
    EXPECT_GE(moved, 2) << "the pose must move corners for the picture to tell them apart";
}
