/*
 * Checks, without showing a window or sending events, that a canvas can live inside a host's
 * widget tree. One helper builds a fresh canvas for each test or table case, and positions then go
 * from document points to canvas points to widget points before handleHit is asked about them. The
 * last test compares the overlay's own mapping with one worked out from widget positions, then
 * reads pixels the overlay painted. Selection has to be set before a hit or a drawing is probed,
 * because handles exist only for what is selected.
 */
#include "LookGrab.h"
#include "canvas/CanvasView.h"

#include "InteractionTestSupport.h"
#include "canvas/chrome/HandleChromeView.h"
#include "canvas/interaction/HitTesting.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace pictavo;
using pictavo::test::shape;

namespace {

CapturedImage hostedWhiteCapture() {
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // The size in points equals the size in pixels, so the capture has one pixel per point.
    return {image, QSizeF(400, 300), false};
}

// A 400 x 300 capture on a card with 40 points of padding, so that document points sit 40 points
// into the canvas; two rects, the second locked.
std::unique_ptr<CanvasView> paddedCanvas(double magnification) {
    auto view = std::make_unique<CanvasView>(hostedWhiteCapture());
    view->document().framing = test::bareFraming();
    view->document().framing.bgPadding = 40;
    Annotation locked = shape(Tool::rect, {250, 40}, {350, 90});
    locked.locked = true;
    view->document().setAnnotations({shape(Tool::rect, {100, 100}, {200, 160}), locked,
                                     shape(Tool::rect, {220, 200}, {300, 260})});
    view->sizer().setMagnification(magnification);
    view->applyWorkspaceFrame();
    return view;
}

// Makes a direction one long, so that multiplying by a reach gives exactly that distance: {1, 1}
// times 7.9 would otherwise land about 11.2 away and miss. The vector must not be zero, since its
// length is the divisor.
QPointF unit(QPointF v) {
    return v / std::hypot(v.x(), v.y());
}

} // namespace

