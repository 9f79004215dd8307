/*
 * Tests undo and redo of whole captures against a miniature editor that opens a new canvas for
 * every load. A crop builds the next capture and gives it to the history, which calls back into
 * the editor to show it; undo and redo reach the canvas through the same callback. The results are
 * read from the canvas size, the toasts, the load counter and the two stacks. The canvas keeps its
 * own undo for annotations, and one test runs both kinds in turn.
 */
#include "editor/window/CaptureHistory.h"
#include "EditorTestSupport.h"
#include "canvas/interaction/CardTransforms.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

// An editor in miniature: one canvas, replaced by every load, and the capture-level history.
struct MiniEditor {
    std::unique_ptr<CanvasView> canvas = test::openCanvas(test::plainCapture());
    bool video = false;
    std::vector<QString> toasts;
    int loads = 0;
    CaptureHistory history;

    explicit MiniEditor(std::uint64_t budget = CaptureHistory::memoryBudget)
        : history({[this](const CapturedImage &c, bool reset) {
                       ++loads;
                       // The lambda names history while history is still being constructed, so it
                       // may run only once the constructor has finished.
                       if (reset)
                           history.reset();
                       // This destroys the previous canvas. References into its document end here,
                       // so the tests go through e.canvas again after each crop, undo or redo.
                       canvas = test::openCanvas(c);
                   },
                   [this] { return CaptureHistory::currentEntry(*canvas); },
                   [this] { return video; }, [this](const QString &t) { toasts.push_back(t); }},
                  budget) {}

    QSizeF size() const { return canvas->document().image().pointSize; }
    void crop(QRectF r) {
        const auto next = CardTransforms(canvas->document()).croppedCapture(r);
        // A failed ASSERT returns from crop() only; the calling test carries on.
        ASSERT_TRUE(next);
        history.replace(*next);
    }
    void addArrow() {
        canvas->recordUndo();
        auto list = canvas->document().annotations();
        list.push_back(test::arrowAt({5, 5}, {50, 40}));
        canvas->document().setAnnotations(list);
    }
};

TEST(CaptureHistory, CropsUndoInOrderAndStopAtTheOriginal) {
    MiniEditor e;
    e.canvas->document().setAnnotations({test::arrowAt({100, 100}, {150, 120})});
    e.crop({50, 50, 300, 200});
    e.crop({10, 10, 100, 100});
    EXPECT_EQ(e.size(), QSizeF(100, 100));

    EXPECT_TRUE(e.history.undo());
    EXPECT_EQ(e.size(), QSizeF(300, 200));
    ASSERT_EQ(e.canvas->document().annotations().size(), 1u);
    // The first crop began at (50, 50), which took the arrow from (100, 100) to (50, 50). Undoing
    // the second crop must restore that shifted position, not the original one.
    EXPECT_EQ(e.canvas->document().annotations()[0].start, QPointF(50, 50));
    EXPECT_TRUE(e.history.undo());
    EXPECT_EQ(e.size(), QSizeF(400, 300));
    EXPECT_EQ(e.canvas->document().annotations()[0].start, QPointF(100, 100));
    // With nothing left to undo, the call must neither load a capture nor add a toast, hence
    // exactly two messages below.
    const int loads = e.loads;
    EXPECT_FALSE(e.history.undo());
    EXPECT_EQ(e.loads, loads);
    EXPECT_EQ(e.toasts,
              (std::vector<QString>{"クロップを取り消しました", "クロップを取り消しました"}));

    EXPECT_TRUE(e.history.redo());
    EXPECT_EQ(e.size(), QSizeF(300, 200));
    EXPECT_EQ(e.toasts.back(), "クロップをやり直しました");
}

TEST(CaptureHistory, NewCropEmptiesRedo) {
    MiniEditor e;
    e.crop({0, 0, 200, 200});
    EXPECT_TRUE(e.history.undo());
    EXPECT_EQ(e.history.redoStack().size(), 1u);
    e.crop({0, 0, 100, 100});
    EXPECT_TRUE(e.history.redoStack().empty());
    EXPECT_FALSE(e.history.redo());
}

TEST(CaptureHistory, ArrowUndoneOnTheCanvasDoesNotComeBack) {
    MiniEditor e;
    e.crop({0, 0, 200, 200});
    e.addArrow();
    ASSERT_EQ(e.canvas->document().annotations().size(), 1u);
    EXPECT_TRUE(e.canvas->document().undo()); // the canvas removes the arrow
    EXPECT_TRUE(e.canvas->document().annotations().empty());
    // The entry kept for redo has to show the canvas as it is now, without the arrow. One taken
    // while the arrow was there would bring it back.
    EXPECT_TRUE(e.history.undo()); // the uncropped capture
    EXPECT_EQ(e.size(), QSizeF(400, 300));
    EXPECT_TRUE(e.history.redo());
    EXPECT_EQ(e.size(), QSizeF(200, 200));
    EXPECT_TRUE(e.canvas->document().annotations().empty());
}

TEST(CaptureHistory, VideoModeAnswersFalse) {
    MiniEditor e;
    e.crop({0, 0, 200, 200});
    e.video = true;
    // A refused undo must leave its entry on the stack: the same call succeeds once video is off.
    EXPECT_FALSE(e.history.undo());
    EXPECT_EQ(e.size(), QSizeF(200, 200));
    EXPECT_TRUE(e.toasts.empty());
    e.video = false;
    EXPECT_TRUE(e.history.undo());
}

TEST(CaptureHistory, BoundedByCountAndMemory) {
    MiniEditor e;
    // The pass with i = 0 keeps 400 x 300, so the sixth capture comes from i = 4 and measures 396
    // x 296. Of 25 pushes, five are dropped.
    for (int i = 0; i < 25; ++i)
        e.crop({0, 0, 400.0 - i, 300.0 - i});
    EXPECT_EQ(e.history.undoStack().size(), CaptureHistory::entriesLimit);
    // The oldest went first: the bottom entry is the sixth capture.
    EXPECT_EQ(e.history.undoStack().front().pointSize, QSizeF(396, 296));

    // Three entries of about 480 KB each (pixels and PNG) in a 1.2 MB budget: two remain.
    const std::uint64_t one = CaptureHistory::entryBytes(CaptureHistory::currentEntry(*e.canvas));
    // The size was measured on the 376 x 276 canvas left by the loop, slightly smaller than the
    // entries here; the extra half leaves room for two of them but not three. The third crop
    // therefore drops the 400 x 300 entry, and 399 x 299 becomes the front.
    MiniEditor small(one * 5 / 2);
    small.crop({0, 0, 399, 299});
    small.crop({0, 0, 398, 298});
    small.crop({0, 0, 397, 297});
    EXPECT_EQ(small.history.undoStack().size(), 2u);
    EXPECT_EQ(small.history.undoStack().front().pointSize, QSizeF(399, 299));
    small.history.reset();
    EXPECT_TRUE(small.history.undoStack().empty());
    EXPECT_FALSE(small.history.undo());
}

} // namespace
} // namespace pictavo
