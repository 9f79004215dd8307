/*
 * Checks CanvasDocument on its own, without a view: the undo and redo stacks, which annotations
 * snapshots share, how the undo stack is trimmed by memory, and the rules for writing annotations
 * and selections. recordUndo is called before a change because it stores the state to return to;
 * undo then moves the present state to the redo stack. The tests read the stacks directly and
 * count calls through the document's hooks.
 */
#include "canvas/state/CanvasDocument.h"
#include "document/ValueRanges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace pictavo;

namespace {

// One pixel per point. With blank set, the document refuses to select its card.
CapturedImage documentCapture(int w = 200, int h = 100, bool blank = false) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return {image, QSizeF(w, h), blank};
}

// A 20 x 20 rectangle whose start.x is the argument, so a test can recognise it again by position.
Annotation rectAt(double x) {
    return Annotation(Tool::rect, {x, 10}, {x + 20, 30}, Color::rgba(1, 0, 0));
}

// A PNG-like payload: every one starts with the same 16 bytes, as real PNG files do.
QByteArray payload(qsizetype size, char fill) {
    QByteArray bytes(size, fill);
    // The size must be at least 16. Bytes after the prefix keep the fill, so two payloads of equal
    // length differ in nothing but those later bytes.
    std::memcpy(bytes.data(), "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    return bytes;
}

// Makes one object annotation per payload. QByteArray shares its buffer when copied, so passing
// the same array to several snapshots gives them one common buffer, which a trim case below
// depends on.
EditSnapshot snapshotWith(std::vector<QByteArray> payloads) {
    EditSnapshot s;
    for (QByteArray &p : payloads) {
        Annotation a(Tool::object, {0, 0}, {10, 10}, Color::rgba(0, 0, 0));
        a.imagePNG = std::move(p);
        s.annotations.push_back(std::move(a));
    }
    return s;
}

} // namespace

TEST(CanvasDocumentUndo, RecordUndoRedoAndTheStackLimit) {
    CanvasDocument doc(documentCapture());
    int restored = 0;
    doc.onEditRestored = [&] { ++restored; };
    // Snapshot i is taken before rectangle i is added, so it holds i annotations. 105 recordings
    // against a limit of 100 push out snapshots 0 to 4.
    for (int i = 0; i < 105; ++i) {
        doc.recordUndo();
        auto list = doc.annotations();
        list.push_back(rectAt(i));
        doc.setAnnotations(list);
    }
    ASSERT_EQ(doc.undoStack.size(), 100u);
    // The oldest five are gone: the oldest kept snapshot holds five annotations.
    EXPECT_EQ(doc.undoStack.front().annotations.size(), 5u);

    // The newest snapshot was taken before the last rectangle was added, hence 104 annotations;
    // the state with 105 moves to the redo stack and comes back with redo.
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.annotations().size(), 104u);
    EXPECT_EQ(doc.redoStack.size(), 1u);
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(doc.annotations().size(), 105u);
    EXPECT_TRUE(doc.redoStack.empty());
    // One call for the undo and one for the redo.
    EXPECT_EQ(restored, 2);

    doc.undo();
    // Recording after an undo starts a new line of edits, so the undone state can no longer be
    // redone.
    doc.recordUndo();
    EXPECT_TRUE(doc.redoStack.empty());
}

TEST(CanvasDocumentUndo, EmptyStacksHandOverToTheHooksAndTextIsCommittedFirst) {
    CanvasDocument doc(documentCapture());
    int beyondUndo = 0, beyondRedo = 0;
    EXPECT_FALSE(doc.undo()); // no hook: nothing happens
    doc.onUndoBeyondStack = [&] { return ++beyondUndo, true; };
    doc.onRedoBeyondStack = [&] { return ++beyondRedo, true; };
    // The hook reports success, but undo still returns false: the result speaks for the document's
    // own stack.
    EXPECT_FALSE(doc.undo());
    EXPECT_FALSE(doc.redo());
    EXPECT_EQ(beyondUndo, 1);
    EXPECT_EQ(beyondRedo, 1);

    // The typed text becomes part of the state moved onto the redo stack.
    doc.recordUndo();
    doc.commitTextField = [&] {
        auto list = doc.annotations();
        list.push_back(Annotation(Tool::text, {1, 1}, {1, 1}, Color::rgba(0, 0, 0)));
        doc.setAnnotations(list);
        doc.commitTextField = nullptr;
        return true;
    };
    // The recorded state is empty and the text arrives during undo. The commit has to run before
    // the present state is saved for redo; otherwise the redo entry would hold no annotation and
    // the typed text would be lost.
    ASSERT_TRUE(doc.undo());
    ASSERT_EQ(doc.redoStack.size(), 1u);
    EXPECT_EQ(doc.redoStack.back().annotations.size(), 1u);
    EXPECT_TRUE(doc.annotations().empty());
}

