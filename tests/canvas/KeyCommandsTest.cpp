/*
 * Sends keys to a CanvasView and checks what they change: annotations, selection, undo steps,
 * pointer state or the calls made to its callbacks. Plain keys arrive as ordinary key events,
 * while Ctrl shortcuts go straight to performKeyEquivalent, whose result tells whether the canvas
 * consumed the key. The KeyCanvas fixture gives each of its tests a fresh view on an unframed
 * capture, and a test installs the callbacks it needs before it sends the keys. The key debug log
 * is a file and a switch shared by the whole process, so the tests that read it remove the old
 * file first and turn logging off at the end.
 */
#include "canvas/CanvasView.h"

#include "InteractionTestSupport.h"
#include "canvas/KeyCommands.h"
#include "canvas/interaction/KeyDebugLog.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/layout/CardLayout.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace pictavo;
using pictavo::test::shape;

namespace {

CapturedImage keyTestCapture(QSize size = {400, 300}) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return {image, QSizeF(size), false};
}

// Sends one single event, where QTest::keyClick sends a press and its release. That lets a test
// hold a key down and mark events as auto-repeat.
void sendKey(QWidget &w, int key, Qt::KeyboardModifiers mods = {}, const QString &text = {},
             bool repeat = false, QEvent::Type type = QEvent::KeyPress) {
    QKeyEvent e(type, key, mods, text, repeat);
    QApplication::sendEvent(&w, &e);
}

// The document belongs to the view, so view must be declared before the reference taken from it.
struct KeyCanvas : testing::Test {
    CanvasView view{keyTestCapture()};
    CanvasDocument &doc = view.document();

    // The framing is replaced first, so that the workspace frame is applied to the bare one.
    void SetUp() override {
        doc.framing = test::bareFraming();
        view.applyWorkspaceFrame();
    }
    // The list goes in before the selection, because the selection holds indices into it.
    void setAnnotations(std::vector<Annotation> list, std::set<std::int64_t> selection = {}) {
        doc.setAnnotations(std::move(list));
        doc.setSelection(std::move(selection));
    }
    // Reads the document anew and returns a copy, so the value is current after each key. The
    // index is not checked.
    QPointF start(std::size_t i) const { return doc.annotations()[i].start; }
    // Skips event delivery and asks the view directly; true means the shortcut was consumed, even
    // if it had nothing to act on.
    bool command(int key, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        return view.performKeyEquivalent(&e);
    }
};

} // namespace

// Shift-Right moves the selection widened to its groups by 10 points, locked members staying,
// as one undo step that brings everything back.
TEST_F(KeyCanvas, ShiftRightMovesTheSelectionWithItsGroupsInOneUndoStep) {
    Annotation a = shape(Tool::rect, {10, 10}, {50, 50});
    Annotation grouped = shape(Tool::ellipse, {60, 10}, {90, 40});
    a.groupID = grouped.groupID = 7;
    Annotation locked = shape(Tool::rect, {100, 100}, {120, 120});
    locked.locked = true;
    Annotation other = shape(Tool::star, {200, 100}, {240, 140});
    // Each annotation covers one case: 0 is selected, 1 moves only through group 7, 2 is selected
    // but locked, and 3 is neither selected nor in the group.
    setAnnotations({a, grouped, locked, other}, {0, 2});
    // Taken after the setup, so only the steps that the keys add are counted.
    const std::size_t steps = doc.undoStack.size();

    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);

    EXPECT_EQ(start(0), QPointF(20, 10));
    EXPECT_EQ(start(1), QPointF(70, 10));
    EXPECT_EQ(start(2), QPointF(100, 100));
    EXPECT_EQ(start(3), QPointF(200, 100));
    EXPECT_EQ(doc.undoStack.size(), steps + 1);
    // Without Shift the step is 1 point, so y goes from 10 to 9. It is an undo step of its own,
    // which is why two undos follow.
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(start(0), QPointF(20, 9));
    view.undo();
    view.undo();
    EXPECT_EQ(start(0), QPointF(10, 10));
    EXPECT_EQ(start(1), QPointF(60, 10));

    // Only locked annotations selected: nothing moves and no undo step is left.
    doc.setSelection({2});
    const std::size_t before = doc.undoStack.size();
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_EQ(doc.undoStack.size(), before);
}

