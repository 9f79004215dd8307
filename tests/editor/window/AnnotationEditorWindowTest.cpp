/*
 * Drives annotation editor windows through present, close, hold, save, export and crop, then
 * checks where each editor ended up: open, held in the background, parked for reuse, or destroyed.
 * Most tests write an image into the library, present it, fetch the editor with debugCurrent and
 * change it with addRectangle when unsaved edits matter. The outcome is read from EditorRegistry,
 * from the window itself and, for saved files, from command-line tools that know nothing of the
 * editor. Dialogs and questions are answered through the hooks in shellHooks, which have to be set
 * before the action that triggers them. Window changes and deletions finish in the event loop, so
 * checks on them come after settle.
 */
#include "../../support/ReadOnlyFolder.h"
#include "EditorWindowFixture.h"
#include "FakeEditor.h"
#include "document/payload/DraftMark.h"
#include "editor/framing/FramingInspector.h"
#include "editor/window/CaptureHistory.h"
#include "editor/window/EditorToolPills.h"
#include "foundation/Toast.h"
#include "kit/controls/EditorButtons.h"
#include "kit/pills/HoverPill.h"
#include "kit/pills/PulldownPill.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>

using namespace pictavo;
using namespace pictavo::test;

using PresentTable = EditorWindowTest;

// With nothing unsaved there is no reason to keep the first document, so present loads the second
// shot into the same editor and window. The pointer comparison proves the reuse, and the 300 x 200
// size proves that the canvas took the new image.
TEST_F(PresentTable, CleanEditorIsReusedWithItsCropHistoryReset) {
    AnnotationEditor::present(shot(writeShot("a.png")));
    AnnotationEditor *first = AnnotationEditor::debugCurrent();
    ASSERT_NE(first, nullptr);
    const auto b = writeShot("b.png", 300, 200, Qt::green);
    AnnotationEditor::present(shot(b));
    settle();
    EXPECT_EQ(AnnotationEditor::debugCurrent(), first);
    EXPECT_EQ(visibleEditorWindows(), 1);
    EXPECT_EQ(first->document().currentHistoryURL, b);
    EXPECT_EQ(first->canvas()->document().image().cgImage.size(), QSize(300, 200));
    EXPECT_FALSE(first->hasUnsavedEdits());
}

// Presenting over unsaved edits must not lose them: they are written into the outgoing file as a
// draft, and then the editor is free for the next shot. The file is examined with outside tools,
// so an error shared by the app's own writer and reader cannot hide.
TEST_F(PresentTable, DirtyEditorStashesADraftThenIsReused) {
    const auto a = writeShot("dirty.png");
    AnnotationEditor::present(shot(a));
    AnnotationEditor *first = AnnotationEditor::debugCurrent();
    addRectangle(*first);
    ASSERT_TRUE(first->hasUnsavedEdits());
    AnnotationEditor::present(shot(writeShot("next.png")));
    settle();
    EXPECT_EQ(AnnotationEditor::debugCurrent(), first);
    EXPECT_EQ(visibleEditorWindows(), 1);
    const QString file = QString::fromStdString(a.string());
    // The mark is an extended attribute holding the single byte 0x01. The check uses endsWith
    // because getfattr prints a header line with the file name before the value.
    EXPECT_TRUE(run("getfattr", {"-e", "hex", "-n", "user.com.zantrel.pictavo.draft", file})
                    .endsWith(QStringLiteral("user.com.zantrel.pictavo.draft=0x01")));
    // The draft flag also lives inside the PNG, as base64-encoded JSON in its Description. The
    // path goes in as $0, so the shell script needs no quoting of its characters.
    EXPECT_EQ(run("sh", {"-c", "exiftool -b -Description \"$0\" | base64 -d | jq .draft", file}),
              QStringLiteral("true"));
    // Writing the metadata must leave the PNG structure valid for other readers.
    EXPECT_TRUE(run("pngcheck", {file}).startsWith(QStringLiteral("OK")));
}

// A terminal session bound to an editor makes it unavailable for reuse, even without edits.
// Present puts it in the background and builds a second editor, so two editors exist while one
// window is visible.
TEST_F(PresentTable, BoundSessionHoldsTheEditorAndOpensANewWindow) {
    AnnotationEditor::present(shot(writeShot("bound.png")));
    AnnotationEditor *first = AnnotationEditor::debugCurrent();
    // The session is tied to the editor by its content key, which has to be read after present has
    // loaded the file.
    TerminalSessionRegistry::shared().add(session("s1", first->terminalContentKey(), first));
    AnnotationEditor::present(shot(writeShot("other.png")));
    settle();
    AnnotationEditor *second = AnnotationEditor::debugCurrent();
    EXPECT_NE(second, first);
    EXPECT_TRUE(EditorRegistry::shared().isHeld(first));
    EXPECT_FALSE(first->window()->isVisible());
    EXPECT_EQ(visibleEditorWindows(), 1);
}

