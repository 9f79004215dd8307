/*
 * Checks where the corner knobs of a shape sit and what a click or drag on them does. The first
 * three tests call LiveCorners directly: handleList gives the knobs clockwise from the top-left,
 * and applyHandle returns the changed annotation. The last two send mouse events through the
 * PointerController in KnobCanvas, then read the outcome from the document, its picked corners,
 * its undo stack and the counted callbacks. Expected positions are laid out along a corner's
 * diagonal, where the distance from the vertex is the radius.
 */
#include "canvas/interaction/LiveCorners.h"

#include "InteractionTestSupport.h"
#include "canvas/interaction/PointerController.h"
#include "canvas/state/CanvasViewState.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pictavo;
using pictavo::test::bareDocument;
using pictavo::test::shape;

namespace {

// Both components of a unit vector along a corner's diagonal. Scaled by a length it gives an
// offset of that length, so an inset of 16 puts the top-left knob near (111.31, 111.31).
constexpr double u = 0.7071067811865476;

void expectNear(QPointF a, QPointF b, const std::string &what) {
    EXPECT_NEAR(a.x(), b.x(), 1e-6) << what;
    EXPECT_NEAR(a.y(), b.y(), 1e-6) << what;
}

// The short side is 100, so radii are capped at 50 and the knob of a larger radius stops there
// too.
Annotation rect200x100(double radius) {
    Annotation a = shape(Tool::rect, {100, 100}, {300, 200});
    a.cornerRadius = radius;
    return a;
}

} // namespace

TEST(LiveCorners, KnobsSitOnTheDiagonalByRadiusWithinLimits) {
    struct Case {
        const char *name;
        double radius, scale, inset;
        std::vector<std::int64_t> styles;
    } cases[] = {
        {"radius 0: 16 screen points in", 0, 1, 16, {}},
        {"zoomed in 4x: 4 document points", 0, 4, 4, {}},
        {"the radius when larger", 30, 1, 30, {}},
        {"never past half the short side", 500, 1, 50, {}},
        {"a square corner keeps the minimum inset", 30, 1, 16, {0, 0, 0, 0}},
    };
    // A scale of 4 cuts the minimum inset to 16 / 4 = 4, which keeps the knob's distance on
    // screen. Radius 500 is held at 50, and a square corner ignores its radius of 30 and falls
    // back to 16.
    for (const Case &c : cases) {
        Annotation a = rect200x100(c.radius);
        a.cornerStyles = c.styles;
        const auto knobs = LiveCorners::handleList(a, c.scale);
        ASSERT_EQ(knobs.size(), 4u) << c.name;
        expectNear(knobs[0].knob, QPointF(100, 100) + QPointF(u, u) * c.inset, c.name);
        expectNear(knobs[2].knob, QPointF(300, 200) - QPointF(u, u) * c.inset,
                   std::string(c.name) + ": the third corner is the bottom-right (clockwise)");
        expectNear(knobs[3].vertex, QPointF(100, 200), c.name);
    }
    // The turn is about the centre (200, 150): the top-left offset (-100, -50) becomes (50, -100),
    // which gives (250, 50). Indexes stay with the shape's own corners, so knob 0 is still its
    // top-left.
    Annotation turned = rect200x100(0);
    turned.rotation = M_PI / 2;
    const auto knobs = LiveCorners::handleList(turned, 1);
    ASSERT_EQ(knobs.size(), 4u);
    expectNear(knobs[0].vertex, QPointF(250, 50), "a quarter turn puts the top-left top-right");
    EXPECT_TRUE(LiveCorners::handleList(shape(Tool::rect, {0, 0}, {2, 50}), 1).empty())
        << "a side of 2 has no corners";
    EXPECT_TRUE(LiveCorners::handleList(shape(Tool::ellipse, {0, 0}, {90, 50}), 1).empty());
}

TEST(LiveCorners, TextHasKnobsOnlyWithADrawnBoxAndText) {
    struct Case {
        const char *name;
        bool filled;
        std::int64_t boxStyle;
        QString text;
        bool knobs;
    } cases[] = {
        {"a boxed text", true, 1, QStringLiteral("Hello\nworld"), true},
        {"the united outline of the lines", true, 2, QStringLiteral("Hello\nworld!!"), true},
        {"capsules per line", true, 3, QStringLiteral("Hello"), false},
        {"no box", false, 1, QStringLiteral("Hello"), false},
        {"empty text", true, 1, QString(), false},
    };
    for (const Case &c : cases) {
        // Start and end coincide, so the box checked below gets its size from the text and font,
        // not from these two points.
        Annotation t = shape(Tool::text, {50, 50}, {50, 50});
        t.fontSize = 24;
        t.filled = c.filled;
        t.textBoxStyle = c.boxStyle;
        t.text = c.text;
        const auto knobs = LiveCorners::handleList(t, 1);
        EXPECT_EQ(knobs.size(), c.knobs ? 4u : 0u) << c.name;
        if (knobs.empty())
            continue;
        // The box encloses the text block, which starts at `start`.
        EXPECT_LE(knobs[0].vertex.x(), 50.0) << c.name;
        EXPECT_LE(knobs[0].vertex.y(), 50.0) << c.name;
        EXPECT_GT(knobs[2].vertex.x(), knobs[0].vertex.x() + 2) << c.name;
        EXPECT_GT(knobs[2].vertex.y(), knobs[0].vertex.y() + 2) << c.name;
    }
}