// A selected card moves by the arrows until its box touches the canvas's far edge from outside;
// at the limit a key records nothing. Unselected annotations keep their place on the canvas.
TEST_F(KeyCanvas, SelectedCardMovesAndStopsAtTheFarEdge) {
    doc.framing.bgPadding = 40;
    view.applyWorkspaceFrame();
    setAnnotations({shape(Tool::rect, {10, 10}, {50, 50})});
    doc.setCardSelected(true);
    int moved = 0;
    view.pointer().onCardMoved = [&] { ++moved; };
    // Annotations are stored relative to the content, so a moving card would carry them along.
    // Mapping through the current layout gives the place on the canvas that must stay fixed.
    const auto onCanvas = [&] {
        return doc.layout().toCanvas(start(0), doc.effectiveContentRect());
    };
    const QPointF markBefore = onCanvas();
    const double canvasWidth = doc.layout().canvas.width();

    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(moved, 1);
    EXPECT_NEAR(doc.framing.bgOffsetX, 10, 1e-9);
    // The card went 10 points right and the mark stayed, so its stored position must have shifted
    // back to make up for it.
    EXPECT_NEAR(onCanvas().x(), markBefore.x(), 1e-9);

    // With 40 points of padding the canvas is 480 wide and the card starts at 40. It needs 440
    // points to reach the far edge, and 60 steps of 10 are more than enough, so the last ones meet
    // the limit.
    for (int i = 0; i < 60; ++i)
        QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NEAR(doc.layout().bb.left(), canvasWidth, 1e-6);
    const std::size_t steps = doc.undoStack.size();
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(doc.undoStack.size(), steps);
    EXPECT_NEAR(onCanvas().x(), markBefore.x(), 1e-6);
    // The way back is open.
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_EQ(doc.undoStack.size(), steps + 1);
    // One plain step back from the limit, so the presses beyond it have not piled up as hidden
    // offset.
    EXPECT_NEAR(doc.layout().bb.left(), canvasWidth - 1, 1e-6);
}

TEST_F(KeyCanvas, DeleteRemovesTheSelectionInOneStepAndNothingWithoutOne) {
    setAnnotations(
        {shape(Tool::rect, {10, 10}, {50, 50}), shape(Tool::ellipse, {60, 60}, {90, 90})});
    const std::size_t steps = doc.undoStack.size();
    // Neither delete key may leave an undo step when nothing is selected.
    QTest::keyClick(&view, Qt::Key_Backspace);
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(doc.undoStack.size(), steps);
    EXPECT_EQ(doc.annotations().size(), 2u);

    doc.setSelection({0});
    QTest::keyClick(&view, Qt::Key_Delete);
    ASSERT_EQ(doc.annotations().size(), 1u);
    EXPECT_EQ(doc.annotations()[0].tool, Tool::ellipse);
    EXPECT_TRUE(doc.selection().empty());
    EXPECT_EQ(doc.undoStack.size(), steps + 1);

    // In video mode the keyframe shortcut goes first and, when it takes the key, nothing else.
    doc.videoTime = 1.0;
    // The ellipse moved to index 0 when the rect was deleted, and it is the target from here on.
    doc.setSelection({0});
    int asked = 0;
    bool takes = true;
    // Captures takes by reference, so the test can change the answer later without installing the
    // callback again.
    view.onDeleteKeyframeShortcut = [&] {
        ++asked;
        return takes;
    };
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(doc.annotations().size(), 1u);
    takes = false;
    // The callback is still asked first, which raises the count to 2; it declines, so the ordinary
    // delete goes on to remove the ellipse.
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(doc.annotations().empty());
}

TEST_F(KeyCanvas, ReturnInCropModeLeavesCropModeWithoutOpeningTheText) {
    Annotation text(Tool::text, {20, 20}, {120, 60}, Color::rgba(0, 0, 0));
    text.text = "hello";
    // The text is selected from the start, so only crop mode keeps the first Return from opening
    // it.
    setAnnotations({text}, {0});
    view.pointer().cropMode = CropTarget{};
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_FALSE(view.pointer().cropMode.has_value());
    EXPECT_FALSE(view.textEditor().session().mainOpen());
    // Out of crop mode the same key opens the text.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_TRUE(view.textEditor().session().mainOpen());
}

TEST_F(KeyCanvas, EscapeDropsTheLeaderAndKeepsTheSelection) {
    setAnnotations({shape(Tool::rect, {10, 10}, {50, 50})}, {0});
    view.viewState().buildingLeader = shape(Tool::leader, {0, 0}, {30, 30});
    // One Escape undoes one thing: the unfinished leader goes first, and the selection is cleared
    // only by the next press.
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.viewState().buildingLeader.has_value());
    EXPECT_EQ(doc.selection(), (std::set<std::int64_t>{0}));
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_TRUE(doc.selection().empty());
}