// A file that a held editor already has open must come back through that editor. Reading it again
// from disk would drop the rectangle, which exists in memory and has not been saved.
TEST_F(PresentTable, HeldEditorBoundToTheFileIsRevealedNotReloaded) {
    const auto file = writeShot("held.png");
    AnnotationEditor::present(shot(file));
    AnnotationEditor *first = AnnotationEditor::debugCurrent();
    addRectangle(*first);
    CanvasView *canvas = first->canvas();
    TerminalSessionRegistry::shared().add(session("s1", first->terminalContentKey(), first));
    // The editor is held explicitly, so that the following present starts with no visible window
    // and the one seen afterwards must be the revealed one.
    first->holdInBackground();
    settle();
    ASSERT_EQ(visibleEditorWindows(), 0);
    AnnotationEditor::present(shot(file));
    settle();
    EXPECT_EQ(AnnotationEditor::debugCurrent(), first);
    // A load replaces the canvas object, so an unchanged canvas pointer shows that nothing was
    // loaded again.
    EXPECT_EQ(first->canvas(), canvas);
    EXPECT_EQ(first->canvas()->document().annotations().size(), 1u);
    EXPECT_TRUE(first->window()->isVisible());
    EXPECT_TRUE(EditorRegistry::shared().heldEditors().empty());
}

// Closing a clean editor hides it and puts it in the registry's parked slot. The next present
// takes it out, so the slot must be empty afterwards; an editor left there while visible could be
// handed out a second time.
TEST_F(PresentTable, ParkedEditorIsReusedBeforeANewWindow) {
    AnnotationEditor::present(shot(writeShot("p1.png")));
    AnnotationEditor *first = AnnotationEditor::debugCurrent();
    first->window()->close();
    settle();
    ASSERT_EQ(EditorRegistry::shared().parkedEditor(), first);
    ASSERT_EQ(visibleEditorWindows(), 0);
    AnnotationEditor::present(shot(writeShot("p2.png")));
    settle();
    EXPECT_EQ(AnnotationEditor::debugCurrent(), first);
    EXPECT_EQ(EditorRegistry::shared().parkedEditor(), nullptr);
    EXPECT_EQ(visibleEditorWindows(), 1);
}

using CloseTable = EditorWindowTest;

// Closing without edits settles the document, so a draft mark on its file has to go, or the file
// would still be taken for an unfinished one.
TEST_F(CloseTable, CleanEditorIsParkedAndItsDraftMarkCleared) {
    const auto file = writeShot("c.png");
    // The mark is set by hand with no edit behind it, which gives the close something to clear.
    DraftMark::set(file, true);
    AnnotationEditor::present(shot(file));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    e->window()->close();
    settle();
    EXPECT_EQ(EditorRegistry::shared().parkedEditor(), e);
    EXPECT_FALSE(e->window()->isVisible());
    EXPECT_FALSE(DraftMark::isSet(file));
}

TEST_F(CloseTable, EscapeKeepsTheWindowOpen) {
    AnnotationEditor::present(shot(writeShot("esc.png")));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    addRectangle(*e);
    // The empty answer stands for Escape. Dismissing the question cancels the whole close: the
    // editor stays registered as open and keeps its edits.
    answerQuestions({});
    e->window()->close();
    settle();
    EXPECT_TRUE(EditorRegistry::shared().isOpen(e));
    EXPECT_TRUE(e->window()->isVisible());
    EXPECT_TRUE(e->hasUnsavedEdits());
}

// Choosing to save is not enough to let the window go; the save has to succeed. When the folder
// refuses the write, the edits exist nowhere but in this editor, so it stays open, stays dirty and
// tells the user through a toast.
TEST_F(CloseTable, SaveIntoAReadOnlyLibraryKeepsTheWindowWithAToast) {
    const auto file = writeShot("ro.png");
    AnnotationEditor::present(shot(file));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    addRectangle(*e);
    answerQuestions(QStringLiteral("保存"));
    {
        ReadOnlyFolder ro(library());
        // If the folder still accepted writes, the save would succeed and the checks below would
        // fail for the wrong reason, so the restriction is confirmed first.
        ASSERT_TRUE(ro.holds());
        e->window()->close();
        // The wait stays inside the block so that work the close leaves to the event loop also
        // meets the read-only folder.
        settle();
    }
    EXPECT_TRUE(EditorRegistry::shared().isOpen(e));
    EXPECT_TRUE(e->window()->isVisible());
    EXPECT_TRUE(e->hasUnsavedEdits());
    EXPECT_FALSE(Toast::panels().empty());
}

// Declining to save still parks the editor. Its dirty state must be cleared as well, or the next
// present would treat the discarded edits as something to stash.
TEST_F(CloseTable, DontSaveParksAndDropsTheEdits) {
    AnnotationEditor::present(shot(writeShot("ds.png")));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    addRectangle(*e);
    answerQuestions(QStringLiteral("保存しない"));
    e->window()->close();
    settle();
    EXPECT_EQ(EditorRegistry::shared().parkedEditor(), e);
    EXPECT_FALSE(e->hasUnsavedEdits());
}

// An editor nested in another is neither parked nor held when closed: it is deleted and leaves no
// candidate in the registry. Closing is not the same as finishing, so the callback to the parent
// must not run.
TEST_F(CloseTable, NestedEditorReallyCloses) {
    int calls = 0;
    // QPointer turns null when the object is deleted, which lets the test detect the deletion
    // without touching a dangling pointer.
    QPointer<AnnotationEditor> nested = AnnotationEditor::presentNested(
        shot(writeShot("n.png")), [&](const auto &, const auto &) { ++calls; });
    ASSERT_TRUE(nested);
    nested->window()->close();
    settle(60);
    EXPECT_TRUE(nested.isNull());
    EXPECT_TRUE(EditorRegistry::shared().candidates().empty());
    EXPECT_EQ(calls, 0);
}

