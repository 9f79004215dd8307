/*
 * Checks that the video timeline's keyboard shortcuts act on the document wherever the keyboard
 * focus is, and that they give way while a text is being typed. The fixture opens a blank video
 * and waits until it is ready and its window is active, because key events and focus checks depend
 * on both. The table test arranges bars, selection and playhead, types a command's keys into one
 * of three widgets and then polls the document or the popover for the result. The two text tests
 * type into the canvas's text editor, one with events sent inside Qt and one with xdotool on an X
 * server.
 */
#include "../window/EditorWindowFixture.h"
#include "LookGrab.h"

#include "EventuallyTrue.h"
#include "TimelineBars.h"
#include "canvas/interaction/AnnotationClipboard.h"
#include "canvas/interaction/text/DecoTextView.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/interaction/text/TextEditingSession.h"
#include "editor/video/VideoBar.h"
#include "editor/video/VideoMode.h"
#include "editor/window/EditorToolPills.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/TimelineShortcuts.h"
#include "video/timeline/TrackHeaderColumn.h"
#include "video/timeline/TrackSettingsPopoverVC.h"
#include "video/timeline/VideoTimelineView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

namespace pictavo::test {
namespace {

using TimelineShortcuts::Command;

// An editor in video mode on a blank 10 s video, its window shown and active, toasts kept.
class VideoModeShortcuts : public EditorWindowTest {
public:
    // The order matters: the hooks are set before the video opens, and the window is activated
    // last, once the video is ready. A failed assertion here leaves the editor half set up, and
    // GoogleTest then skips the test body.
    void SetUp() override {
        EditorWindowTest::SetUp();
        editor = AnnotationEditor::makeBlankBaseEditor();
        ASSERT_TRUE(editor);
        editor->window()->resize(1280, 860);
        editor->window()->show();
        mode().hooks().showToast = [this](const QString &text, double) { toasts.push_back(text); };
        // Timeline edits that ask this hook see no held modifiers, so a key physically held down
        // on the test machine cannot change what an edit does.
        mode().timelineEditHooks().keyboardModifiers = [] { return Qt::NoModifier; };
        mode().presentBlankVideo(QSizeF(320, 180), 10, Color::rgba(0, 0, 1, 1));
        // Empty means no answer has come yet, while false means the video failed to become ready.
        // The two are asserted apart so that a timeout and a refusal read differently in the log.
        std::optional<bool> ready;
        mode().awaitVideoReady(20, [&](bool r) { ready = r; });
        // Waits 2 s longer than the 20 s given to awaitVideoReady, so its own negative answer has
        // time to arrive before this check gives up.
        ASSERT_EVENTUALLY(ready.has_value(), 22000);
        ASSERT_TRUE(*ready);
        editor->window()->activateWindow();
        // QApplication::focusWidget() is null while the application has no active window, so the
        // focus checks in the tests could not pass without this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor->window()));
        settle();
    }

    VideoMode &mode() { return editor->videoMode(); }
    CanvasDocument &doc() { return editor->canvas()->document(); }
    VideoTrack &track() { return *mode().track(); }

    // The focus widget that the key goes to.
    QWidget *focusOn(const std::string &where) {
        // The casts give the branches of the conditional one common pointer type. A name other
        // than "timeline" or "header" falls through to the canvas.
        QWidget *w = where == "timeline" ? static_cast<QWidget *>(mode().videoBar()->timeline)
                     : where == "header" ? static_cast<QWidget *>(mode().videoBar()->headerColumn)
                                         : static_cast<QWidget *>(editor->canvas());
        w->setFocusPolicy(Qt::StrongFocus);
        w->setFocus(Qt::OtherFocusReason);
        return w;
    }

