/*
 * Style runs on text annotations are set, split into one annotation per run, and merged back from
 * several texts into one. The tests load a list into the fixture's view, call a TextRunOps
 * function with indices into that list, and read the document back, using probe rectangles where
 * positions matter. A refusal is a non-empty error string, and the undo stack's size is compared
 * around refused calls to show that they record nothing. Split and merge change the list, so an
 * index is good only until the next such call.
 */
#include "canvas/automation/TextRunOps.h"
#include "canvas/CanvasView.h"
#include "canvas/automation/ObjectIds.h"
#include "canvas/automation/Probes.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

// Without a size the run takes the annotation's own fontSize, which is why the merge tests expect
// nullopt for the runs that have the merged text's size.
TextStyleRun sized(std::int64_t length, std::optional<double> size = std::nullopt) {
    TextStyleRun run;
    run.length = length;
    run.fontSize = size;
    return run;
}

Annotation textAt(const QString &text, QPointF at, double size) {
    Annotation a(Tool::text, at, at, Color::rgba(0, 0, 0));
    a.text = text;
    a.fontSize = size;
    return a;
}

class TextRunOpsTest : public ::testing::Test {
protected:
    // Replaces the whole list, so indices start again at 0. Tests that count undo steps read the
    // count after this call.
    void put(std::vector<Annotation> list) { view.document().setAnnotations(std::move(list)); }
    const Annotation &at(std::size_t i) { return view.document().annotations()[i]; }
    double baseline(std::int64_t i) {
        return Probes::debugAnnoRect(view, i)["baseline"].get<double>();
    }
    std::size_t undoSteps() { return view.document().undoStack.size(); }

    CanvasView view{CapturedImage::solidColor(Qt::white, QSizeF(400, 200))};
};