TEST(LiveCorners, DragSetsTheRadiusOfTheChosenCorners) {
    struct Case {
        const char *name;
        QPointF pointer;
        std::set<int> corners;
        std::vector<double> radii;
        double uniform;
    } cases[] = {
        {"toward the centre, capped at half the short side", {250, 250}, {}, {50, 0, 0, 0}, 0},
        {"outward past the corner gives 0", {50, 50}, {}, {0, 0, 0, 0}, 0},
        {"along the diagonal", QPointF(100, 100) + QPointF(u, u) * 20, {}, {20, 0, 0, 0}, 0},
        {"two corners share the radius",
         QPointF(100, 100) + QPointF(u, u) * 20,
         {0, 2},
         {20, 0, 20, 0},
         0},
        {"all four set the uniform radius too",
         QPointF(100, 100) + QPointF(u, u) * 20,
         {0, 1, 2, 3},
         {20, 20, 20, 20},
         20},
    };
    for (const Case &c : cases) {
        // An empty set changes the dragged corner alone. The pointer at (250, 250) lies about 212
        // along the diagonal and is capped at 50, while (50, 50) lies behind the corner and gives
        // 0. The uniform cornerRadius follows when all four corners are in the set; two corners
        // leave it at 0.
        const Annotation a = LiveCorners::applyHandle(rect200x100(0), 0, c.pointer, c.corners);
        ASSERT_EQ(a.cornerRadii.size(), 4u) << c.name;
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(a.cornerRadii[k], c.radii[k], 1e-6) << c.name << " corner " << k;
        EXPECT_NEAR(a.cornerRadius, c.uniform, 1e-6) << c.name;
    }
    Annotation styled = rect200x100(0);
    // Corner 1 is square too but not in the dragged set, so it stays 0 while corner 0 goes from 0
    // to 1.
    styled.cornerStyles = {0, 0, 2, 3};
    const Annotation dragged =
        LiveCorners::applyHandle(styled, 0, QPointF(100, 100) + QPointF(u, u) * 10, {0, 2, 3});
    EXPECT_EQ(dragged.cornerStyles, (std::vector<std::int64_t>{1, 0, 2, 3}))
        << "a square corner rounds once dragged; scooped and bevelled keep their style";
    Annotation turned = rect200x100(0);
    turned.rotation = M_PI / 2;
    const auto knobs = LiveCorners::handleList(turned, 1);
    // With radius 0 the knob still sits 16 from its vertex, so this vector has a length to divide
    // by. It is already turned with the shape.
    const QPointF inward = knobs[0].knob - knobs[0].vertex;
    const Annotation r = LiveCorners::applyHandle(
        turned, 0, knobs[0].vertex + inward / std::hypot(inward.x(), inward.y()) * 25, {0});
    EXPECT_NEAR(r.cornerRadii[0], 25, 1e-6) << "the pointer is turned back into the shape";
}

namespace {

// A selected 200 x 100 rect with a controller, pressed on its top-left knob.
struct KnobCanvas {
    CanvasDocument doc = bareDocument();
    CanvasViewState view;
    PointerController pointer{doc, view};
    int styleUpdates = 0, selectionChanges = 0;

    // The callbacks are installed after the selection is set, so setup is not counted as a change.
    // They capture this, so a KnobCanvas must stay where it was built. The controller is built
    // from doc and view, which are therefore declared before it.
    explicit KnobCanvas(Annotation a) {
        doc.setAnnotations({std::move(a)});
        doc.setSelection({0});
        pointer.onStyleLiveUpdate = [this] { ++styleUpdates; };
        doc.onSelectionChanged = [this] { ++selectionChanges; };
    }
    // Scale 1 matches click, which uses one point for both the document and the view position.
    // Knobs are computed anew on each call, since an edit can move them.
    QPointF knob(int corner) const {
        return LiveCorners::handleList(doc.annotations()[0], 1)[std::size_t(corner)].knob;
    }
    void click(QPointF p, bool alt, bool command) {
        PointerEvent e;
        e.doc = e.view = p;
        e.alt = alt;
        e.command = command;
        pointer.mouseDown(e);
        pointer.mouseUp(e);
    }
};

} // namespace