    AnnotationEditor *editor = nullptr;
    std::vector<QString> toasts;
};

// Every key of the table does its command with the focus in the timeline, in the track header
// column and on the canvas: the keys the menus show work wherever the focus is in the window.
TEST_F(VideoModeShortcuts, EveryKeyOfTheTableWorksWhereverTheFocusIs) {
    struct Case {
        Command command;
        // The timeline before the key: bars, the selection, the playhead.
        std::function<void(VideoModeShortcuts &)> arrange;
        // Whether the key did its command (typed once, or twice where the command has two
        // presses).
        std::function<bool(VideoModeShortcuts &)> done;
        int presses = 1;
    };
    // The selected bar runs from 1 to 5 s with the playhead inside it at 3, and the second bar
    // starts later, at 6. One arrangement thus serves splitting, deleting in place and deleting
    // with a ripple.
    const auto twoBars = [](VideoModeShortcuts &t) {
        t.doc().setAnnotations({timelineBar(1, 5), timelineBar(6, 8)});
        t.doc().setSelection({0});
        t.track().seek(3);
    };
    const Case cases[] = {
        {Command::cut, twoBars,
         [](VideoModeShortcuts &t) {
             // The split puts the new half right after the old one: the bar 1–5 becomes 1–3 and
             // 3–5, so index 1 starts at 3 and the bar 6–8 moves on to index 2.
             return t.doc().annotations().size() == 3 && t.doc().annotations()[1].animTIn == 3;
         }},
        {Command::removeRange,
         [](VideoModeShortcuts &t) {
             // Here the first bar ends at 2, before the range 3–5 that is to be removed, so it
             // must stay put while the bar at 6 moves up by 2 s to 4.
             t.doc().setAnnotations({timelineBar(1, 2), timelineBar(6, 8)});
             t.doc().setSelection({0}); // a selection does not turn it into a split
             t.track().seek(3);
         },
         [](VideoModeShortcuts &t) {
             const auto &ranges = t.track().timeline.removedRanges;
             return ranges.size() == 1 && std::abs(ranges[0].first - 3) < 1e-9 &&
                    std::abs(ranges[0].second - 5) < 1e-9 &&
                    std::abs(t.doc().annotations()[1].animTIn - 4) < 1e-9; // rippled up
         },
         2},
        {Command::duplicate, twoBars,
         [](VideoModeShortcuts &t) { return t.doc().annotations().size() == 3; }},
        {Command::copy,
         [&](VideoModeShortcuts &t) {
             // The clipboard is reached through static functions and keeps its contents between
             // passes. Without emptying it, the copy made with the focus in the timeline would
             // satisfy the check for the header and the canvas.
             AnnotationClipboard::set({});
             twoBars(t);
         },
         [](VideoModeShortcuts &) { return AnnotationClipboard::contents().size() == 1; }},
        {Command::trackSettings, twoBars,
         [](VideoModeShortcuts &t) {
             // The pointer is tested first because it may be null as long as the popover has not
             // been opened.
             return t.mode().trackSettingsPopover() && t.mode().trackSettingsPopover()->isVisible();
         }},
        {Command::remove, twoBars,
         [](VideoModeShortcuts &t) {
             // Plain deletion leaves the gap: the remaining bar still starts at 6, where the
             // ripple delete below brings it to 6 - (5 - 1) = 2.
             return t.doc().annotations().size() == 1 && t.doc().annotations()[0].animTIn == 6;
         }},
        {Command::rippleDelete, twoBars,
         [](VideoModeShortcuts &t) {
             // The next bar moves up by the deleted bar's length.
             return t.doc().annotations().size() == 1 && t.doc().annotations()[0].animTIn == 2;
         }},
        {Command::undo,
         [&](VideoModeShortcuts &t) {
             twoBars(t);
             // The undo step is recorded before the change, so it holds the two-bar state. The key
             // must bring back two bars from the one set on the next line.
             t.doc().recordUndo();
             t.doc().setAnnotations({timelineBar(1, 5)});
         },
         [](VideoModeShortcuts &t) { return t.doc().annotations().size() == 2; }},
        {Command::redo,
         [&](VideoModeShortcuts &t) {
             twoBars(t);
             t.doc().recordUndo();
             t.doc().setAnnotations({timelineBar(1, 5)});
             // Undoing by call leaves two bars and one step to redo, so a single bar afterwards
             // can only come from the redo key.
             t.doc().undo();
         },
         [](VideoModeShortcuts &t) { return t.doc().annotations().size() == 1; }},
    };
    for (const char *where : {"timeline", "header", "canvas"}) {
        for (const Case &c : cases) {
            // Names the focus place and the keys in a failure message, since all the cases share
            // the same assertion lines.
            SCOPED_TRACE(std::string(where) + " " +
                         TimelineShortcuts::keysOf(c.command).toString().toStdString());
            if (TrackSettingsPopoverVC *p = mode().trackSettingsPopover())
                p->close();
            // Ranges removed in an earlier pass would stay on the track, and the check for
            // removeRange expects exactly one.
            track().timeline.removedRanges.clear();
            c.arrange(*this);
            // Brings the timeline view in line with the bars, selection and playhead just
            // arranged, before a key is sent that acts through it.
            mode().syncVideoTimelineNow();
            QWidget *target = focusOn(where);
            // Focus may arrive only after events are processed, so the key waits until the target
            // really has it.
            ASSERT_EVENTUALLY(QApplication::focusWidget() == target, 3000);
            const QKeyCombination keys = TimelineShortcuts::keysOf(c.command)[0];
            for (int press = 0; press < c.presses; ++press) {
                // The second press ends the range: the first one marks 3 s, the playhead moves to
                // 5, and the next press removes 3–5.
                if (press > 0)
                    track().seek(5);
                QTest::keyClick(target, keys.key(), keys.keyboardModifiers());
            }
            EXPECT_TRUE(eventuallyTrue([&] { return c.done(*this); }, 3000));
        }
    }
}

// While a text is typed on the canvas, Space, Delete and the table's keys are the text's: the
// transport does not start and no clip is cut or deleted.
TEST_F(VideoModeShortcuts, ATextBeingTypedKeepsSpaceAndTheEditingKeys) {
    // The selected bar and the playhead inside it make a leaked key visible: Delete would leave no
    // bar and a cut would leave two, while the check below wants exactly one.
    doc().setAnnotations({timelineBar(1, 5)});
    doc().setSelection({0});
    track().seek(2);
    CanvasView *canvas = editor->canvas();
    Annotation spec(Tool::text, {40, 40}, {200, 80}, Color::rgba(0, 0, 0, 1));
    canvas->textEditor().session().beginTextEntry({60, 60}, QString(), 24, spec, std::nullopt);
    // Without an open session the keys would go to the canvas as shortcuts and the test would
    // prove nothing.
    ASSERT_NE(canvas->textEditor().session().editor(), TextEditingSession::Editor::none);
    QWidget *field = canvas->textEditor().textView();
    ASSERT_TRUE(field);
    field->setFocus(Qt::OtherFocusReason);
    ASSERT_EVENTUALLY(QApplication::focusWidget() == field, 3000);
    QTest::keyClicks(field, QStringLiteral("My Title"));
    // The cursor stands at the end of the typed words, so a Delete handled by the text has nothing
    // to remove.
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClick(field, Qt::Key_B, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_FALSE(track().isPlaying());
    // Compares just the eight characters of the title, so a character that the Shift+Alt chord
    // might add after them does not matter.
    EXPECT_EQ(canvas->textEditor().session().text().left(8), QStringLiteral("My Title"));
    EXPECT_EQ(doc().annotations().size(), 1u);
    EXPECT_FALSE(mode().baseCutStart()) << "no range was marked";
}

// The same typed on the real server: "My Title" keeps its space, the playhead stays, and once
// the text is ended Space plays the video again.
TEST_F(VideoModeShortcuts, ATextTypedOnTheRealServerKeepsItsSpaces) {
    // xdotool sends its input through an X server, so other platform plugins, such as offscreen,
    // cannot receive it.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X server (xcb)";
    const auto xdo = [](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        // False when xdotool cannot be started, runs longer than 10 s or exits with an error, so a
        // missing tool fails the assertion at the call.
        return p.waitForFinished(10000) && p.exitCode() == 0;
    };
    // Starting from no annotations makes the typed text the only one later. The playhead at 2 is
    // the start time expected of it.
    doc().setAnnotations({});
    track().seek(2);
    CanvasView *canvas = editor->canvas();
    canvas->setFocus();
    ASSERT_EVENTUALLY(QApplication::focusWidget() == canvas, 3000);
    ASSERT_TRUE(xdo({"key", "--clearmodifiers", "t"}));
    // xdotool takes screen positions, so the canvas's centre is mapped to global coordinates
    // first.
    const QPoint spot = canvas->mapToGlobal(canvas->rect().center());
    ASSERT_TRUE(xdo({"mousemove", "--sync", QString::number(spot.x()), QString::number(spot.y()),
                     "click", "1"}));
    ASSERT_EVENTUALLY(canvas->textEditor().session().editor() != TextEditingSession::Editor::none,
                      5000);
    ASSERT_TRUE(xdo({"type", "--delay", "50", "My Title"}));
    ASSERT_EVENTUALLY(canvas->textEditor().session().text() == QStringLiteral("My Title"), 5000)
        << canvas->textEditor().session().text().toStdString();
    EXPECT_FALSE(track().isPlaying());
    EXPECT_DOUBLE_EQ(track().currentTime, 2) << "the playhead did not move";
    const QString shot = (test::lookGrabFolderOrScratch(QStringLiteral("VideoModeShortcuts"))) +
                         QStringLiteral("/video-mode-title-typed.png");
    editor->window()->grab().save(shot);

    // Ended by choosing the select tool, the text is kept whole with its start at the playhead.
    QWidget *select = editor->toolPills().pills().at(Tool::select);
    const QPoint pill = select->mapToGlobal(select->rect().center());
    // With --sync the click waits until the pointer has moved, so it lands on the pill and not at
    // the old position on the canvas.
    ASSERT_TRUE(xdo({"mousemove", "--sync", QString::number(pill.x()), QString::number(pill.y()),
                     "click", "1"}));
    ASSERT_EVENTUALLY(canvas->textEditor().session().editor() == TextEditingSession::Editor::none,
                      5000);
    ASSERT_EQ(doc().annotations().size(), 1u);
    EXPECT_EQ(doc().annotations()[0].text, QStringLiteral("My Title"));
    EXPECT_DOUBLE_EQ(doc().annotations()[0].animTIn, 2);
    // With the text session closed the same key belongs to the transport again, which shows that
    // it was held back for the typing alone.
    ASSERT_TRUE(xdo({"key", "--clearmodifiers", "space"}));
    EXPECT_TRUE(eventuallyTrue([&] { return track().isPlaying(); }, 3000))
        << "outside a text Space plays";
}

} // namespace
} // namespace pictavo::test