TEST_F(KeyCanvas, DigitsPickPresetsAndLettersPickTools) {
    std::vector<int> presets;
    std::vector<Tool> tools;
    view.onPresetIndex = [&](int i) { presets.push_back(i); };
    view.pointer().onToolShortcut = [&](Tool t) { tools.push_back(t); };
    // Digits count from 1 and indices from 0, so 3 picks preset 2. The digit 0 picks no preset.
    QTest::keyClick(&view, Qt::Key_3);
    QTest::keyClick(&view, Qt::Key_0);
    EXPECT_EQ(presets, std::vector<int>{2});
    EXPECT_TRUE(tools.empty());
    // The letter changes the pointer's tool and also reports it through the callback, so both are
    // checked.
    QTest::keyClick(&view, Qt::Key_R);
    EXPECT_EQ(view.pointer().tool, Tool::rect);
    EXPECT_EQ(tools, std::vector<Tool>{Tool::rect});
}

TEST_F(KeyCanvas, VideoModeArrowsStepFramesAndSpaceTogglesOncePerPress) {
    // Nothing is selected, which leaves the arrows free to step frames.
    setAnnotations({shape(Tool::rect, {10, 10}, {50, 50})});
    doc.videoTime = 0.5;
    std::vector<int> frames;
    int toggles = 0;
    view.onVideoFrameStep = [&](int s) { frames.push_back(s); };
    view.onVideoTogglePlay = [&] { ++toggles; };
    QTest::keyClick(&view, Qt::Key_Left);
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(frames, (std::vector<int>{-1, 1}));
    EXPECT_EQ(start(0), QPointF(10, 10));

    // Each round is one real press, five auto-repeats and a release. Two rounds must give two
    // toggles, so the repeats do not count.
    for (int press = 0; press < 2; ++press) {
        sendKey(view, Qt::Key_Space, {}, " ");
        for (int i = 0; i < 5; ++i)
            sendKey(view, Qt::Key_Space, {}, " ", true);
        sendKey(view, Qt::Key_Space, {}, " ", false, QEvent::KeyRelease);
    }
    EXPECT_EQ(toggles, 2);
    EXPECT_FALSE(view.pointer().spaceHeld);
}

TEST_F(KeyCanvas, HeldSpaceArmsThePanOnceAndReleases) {
    sendKey(view, Qt::Key_Space, {}, " ");
    EXPECT_TRUE(view.pointer().spaceHeld);
    EXPECT_EQ(view.cursor().shape(), Qt::OpenHandCursor);
    // Some platforms report a held key as pairs of release and press marked as auto-repeat. Such a
    // release must not end the pan.
    sendKey(view, Qt::Key_Space, {}, " ", true, QEvent::KeyRelease);
    sendKey(view, Qt::Key_Space, {}, " ", true);
    EXPECT_TRUE(view.pointer().spaceHeld);
    sendKey(view, Qt::Key_Space, {}, " ", false, QEvent::KeyRelease);
    EXPECT_FALSE(view.pointer().spaceHeld);
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
}