TEST(LiveCorners, OptionClickCyclesTheCornerStyleAsOneUndoStep) {
    KnobCanvas c(rect200x100(0));
    const std::vector<std::int64_t> expected[] = {
        {2, 1, 1, 1}, {3, 1, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}};
    // The cycle runs 1, 2, 3, 0 and back to 1. The rect starts with no styles, which reads as 1 in
    // each corner, so the first click writes the full list with 2 in front.
    for (const auto &styles : expected) {
        c.click(c.knob(0), true, false);
        EXPECT_EQ(c.doc.annotations()[0].cornerStyles, styles);
        EXPECT_FALSE(c.pointer.dragMode()) << "a style cycle arms no drag";
    }
    EXPECT_EQ(c.doc.annotations()[0].cornerRadii, (std::vector<double>{12, 0, 0, 0}))
        << "leaving square without a radius gives the corner 12";
    EXPECT_EQ(c.doc.undoStack.size(), 4u) << "each click is one undo step";
    EXPECT_EQ(c.styleUpdates, 4);
    EXPECT_EQ(c.selectionChanges, 4);
    for (int k = 0; k < 4; ++k)
        c.doc.undo();
    EXPECT_TRUE(c.doc.annotations()[0].cornerStyles.empty()) << "undo brings the rect back";

    // The clicked corner has radius 0, but the shape's uniform 30 exceeds the default 12, so
    // leaving square gives max(30, 12) = 30.
    Annotation rounder = rect200x100(30);
    rounder.cornerStyles = {0, 1, 1, 1};
    rounder.cornerRadii = {0, 30, 30, 30};
    KnobCanvas d(rounder);
    d.click(d.knob(0), true, false);
    EXPECT_EQ(d.doc.annotations()[0].cornerStyles[0], 1);
    EXPECT_EQ(d.doc.annotations()[0].cornerRadii[0], 30) << "max(cornerRadius, 12)";

    Annotation boxed = shape(Tool::text, {50, 50}, {50, 50});
    boxed.text = QStringLiteral("Hello");
    boxed.fontSize = 24;
    boxed.filled = true;
    boxed.textBoxStyle = 1;
    KnobCanvas t(boxed);
    PointerEvent e;
    e.doc = e.view = t.knob(1);
    e.alt = true;
    t.pointer.mouseDown(e);
    ASSERT_TRUE(t.pointer.dragMode()) << "Option on a text's knob is a plain radius drag";
    EXPECT_EQ(t.pointer.dragMode()->as<drag::Handle>()->handle, HitTester::liveCornerBase + 1);
    EXPECT_EQ(t.doc.annotations()[0].cornerStyles, boxed.cornerStyles);
}

TEST(LiveCorners, CommandPicksCornersAndADragShowsTheRadius) {
    KnobCanvas c(rect200x100(0));
    c.doc.selectedCorners = {0};
    c.click(c.knob(2), false, true);
    EXPECT_EQ(c.doc.selectedCorners, (std::set<int>{0, 2}));
    c.click(c.knob(0), false, true);
    EXPECT_EQ(c.doc.selectedCorners, (std::set<int>{2}));
    c.click(c.knob(2), false, true);
    EXPECT_EQ(c.doc.selectedCorners, (std::set<int>{2})) << "the last corner stays picked";
    EXPECT_TRUE(c.doc.undoStack.empty()) << "picking corners is no edit";
    // Three clicks count as three changes, including the last one, which left the set as it was.
    EXPECT_EQ(c.selectionChanges, 3);

    PointerEvent e;
    e.doc = e.view = c.knob(1);
    c.pointer.mouseDown(e);
    EXPECT_EQ(c.doc.selectedCorners, (std::set<int>{1})) << "an unpicked corner becomes the pick";
    // The inward diagonal of the top-right corner points left and down, hence (-u, u). A distance
    // of 40 is under the cap of 50 and becomes the radius unchanged.
    e.doc = QPointF(300, 100) + QPointF(-u, u) * 40;
    c.pointer.mouseDragged(e);
    ASSERT_TRUE(c.pointer.liveCornerDrag());
    EXPECT_EQ(c.pointer.liveCornerDrag()->corner, 1);
    EXPECT_NEAR(c.pointer.liveCornerDrag()->radius, 40, 1e-6);
    EXPECT_NEAR(c.doc.annotations()[0].cornerRadii[1], 40, 1e-6);
    EXPECT_EQ(c.styleUpdates, 1);
    c.pointer.mouseUp(e);
    EXPECT_FALSE(c.pointer.liveCornerDrag()) << "the release clears the shown radius";
    EXPECT_EQ(c.doc.undoStack.size(), 1u);
}