// The editor of an HTML object's conversion: a changed one asks to apply to the parent, and
// otherwise closes for real without the unsaved question or parking.
TEST_F(CloseTable, HtmlConversionEditorAsksToApplyThenReallyCloses) {
    // The question depends on changed being true and loading being false. The last row has changed
    // set while still loading, and it closes unasked. Choosing to apply calls the hook once and
    // leaves the editor open, whereas closing without applying deletes it.
    const struct {
        const char *label;
        bool loading;
        bool changed;
        QString answer; // the button chosen, empty for Escape; none asked when not changed
        bool asked;
        int applied;
        bool closed; // the editor went away
    } cases[] = {
        {"apply", false, true, QStringLiteral("反映して閉じる"), true, 1, false},
        {"close without applying", false, true, QStringLiteral("反映せず閉じる"), true, 0, true},
        {"cancel", false, true, QString(), true, 0, false},
        {"unchanged", false, false, QString(), false, 0, true},
        {"still loading", true, true, QString(), false, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        AnnotationEditor::present(shot(writeShot("html.png")));
        QPointer<AnnotationEditor> e = AnnotationEditor::debugCurrent();
        ASSERT_TRUE(e);
        // The rectangle makes the editor dirty in each case, so an ordinary unsaved question would
        // have grounds to appear. The exact comparison of the asked texts shows that it does not.
        addRectangle(*e);
        int applied = 0;
        e->setHtmlNested(AnnotationEditor::HtmlNestedHooks{
            [&] { return c.loading; }, [&] { return c.changed; }, [&] { ++applied; }, {}});
        QStringList asked;
        // The hook clicks the button whose text matches the case's answer and returns at once, so
        // that Escape is not sent to a box already answered. With an empty answer no button
        // matches and Escape cancels.
        AnnotationEditor::shellHooks().questionShown = [&](QMessageBox &box) {
            asked << box.text();
            for (QAbstractButton *b : box.buttons())
                if (!c.answer.isEmpty() && b->text() == LE(c.answer)) {
                    b->click();
                    return;
                }
            QTest::keyClick(&box, Qt::Key_Escape);
        };
        e->window()->close();
        settle(60);
        EXPECT_EQ(asked, c.asked ? QStringList{LE("変更を親のオブジェクトへ反映しますか？")}
                                 : QStringList{});
        EXPECT_EQ(applied, c.applied);
        EXPECT_EQ(e.isNull(), c.closed);
        // Holds in all five cases, whether the editor survived or not: this kind of editor must
        // not enter the slot from which present takes its windows.
        EXPECT_EQ(EditorRegistry::shared().parkedEditor(), nullptr);
        if (e) {
            EXPECT_TRUE(e->isHtmlNested());
            EXPECT_TRUE(e->window()->isVisible());
        }
        // Applying and cancelling leave an editor open, which the next case would otherwise reuse.
        // Clearing inside the loop body also ends the editor while the locals captured by its
        // hooks are still alive.
        clearEditors();
    }
}

// Done is the path that delivers: the callback receives the rendered PNG exactly once, and then
// the nested editor is deleted.
TEST_F(CloseTable, NestedDoneHandsTheDocumentToTheParentOnce) {
    int calls = 0;
    std::optional<QByteArray> gotPng;
    QPointer<AnnotationEditor> nested = AnnotationEditor::presentNested(
        shot(writeShot("nd.png")), [&](const auto &png, const auto &) {
            ++calls;
            gotPng = png;
        });
    nested->donePressed();
    settle(60);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(gotPng.has_value());
    // The bytes must be an encoded PNG, recognised by the start of its signature. The hex escape
    // ends before the P, which is not a hex digit.
    EXPECT_TRUE(gotPng->startsWith("\x89PNG"));
    EXPECT_TRUE(nested.isNull());
}

// The registry has room for one parked editor. When a second one is parked it takes the slot, and
// the older one is destroyed instead of lingering as a hidden window that nobody can reach.
TEST_F(CloseTable, SecondParkClosesTheOlderParkedEditor) {
    AnnotationEditor::present(shot(writeShot("o1.png")));
    QPointer<AnnotationEditor> older = AnnotationEditor::debugCurrent();
    // A second window: the first holds a session, so presenting opens another.
    TerminalSessionRegistry::shared().add(session("s", older->terminalContentKey(), older));
    AnnotationEditor::present(shot(writeShot("o2.png")));
    QPointer<AnnotationEditor> newer = AnnotationEditor::debugCurrent();
    // The session has done its work once the second window exists. Left in place, it would make
    // closing the older editor hold it instead of parking it.
    TerminalSessionRegistry::shared().clear();
    older->reveal();
    older->window()->close();
    settle();
    ASSERT_EQ(EditorRegistry::shared().parkedEditor(), older.data());
    newer->window()->close();
    settle(60);
    EXPECT_EQ(EditorRegistry::shared().parkedEditor(), newer.data());
    EXPECT_TRUE(older.isNull());
}

// A close on an editor with a bound session only hides it, so nothing is lost and there is nothing
// to ask. The edits must still be there, unsaved.
TEST_F(CloseTable, BoundTerminalHoldsWithoutAsking) {
    AnnotationEditor::present(shot(writeShot("t.png")));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    addRectangle(*e);
    TerminalSessionRegistry::shared().add(session("s", e->terminalContentKey(), e));
    // A question here is a failure. The box is rejected as well, so that the test reports it and
    // goes on instead of waiting for an answer.
    AnnotationEditor::shellHooks().questionShown = [](QMessageBox &box) {
        ADD_FAILURE() << "asked " << box.text().toStdString();
        box.reject();
    };
    e->window()->close();
    settle();
    EXPECT_TRUE(EditorRegistry::shared().isHeld(e));
    EXPECT_TRUE(e->hasUnsavedEdits());
}

using EditorWindowParts = EditorWindowTest;

// A pill can stand for a family of tools. The rect pill selects the current shapeKind and the
// arrow pill the current lineKind; with shapeKind set to star, clicking rect selects star. The
// text and select pills map straight to their own tools.
TEST_F(EditorWindowParts, PillsSelectTheirToolsAndShowWhichIsActive) {
    AnnotationEditor::present(shot(writeShot("pills.png")));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    const auto &buttons = e->toolPills().buttons();
    EXPECT_EQ(buttons.size(), 13u);
    struct Case {
        Tool pill;
        Tool shapeKind, lineKind;
        Tool expected;
    };
    const Case cases[] = {
        {Tool::rect, Tool::rect, Tool::line, Tool::rect},
        {Tool::rect, Tool::star, Tool::line, Tool::star},
        {Tool::arrow, Tool::rect, Tool::line, Tool::line},
        {Tool::arrow, Tool::rect, Tool::leader, Tool::leader},
        {Tool::text, Tool::rect, Tool::line, Tool::text},
        {Tool::select, Tool::rect, Tool::line, Tool::select},
    };
    for (const Case &c : cases) {
        // The kinds are set before the click because the click is what turns them into a tool.
        e->state().tools.shapeKind = c.shapeKind;
        e->state().tools.lineKind = c.lineKind;
        buttons.at(c.pill)->click();
        EXPECT_EQ(e->canvas()->pointer().tool, c.expected) << int(c.pill);
        EXPECT_EQ(e->state().tools.currentTool, c.expected);
        // Highlighting follows the pill, not the tool it resolved to: with star chosen, the rect
        // pill is lit and the other twelve are not.
        for (const auto &[tool, pill] : e->toolPills().pills())
            EXPECT_EQ(pill->isActive(), tool == c.pill) << int(tool);
    }
}

// The menu's contents depend on the selection when it is built, so it is built afresh for both
// readings. A selection adds five entries, from 9 to 14, counting separators. The group begins
// with the separator at index 6 and its PNG entry at index 7.
TEST_F(EditorWindowParts, SaveMenuOffersTheSelectionOnlyWithASelection) {
    AnnotationEditor::present(shot(writeShot("menu.png")));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    const auto titles = [&] {
        // Built without a parent, the menu belongs to the unique_ptr and is freed after its titles
        // are read.
        std::unique_ptr<QMenu> m(e->buildSaveMenu(nullptr));
        QStringList t;
        for (QAction *a : m->actions())
            t << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return t;
    };
    const QStringList plain = titles();
    EXPECT_EQ(plain.size(), 9);
    EXPECT_EQ(plain.front(), LE("PNG で保存"));
    addRectangle(*e);
    e->canvas()->document().setSelection({0});
    const QStringList withSelection = titles();
    EXPECT_EQ(withSelection.size(), 14);
    EXPECT_EQ(withSelection[6], QStringLiteral("-"));
    EXPECT_EQ(withSelection[7], LE("選択を PNG で保存"));
}

// Save-as exports a copy. The document's own file has not received the edits, so the editor must
// stay dirty and still ask when closed.
TEST_F(EditorWindowParts, SaveAsWritesTheChosenFileAndLeavesTheDocumentDirty) {
    AnnotationEditor::present(shot(writeShot("sa.png")));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    addRectangle(*e);
    const QString target = QString::fromStdString((library() / "saved-as.jpg").string());
    // Stands in for the file dialog, and checks on the way that the suggested name and the
    // extension both follow the requested format.
    AnnotationEditor::shellHooks().chooseSavePath = [&](const QString &suggested,
                                                        const QString &ext) {
        EXPECT_TRUE(suggested.endsWith(QStringLiteral(".jpg")));
        EXPECT_EQ(ext, QStringLiteral("jpg"));
        return std::optional<QString>(target);
    };
    e->saveAs(QStringLiteral("jpg"));
    // The format and quality are read back from the written file, so a wrong encoder or a quality
    // other than 90 is caught even though the name ends in jpg.
    EXPECT_EQ(run("identify", {"-format", "%m %Q", target}), QStringLiteral("JPEG 90"));
    EXPECT_TRUE(e->hasUnsavedEdits());
}

// Every save-as records its outcome once; a cancelled dialog records nothing.
TEST_F(EditorWindowParts, SaveAsRecordsItsOutcome) {
    std::vector<std::pair<QString, QVariantMap>> events;
    // Collects the usage events in a list that the cases below share and empty in turn.
    AnnotationEditor::shellHooks().recordUsage = [&](const QString &name,
                                                     const QVariantMap &properties) {
        events.emplace_back(name, properties);
    };
    const QString written = QString::fromStdString((library() / "usage.png").string());
    // A folder that cannot be made, even by root: its parent is a file.
    const QString unwritable =
        QString::fromStdString((writeShot("usage-not-a-folder.png") / "usage.jpg").string());
    const struct {
        const char *label;
        int side; // of the capture, in points
        QString ext;
        std::optional<QString> chosen;
        QVariantMap expected; // empty: nothing recorded
    } cases[] = {
        {"written", 300, "png", written,
         {{"format", "png"}, {"ok", true}, {"sizeBucket", "s"}}},
        {"unwritable folder", 300, "jpg", unwritable,
         {{"format", "jpg"}, {"ok", false}, {"reason", "writeFailed"}}},
        {"cancelled", 300, "png", std::nullopt, {}},
        // An SVG of a canvas 1 point wide has no data: the dialog never opens.
        {"nothing to write", 1, "svg", written,
         {{"format", "svg"}, {"ok", false}, {"reason", "renderFailed"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        AnnotationEditor::present(shot(writeShot("usage-source.png", c.side, c.side)));
        AnnotationEditor *e = AnnotationEditor::debugCurrent();
        ASSERT_NE(e, nullptr);
        int asked = 0;
        // An empty optional plays the cancelled dialog. The count tells whether a path was
        // requested at all.
        AnnotationEditor::shellHooks().chooseSavePath = [&](const QString &, const QString &) {
            ++asked;
            return c.chosen;
        };
        // Cleared just before saveAs, so that events from presenting or from the previous case are
        // not counted.
        events.clear();
        e->saveAs(c.ext);
        // A cancelled dialog must leave the list empty, so this case stops before the code below
        // reads the first event.
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].first, QStringLiteral("export.result"));
        QVariantMap got = events[0].second;
        // The duration differs between runs, so it is checked for being non-negative and taken out
        // before the exact comparison. A failed outcome is compared whole and so must not carry a
        // duration.
        if (c.expected.value("ok").toBool()) {
            EXPECT_GE(got.take("ms").toLongLong(), 0);
            EXPECT_EQ(asked, 1);
        }
        EXPECT_EQ(got, c.expected);
        // With the path hook in place the render comes before the request for a path, so a failed
        // render means no request. The next test sets no hook and sees the real dialog open first.
        if (c.side == 1) {
            EXPECT_EQ(asked, 0);
        }
    }
}

// The save dialog comes up before the picture is rendered: nothing is encoded or recorded while
// it is open, and the render follows the choice (a canvas with nothing to write says so then).
TEST_F(EditorWindowParts, SaveAsDialogOpensBeforeTheRenderAndRendersOnTheChoice) {
    std::vector<QVariantMap> events;
    AnnotationEditor::shellHooks().recordUsage = [&](const QString &, const QVariantMap &p) {
        events.push_back(p);
    };
    const struct {
        const char *label;
        int side;
        QString ext;
        QVariantMap expected;
    } cases[] = {
        {"written", 300, "png", {{"format", "png"}, {"ok", true}, {"sizeBucket", "s"}}},
        {"nothing to write", 1, "svg",
         {{"format", "svg"}, {"ok", false}, {"reason", "renderFailed"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const auto target = library() / ("dialog-choice." + c.ext.toStdString());
        // A file left by an earlier run would make the existence check at the end meaningless.
        std::filesystem::remove(target);
        AnnotationEditor::present(shot(writeShot("dialog-source.png", c.side, c.side)));
        AnnotationEditor *e = AnnotationEditor::debugCurrent();
        ASSERT_NE(e, nullptr);
        events.clear();
        // The call returns while the dialog is still open, which is why the dialog can be found
        // and examined on the next lines.
        e->saveAs(c.ext);
        auto *dialog = e->window()->findChild<QFileDialog *>();
        ASSERT_NE(dialog, nullptr) << "no dialog while the render is not made";
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(events.empty());
        // What the dialog's Save button reports.
        Q_EMIT dialog->fileSelected(QString::fromStdString(target.string()));
        dialog->close();
        // There is no settle in between, so the render and its record must be done by the time the
        // signal and the close return. Exactly one event also means that closing the dialog after
        // a choice is not recorded as another outcome.
        ASSERT_EQ(events.size(), 1u);
        QVariantMap got = events[0];
        got.remove("ms");
        EXPECT_EQ(got, c.expected);
        // A file must exist after success, and a failed render must not leave an empty or partial
        // one behind.
        EXPECT_EQ(std::filesystem::exists(target), c.expected.value("ok").toBool());
        // Starting the next case with a new window keeps findChild from picking up the dialog of
        // this one.
        clearEditors();
    }
}

// Done on a top-level editor writes the document into the library, parks the editor and passes the
// saved capture on. Loading that file again must give back the one rectangle as an editable
// annotation, not just as pixels.
TEST_F(EditorWindowParts, DoneSavesIntoTheLibraryAndParks) {
    AnnotationEditor::present(shot(writeShot("done.png")));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    addRectangle(*e);
    std::optional<CapturedImage> shown;
    AnnotationEditor::shellHooks().showQuickAccess = [&](const CapturedImage &c) { shown = c; };
    e->donePressed();
    settle();
    EXPECT_EQ(EditorRegistry::shared().parkedEditor(), e);
    EXPECT_FALSE(e->hasUnsavedEdits());
    // Both the capture and its file location are asserted, because the next line dereferences the
    // location.
    ASSERT_TRUE(shown && shown->sourceURL);
    const auto reopened = CapturedImage::load(*shown->sourceURL);
    ASSERT_TRUE(reopened && reopened->editable);
    EXPECT_EQ(reopened->editable->annotations.size(), 1u);
}

// The window's size on a 1440 x 900 screen and the cascade of new windows, as the X server
// sees them.
using EditorWindowX = EditorWindowTest;

// A small capture still gets an 880 x 560 window. A large one stops at 1224 x 765, which is 85
// percent of 1440 x 900. The 900 x 700 capture falls between: its window is 64 wider than the
// image, while its height reaches the 765 limit.
TEST_F(EditorWindowX, SizesAndCascadeOnTheRealServer) {
    // The sizes and positions are read with xwininfo, which needs windows that exist on an X
    // server.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X server (xcb)";
    // This is the available area, so a panel that takes up part of a 1440 x 900 screen also skips
    // the test.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    if (avail.size() != QSize(1440, 900))
        GTEST_SKIP() << "needs a 1440x900 screen";
    struct Case {
        QSize capture;
        QSize window;
    };
    const Case cases[] = {
        {{100, 100}, {880, 560}}, {{3000, 2000}, {1224, 765}}, {{900, 700}, {964, 765}}};
    for (const Case &c : cases) {
        // The editor is constructed directly because present might reuse an existing window, which
        // would not show the size a new one is given.
        auto *e = new AnnotationEditor(
            shot(writeShot("size.png", c.capture.width(), c.capture.height())));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(e->window()));
        settle(100);
        const QString info = run("xwininfo", {"-id", QString::number(e->window()->winId())});
        EXPECT_TRUE(info.contains(QStringLiteral("Width: %1").arg(c.window.width())))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Height: %1").arg(c.window.height())))
            << info.toStdString();
        // An ordinary close would park this clean editor and leave it around for the following
        // cases.
        e->closeForReal();
        settle();
    }
    // Three windows: each 32 right and 32 down of the one before.
    std::vector<AnnotationEditor *> made;
    for (int i = 0; i < 3; ++i) {
        made.push_back(new AnnotationEditor(shot(writeShot("cascade.png"))));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(made.back()->window()));
    }
    settle(100);
    const auto corner = [&](AnnotationEditor *e) {
        const QString info = run("xwininfo", {"-id", QString::number(e->window()->winId())});
        // Takes the text after the label up to the end of that line and reads it as a number, so a
        // line ending in "X:  120" gives 120.
        const auto field = [&](const char *name) {
            const int at = info.indexOf(QString::fromLatin1(name));
            return info.mid(at + int(strlen(name))).section('\n', 0, 0).trimmed().toInt();
        };
        return QPoint(field("Absolute upper-left X:"), field("Absolute upper-left Y:"));
    };
    // Positions are compared as differences, so the place where the first window lands does not
    // matter. Two steps of 32 give 64 on both axes.
    EXPECT_EQ(corner(made[2]) - corner(made[0]), QPoint(64, 64));
    EXPECT_EQ(corner(made[1]) - corner(made[0]), QPoint(32, 32));
}

// Checks the tool strip's makeup, 13 pills of 30 x 30 and 4 separators of 1 x 18, and then what
// the image lookups return for names they do not know.
TEST_F(EditorWindowParts, StripLayoutAndImageFallbacks) {
    AnnotationEditor::present(shot(writeShot("strip.png")));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    QWidget *row = e->toolPills().row();
    int pills = 0, separators = 0;
    std::vector<Tool> order;
    for (QObject *child : row->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        // The children of a widget can include objects that are not widgets, such as its layout,
        // and these are not part of the strip's visible contents.
        if (!w)
            continue;
        if (auto *pill = dynamic_cast<HoverPill *>(w)) {
            ++pills;
            EXPECT_EQ(pill->size(), QSize(30, 30));
        } else {
            ++separators;
            EXPECT_EQ(w->size(), QSize(1, 18));
        }
    }
    EXPECT_EQ(pills, 13);
    EXPECT_EQ(separators, 4);
    // The shape pill is keyed rect with tag 5, the line pill arrow with tag 1.
    EXPECT_EQ(e->toolPills().buttons().at(Tool::rect)->property("tag").toLongLong(), 5);
    EXPECT_EQ(e->toolPills().buttons().at(Tool::arrow)->property("tag").toLongLong(), 1);
    for (const auto &[tool, button] : e->toolPills().buttons()) {
        EXPECT_FALSE(button->image().isNull()) << int(tool);
        EXPECT_FALSE(button->toolTip().isEmpty()) << int(tool);
    }
    // A misspelt symbol shows the question mark, never an empty button.
    const QImage missing = EditorImages::safeSymbol(QStringLiteral("no.such.symbol")).toImage();
    const QImage question = EditorImages::safeSymbol(QStringLiteral("questionmark")).toImage();
    EXPECT_EQ(missing, question);
    // A template stands in as the square for an unknown name, never as no image.
    const QImage square = EditorImages::symbolTemplate(QStringLiteral("square")).toImage();
    EXPECT_FALSE(square.isNull());
    EXPECT_EQ(EditorImages::symbolTemplate(QStringLiteral("no.such.symbol")).toImage(), square);
    // A known name must give its own picture; otherwise a lookup that returned the square for
    // everything would pass the check above.
    EXPECT_NE(EditorImages::symbolTemplate(QStringLiteral("heart")).toImage(), square);
    EXPECT_NE(EditorImages::toolImage(99).toImage(),
              EditorImages::alignSym(QStringLiteral("x")).toImage());
}

using EditorEntryPoints = EditorWindowTest;

// One editor is taken through the states in turn: opened blank, parked by a close, then held. Each
// later showLast must return that same pointer rather than make another editor. The library is
// emptied first, because a file in it would be opened in place of the blank canvas.
TEST_F(EditorEntryPoints, ShowLastPrefersOpenThenHeldThenParkedThenTheLibrary) {
    // Nothing anywhere: the blank 500 x 500 canvas.
    std::filesystem::remove_all(library());
    AnnotationEditor::showLast();
    AnnotationEditor *blank = AnnotationEditor::debugCurrent();
    ASSERT_NE(blank, nullptr);
    EXPECT_TRUE(blank->canvas()->document().image().isBlankCanvas);
    EXPECT_EQ(blank->canvas()->document().image().pointSize, QSizeF(500, 500));
    blank->window()->close(); // clean: parked
    settle();
    ASSERT_EQ(EditorRegistry::shared().parkedEditor(), blank);
    AnnotationEditor::showLast(); // the parked one comes back
    EXPECT_EQ(AnnotationEditor::debugCurrent(), blank);
    EXPECT_TRUE(blank->window()->isVisible());
    blank->holdInBackground();
    settle();
    AnnotationEditor::showLast(); // the held one comes back
    EXPECT_EQ(AnnotationEditor::debugCurrent(), blank);
    EXPECT_TRUE(EditorRegistry::shared().heldEditors().empty());
    // With the editor gone, showLast has nothing to bring back and falls through to the library.
    clearEditors();
    // With a library file and no editor: the newest file.
    const auto newest = writeShot("newest.png", 320, 240);
    AnnotationEditor::showLast();
    ASSERT_NE(AnnotationEditor::debugCurrent(), nullptr);
    EXPECT_EQ(AnnotationEditor::debugCurrent()->document().currentHistoryURL, newest);
}

// Replacing the capture puts the previous one on the undo stack. If that entry survived the reuse,
// undo in the new document would bring back an image from the old one.
TEST_F(EditorEntryPoints, ReuseResetsTheCropHistory) {
    AnnotationEditor::present(shot(writeShot("crop1.png")));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    e->captureHistory().replace(shot(writeShot("crop1-cropped.png", 200, 150)));
    ASSERT_EQ(e->captureHistory().undoStack().size(), 1u);
    AnnotationEditor::present(shot(writeShot("crop2.png")));
    EXPECT_EQ(AnnotationEditor::debugCurrent(), e);
    EXPECT_TRUE(e->captureHistory().undoStack().empty());
}

// When the draft cannot be written, reusing the editor would destroy the edits. Present therefore
// holds it, dirty and with its rectangle, and opens the incoming shot in a second editor.
TEST_F(EditorEntryPoints, AFailedStashHoldsTheEditorInsteadOfReusingIt) {
    const auto file = writeShot("keep.png");
    AnnotationEditor::present(shot(file));
    AnnotationEditor *first = AnnotationEditor::debugCurrent();
    addRectangle(*first);
    const QString path = QString::fromStdString(file.string());
    const QString before = run("sha256sum", {path});
    // Written before the folder becomes read-only, since the shot itself is stored in the library.
    const auto other = shot(writeShot("incoming.png"));
    {
        ReadOnlyFolder ro(library());
        ASSERT_TRUE(ro.holds());
        AnnotationEditor::present(other);
        settle();
    }
    // The unchanged hash shows that the failed attempt did not leave a half-written file, and the
    // missing mark shows that the file does not claim a draft it lacks.
    EXPECT_EQ(run("sha256sum", {path}), before);
    EXPECT_FALSE(DraftMark::isSet(file));
    EXPECT_TRUE(EditorRegistry::shared().isHeld(first));
    EXPECT_TRUE(first->hasUnsavedEdits());
    EXPECT_EQ(first->canvas()->document().annotations().size(), 1u);
    AnnotationEditor *second = AnnotationEditor::debugCurrent();
    EXPECT_NE(second, first);
    EXPECT_EQ(visibleEditorWindows(), 1);
}

// The stashed draft travels in the file with its annotations. Opening it again must restore the
// rectangle and count as edited, since the user has not yet saved or discarded that work.
TEST_F(EditorEntryPoints, AReopenedDraftCountsAsEditedAndKeepsItsMark) {
    const auto file = writeShot("draft.png");
    AnnotationEditor::present(shot(file));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    addRectangle(*e);
    ASSERT_EQ(e->document().stashDraftIfUnsaved(), StashOutcome::stashed);
    clearEditors();
    // Removing the mark leaves the draft inside the file as the one sign of unsaved work. The
    // dirty state must come from there, and loading has to set the mark again.
    DraftMark::set(file, false);
    // Into a new window, and into a reused one.
    AnnotationEditor::present(shot(file));
    AnnotationEditor *fresh = AnnotationEditor::debugCurrent();
    EXPECT_TRUE(fresh->hasUnsavedEdits());
    EXPECT_TRUE(fresh->window()->isWindowModified());
    EXPECT_EQ(fresh->canvas()->document().annotations().size(), 1u);
    // Loads the same file into the editor that already shows it, which covers the reuse path; the
    // modified state must not be reset by it.
    fresh->loadCapture(shot(file), file, true);
    EXPECT_TRUE(fresh->window()->isWindowModified());
    EXPECT_TRUE(DraftMark::isSet(file));
}

// A linked source gets a title of its own that names the file. A missing source gives no editor
// and shows a toast, so callers have to handle the null result.
TEST_F(EditorEntryPoints, LinkedSourceAndNestedTitles) {
    AnnotationEditor *linked = AnnotationEditor::presentLinkedSmartObject(writeShot("src.png"));
    ASSERT_NE(linked, nullptr);
    // The trailing [*] is Qt's placeholder for the modified marker, and windowTitle returns it
    // unexpanded.
    EXPECT_EQ(linked->window()->windowTitle(),
              LE("リンク元を編集 — %@", QStringLiteral("src.png")) + QStringLiteral("[*]"));
    EXPECT_EQ(AnnotationEditor::presentLinkedSmartObject(library() / "missing.png"), nullptr);
    EXPECT_FALSE(Toast::panels().empty());
    EXPECT_EQ(AnnotationEditor::editorFor(linked->window()), linked);
    linked->holdInBackground();
    settle();
    // Once the editor is held, its window no longer leads back to it, so a lookup by window does
    // not find background editors.
    EXPECT_EQ(AnnotationEditor::editorFor(linked->window()), nullptr);
}

TEST_F(EditorEntryPoints, UndoPastTheCanvasBringsBackTheCaptureBeforeACrop) {
    AnnotationEditor::present(shot(writeShot("before-crop.png", 400, 300)));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    e->captureHistory().replace(shot(writeShot("after-crop.png", 200, 150)));
    ASSERT_EQ(e->canvas()->document().image().cgImage.size(), QSize(200, 150));
    // The canvas's own undo finds its stack empty and hands over; the load replaces the canvas
    // that is running the undo, which must stay alive until the undo has returned.
    QPointer<CanvasView> old = e->canvas();
    // The canvas has no edits of its own, so the undo passes to the capture history and restores
    // 400 x 300 in place of 200 x 150.
    old->undo();
    EXPECT_EQ(e->canvas()->document().image().cgImage.size(), QSize(400, 300));
    EXPECT_NE(e->canvas(), old.data());
    settle();
    // The old canvas is released once the event loop has run, after its undo has returned. The
    // capture it showed is now the one entry on the redo stack.
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(e->captureHistory().redoStack().size(), 1u);
}

// The crop tool's release cuts the capture in the editor: before, nothing took the cut capture
// and the tool did nothing.
TEST_F(EditorEntryPoints, TheCropToolCutsTheCaptureAndUndoBringsItBack) {
    AnnotationEditor::present(shot(writeShot("crop-tool.png", 400, 300)));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    // The callback is asserted first because the next line calls it, and an unset one could not be
    // called.
    ASSERT_TRUE(e->canvas()->pointer().applyCrop);
    e->canvas()->pointer().applyCrop(QRectF(30, 20, 120, 80));
    settle();
    // The new size equals that of the crop rectangle, 120 x 80, and the uncut capture goes on the
    // undo stack, from which the undo below restores it.
    EXPECT_EQ(e->canvas()->document().image().cgImage.size(), QSize(120, 80));
    ASSERT_EQ(e->captureHistory().undoStack().size(), 1u);
    e->canvas()->undo();
    settle();
    EXPECT_EQ(e->canvas()->document().image().cgImage.size(), QSize(400, 300));
}

// Selecting on the canvas decides the inspector again: the header names the selection and the
// framing section gives way to the annotation rows.
TEST_F(EditorEntryPoints, ASelectionChangeRetitlesTheInspector) {
    AnnotationEditor::present(shot(writeShot("select-header.png")));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    addRectangle(*e);
    // Searches the window's labels for the localized phrase that says this kind is selected. The
    // kind alone would not be enough, as another label could mention it.
    const auto headerNames = [e](const QString &kind) {
        for (QLabel *l : e->window()->findChildren<QLabel *>())
            if (l->text().contains(kind) && l->text().contains(LE(QStringLiteral("%@ を選択中"),
                                                                    kind)))
                return true;
        return false;
    };
    const QString rect = LE(QStringLiteral("四角形"));
    // Checked before selecting, so that the later match can be put down to the selection. The
    // header must follow at once, as nothing here waits for the event loop.
    EXPECT_FALSE(headerNames(rect));
    e->canvas()->document().setSelection({0});
    EXPECT_TRUE(headerNames(rect));
    EXPECT_FALSE(e->framingInspector()->section()->isVisible());
    e->canvas()->document().setSelection({});
    EXPECT_FALSE(headerNames(rect));
}

// A full-screen window has to leave full screen before it can be hidden, so the close takes an
// extra step. That step must finish completely, or the parked window would come back in the wrong
// state.
TEST_F(CloseTable, AFullScreenWindowLeavesFullScreenHiddenAndComesBackOpaque) {
    AnnotationEditor::present(shot(writeShot("fs.png")));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    e->window()->showFullScreen();
    settle();
    e->window()->close();
    settle();
    ASSERT_EQ(EditorRegistry::shared().parkedEditor(), e);
    EXPECT_FALSE(e->window()->isFullScreen());
    EXPECT_FALSE(e->window()->isVisible());
    // The exit step hid it and made it opaque again.
    EXPECT_FALSE(e->state().window.hideAfterFullScreenExit);
    // A parked window that kept a lowered opacity would be shown by the next present and still be
    // hard or impossible to see.
    EXPECT_EQ(e->window()->windowOpacity(), 1.0);
    AnnotationEditor::present(shot(writeShot("fs2.png")));
    settle();
    EXPECT_TRUE(e->window()->isVisible());
    EXPECT_EQ(e->window()->windowOpacity(), 1.0);
    EXPECT_FALSE(e->state().window.hideAfterFullScreenExit);
}

// An untitled document has no file that could bring it back, so holding it first saves it as a
// marked draft. That gives it a location, and the editor can then go to the background.
TEST_F(CloseTable, HoldingAnUntitledDocumentSavesADraftFirst) {
    AnnotationEditor *e = AnnotationEditor::makeBlankBaseEditor();
    ASSERT_NE(e, nullptr);
    // Confirms that there is no file yet, so the location found later must come from the hold.
    ASSERT_FALSE(e->document().currentHistoryURL);
    addRectangle(*e);
    e->holdInBackground();
    settle();
    ASSERT_TRUE(e->document().currentHistoryURL);
    EXPECT_TRUE(DraftMark::isSet(*e->document().currentHistoryURL));
    EXPECT_TRUE(EditorRegistry::shared().isHeld(e));
    EXPECT_FALSE(e->window()->isVisible());
    // Its content key now names the file, as sessions bound to it will.
    EXPECT_EQ(e->terminalContentKey(), standardizedPath(*e->document().currentHistoryURL));
}
