/*
 * Runs the text editing session without widgets, from opening an editor through typing to commit
 * or cancel, and reads the results back from the document. The session edits in view units, which
 * are document units times the content scale, while the document stores document units, so many
 * checks look at both sides. A plain text is edited as a draft and written on commit; a callout is
 * written on every change and put back on cancel. The last two tests cover the metrics cache that
 * the session is built with: when it empties itself and what its key must tell apart.
 */
#include "TextEditingTestSupport.h"
#include "document/text/TextLayout.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

Annotation textAt(QPointF at, const QString &text, double size = 20) {
    return test::textAnnotation(text, at, size);
}

// The box is 120 by 60 and the tail point lies 40 below its bottom edge, centred across.
Annotation calloutAt(QPointF at, const QString &text) {
    Annotation a(Tool::callout, at, at + QPointF(120, 60), Color::rgba(0, 0.5, 0));
    a.text = text;
    a.calloutTail = at + QPointF(60, 100);
    return a;
}

using Editing = test::TextCanvas;

// The height of the drag gives the text size in document units with a floor of 8, and the editor
// opens at that size times the content scale. From (10, 10) to (110, 40) the height is 30: at
// scale 0.5 the editor shows 15, and the commit divides by the scale to store 30 again.
TEST(TextEditingSession, TextToolDragOpensAtTheDraggedHeightAndAClickAtTheNewTextsSize) {
    struct Case {
        const char *name;
        QPointF to;
        double contentScale;
        bool opens;
        double editorSize; // view units
        double committedSize;
    };
    // Every drag starts at (10, 10). The flat box is only 2 high but 50 wide, so it counts as a
    // drag, not a click, and its size is raised from 2 to 8 instead of falling back to 24.
    const Case cases[] = {
        {"a move of three points each way is a click: the new text's own size", {13, 13}, 1,
         true, 24, 24},
        {"a click at half scale", {10, 10}, 0.5, true, 12, 24},
        {"a flat box commits at the floor of 8", {60, 12}, 1, true, 8, 8},
        {"a 30-point box", {110, 40}, 1, true, 30, 30},
        {"half scale opens at half and commits as drawn", {110, 40}, 0.5, true, 15, 30},
        {"a flat box at half scale still commits at 8", {60, 12}, 0.5, true, 4, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Editing e;
        e.contentScale = c.contentScale;
        e.dragText({10, 10}, c.to);
        ASSERT_EQ(e.session.mainOpen(), c.opens);
        if (!c.opens) {
            EXPECT_TRUE(e.doc.annotations().empty());
            continue;
        }
        EXPECT_DOUBLE_EQ(e.session.editingFontSize, c.editorSize);
        EXPECT_EQ(e.session.editingAnchorPoint, QPointF(10, 10));
        e.session.setText("Hi");
        // Committing through the document instead of the session also covers the wiring that
        // installTextEntry sets up between them.
        ASSERT_TRUE(e.doc.commitTextField());
        ASSERT_EQ(e.doc.annotations().size(), 1u);
        const Annotation &t = e.doc.annotations()[0];
        EXPECT_EQ(t.tool, Tool::text);
        EXPECT_EQ(t.text, "Hi");
        EXPECT_DOUBLE_EQ(t.fontSize, c.committedSize);
        EXPECT_EQ(t.start, QPointF(10, 10));
        EXPECT_FALSE(e.session.mainOpen());
    }
}

TEST(TextEditingSession, ReEditingScalesTheSizeIntoViewUnitsAndBack) {
    struct Case {
        double contentScale;
        double editorSize;
    };
    // Below 0.05 the content scale counts as 0.05.
    for (const Case c : {Case{1, 20}, Case{0.5, 10}, Case{2, 40}, Case{0.01, 1}}) {
        // The last case shows the floor: at 0.01 the factor is 0.05, so size 20 opens at 1 and the
        // wrap width 200 at 10. Going back must divide by the same floored factor, or the
        // committed text would change size.
        SCOPED_TRACE(c.contentScale);
        Editing e;
        e.contentScale = c.contentScale;
        Annotation t = textAt({30, 40}, "abc", 20);
        t.textWrapWidth = 200;
        t.rotation = 0.3;
        e.set({t});
        ASSERT_TRUE(e.pointer.beginTextEditing(0));
        EXPECT_DOUBLE_EQ(e.session.editingFontSize, c.editorSize);
        EXPECT_DOUBLE_EQ(e.session.editingSpec.textWrapWidth, 200 * std::max(c.contentScale, 0.05));
        // The stored text is marked as suppressed while its draft stands in for it. The commit has
        // to clear the mark, as checked at the end of the loop.
        EXPECT_EQ(e.view.editingSuppressedIndex, 0);
        // The canvas draws the draft in document units.
        const Annotation draft = e.session.editingDraftAnnotation();
        EXPECT_NEAR(draft.fontSize, 20, 1e-9);
        EXPECT_NEAR(draft.textWrapWidth, 200, 1e-9);
        e.session.setText("abcd");
        ASSERT_TRUE(e.session.commitTextField());
        const Annotation &out = e.doc.annotations().at(0);
        EXPECT_EQ(out.text, "abcd");
        EXPECT_NEAR(out.fontSize, 20, 1e-9);
        EXPECT_NEAR(out.textWrapWidth, 200, 1e-9);
        // Rotation is no length, so it must come through unscaled.
        EXPECT_DOUBLE_EQ(out.rotation, 0.3);
        EXPECT_FALSE(e.view.editingSuppressedIndex);
    }
}

TEST(TextEditingSession, EmptyCommitsAndCancelsLeaveTheDocumentAsTheUserMeant) {
    // An emptied existing text is deleted; its undo step was taken when editing began.
    {
        Editing e;
        e.set({textAt({0, 0}, "keep"), textAt({50, 50}, "gone")});
        ASSERT_TRUE(e.session.beginTextEditing(1));
        EXPECT_EQ(e.doc.undoStack.size(), 1u);
        e.session.setText("");
        e.session.commitTextField();
        ASSERT_EQ(e.doc.annotations().size(), 1u);
        EXPECT_EQ(e.doc.annotations()[0].text, "keep");
        // Still one step: the deletion adds none of its own, so a single undo brings back both
        // texts.
        EXPECT_EQ(e.doc.undoStack.size(), 1u);
        ASSERT_TRUE(e.doc.undo());
        EXPECT_EQ(e.doc.annotations().size(), 2u);
    }
    // An empty new text adds nothing and records no undo step.
    {
        Editing e;
        e.dragText({10, 10}, {90, 40});
        ASSERT_TRUE(e.session.mainOpen());
        // Opening may already have counted as an edit, so the counter is read here and only the
        // commit is measured.
        const int editsBefore = e.edits;
        // The commit answers true although it writes nothing: the result tells that an editor was
        // open, not that the document changed. Compare the false at the end of the next block.
        EXPECT_TRUE(e.session.commitTextField());
        EXPECT_TRUE(e.doc.annotations().empty());
        EXPECT_TRUE(e.doc.undoStack.empty());
        EXPECT_EQ(e.edits, editsBefore);
    }
    // Cancel shows the untouched text again; the step recorded at the start stays.
    {
        Editing e;
        e.set({textAt({0, 0}, "one"), textAt({50, 50}, "two")});
        const std::vector<Annotation> before = e.doc.annotations();
        ASSERT_TRUE(e.session.beginTextEditing(1));
        e.session.setText("changed");
        e.session.cancelTextEntry();
        EXPECT_EQ(e.doc.annotations(), before);
        EXPECT_EQ(e.doc.undoStack.size(), 1u);
        EXPECT_FALSE(e.view.editingSuppressedIndex);
        EXPECT_FALSE(e.session.commitTextField()); // nothing open any more
    }
    // A text the control server took out goes back on cancel.
    {
        Editing e;
        // The text is not in the document at this point; the session holds it, so a cancel that
        // merely closed the editor would lose it.
        e.session.beginTakenOutText(textAt({5, 5}, "taken"));
        e.session.cancelTextEntry();
        ASSERT_EQ(e.doc.annotations().size(), 1u);
        EXPECT_EQ(e.doc.annotations()[0].text, "taken");
    }
}

TEST(TextEditingSession, RefusesLockedAndForeignAnnotations) {
    Editing e;
    Annotation lockedText = textAt({0, 0}, "x");
    lockedText.locked = true;
    Annotation lockedCallout = calloutAt({100, 0}, "y");
    lockedCallout.locked = true;
    e.set({lockedText, lockedCallout, test::shape(Tool::rect, {0, 0}, {10, 10})});
    // Indices 0 and 1 are locked, 2 is a rectangle and 3 is one past the end of the list, which
    // must be refused like the others.
    for (std::size_t i : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(e.session.beginTextEditing(i));
        EXPECT_EQ(e.session.editor(), TextEditingSession::Editor::none);
    }
    // Beginning an edit normally records an undo step, so a refusal has to come before that or it
    // would leave an empty step behind.
    EXPECT_TRUE(e.doc.undoStack.empty());
}

TEST(TextEditingSession, CalloutFieldWritesAsTheUserTypesAndCancelPutsTheTextBack) {
    Editing e;
    e.set({calloutAt({20, 20}, "old")});
    ASSERT_TRUE(e.session.beginTextEditing(0));
    EXPECT_TRUE(e.session.calloutOpen());
    EXPECT_EQ(e.doc.selection(), std::set<std::int64_t>{0});
    // The callout field shows its text at 0.7 of the annotation's font size; the content scale is
    // 1 here and plays no part.
    EXPECT_DOUBLE_EQ(e.session.editingFontSize, 0.7 * e.doc.annotations()[0].fontSize);
    EXPECT_FALSE(e.session.editingChromeRect()); // the callout has no text chrome
    EXPECT_FALSE(e.session.editingHandleHit({20, 20}, 1));
    // Unlike a plain text, the callout changes in the document at once, before any commit. Cancel
    // therefore needs the text remembered from the start of the edit.
    e.session.setText("a longer line of text");
    EXPECT_EQ(e.doc.annotations()[0].text, "a longer line of text");
    e.session.cancelTextEntry();
    EXPECT_EQ(e.doc.annotations()[0].text, "old");

    // An emptied callout keeps its empty text.
    ASSERT_TRUE(e.session.beginTextEditing(0));
    e.session.setText("");
    EXPECT_TRUE(e.session.commitTextField());
    ASSERT_EQ(e.doc.annotations().size(), 1u);
    EXPECT_EQ(e.doc.annotations()[0].tool, Tool::callout);
    EXPECT_EQ(e.doc.annotations()[0].text, "");
}

TEST(TextEditingSession, CommitFindsTheEditedTextByIdentityWhenTheListChanged) {
    // The control server inserts before the edited text: the commit writes the same text at its
    // new index, not the neighbour now at the old one.
    {
        Editing e;
        e.set({textAt({0, 0}, "A"), textAt({0, 40}, "B")});
        ASSERT_TRUE(e.session.beginTextEditing(1));
        // The copied annotations keep their identity, which is what lets the session recognise its
        // text after setAnnotations replaces the list.
        std::vector<Annotation> list = e.doc.annotations();
        list.insert(list.begin(), textAt({0, 80}, "inserted"));
        e.doc.setAnnotations(list);
        e.session.setText("B2");
        e.session.commitTextField();
        ASSERT_EQ(e.doc.annotations().size(), 3u);
        EXPECT_EQ(e.doc.annotations()[0].text, "inserted");
        EXPECT_EQ(e.doc.annotations()[1].text, "A");
        EXPECT_EQ(e.doc.annotations()[2].text, "B2");
        // The reported index is where the text was written, 2, not index 1 where editing began.
        EXPECT_EQ(e.session.lastCommittedIndex(), 2u);
    }
    // The edited text was deleted meanwhile: the commit appends it.
    {
        Editing e;
        e.set({textAt({0, 0}, "A"), textAt({0, 40}, "B")});
        ASSERT_TRUE(e.session.beginTextEditing(0));
        std::vector<Annotation> list = e.doc.annotations();
        list.erase(list.begin());
        e.doc.setAnnotations(list);
        e.session.setText("A2");
        e.session.commitTextField();
        ASSERT_EQ(e.doc.annotations().size(), 2u);
        EXPECT_EQ(e.doc.annotations()[0].text, "B");
        EXPECT_EQ(e.doc.annotations()[1].text, "A2");
    }
    // Cancel of a callout whose place moved restores that callout, not the neighbour.
    {
        Editing e;
        e.set({calloutAt({0, 0}, "first"), calloutAt({200, 0}, "second")});
        ASSERT_TRUE(e.session.beginTextEditing(1));
        // The typed text reaches the document before the swap, so the copied list holds "typed" at
        // index 1 and the swap moves it to 0. Restoring by the old index would overwrite "first"
        // with "second".
        e.session.setText("typed");
        std::vector<Annotation> list = e.doc.annotations();
        std::swap(list[0], list[1]);
        e.doc.setAnnotations(list);
        e.session.cancelTextEntry();
        EXPECT_EQ(e.doc.annotations()[0].text, "second");
        EXPECT_EQ(e.doc.annotations()[1].text, "first");
    }
}

TEST(TextEditingSession, HiddenAttributeCommitSelectsTheTextItWrote) {
    // The expected selection is an index after the commit. With three texts to start with, the
    // re-edited one stays at 1 and a new one lands at 3. An emptied text leaves nothing to select,
    // and the call then answers false.
    struct Case {
        const char *name;
        bool existing;
        QString typed;
        bool result;
        std::optional<std::int64_t> selected;
    };
    const Case cases[] = {
        {"a re-edited text in the middle", true, "B2", true, 1},
        {"a new text goes to the end", false, "new", true, 3},
        {"an emptied text is gone", true, "", false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Editing e;
        e.set({textAt({0, 0}, "A"), textAt({0, 40}, "B"), textAt({0, 80}, "C")});
        if (c.existing)
            ASSERT_TRUE(e.session.beginTextEditing(1));
        else
            e.dragText({100, 100}, {180, 130});
        e.session.setText(c.typed);
        EXPECT_EQ(e.session.commitEditingToSelectionForHiddenAttr(), c.result);
        EXPECT_FALSE(e.session.mainOpen());
        if (c.selected)
            EXPECT_EQ(e.doc.selection(), std::set<std::int64_t>{*c.selected});
        else
            EXPECT_TRUE(e.doc.selection().empty());
    }
    // With no editor open there is nothing to commit, and the call must answer false rather than
    // select something.
    Editing idle;
    EXPECT_FALSE(idle.session.commitEditingToSelectionForHiddenAttr());
}

TEST(TextEditingSession, ChromeRectAndItsHandles) {
    Editing e;
    e.contentScale = 2;
    e.dragText({10, 10}, {110, 30}); // a 20-point text, an editor at 40 view units
    const auto empty = e.session.editingChromeRect();
    ASSERT_TRUE(empty);
    // Empty: as wide as 1.2 times the document size, at least 12.
    EXPECT_EQ(empty->topLeft(), QPointF(10, 10));
    // The chrome rect is in document units, so the width follows the document size, 1.2 * 20 = 24,
    // and not the editor's 40.
    EXPECT_DOUBLE_EQ(empty->width(), 24);
    EXPECT_GE(empty->height(), 20);
    e.session.setText("Hello there");
    const auto r = e.session.editingChromeRect();
    ASSERT_TRUE(r);
    EXPECT_GT(r->width(), 24);
    // Handles answer within 10 screen points: 5 document points at view scale 2.
    EXPECT_EQ(e.session.editingHandleHit(r->topLeft() + QPointF(3, 3), 2), 0);
    // Handle numbers seen here: 0 is the top left corner, 3 the bottom right corner and 4 the
    // middle of the top edge.
    EXPECT_EQ(e.session.editingHandleHit(r->bottomRight() - QPointF(3, 0), 2), 3);
    EXPECT_EQ(e.session.editingHandleHit(QPointF(r->center().x(), r->top() - 4), 2), 4);
    // An offset of 6 each way is beyond the reach of 5 on both axes, while the offset of 3 each
    // way above is within it.
    EXPECT_FALSE(e.session.editingHandleHit(r->topLeft() + QPointF(6, 6), 2));
    EXPECT_FALSE(e.session.editingHandleHit(r->center(), 2));
}

// A boxed text takes its caret from the fill: black on a light one, white on a dark one. A text
// without a box keeps its own colour until a solid dark background lies behind it, when the caret
// turns white.
TEST(TextEditingSession, CaretColourReadsOnWhatLiesBelow) {
    Editing e;
    Annotation plain = textAt({0, 0}, "x");
    plain.color = Color::rgba(0.2, 0.4, 0.9);
    Annotation boxed = plain;
    boxed.filled = true;
    boxed.fillColor = Color::rgba(1, 1, 0.8);
    EXPECT_EQ(e.session.editingCaretColor(plain), plain.color);
    EXPECT_EQ(e.session.editingCaretColor(boxed), Color::rgba(0, 0, 0, 1));
    boxed.fillColor = Color::rgba(0.1, 0.1, 0.3);
    EXPECT_EQ(e.session.editingCaretColor(boxed), Color::rgba(1, 1, 1, 1));
    // Only the framing changes here; the plain text still has its blue colour, so the different
    // answer comes from the background alone.
    e.doc.framing.bgKind = BGKind::solid;
    e.doc.framing.bgColor = Color::rgba(0.05, 0.05, 0.05);
    EXPECT_EQ(e.session.editingCaretColor(plain), Color::rgba(1, 1, 1, 1));
}

TEST(TextMetricsCache, EmptiesItselfPastFiveHundredTwelveEntries) {
    TextMetricsCache cache;
    Annotation a = textAt({0, 0}, "");
    // Each number is a different text and so a separate entry, which fills the cache to exactly
    // 512.
    for (int i = 0; i < 512; ++i)
        cache.metrics(a, std::nullopt, QString::number(i));
    EXPECT_EQ(cache.size(), 512);
    cache.metrics(a, std::nullopt, QStringLiteral("0")); // a hit adds nothing
    EXPECT_EQ(cache.size(), 512);
    cache.metrics(a, std::nullopt, QStringLiteral("the 513th"));
    EXPECT_EQ(cache.size(), 513);
    // The limit is checked on a miss before the new entry goes in. At 512 entries the 513th is
    // still added; the next miss finds 513, empties the cache and adds itself, leaving 1. A cache
    // hit never empties it.
    cache.metrics(a, std::nullopt, QStringLiteral("the next miss"));
    EXPECT_EQ(cache.size(), 1);
}

// A layout input left out of the key would make the cache return another text's metrics. Each
// change alters one input of the same base text, so a missing one shows up under its own name.
TEST(TextMetricsCache, EveryLayoutInputTellsEntriesApart) {
    TextMetricsCache cache;
    const Annotation base = textAt({0, 0}, "Wrap me please", 20);
    const std::pair<const char *, std::function<void(Annotation &)>> changes[] = {
        {"family", [](Annotation &a) { a.fontFamily = QStringLiteral("DejaVu Serif"); }},
        {"weight", [](Annotation &a) { a.fontWeight = 0.8; }},
        {"italic", [](Annotation &a) { a.isItalic = true; }},
        {"letter spacing", [](Annotation &a) { a.letterSpacing = 0.3; }},
        {"line spacing", [](Annotation &a) { a.lineSpacingMul = 2; }},
        {"wrap width", [](Annotation &a) { a.textWrapWidth = 40; }},
        {"vertical", [](Annotation &a) { a.vertical = true; }},
        {"padding across", [](Annotation &a) { a.textBoxPadX = 30; }},
        {"padding down", [](Annotation &a) { a.textBoxPadY = 30; }},
        {"runs",
         [](Annotation &a) {
             a.textRuns = {TextStyleRun{4, 40.0, {}, {}, {}}};
         }},
    };
    const TextMetrics plain = cache.metrics(base);
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        Annotation a = base;
        change(a);
        // The keys are compared directly as well, because a change that happens to lay this string
        // out alike would not show in the metrics below.
        EXPECT_NE(TextMetricsCache::key(a, a.fontSize, a.text),
                  TextMetricsCache::key(base, base.fontSize, base.text));
        // Straight after the base text, which the cache then serves again without its key:
        // the one changed input is enough to tell the two apart.
        cache.metrics(base);
        const TextMetrics m = cache.metrics(a);
        // Computed without the cache, this is the reference: if the cache wrongly served the base
        // entry, its lines, block size or padding could differ from it.
        const TextMetrics fresh = TextLayout::computeTextMetrics(a);
        EXPECT_EQ(m.lines, fresh.lines);
        EXPECT_EQ(m.blockW, fresh.blockW);
        EXPECT_EQ(m.blockH, fresh.blockH);
        EXPECT_EQ(m.padX, fresh.padX);
    }
    // A size or text handed in replaces the annotation's own.
    EXPECT_EQ(cache.metrics(base, 40.0, QStringLiteral("x")).lines,
              TextLayout::computeTextMetrics(base, 40.0, QStringLiteral("x")).lines);
    // The metrics taken before the loop still match a fresh computation, so the changed copies
    // have not disturbed the base result.
    EXPECT_EQ(plain.lines, TextLayout::computeTextMetrics(base).lines);
}

} // namespace
} // namespace pictavo