TEST(CanvasDocumentUndo, RestoreDropsInvalidSelectionAndAppliesExternalStateOnlyWhenPresent) {
    CanvasDocument doc(documentCapture());
    std::vector<QByteArray> applied;
    doc.applyExternalState = [&](const QByteArray &b) { applied.push_back(b); };
    EditSnapshot s;
    for (int i = 0; i < 5; ++i)
        s.annotations.push_back(rectAt(i));
    // Five annotations make 0 to 4 the valid indices, so 1 is kept while 7 and -1 are dropped.
    s.selection = {1, 7, -1};
    s.counterStarts = {4, 5, 6};
    s.framing.padding = 10;
    doc.restore(s);
    EXPECT_EQ(doc.selection(), (std::set<std::int64_t>{1}));
    EXPECT_EQ(doc.counterStartNumbers, (std::vector<std::int64_t>{4, 5, 6}));
    EXPECT_EQ(doc.framing.bgPadding, 10);
    // This snapshot carries no external state, so the hook must stay silent rather than be handed
    // an empty value.
    EXPECT_TRUE(applied.empty());
    s.external = QByteArray("{\"v\":1}");
    doc.restore(s);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], QByteArray("{\"v\":1}"));
}

TEST(CanvasDocumentUndo, SnapshotsShareOnlyTheAnnotationsNoEditTouched) {
    CanvasDocument doc(documentCapture());
    Annotation counter(Tool::counter, {5, 5}, {5, 5}, Color::rgba(0, 0, 1));
    doc.setAnnotations({rectAt(0), rectAt(30), counter, rectAt(90)});
    std::vector<EditSnapshot> taken;
    // Copies the snapshot just recorded. The copy keeps the same shared entries, so sharing can
    // still be compared after the undo stack changes.
    const auto take = [&] {
        doc.recordUndo();
        taken.push_back(doc.undoStack.back());
    };
    take();                               // 0
    doc.replaceAnnotation(1, rectAt(50)); // 1: the second rectangle moved
    take();
    doc.appendAnnotation(rectAt(120)); // 2: one more on top
    take();
    // Changing the start number alone touches no annotation. renumberCounters carries it into the
    // counter at index 2, which goes from 0 to 7 and should be the one entry replaced.
    doc.counterStartNumbers[0] = 7; // 3: the counter renumbered in place
    doc.renumberCounters();
    take();
    doc.setAnnotations(doc.annotations()); // 4: a whole list set, equal to the last
    take();

    // Which entries snapshot k shares with snapshot k - 1 (the shorter list's length).
    const std::vector<std::vector<bool>> sharedWithPrevious = {
        {},
        {true, false, true, true},
        {true, true, true, true},
        {true, true, false, true, true},
        {false, false, false, false, false},
    };
    for (std::size_t k = 1; k < taken.size(); ++k) {
        // Entries compare by identity, not by content. That is how snapshot 4 can equal snapshot 3
        // below and still share nothing with it.
        const auto &now = taken[k].annotations.entries(), &before = taken[k - 1].annotations.entries();
        for (std::size_t i = 0; i < sharedWithPrevious[k].size(); ++i)
            EXPECT_EQ(now[i] == before[i], sharedWithPrevious[k][i]) << k << ", " << i;
    }
    // Each snapshot holds the document as it was when it was taken.
    EXPECT_EQ(taken[0].annotations[1].start.x(), 30);
    EXPECT_EQ(taken[1].annotations[1].start.x(), 50);
    EXPECT_EQ(taken[2].annotations.size(), 5u);
    EXPECT_EQ(taken[2].annotations[2].number, 0);
    EXPECT_EQ(taken[3].annotations[2].number, 7);
    EXPECT_TRUE(taken[4] == taken[3]);
    EXPECT_FALSE(taken[1] == taken[0]);

    // Undo walks back through the same states; a snapshot taken right after a restore shares
    // every entry with the snapshot restored.
    doc.undoStack.pop_back(); // the equal step 4
    doc.undoStack.pop_back(); // step 3 (the current state)
    // Snapshots 0 to 2 remain, so the three undos restore 2, 1 and 0: five annotations with the
    // counter at 0, then the moved rectangle without the appended one, then the original four.
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.annotations().size(), 5u);
    EXPECT_EQ(doc.annotations()[2].number, 0);
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.annotations().size(), 4u);
    EXPECT_EQ(doc.annotations()[1].start.x(), 30);
    // Restoring has to adopt the snapshot's entries instead of copying the annotations out of
    // them, or this comparison by identity would fail.
    const EditSnapshot after = doc.currentSnapshot();
    for (std::size_t i = 0; i < after.annotations.size(); ++i)
        EXPECT_EQ(after.annotations.entries()[i], taken[0].annotations.entries()[i]) << i;
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(doc.annotations()[1].start.x(), 50);
}

