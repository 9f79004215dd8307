/*
 * Checks the comparisons that tell whether a timing edit alters the canvas at the playhead. The
 * first test holds the playhead at 5 and compares hand-made pairs of bars, then whole lists. The
 * second makes random edits through TimelineEdits, draws the canvas before and after, and holds
 * the comparison's answer against the pixels.
 */
#include "canvas/interaction/TimelineEditsShownAt.h"

#include "CanvasTestSupport.h"
#include "TimelineBars.h"
#include "canvas/CanvasView.h"
#include "canvas/interaction/TimelineEdits.h"

#include <gtest/gtest.h>
#include <random>

namespace pictavo {
namespace {

namespace TE = TimelineEdits;
using test::timelineBar;

// A bar whose keyframes move it across the canvas: at t it stands where its keys put it.
Annotation movingBar(double tIn, double tOut, double keyA, double keyB) {
    Annotation a = timelineBar(tIn, tOut);
    // Both keys are taken from the same pose and the second is then shifted by 120, so the keys
    // differ in cx and in time. The order of keyA and keyB sets the direction of the move.
    AnimKeyframe from = a.makeKeyframe(keyA, 1);
    AnimKeyframe to = a.makeKeyframe(keyB, 1);
    to.cx += 120;
    a.animKeys = {from, to};
    return a;
}

TEST(TimelineEditsShownAt, AnEditShowsOnlyWhereItChangesTheBarAtThePlayhead) {
    Annotation masking = timelineBar(0, 2);
    masking.maskUID = 7;
    Annotation masked = masking;
    masked.animTOut = 3; // both hidden at t = 5, and yet it shapes what it masks
    struct Case {
        const char *what;
        Annotation before, after;
        // A selected bar shows handles even while it is hidden, so its keys count there. With
        // asStored the keys aren't applied to the drawing, so moving them makes no difference.
        bool selected = false;
        bool asStored = false;
        bool same;
    };
    const double t = 5;
    // The spans are chosen around t = 5. Keys at 4 and 6 put the playhead halfway through the
    // move, keys at 4 and 8 a quarter of the way, so the bar stands elsewhere. Keys at 1 and 2, or
    // 2 and 3, are both over by then and leave it at the same end pose.
    const Case cases[] = {
        {"an out edge trimmed well after the playhead", timelineBar(4, 9), timelineBar(4, 8), false,
         false, true},
        {"a bar moved about before the playhead", timelineBar(0, 2), timelineBar(1, 3), false,
         false, true},
        {"a trim that uncovers the playhead", timelineBar(6, 9), timelineBar(4.5, 9), false, false,
         false},
        {"a trim that ends the bar before it", timelineBar(4, 9), timelineBar(4, 4.9), false, false,
         false},
        {"a fade-in that still runs at the playhead", timelineBar(4, 9),
         [] {
             Annotation a = timelineBar(4, 9);
             // The fade runs from 4 to 6, so at 5 the bar is still partly faded.
             a.animFadeIn = 2;
             return a;
         }(),
         false, false, false},
        {"a fade-in over before the playhead", timelineBar(4, 9),
         [] {
             Annotation a = timelineBar(4, 9);
             // This one ends at 4.5, before the playhead, so the bar looks the same as without a
             // fade.
             a.animFadeIn = 0.5;
             return a;
         }(),
         false, false, true},
        {"a key moved so the bar stands elsewhere at t", movingBar(4, 9, 4, 6),
         movingBar(4, 9, 4, 8), false, false, false},
        {"keys moved together before the playhead", movingBar(0, 9, 1, 2), movingBar(0, 9, 2, 3),
         false, false, true},
        {"keys being edited are not drawn", movingBar(4, 9, 4, 6), movingBar(4, 9, 4, 8), false,
         true, true},
        {"a hidden selected bar's handles follow its keys", movingBar(6, 9, 4, 8),
         movingBar(6, 9, 5, 8), true, false, false},
        {"a hidden bar that is not selected", movingBar(6, 9, 4, 8), movingBar(6, 9, 5, 8), false,
         false, true},
        {"a hidden bar hidden from the timeline too",
         [] {
             Annotation a = timelineBar(4, 9);
             a.timelineHidden = true;
             return a;
         }(),
         [] {
             Annotation a = timelineBar(3, 9);
             a.timelineHidden = true;
             return a;
         }(),
         false, false, true},
        {"a colour changed where it shows", timelineBar(4, 9),
         [] {
             Annotation a = timelineBar(4, 9);
             a.color = Color::rgba(0, 0, 1, 1);
             return a;
         }(),
         false, false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TE::sameLookAt(c.before, c.after, t, c.selected, c.asStored), c.same) << c.what;

    // Over the list: a mask changed while hidden counts, the rest as above.
    EXPECT_FALSE(TE::sameCanvasAt(SharedAnnotations({masking, timelineBar(4, 9)}),
                                  std::vector<Annotation>{masked, timelineBar(4, 9)}, t, {},
                                  std::nullopt));
    // The first bar ends at 2 or at 3, hidden at 5 either way, and it masks nothing.
    EXPECT_TRUE(TE::sameCanvasAt(SharedAnnotations({timelineBar(0, 2), timelineBar(4, 9)}),
                                 std::vector<Annotation>{timelineBar(0, 3), timelineBar(4, 9)}, t,
                                 {}, std::nullopt));
    // A different number of annotations counts as a change, even though the added bar is hidden at
    // 5.
    EXPECT_FALSE(TE::sameCanvasAt(SharedAnnotations({timelineBar(0, 2)}),
                                  std::vector<Annotation>{timelineBar(0, 2), timelineBar(0, 2)}, t,
                                  {}, std::nullopt));
}

// Whatever a timing edit does, when the comparison calls the canvas the same, the canvas drawn
// at the playhead is the same to the pixel: a repaint left out never leaves a stale picture.
TEST(TimelineEditsShownAt, TheCanvasSaidToBeTheSameDrawsTheSamePixels) {
    // The seed is fixed, so a failing round can be run again with the same bars and edits. The
    // draws below happen in sequence: adding or moving one changes all the rounds that follow.
    std::mt19937 rng(119);
    std::uniform_real_distribution<double> time(0, 10);
    std::uniform_int_distribution<int> pick(0, 5);
    const QImage frame = [] {
        QImage f(320, 200, QImage::Format_ARGB32_Premultiplied);
        f.fill(Qt::darkGray);
        return f;
    }();
    int same = 0, changed = 0;
    for (int round = 0; round < 120; ++round) {
        CanvasView view(CapturedImage{frame, QSizeF(320, 200), false});
        view.document().framing = test::bareFraming();
        std::vector<Annotation> list;
        for (int i = 0; i < 6; ++i) {
            const double in = time(rng);
            // Odd bars last 3 s and move during their first 2; even ones stand still, and bar 4 is
            // open-ended (-1).
            Annotation a = i % 2 ? movingBar(in, in + 3, in, in + 2)
                                 : timelineBar(in, i == 4 ? -1 : in + 2 + time(rng) / 3);
            a.start = QPointF(20 + 40 * i, 20 + 20 * i);
            a.end = a.start + QPointF(60, 40);
            a.color = Color::rgba(0.15 * i, 1 - 0.15 * i, 0.5, 1);
            if (i == 2)
                a.animFadeIn = a.animFadeOut = 0.8;
            list.push_back(a);
        }
        CanvasDocument &doc = view.document();
        doc.setAnnotations(list);
        const double t = time(rng);
        const SharedAnnotations before = doc.sharedAnnotations();
        const auto shown = [&] { return view.renderVideoFrame(t, frame); };
        const std::optional<QImage> was = shown();
        ASSERT_TRUE(was);

        // The edits below that work on the selection need one. The first picture is already drawn,
        // with nothing selected.
        doc.setSelection({round % 6});
        // The shift lies between -1 and 1 s, small enough that many edits leave the playhead's
        // picture alone.
        const double d = time(rng) / 5 - 1;
        switch (pick(rng)) {
        case 0:
            TE::moveSelectionBy(doc, d, 20);
            break;
        case 1:
        case 2: {
            const Annotation &a = doc.annotations()[std::size_t(round % 6)];
            // round % 6 and round % 2 have the same parity, so bars 0, 2 and 4 are trimmed at
            // their out edge and bars 1, 3 and 5 at their in edge.
            TE::trimSelectedTracks(doc, round % 2 == 0, d, {{round % 6, {a.animTIn, a.animTOut}}},
                                   12, {});
            break;
        }
        case 3:
            // A fade length can't be negative, hence the absolute value.
            TE::setFadeOnSelection(doc, round % 2 == 0, std::abs(d), 12);
            break;
        case 4:
            // Bar 1 is a moving one. Either of its keys is put within a second of where the first
            // key was, so the second key can land before the first.
            if (!doc.annotations()[1].animKeys.empty())
                TE::moveAnimKeyframe(doc, 1, round % 2, doc.annotations()[1].animKeys[0].t + d);
            break;
        default:
            // The two ends are drawn independently, so the out point can fall before the in point.
            TE::setAnimInterval(doc, round % 6, time(rng), time(rng) + 1);
            break;
        }
        // Cleared again so that the second picture is drawn under the same conditions as the
        // first.
        doc.setSelection({});
        const bool said = TE::sameCanvasAt(before, doc.sharedAnnotations(), t, {}, std::nullopt);
        const std::optional<QImage> now = shown();
        ASSERT_TRUE(now);
        // Only the answer "same" is held to the pixels. Calling an unchanged canvas changed costs
        // no more than a needless repaint, so that side is merely counted.
        if (said) {
            ++same;
            EXPECT_EQ(test::largestChannelGap(*was, *now), 0) << "round " << round;
        } else {
            ++changed;
        }
    }
    // Both answers came up often enough for the check to mean something.
    EXPECT_GT(same, 20);
    EXPECT_GT(changed, 20);
}

} // namespace
} // namespace pictavo