// The command shortcuts: what each does, and which are consumed with nothing to act on.
TEST_F(KeyCanvas, CommandShortcuts) {
    Annotation a = shape(Tool::rect, {10, 10}, {50, 50});
    // The group number lets the test check below that a duplicate does not join its original's
    // group.
    a.groupID = 3;
    setAnnotations({a, shape(Tool::ellipse, {60, 60}, {90, 90})});
    std::vector<CanvasView::ZoomAction> zooms;
    view.onZoom = [&](CanvasView::ZoomAction z) { zooms.push_back(z); };
    int pastes = 0;
    view.onPaste = [&] { ++pastes; };

    const std::size_t steps = doc.undoStack.size();
    EXPECT_FALSE(command(Qt::Key_L)); // nothing selected: not the canvas's
    EXPECT_TRUE(command(Qt::Key_D));  // consumed, but nothing to copy: no undo step
    EXPECT_EQ(doc.undoStack.size(), steps);
    EXPECT_EQ(doc.annotations().size(), 2u);

    doc.setSelection({0});
    EXPECT_TRUE(command(Qt::Key_D));
    ASSERT_EQ(doc.annotations().size(), 3u);
    // The copy is shifted by 12 points on both axes: 10 + 12 = 22.
    EXPECT_EQ(doc.annotations()[2].start, QPointF(22, 22));
    // The copy of a grouped annotation stays grouped, but under a new number, so moving one does
    // not drag the other along.
    EXPECT_NE(doc.annotations()[2].groupID, 0);
    EXPECT_NE(doc.annotations()[2].groupID, 3);
    EXPECT_NE(doc.annotations()[2].mcpIdentity, doc.annotations()[0].mcpIdentity);
    EXPECT_EQ(doc.selection(), (std::set<std::int64_t>{2}));

    EXPECT_TRUE(command(Qt::Key_Z));
    EXPECT_EQ(doc.annotations().size(), 2u);
    EXPECT_TRUE(command(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(doc.annotations().size(), 3u);

    // Undo and redo may have changed the selection, so the rect is picked again before it is
    // reordered.
    doc.setSelection({0});
    EXPECT_TRUE(command(Qt::Key_BracketRight));
    EXPECT_EQ(doc.annotations()[1].tool, Tool::rect);
    // The selection has to follow the rect to index 1. If it stayed at 0, this key would act on
    // the ellipse and the rect would not come back.
    EXPECT_TRUE(command(Qt::Key_BracketLeft));
    EXPECT_EQ(doc.annotations()[0].tool, Tool::rect);
    // The same key was declined above with nothing selected.
    EXPECT_TRUE(command(Qt::Key_L));
    EXPECT_TRUE(doc.annotations()[0].locked);

    for (int k : {Qt::Key_Equal, Qt::Key_Minus, Qt::Key_0, Qt::Key_9})
        EXPECT_TRUE(command(k));
    using Z = CanvasView::ZoomAction;
    EXPECT_EQ(zooms, (std::vector<Z>{Z::zoomIn, Z::zoomOut, Z::actual, Z::fit}));
    EXPECT_TRUE(command(Qt::Key_V));
    EXPECT_EQ(pastes, 1);

    // s, w and i belong to the editor; declined when it does not take them.
    std::vector<std::pair<QString, bool>> keys;
    bool takes = false;
    view.onCommandKey = [&](const QString &k, bool shift) {
        keys.emplace_back(k, shift);
        return takes;
    };
    EXPECT_FALSE(command(Qt::Key_S));
    takes = true;
    // The letter is passed in lower case even with Shift held; Shift travels as the separate flag.
    EXPECT_TRUE(command(Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(keys, (std::vector<std::pair<QString, bool>>{{"s", false}, {"w", true}}));
}

TEST_F(KeyCanvas, SelectAllTakesTheSelectToolAndAnOverrideWins) {
    setAnnotations(
        {shape(Tool::rect, {10, 10}, {50, 50}), shape(Tool::ellipse, {60, 60}, {90, 90})});
    view.pointer().tool = Tool::rect;
    bool override = true;
    // While the override returns true it takes the key, so the selection and the tool stay as they
    // were.
    view.onSelectAllOverride = [&] { return override; };
    EXPECT_TRUE(command(Qt::Key_A));
    EXPECT_TRUE(doc.selection().empty());
    override = false;
    std::vector<Tool> tools;
    view.pointer().onToolShortcut = [&](Tool t) { tools.push_back(t); };
    EXPECT_TRUE(command(Qt::Key_A));
    EXPECT_EQ(doc.selection(), (std::set<std::int64_t>{0, 1}));
    EXPECT_EQ(view.pointer().tool, Tool::select);
    // Select all switches the tool as a letter key would, including the report to the callback.
    EXPECT_EQ(tools, std::vector<Tool>{Tool::select});
    EXPECT_FALSE(doc.cardSelected()); // a bare canvas is the card: nothing around it to select
}

// With a text field focused in the canvas's window, Ctrl-A selects the field's text, not the
// canvas's annotations; the same key with the canvas focused selects them.
TEST(KeyCanvasFocus, TextFieldKeepsCommandShortcuts) {
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    // Adding the canvas and the field to the window's layout makes them its children, so the
    // window deletes them.
    auto *canvas = new CanvasView(keyTestCapture());
    auto *field = new QLineEdit("abc");
    layout->addWidget(canvas);
    layout->addWidget(field);
    canvas->document().setAnnotations({shape(Tool::rect, {10, 10}, {50, 50})});
    window.show();
    window.activateWindow();
    // A window becomes active some time after the request, and no widget has the application's
    // focus before that. The wait sleeps half a second at most, and the assertion below catches a
    // window that never became active.
    for (int i = 0; i < 100 && !window.windowHandle()->isActive(); ++i) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    field->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), field);
    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(canvas->performKeyEquivalent(&ctrlA));
    EXPECT_TRUE(canvas->document().selection().empty());

    field->setProperty(KeyCommands::terminalPaneProperty, true); // as inside the terminal pane
    // The property is set on the field, not on this child, so the context has to be found by
    // looking up through the parents.
    auto *inTerminal = new QWidget(field);
    EXPECT_TRUE(KeyCommands::commandContext(*canvas, inTerminal).terminalFocused);

    canvas->setFocus();
    QApplication::processEvents();
    // The same event was declined while the field had the focus, so the focus alone makes the
    // difference.
    EXPECT_TRUE(canvas->performKeyEquivalent(&ctrlA));
    EXPECT_EQ(canvas->document().selection(), (std::set<std::int64_t>{0}));
}

namespace {

// Cuts off the time stamps, which differ from run to run, so the messages can be compared with
// fixed text. A missing file gives an empty list.
std::vector<std::string> keyLogLines() {
    std::ifstream in(KeyDebugLog::file());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // "2025-01-31T09:05:07Z message": the time stamp is 20 characters and a blank.
        EXPECT_GT(line.size(), 21u);
        EXPECT_EQ(line[20], ' ');
        lines.push_back(line.substr(21));
    }
    return lines;
}

// Removes the old log before logging starts, so a test reads only its own lines. The destructor
// turns logging off even when a test returns early; the file itself stays.
struct KeyLogOn {
    KeyLogOn() {
        std::filesystem::remove(KeyDebugLog::file());
        KeyDebugLog::setEnabled(true);
    }
    ~KeyLogOn() { KeyDebugLog::setEnabled(false); }
};

} // namespace

TEST_F(KeyCanvas, ArrowKeysWriteTheirKeyDebugLines) {
    Annotation a = shape(Tool::rect, {10, 10}, {50, 50});
    Annotation b = shape(Tool::rect, {60, 10}, {90, 40});
    a.groupID = b.groupID = 4;
    // Indices 1 and 3 are selected and group 4 brings in 2, so the log shows sel=[1, 3] but
    // movable=[1, 2, 3]. The star at index 0 stays out of both.
    setAnnotations(
        {shape(Tool::star, {0, 0}, {5, 5}), a, b, shape(Tool::ellipse, {0, 50}, {9, 59})}, {1, 3});
    KeyLogOn on;
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    // With an empty selection in video mode, Left becomes a frame step, and the line is written
    // although no frame callback is installed.
    doc.setSelection({});
    doc.videoTime = 2.0;
    QTest::keyClick(&view, Qt::Key_Left);
    // Installed only now, so that the Left before it could not be taken as history navigation.
    view.onHistoryNav = [](int) { return true; };
    QTest::keyClick(&view, Qt::Key_Down);
    // Turned off before the last key, so Up must leave no line.
    KeyDebugLog::setEnabled(false);
    QTest::keyClick(&view, Qt::Key_Up);

    // The codes are not Qt's key values: Right is written as 124, Left as 123 and Down as 125.
    // Distances are written with at least one decimal, as KeyCommands::decimal gives them.
    const std::vector<std::string> expected = {
        "canvas.keyDown arrow code=124 sel=[1, 3] card=false video=false",
        "canvas.keyDown → nudge dx=10.0 dy=0.0 card=false",
        "canvas.moveSelection dx=10.0 dy=0.0 sel=[1, 3] movable=[1, 2, 3]",
        "canvas.keyDown arrow code=123 sel=[] card=false video=true",
        "canvas.keyDown → videoFrameStep (selection empty)",
        "canvas.keyDown arrow code=125 sel=[] card=false video=true",
        "canvas.keyDown → historyNav consumed",
    };
    EXPECT_EQ(keyLogLines(), expected);
}

TEST(KeyDebugLog, WritesNothingWhenOffAndNeverFollowsALink) {
    std::filesystem::remove(KeyDebugLog::file());
    KeyDebugLog::log("off");
    EXPECT_FALSE(std::filesystem::exists(KeyDebugLog::file()));
    EXPECT_EQ(KeyCommands::decimal(-10), "-10.0");
    EXPECT_EQ(KeyCommands::decimal(0.25), "0.25");

    KeyLogOn on;
    // The folder may not exist yet, since a log call made while logging is off creates no file.
    std::filesystem::create_directories(KeyDebugLog::file().parent_path());
    const std::filesystem::path target = KeyDebugLog::file().parent_path() / "elsewhere.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // link is made.
    std::ofstream(target) << "kept\n";
    // KeyLogOn has just removed the log file, so its name is free; creating the link would throw
    // if it were taken.
    std::filesystem::create_symlink(target, KeyDebugLog::file());
    KeyDebugLog::log("planted");
    std::ifstream in(target);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "kept\n");
    // Removes the link itself and leaves its target alone, so the next message can start a new
    // file.
    std::filesystem::remove(KeyDebugLog::file());
    KeyDebugLog::log("fresh");
    // Only the second message is there: the one logged while the link was in place is dropped, not
    // held back for later.
    EXPECT_EQ(keyLogLines(), std::vector<std::string>{"fresh"});
}