TEST(CanvasDocumentUndo, MemoryTrimCases) {
    // Budget and payload sizes scaled down from the production figures; the rule is the same.
    constexpr std::uint64_t budget = 1'500'000;
    // Seven such payloads fit the budget (1,400,000 bytes) and ten do not (2,000,000). Where the
    // cases expect ten, the ten newest snapshots stay although they exceed it.
    constexpr qsizetype big = 200'000;
    struct Case {
        const char *name;
        std::vector<EditSnapshot> stack;
        std::size_t kept;
    };
    std::vector<Case> cases;
    {
        Case c{"twelve distinct payloads keep the ten newest", {}, 10};
        // Both the length and the fill differ from one snapshot to the next.
        for (int i = 0; i < 12; ++i)
            c.stack.push_back(snapshotWith({payload(big + i, char('a' + i))}));
        cases.push_back(std::move(c));
    }
    {
        Case c{"thirty snapshots sharing one buffer are not trimmed", {}, 30};
        // Thirty snapshots refer to this one buffer, so it weighs 200,000 bytes in total rather
        // than 6,000,000.
        const QByteArray shared = payload(big, 'x');
        for (int i = 0; i < 30; ++i)
            c.stack.push_back(snapshotWith({shared}));
        cases.push_back(std::move(c));
    }
    {
        Case c{"equal bytes in separate buffers count once", {}, 30};
        // Each round builds its own buffer, so counting by address would reach 6,000,000 bytes;
        // content has to decide.
        for (int i = 0; i < 30; ++i)
            c.stack.push_back(snapshotWith({payload(big, 'y')}));
        cases.push_back(std::move(c));
    }
    {
        // Same length, same first 16 bytes, different content: these are different images.
        Case c{"equal length and prefix but other bytes count apart", {}, 10};
        for (int i = 0; i < 12; ++i)
            c.stack.push_back(snapshotWith({payload(big, char('a' + i))}));
        cases.push_back(std::move(c));
    }
    {
        Case c{"payloads of exactly the threshold do not count", {}, 40};
        // The fills run from 0 to 39 and from 64 to 103, so the 80 payloads all differ and cannot
        // pass as duplicates. They are ignored because a payload has to be larger than
        // heavyPayloadBytes to count.
        for (int i = 0; i < 40; ++i)
            c.stack.push_back(
                snapshotWith({payload(CanvasDocument::heavyPayloadBytes, char(i)),
                              payload(CanvasDocument::heavyPayloadBytes, char(i + 64))}));
        cases.push_back(std::move(c));
    }
    for (Case &c : cases) {
        // Tag each snapshot so that we can tell which ones survived.
        for (std::size_t i = 0; i < c.stack.size(); ++i)
            c.stack[i].counterStarts = {std::int64_t(i)};
        // Snapshots whose payloads were gathered when taken measure as those walked in full.
        for (const bool gathered : {false, true}) {
            // Trimming alters the stack, so each pass starts from a new document and a copy of the
            // case's stack.
            CanvasDocument doc(documentCapture());
            doc.undoStack = c.stack;
            if (gathered)
                for (EditSnapshot &s : doc.undoStack)
                    s.heavyPayloads =
                        heavyPayloadsOf(s.annotations, CanvasDocument::heavyPayloadBytes);
            doc.trimUndoStackByMemory(budget);
            ASSERT_EQ(doc.undoStack.size(), c.kept) << c.name << (gathered ? " (gathered)" : "");
            // The last tag is still at the back, which shows that snapshots are removed from the
            // old end.
            EXPECT_EQ(doc.undoStack.back().counterStarts[0], std::int64_t(c.stack.size() - 1))
                << c.name;
        }
    }
}