TEST_F(TextRunOpsTest, RunsMustCoverTheTextInUtf16Units) {
    Annotation vertical = textAt("abc", QPointF(0, 0), 24);
    vertical.vertical = true;
    // Put on the annotation directly, not through debugSetTextRuns, which would refuse it; the
    // later call with no runs then has something to clear.
    vertical.textRuns = {sized(3)};
    Annotation callout(Tool::callout, QPointF(0, 0), QPointF(50, 50), Color::rgba(0, 0, 0));
    put({textAt("Hello", QPointF(10, 10), 24),
         textAt(QString::fromUtf8("a\xF0\x9F\x98\x80"), QPointF(10, 60), 24), vertical, callout});
    EXPECT_EQ(TextRunOps::debugSetTextRuns(view, 0, {sized(2), sized(3)}), "");
    EXPECT_EQ(at(0).textRuns.size(), 2u);
    EXPECT_EQ(TextRunOps::debugSetTextRuns(view, 0, {sized(2), sized(2)}),
              "runs must cover the whole text exactly: sum(len)=4 but the text is 5 UTF-16 units");
    // The astral emoji counts two units; a negative length counts nothing and is kept.
    EXPECT_EQ(TextRunOps::debugSetTextRuns(view, 1, {sized(1), sized(2), sized(-3)}), "");
    EXPECT_EQ(at(1).textRuns.back().length, -3);
    EXPECT_EQ(TextRunOps::debugSetTextRuns(view, 2, {sized(3)}),
              "text runs are not available on vertical / path-following / wrapped "
              "(textWrapWidth) text");
    // An empty list clears the runs and is accepted even on vertical text, without its length of 0
    // being held against the three units of text.
    EXPECT_EQ(TextRunOps::debugSetTextRuns(view, 2, {}), "");
    EXPECT_TRUE(at(2).textRuns.empty());
    // Counted only here because the calls above that succeed may add steps of their own. The two
    // below must add none: clearing is still refused for a callout and for index 4, one past the
    // end.
    const std::size_t steps = undoSteps();
    EXPECT_EQ(TextRunOps::debugSetTextRuns(view, 3, {}), "not a text annotation");
    EXPECT_EQ(TextRunOps::debugSetTextRuns(view, 4, {}), "bad index");
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(TextRunOpsTest, SplitRefusals) {
    Annotation accent = textAt(QString::fromUtf8("e\xCC\x81xy"), QPointF(0, 0), 24);
    // The letter and its combining mark are two UTF-16 units, so 1 + 3 covers all four units and
    // passes the length rule, yet the boundary falls inside one visible character.
    accent.textRuns = {sized(1), sized(3)};
    Annotation boxed = textAt("abcd", QPointF(0, 40), 24);
    boxed.filled = true;
    // These runs are valid for the text, which leaves the background box as the reason for the
    // refusal.
    boxed.textRuns = {sized(2), sized(2)};
    Annotation callout(Tool::callout, QPointF(0, 0), QPointF(50, 50), Color::rgba(0, 0, 0));
    put({accent, boxed, callout, textAt("plain", QPointF(0, 80), 24)});
    const std::size_t steps = undoSteps();
    EXPECT_EQ(TextRunOps::splitTextByRuns(view, 0).error,
              "a run boundary splits a grapheme cluster (emoji/combining mark)");
    EXPECT_EQ(TextRunOps::splitTextByRuns(view, 1).error,
              "text with a background box is not supported");
    EXPECT_EQ(TextRunOps::splitTextByRuns(view, 2).error, "not a text annotation");
    EXPECT_EQ(TextRunOps::splitTextByRuns(view, 3).error,
              "the text has no partial styles (runs) to split");
    // The same index given twice counts as one annotation, so this is still fewer than two.
    EXPECT_EQ(TextRunOps::mergeTextAnnotations(view, {3, 3}).error,
              "select two or more text annotations");
    EXPECT_EQ(undoSteps(), steps);
}

// "HelloWorld" in two runs of different sizes splits into two texts on the line's baseline,
// the second where "World" stood; merging them back gives one text on the same baseline.
TEST_F(TextRunOpsTest, SplitThenMergeKeepsTheBaselineAndTheCardLayer) {
    Annotation hello = textAt("HelloWorld", QPointF(30, 50), 24);
    hello.textRuns = {sized(5), sized(5, 40)};
    put({textAt("below", QPointF(0, 150), 12), hello});
    // With two annotations, 2 places the card layer after both. The split adds one annotation
    // below it, so the index must become 3, and the merge must bring it back to 2.
    view.document().framing.cardLayerIndex = 2;
    const double line = baseline(1);
    const double lineX = Probes::debugAnnoRect(view, 1)["inkX"].get<double>();
    ObjectIds ids(view.document());
    // Taken before the split to show that the first piece inherits the original's identity while
    // the second is the new object.
    const std::int64_t id = ids.debugUID(1);

    const std::size_t steps = undoSteps();
    const auto split = TextRunOps::splitTextByRuns(view, 1);
    ASSERT_EQ(split.error, "");
    EXPECT_EQ(split.indices, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(view.document().selection(), (std::set<std::int64_t>{1, 2}));
    // The whole split is one undo step, however many pieces it makes; the merge below adds exactly
    // one more.
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(view.document().framing.cardLayerIndex, 3);
    EXPECT_EQ(at(1).text, "Hello");
    EXPECT_EQ(at(2).text, "World");
    EXPECT_EQ(at(2).fontSize, 40);
    EXPECT_NEAR(baseline(1), line, 0.5);
    EXPECT_NEAR(baseline(2), line, 0.5);
    EXPECT_EQ(ids.debugIndex(id), std::optional<std::int64_t>(1));
    // "World" starts where "Hello" ends: at the shaped advance of "Hello" at 24.
    const double piece1Ink = Probes::debugAnnoRect(view, 1)["inkX"].get<double>();
    const double piece1W = Probes::debugAnnoRect(view, 1)["inkW"].get<double>();
    // The first piece must not move, hence the tight tolerance. The second is compared through ink
    // edges, which need not meet exactly at the advance, so it is allowed 1.
    EXPECT_NEAR(piece1Ink, lineX, 0.01);
    EXPECT_NEAR(Probes::debugAnnoRect(view, 2)["inkX"].get<double>(), piece1Ink + piece1W, 1.0);

    // Given right to left on purpose: the text must still read from left to right, and the result
    // takes the lower index.
    const auto merged = TextRunOps::mergeTextAnnotations(view, {2, 1});
    ASSERT_EQ(merged.error, "");
    EXPECT_EQ(merged.index, 1);
    EXPECT_EQ(view.document().annotations().size(), 2u);
    EXPECT_EQ(at(1).text, "HelloWorld");
    EXPECT_EQ(at(1).fontSize, 40);
    ASSERT_EQ(at(1).textRuns.size(), 2u);
    // The merged text takes the larger size, 40, as its own, so now the 24 run carries an explicit
    // size and the 40 run none, the reverse of the runs before the split.
    EXPECT_EQ(at(1).textRuns[0].fontSize, std::optional<double>(24));
    EXPECT_EQ(at(1).textRuns[1].fontSize, std::nullopt);
    EXPECT_NEAR(baseline(1), line, 0.5);
    EXPECT_EQ(view.document().framing.cardLayerIndex, 2);
    EXPECT_EQ(undoSteps(), steps + 2);
}

TEST_F(TextRunOpsTest, MergeOrdersByXStylesAsTheLargestAndChecksSpacing) {
    // The list order is the opposite of the order on the canvas: index 1 starts at x = 40 and
    // index 0 at x = 100, so the B text must come first and supply the start.
    put({textAt("AAAAA", QPointF(100, 40), 24), textAt("BBBBB", QPointF(40, 40), 48)});
    const auto merged = TextRunOps::mergeTextAnnotations(view, {0, 1});
    ASSERT_EQ(merged.error, "");
    const Annotation &m = at(0);
    EXPECT_EQ(m.text, "BBBBBAAAAA");
    EXPECT_EQ(m.fontSize, 48);
    EXPECT_NEAR(m.start.x(), 40, 1e-9);
    ASSERT_EQ(m.textRuns.size(), 2u);
    EXPECT_EQ(m.textRuns[0].length, 5);
    EXPECT_EQ(m.textRuns[0].fontSize, std::nullopt);
    EXPECT_EQ(m.textRuns[1].length, 5);
    EXPECT_EQ(m.textRuns[1].fontSize, std::optional<double>(24));

    struct Case {
        double spacing;
        bool merges;
    };
    // The first text keeps the default spacing, and the other differs slightly: 0.001 counts as
    // different, 0.0001 as equal. The list is put again for each case because a successful merge
    // consumes it.
    for (const Case c : {Case{0.001, false}, Case{0.0001, true}}) {
        Annotation other = textAt("cd", QPointF(60, 0), 24);
        other.letterSpacing = c.spacing;
        put({textAt("ab", QPointF(0, 0), 24), other});
        const auto result = TextRunOps::mergeTextAnnotations(view, {0, 1});
        EXPECT_EQ(result.error.empty(), c.merges) << c.spacing;
        if (!c.merges) {
            EXPECT_EQ(result.error, "fragments use different letter spacing");
        }
    }
}

} // namespace
} // namespace pictavo
