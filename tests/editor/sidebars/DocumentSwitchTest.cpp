// Switching a window to another library file: the leave question first, the loading overlay,
// a file held by another editor, unreadable files, and the control server's direct switches.
#include "editor/sidebars/DocumentSwitch.h"
#include "../../support/EventuallyTrue.h"
#include "../window/EditorWindowFixture.h"
#include "../window/SessionTestSupport.h"
#include "document/payload/DraftMark.h"
#include "editor/sidebars/HistorySidebar.h"
#include "kit/rows/HistoryThumbButton.h"

#include <QFile>
#include <QLabel>
#include <QThreadPool>
#include <condition_variable>
#include <mutex>

using namespace pictavo;
using namespace pictavo::test;
namespace fs = std::filesystem;

namespace {

// Runs real editors against files written into library(), which starts empty for each test, so the
// row counts given to openListed are exact.
class DocumentSwitchTest : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        emptyFolder(library());
    }
    void TearDown() override {
        EditorWindowTest::TearDown();
        // Drains the pool before the hooks are reset, so no load still running on a worker meets a
        // hook being replaced, and the next test starts with default hooks.
        QThreadPool::globalInstance()->waitForDone();
        DocumentSwitch::hooks() = {};
    }
    // An editor on `name` whose sidebar lists the library.
    AnnotationEditor *openListed(const fs::path &file, std::size_t rows) {
        // `rows` counts all files in the library, the opened one included. The sidebar fills in
        // later, so the wait has to come before a test uses rowOf or an index into urls().
        AnnotationEditor *e = AnnotationEditor::makeEditorRestoring(shot(file), file);
        EXPECT_TRUE(eventuallyTrue([&] { return e->historySidebar().urls().size() == rows; }));
        return e;
    }
    // For switches that must not ask. The box is rejected as well as reported, so an unexpected
    // question fails the test instead of leaving it stuck in a dialog.
    static void failOnQuestion() {
        AnnotationEditor::shellHooks().questionShown = [](QMessageBox &box) {
            ADD_FAILURE() << "asked " << box.text().toStdString();
            box.reject();
        };
    }
    // The path must already be listed, because at() does not create a missing entry.
    static HistoryThumbButton *rowOf(AnnotationEditor &e, const fs::path &p) {
        return e.historySidebar().rowByURL().at(p).data();
    }
};

TEST_F(DocumentSwitchTest, TheDocumentShownOnlyRefreshesTheRows) {
    const auto a = writeShot("shown.png");
    AnnotationEditor *e = openListed(a, 1);
    addRectangle(*e);
    failOnQuestion();
    // The extra "." makes this path compare unequal to `a`, although both name the same file.
    // Taken for another file, it would raise the leave question over the unsaved rectangle.
    e->requestSwitch(library() / "." / "shown.png");
    EXPECT_FALSE(e->documentSwitch().overlay());
    EXPECT_TRUE(e->hasUnsavedEdits());
}

TEST_F(DocumentSwitchTest, AnInPlaceSwitchShowsTheOverlayThenTheFile) {
    const auto a = writeShot("from.png"), b = writeShot("to.png", 300, 200);
    AnnotationEditor *e = openListed(a, 2);
    failOnQuestion();
    e->requestSwitch(b);
    // Checked before the event loop runs again: the overlay is up as soon as requestSwitch
    // returns, while the file arrives later.
    ASSERT_TRUE(e->documentSwitch().overlayLabel());
    EXPECT_EQ(e->documentSwitch().overlayLabel()->text(), LE("開いています…"));
    EXPECT_EQ(e->documentSwitch().overlay()->geometry(), e->centerContainer()->rect());
    // The highlight moves on request, not on arrival, which is why a failed load has to put it
    // back.
    EXPECT_TRUE(rowOf(*e, b)->selected());
    EXPECT_FALSE(rowOf(*e, a)->selected());
    ASSERT_EVENTUALLY(e->documentURL() == b, 5000);
    EXPECT_FALSE(e->documentSwitch().overlay());
    EXPECT_EQ(AnnotationEditor::debugCurrent(), e);
}