TEST(CanvasDocumentState, ObserversAndSelectionRules) {
    CanvasDocument doc(documentCapture());
    int edited = 0, selectionChanged = 0, chrome = 0;
    doc.onEdited = [&] { ++edited; };
    doc.onSelectionChanged = [&] { ++selectionChanged; };
    doc.onChromeChanged = [&] { ++chrome; };

    // The counter's starting value is not part of the contract, so the test compares with the
    // value read here.
    const auto rev = doc.objectShadowRev();
    doc.setAnnotations({rectAt(0), rectAt(30)});
    EXPECT_EQ(doc.objectShadowRev(), rev + 1);
    EXPECT_EQ(edited, 1);

    // Seeds values that a change of selection must reset: the anchor is cleared and the four
    // corners become selected again.
    doc.selectedCorners = {1};
    doc.selectedAnchor = 3;
    doc.setSelection({1});
    EXPECT_EQ(selectionChanged, 1);
    EXPECT_EQ(chrome, 1);
    EXPECT_FALSE(doc.selectedAnchor);
    EXPECT_EQ(doc.selectedCorners, (std::set<int>{0, 1, 2, 3}));
    doc.setSelection({1}); // the same set: no notification
    EXPECT_EQ(selectionChanged, 1);

    doc.setCardSelected(true);
    EXPECT_TRUE(doc.cardSelected());
    EXPECT_EQ(chrome, 2);

    CanvasDocument blank(documentCapture(100, 100, true));
    int blankChrome = 0;
    blank.onChromeChanged = [&] { ++blankChrome; };
    // A blank document has no card to select, so the request is ignored and no observer is called.
    blank.setCardSelected(true);
    EXPECT_FALSE(blank.cardSelected());
    EXPECT_EQ(blankChrome, 0);
}

TEST(CanvasDocumentState, TimelineTargetsAndDisplayAnnotation) {
    CanvasDocument doc(documentCapture());
    doc.setAnnotations({rectAt(0), rectAt(1), rectAt(2), rectAt(3), rectAt(4), rectAt(5)});
    struct Case {
        std::set<std::int64_t> selection;
        std::int64_t row;
        std::vector<std::int64_t> expected;
    } cases[] = {{{5, 3, 1}, 3, {1, 3, 5}}, {{3}, 3, {3}}, {{1, 5}, 3, {3}}};
    for (const Case &c : cases) {
        doc.setSelection(c.selection);
        EXPECT_EQ(doc.timelineToggleTargets(c.row), c.expected);
    }
    const Annotation past = doc.displayAnnotation(99);
    EXPECT_EQ(past.color.alpha, 0);
    EXPECT_EQ(doc.displayAnnotation(2), doc.annotations()[2]);
}