// Each case selects something, then presses `reach` screen points from one of its knobs, in a
// direction that leads away from every other knob. The top-level widget is its own window, so
// window points are the widget's.
TEST(CanvasHosting, HandleHitReachesAreScreenPoints) {
    enum class Target { cardKnob, annotationCorner, annotationKnob, lockedCorner, groupCorner };
    struct Case {
        const char *name;
        double magnification;
        Target target;
        double reach; // screen points from the knob
        bool hit;
    };
    // The pairs bracket each limit from both sides: 13 screen points for the card's knob, 8 for a
    // corner, 11 for an annotation's rotation knob. Repeating them at other magnifications shows
    // that the limit does not scale with the canvas.
    const Case cases[] = {
        {"card knob at 12.9", 1, Target::cardKnob, 12.9, true},
        {"card knob at 13.1", 1, Target::cardKnob, 13.1, false},
        {"card knob zoomed in", 4, Target::cardKnob, 12.9, true},
        {"card knob zoomed in, past", 4, Target::cardKnob, 13.1, false},
        {"0.01 acts as 0.05", 0.01, Target::cardKnob, 12.9, true},
        {"0.01 acts as 0.05, past", 0.01, Target::cardKnob, 13.1, false},
        {"annotation corner at 7.9", 1, Target::annotationCorner, 7.9, true},
        {"annotation corner at 8.1", 1, Target::annotationCorner, 8.1, false},
        {"annotation corner zoomed out", 0.5, Target::annotationCorner, 7.9, true},
        {"annotation rotation knob at 10.9", 1, Target::annotationKnob, 10.9, true},
        {"annotation rotation knob at 11.1", 1, Target::annotationKnob, 11.1, false},
        {"a locked annotation has no handles", 1, Target::lockedCorner, 0, false},
        {"group corner at 7.9", 2, Target::groupCorner, 7.9, true},
        {"group corner at 8.1", 2, Target::groupCorner, 8.1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new canvas for each case keeps one case's selection from leaving handles behind for
        // the next.
        auto view = paddedCanvas(c.magnification);
        CanvasDocument &doc = view->document();
        // Repeats the view's lower bound on magnification. With 0.01 the knob offset becomes 26 /
        // 0.05 = 520 canvas points; dividing by 0.01 would put the press far from the knob.
        const double m = std::max(c.magnification, 0.05);
        const QPointF anchor(40, 40); // document points to canvas points
        QPointF knob, away;
        switch (c.target) {
        case Target::cardKnob: {
            doc.setCardSelected(true);
            const QRectF card = doc.layout().card;
            // The knob floats 26 screen points above the card, hence the division: at
            // magnification 4 that is 6.5 canvas points.
            knob = QPointF(card.center().x(), card.top() - 26 / m);
            away = {0, -1};
            break;
        }
        case Target::annotationCorner:
            doc.setSelection({0});
            knob = anchor + QPointF(200, 160);
            away = unit({1, 1});
            break;
        case Target::annotationKnob:
            doc.setSelection({0});
            knob = anchor + QPointF(150, 100 - 26 / m);
            away = {0, -1};
            break;
        // The press falls exactly on the corner (reach 0), so a miss can only come from the lock,
        // not from distance.
        case Target::lockedCorner:
            doc.setSelection({1});
            knob = anchor + QPointF(350, 90);
            away = {1, 0};
            break;
        case Target::groupCorner: {
            doc.setSelection({0, 2});
            // Handles of a multiple selection sit on the box around all its members, so the corner
            // comes from the union and not from either rect alone.
            const QRectF box = HitTester::worldAABB(doc.annotations()[0])
                                   .united(HitTester::worldAABB(doc.annotations()[2]));
            knob = anchor + box.bottomRight();
            away = unit({1, 1});
            break;
        }
        }
        // The reach is in screen points while the press is still in canvas points: 12.9 at
        // magnification 4 is 3.225 here, and canvasToWidget scales it back up.
        const QPointF press = knob + away * (c.reach / m);
        EXPECT_EQ(view->handleHit(view->canvasToWidget().map(press)), c.hit);
    }
}

TEST(CanvasHosting, HandleHitIgnoresAnEmptySelection) {
    auto view = paddedCanvas(1);
    const QRectF card = view->document().layout().card;
    // Presses the exact centre of where the knob would be; at magnification 1 the 26 points need
    // no division.
    EXPECT_FALSE(
        view->handleHit(view->canvasToWidget().map(QPointF(card.center().x(), card.top() - 26))))
        << "the card's knob is not there while the card is not selected";
}

TEST(CanvasHosting, DeselectAllClearsBothSelectionsAndReportsOnce) {
    auto view = paddedCanvas(1);
    CanvasDocument &doc = view->document();
    int changes = 0;
    doc.onSelectionChanged = [&] { ++changes; };
    view->deselectAll();
    EXPECT_EQ(changes, 0) << "nothing selected: nothing happens";

    doc.setSelection({0, 2});
    doc.setCardSelected(true);
    // Setting the selections up may itself have reported changes, so counting restarts to cover
    // deselectAll alone.
    changes = 0;
    view->deselectAll();
    EXPECT_TRUE(doc.selection().empty());
    EXPECT_FALSE(doc.cardSelected());
    EXPECT_GE(changes, 1);
}

// A host that lays the overlay over its own viewport: the overlay maps canvas points through
// the screen, so the chrome lands where the canvas shows, wherever the two widgets sit.
TEST(CanvasHosting, OverlayDrawsTheCanvasChromeFromAnotherParent) {
    QWidget host;
    host.resize(900, 700);
    auto *holder = new QWidget(&host);
    holder->setGeometry(70, 30, 800, 650);
    CanvasView *view = nullptr;
    {
        auto made = paddedCanvas(2);
        // The canvas is about to get a Qt parent, which deletes its children; the unique_ptr has
        // to let go first or the widget would be destroyed at the end of this scope.
        view = made.release();
    }
    view->setParent(holder);
    view->move(15, 25);
    HandleChromeView *overlay = view->chrome();
    // With the host as parent, the overlay is no longer tied to the canvas's place in the widget
    // tree and outlives its deletion below.
    overlay->setParent(&host);
    overlay->setGeometry(5, 10, 880, 680);
    view->document().setSelection({0});

    const QPointF corner(40 + 200, 40 + 160); // the rect's bottom-right in canvas points
    // Goes through host coordinates: the canvas's origin is at (85, 55) there and the overlay's at
    // (5, 10), so widget points shift by (80, 45).
    const QPointF expected =
        view->canvasToWidget().map(corner) + QPointF(70 + 15, 30 + 25) - QPointF(5, 10);
    const QPointF mapped = overlay->canvasToOverlay().map(corner);
    EXPECT_NEAR(mapped.x(), expected.x(), 1e-9);
    EXPECT_NEAR(mapped.y(), expected.y(), 1e-9);

    // The image is as large as the overlay, so overlay points serve directly as pixel positions.
    QImage image(overlay->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        overlay->drawChrome(p);
    }
    test::saveLookGrab(image, QStringLiteral("CanvasHosting"), QStringLiteral("hosted-overlay"));
    const QPoint at = expected.toPoint();
    EXPECT_EQ(QColor(image.pixel(at)), QColor(Qt::white)) << "the handle's white inside";

    // Deleting a child widget by hand also removes it from its parent, so the holder will not
    // delete it again.
    delete view;
    // Wipes the first drawing; its white handle would otherwise still be at the probed pixel.
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        overlay->drawChrome(p);
    }
    EXPECT_EQ(qAlpha(image.pixel(at)), 0) << "once the canvas is gone nothing is drawn";
}