TEST_F(DocumentSwitchTest, AnUnreadableFileRemovesTheOverlayAndPutsTheHighlightBack) {
    const auto a = writeShot("good.png");
    const auto bad = library() / "bad.png";
    {
        // The inner scope closes the file, and so flushes it, before an editor lists or loads it.
        // It still gets a row despite its content; only loading it fails.
        QFile f(QString::fromStdString(bad.string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    AnnotationEditor *e = openListed(a, 2);
    e->requestSwitch(bad);
    EXPECT_TRUE(e->documentSwitch().overlay());
    // The overlay going away is the signal to wait for, since documentURL() stays at `a`
    // throughout.
    ASSERT_EVENTUALLY(!e->documentSwitch().overlay(), 5000);
    EXPECT_EQ(e->documentURL(), a);
    EXPECT_TRUE(rowOf(*e, a)->selected());
    EXPECT_FALSE(rowOf(*e, bad)->selected());
}

TEST_F(DocumentSwitchTest, ASecondOverlayOnlyChangesTheText) {
    AnnotationEditor *e = openListed(writeShot("overlay.png"), 1);
    e->documentSwitch().showLoading(QStringLiteral("one"));
    QWidget *first = e->documentSwitch().overlay();
    e->documentSwitch().showLoading(LE("開いています…"));
    EXPECT_EQ(e->documentSwitch().overlay(), first);
    EXPECT_EQ(e->documentSwitch().overlayLabel()->text(), LE("開いています…"));
    // Counting by object name also catches a second overlay that overlay() would not return.
    EXPECT_EQ(
        e->centerContainer()->findChildren<QWidget *>(QStringLiteral("canvasLoadingView")).size(),
        1);
    e->documentSwitch().hideLoading();
    EXPECT_FALSE(e->documentSwitch().overlay());
}

TEST_F(DocumentSwitchTest, OnlyTheNewestSwitchIsShown) {
    const auto a = writeShot("n0.png"), b = writeShot("n1.png"), c = writeShot("n2.png");
    AnnotationEditor *e = openListed(a, 3);
    std::mutex m;
    std::condition_variable cv;
    std::set<std::string> released;
    // Runs on a pool thread and blocks until its file name is in `released`, which lets the test
    // choose the finishing order. The predicate is checked under the lock before sleeping, so a
    // release that comes early is not lost.
    DocumentSwitch::hooks().load = [&](const fs::path &p) {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return released.count(p.filename().string()) > 0; });
        return CapturedImage::load(p);
    };
    e->requestSwitch(b);
    e->requestSwitch(c);
    {
        // n2, requested last, finishes first; n1 is let go only once n2 is shown, so the older
        // load ends last.
        std::lock_guard lock(m);
        released.insert("n2.png");
        cv.notify_all();
    }
    ASSERT_EVENTUALLY(e->documentURL() == c, 5000);
    {
        std::lock_guard lock(m);
        released.insert("n1.png");
        cv.notify_all();
    }
    // Waiting for the pool ends the hook's use of the locals above. settle() then lets a result
    // queued for this thread arrive, giving the stale n1 its chance to replace n2 before the
    // check.
    QThreadPool::globalInstance()->waitForDone();
    settle(50);
    EXPECT_EQ(e->documentURL(), c);
}

// A file held by another editor takes this window's place, whatever the leave answer but
// cancel.
struct HeldCase {
    // Button text handed to answerQuestions: the first case discards the changes, the second keeps
    // the edits.
    const char *answer;
    bool thisWindowVisible;
    // Whether this editor ends up held in the background, keeping its edits, rather than merely
    // hidden.
    bool thisHeld;
    bool otherRevealed;
};

TEST_F(DocumentSwitchTest, AFileHeldElsewhereIsRevealedInThisFrame) {
    const HeldCase cases[] = {
        {"変更を破棄", false, false, true},
        {"編集を保持", false, true, true},
        {"", true, false, false},
    };
    for (const HeldCase &hc : cases) {
        SCOPED_TRACE(hc.answer);
        // The cases share one test and reuse the file names, so editors left from the previous
        // case must go first.
        clearEditors();
        emptyFolder(library());
        const auto h = writeShot("held.png"), mine = writeShot("mine.png");
        AnnotationEditor *other = AnnotationEditor::makeEditorRestoring(shot(h), h);
        other->holdInBackground();
        settle();
        AnnotationEditor *e = AnnotationEditor::makeEditorRestoring(shot(mine), mine);
        e->window()->setGeometry(120, 90, 900, 640);
        settle();
        // Read back after settling, as the window system may adjust the requested geometry, and
        // before the switch can hide the window.
        const QRect frame = e->window()->geometry();
        // Without an unsaved edit there would be no leave question to answer.
        addRectangle(*e);
        answerQuestions(QString::fromUtf8(hc.answer));
        e->requestSwitch(h);
        settle();
        EXPECT_EQ(e->window()->isVisible(), hc.thisWindowVisible);
        EXPECT_EQ(EditorRegistry::shared().isHeld(e), hc.thisHeld);
        EXPECT_EQ(EditorRegistry::shared().isOpen(other), hc.otherRevealed);
        if (hc.otherRevealed) {
            EXPECT_EQ(other->window()->geometry(), frame);
        }
        EXPECT_FALSE(e->documentSwitch().overlay());
    }
}

TEST_F(DocumentSwitchTest, DirectSwitchesCheckTheIndexAndStashUnsavedEditsFirst) {
    const auto a = writeShot("d0.png"), b = writeShot("d1.png");
    AnnotationEditor *e = openListed(a, 2);
    failOnQuestion();
    // Two files are listed, so 0 and 1 are valid; -1 and 2 lie just outside on either side.
    for (int index : {-1, 2}) {
        EXPECT_FALSE(e->debugSwitchHistory(index));
        EXPECT_FALSE(e->debugUISwitchHistory(index));
    }
    addRectangle(*e);
    // Picks the row of `b` without assuming the list order: 1 if `a` comes first, otherwise 0.
    const std::size_t other = e->historySidebar().urls()[0] == a ? 1 : 0;
    ASSERT_TRUE(e->debugSwitchHistory(int(other)));
    // No wait here: unlike requestSwitch, the direct switch has finished when it returns.
    EXPECT_EQ(e->documentURL(), b);
    // The edits of the file left went into it as a draft.
    EXPECT_TRUE(DraftMark::isSet(a));
    // Looks at the extended attribute on disk with an outside tool, independently of DraftMark's
    // own reading.
    EXPECT_TRUE(run(QStringLiteral("getfattr"),
                    {QStringLiteral("-n"), QStringLiteral("user.com.zantrel.pictavo.draft"),
                     QString::fromStdString(a.string())})
                    .contains(QStringLiteral("pictavo.draft")));
    // Loading from disk shows that the rectangle was stored as an editable annotation, not just
    // drawn into the pixels.
    const auto reopened = CapturedImage::load(a);
    ASSERT_TRUE(reopened && reopened->editable);
    EXPECT_EQ(reopened->editable->annotations.size(), 1u);
}

TEST_F(DocumentSwitchTest, OpenHereUsesTheGivenCaptureAndRefusesUnreadableFiles) {
    const auto a = writeShot("o0.png");
    AnnotationEditor *e = openListed(a, 1);
    const auto missing = library() / "missing.png";
    // With no capture given the file itself has to be read, and it does not exist, so the document
    // stays as it was.
    EXPECT_FALSE(e->debugOpenHere(std::nullopt, missing));
    EXPECT_EQ(e->documentURL(), a);
    // A given capture is used as is: the file is never read.
    EXPECT_TRUE(e->debugOpenHere(shot(writeShot("given.png")), missing));
    // The document takes the URL passed in, not that of given.png, where the capture came from.
    EXPECT_EQ(e->documentURL(), missing);
}

} // namespace