TEST(CanvasDocumentState, NewAnnotationsInVideoModeGetATimeWindow) {
    CanvasDocument doc(documentCapture());
    doc.setAnnotations({rectAt(0)});
    // A set videoTime puts the document in video mode. Annotations added from here on without a
    // window of their own get two seconds from that time, 4.0 to 6.0; -1 means no window.
    doc.videoTime = 4.0;
    Annotation windowed = rectAt(2);
    windowed.animTIn = 1;
    windowed.animTOut = 3;
    doc.setAnnotations({rectAt(0), rectAt(1), windowed, rectAt(3)});
    const auto &a = doc.annotations();
    EXPECT_EQ(a[0].animTOut, -1); // was there before
    EXPECT_EQ(a[1].animTIn, 4.0);
    EXPECT_EQ(a[1].animTOut, 6.0);
    EXPECT_EQ(a[2].animTIn, 1);
    EXPECT_EQ(a[2].animTOut, 3);
    EXPECT_EQ(a[3].animTIn, 4.0);
    EXPECT_EQ(a[3].animTOut, 6.0);

    doc.mcpDrivenChange = true;
    doc.setAnnotations({rectAt(0), rectAt(1), windowed, rectAt(3), rectAt(4)});
    doc.mcpDrivenChange = false;
    // videoTime is still 4.0, yet the annotation added while mcpDrivenChange was set keeps its
    // times untouched.
    EXPECT_EQ(doc.annotations()[4].animTOut, -1);
}

TEST(CanvasDocumentState, SavingNotRenderingMakesTheDocumentClean) {
    CanvasDocument doc(documentCapture());
    doc.setAnnotations({rectAt(0)});
    EXPECT_TRUE(doc.isDirty());
    doc.markSaved();
    EXPECT_FALSE(doc.isDirty());
    // This writes straight to a field without passing a setter, so isDirty has to find the
    // difference from the saved state itself.
    doc.framing.imageColor.brightness = 0.2;
    EXPECT_TRUE(doc.isDirty());
}

// Every write of annotations holds their sizes to what can be drawn, and refuses an annotation
// with a value that is not a finite number, leaving the list and its revision as they were.
TEST(CanvasDocumentState, WritesHoldSizesAndRefuseNonFiniteValues) {
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    CanvasDocument doc(documentCapture());
    Annotation huge = rectAt(0);
    // Huge but finite, so the value is lowered to the ceiling and the annotation is kept.
    // setAnnotations, replaceAnnotation and appendAnnotation are each tried with such a value.
    huge.outlineWidth = 1e9;
    huge.lineWidth = 1e9;
    doc.setAnnotations({huge, rectAt(30)});
    EXPECT_EQ(doc.annotations()[0].outlineWidth, ValueRanges::outline.ceiling());
    EXPECT_EQ(doc.annotations()[0].lineWidth, ValueRanges::stroke.ceiling());
    Annotation text(Tool::text, {0, 0}, {10, 10}, Color::rgba(0, 0, 0));
    text.fontSize = 1e7;
    doc.replaceAnnotation(1, text);
    EXPECT_EQ(doc.annotations()[1].fontSize, ValueRanges::fontSize.ceiling());
    text.fontSize = 40;
    text.outline2Width = 5e6;
    doc.appendAnnotation(text);
    EXPECT_EQ(doc.annotations()[2].outline2Width, ValueRanges::outline.ceiling());

    const std::vector<Annotation> before = doc.annotations();
    const auto revision = doc.editRevision();
    // One bad value each in a style width, a coordinate, the rotation and a keyframe, so the check
    // has to reach into nested values too.
    const std::function<void(Annotation &)> spoil[] = {
        [&](Annotation &a) { a.outlineWidth = inf; },
        [&](Annotation &a) { a.end.setX(nan); },
        [&](Annotation &a) { a.rotation = nan; },
        [&](Annotation &a) { a.animKeys = {a.makeKeyframe(0, inf)}; },
    };
    for (const auto &f : spoil) {
        Annotation bad = rectAt(5);
        f(bad);
        doc.replaceAnnotation(0, bad);
        doc.appendAnnotation(bad);
        // One bad entry refuses the whole list; the good rectangle beside it is not written
        // either.
        doc.setAnnotations({rectAt(1), bad});
        EXPECT_EQ(doc.annotations(), before);
        EXPECT_EQ(doc.editRevision(), revision);
    }
}
