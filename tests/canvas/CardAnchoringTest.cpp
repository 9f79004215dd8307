/*
 * Checks that keepingAnnotationsAnchored shifts annotations in document space so that they hold
 * their place on the canvas while a change moves the card under them. The Document fixture
 * supplies the callbacks: one lays the card out from the current framing, one applies the change
 * to that framing, and one counts and stores each shifted annotation. The results are compared as
 * plain document coordinates and, in the first test, also mapped back to the canvas through a
 * fresh layout.
 */
#include "CanvasTestSupport.h"

#include "canvas/layout/CardAnchoring.h"
#include "canvas/layout/CardLayout.h"
#include "document/Annotation.h"

#include <gtest/gtest.h>

using namespace pictavo;
using test::bareFraming;

namespace {

// A document whose card sits at content scale 2 on a fixed canvas, with two annotations, the
// second one animated.
struct Document {
    CanvasFraming framing = [] {
        CanvasFraming f = bareFraming();
        f.bgCanvasSize = QSizeF(2000, 1000);
        f.bgScale = 2;
        return f;
    }();
    QRectF content{10, 20, 400, 300};
    std::vector<Annotation> annotations;
    // Counts calls of the store callback, which tells an untouched list from one rewritten with
    // equal values.
    int stores = 0;

    Document() {
        annotations.emplace_back(Tool::rect, QPointF(50, 60), QPointF(150, 160),
                                 Color::systemRed());
        Annotation moving(Tool::arrow, QPointF(0, 0), QPointF(30, 40), Color::systemRed());
        AnimKeyframe k;
        k.t = 1;
        k.cx = 100;
        k.cy = 200;
        moving.animKeys = {k};
        annotations.push_back(moving);
    }

    // Lays the card out afresh on each call, so the same callback yields the old placement before
    // the change and the new one after it.
    LaidOutCard read() const { return {bgLayout(framing, content), content}; }
    QPointF onCanvas(QPointF p) const { return read().layout.toCanvas(p, content); }

    void run(const std::function<void()> &change) {
        keepingAnnotationsAnchored(
            annotations, [this] { return read(); }, change,
            [this](std::size_t i, Annotation &&a) {
                ++stores;
                annotations[i] = std::move(a);
            });
    }
};

} // namespace

TEST(CardAnchoring, MovingTheCardLeavesAnnotationsWhereTheyWereOnTheCanvas) {
    Document doc;
    // The expected numbers below rest on this scale, so the test stops here if the layout yields
    // another one.
    ASSERT_EQ(doc.read().layout.contentScale, 2);
    const QPointF startBefore = doc.onCanvas(doc.annotations[0].start);
    doc.run([&] { doc.framing.bgOffsetX += 20; });
    // 20 canvas points at scale 2: every annotation moves -10 document points.
    EXPECT_EQ(doc.stores, 2);
    EXPECT_EQ(doc.annotations[0].start, QPointF(40, 60));
    EXPECT_EQ(doc.annotations[0].end, QPointF(140, 160));
    EXPECT_EQ(doc.annotations[1].end, QPointF(20, 40));
    EXPECT_EQ(doc.annotations[1].animKeys[0].cx, 90); // keyframes move along
    EXPECT_EQ(doc.annotations[1].animKeys[0].cy, 200);
    // The start went from x 50 to 40, and 10 document points at scale 2 cancel the card's 20
    // canvas points.
    EXPECT_EQ(doc.onCanvas(doc.annotations[0].start), startBefore);
}

TEST(CardAnchoring, OnlyTheAnchorsTranslationIsCompensated) {
    Document doc;
    // Doubling the scale moves the anchor by the content origin's growth; the shift is measured
    // with the old scale and the new scale itself stays.
    const QPointF anchorBefore = doc.read().layout.documentAnchor(doc.content);
    doc.run([&] { doc.framing.bgScale = 4; });
    const QPointF anchorAfter = doc.read().layout.documentAnchor(doc.content);
    // Before minus after: an anchor that moved right pushes the annotations left, and the other
    // way round.
    const QPointF shift = (anchorBefore - anchorAfter) / 2;
    EXPECT_EQ(doc.annotations[0].start, QPointF(50, 60) + shift);
}

TEST(CardAnchoring, NothingMovesWithoutAShift) {
    struct Case {
        const char *name;
        double scale;
        std::function<void(Document &)> change;
    } cases[] = {
        {"a move under 0.0001 document points", 2,
         [](Document &d) { d.framing.bgOffsetX += 1e-4; }},
        {"a change that keeps the anchor", 2, [](Document &d) { d.framing.bgShadowsOn = false; }},
        {"no content scale before", 0, [](Document &d) { d.framing.bgOffsetX += 50; }},
    };
    // The first case moves the card by 0.0001 canvas points, which at scale 2 is 0.00005 document
    // points and so under the threshold. In each case the change itself must still run exactly
    // once.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        // Set before the run, so that the zero case already has no scale to divide by when the old
        // layout is read.
        doc.framing.bgScale = c.scale;
        int ran = 0;
        doc.run([&] {
            ++ran;
            c.change(doc);
        });
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(doc.stores, 0);
    }
    // An empty document only runs the change.
    Document empty;
    empty.annotations.clear();
    int ran = 0, reads = 0;
    keepingAnnotationsAnchored(
        empty.annotations,
        [&] {
            ++reads;
            return empty.read();
        },
        [&] { ++ran; }, [](std::size_t, Annotation &&) { FAIL(); });
    EXPECT_EQ(ran, 1);
    // With nothing to shift, not even the layout before the change is computed.
    EXPECT_EQ(reads, 0);
}