// The switch on its window's hooks alone, no editor: what each leave answer does with a file
// another editor holds and with one nobody holds (the in-place load is the cases above).
TEST(DocumentSwitchWindowTest, EachLeaveAnswerActsOnTheWindowThroughItsHooks) {
    struct Case {
        bool heldElsewhere;
        LeaveResolution answer;
        // Each hook appends its name and a space, so "reveal close " also fixes the order: the
        // other editor appears before this window closes.
        const char *calls;
    };
    const Case cases[] = {
        {true, LeaveResolution::proceed, "reveal close "},
        {true, LeaveResolution::held, "reveal "},
        {true, LeaveResolution::cancelled, ""},
        {false, LeaveResolution::held, "newWindow "},
        {false, LeaveResolution::cancelled, ""},
    };
    const QRect frame(120, 90, 900, 640);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.heldElsewhere ? "held, " : "free, ") +
                     std::to_string(int(c.answer)));
        std::string calls;
        DocumentSwitch::Window w;
        // Must differ from the requested path, or the request would count as one for the document
        // already shown.
        w.documentURL = [] { return std::optional<fs::path>("/library/mine.png"); };
        w.heldElsewhere = [&](const fs::path &) { return c.heldElsewhere; };
        w.frame = [&] { return frame; };
        w.resolveLeaving = [&] { return c.answer; };
        w.revealHeld = [&](const fs::path &url, const QRect &at) {
            EXPECT_EQ(url, fs::path("/library/other.png"));
            EXPECT_EQ(at, frame);
            calls += "reveal ";
        };
        w.close = [&] { calls += "close "; };
        w.openInNewWindow = [&](const fs::path &url, const QRect &at) {
            EXPECT_EQ(url, fs::path("/library/other.png"));
            EXPECT_EQ(at, frame);
            calls += "newWindow ";
        };
        // The hooks refer to `calls` and `c`, which outlive this object within the loop body.
        DocumentSwitch documentSwitch(std::move(w));
        documentSwitch.requestSwitch("/library/other.png");
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(documentSwitch.overlay());
    }
}
