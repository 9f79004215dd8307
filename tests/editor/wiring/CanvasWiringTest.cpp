/*
 * These tests open real editor windows and check the wiring between the canvas, its document, the
 * window, the side panels and the saved defaults. Most drive the editor by a key, a tool choice or
 * a direct call to an installed closure, let pending events run with settle(), and then read the
 * state, the widgets or the defaults that should have followed. Hooks that would reach outside,
 * such as the save path chooser, are replaced by lambdas that record what they were asked. Panel
 * choices and the terminal width go through the shared Defaults, so a later editor starts from
 * what an earlier one stored.
 */
#include "../window/EditorWindowFixture.h"

#include "canvas/interaction/text/DecoTextView.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/interaction/text/TextEditingSession.h"
#include "editor/framing/FramingInspector.h"
#include "editor/wiring/PanelRules.h"
#include "editor/wiring/SidePanels.h"
#include "kit/hosting/CanvasScrollView.h"
#include "kit/pills/DragShareView.h"
#include "kit/pills/PanelResizeGrip.h"
#include "kit/pills/PulldownPill.h"
#include "kit/shell/EditorShellView.h"
#include "kit/shell/EditorToolStrip.h"
#include "platform/Defaults.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <cmath>
#include <limits>

namespace pictavo::test {
namespace {

// Each test gets its editor from present() or open() and works on the live window. The document
// coordinates used in the cases below have to pass through widgetPoint() before they can stand for
// a pointer position.
class EditorWiring : public EditorWindowTest {
protected:
    // present() hands nothing back that is used here, so the editor is fetched as the current one.
    // The reference is good only while that editor stays open; a test that closes it must keep a
    // QPointer or copies instead.
    AnnotationEditor &open(int w = 400, int h = 300) {
        AnnotationEditor::present(shot(writeShot("wired.png", w, h)));
        AnnotationEditor *e = AnnotationEditor::debugCurrent();
        EXPECT_NE(e, nullptr);
        settle();
        return *e;
    }
    // The widget point of a document point.
    static QPointF widgetPoint(const CanvasView &c, QPointF doc) {
        // imagePoint() goes from widget to document, so this inverts it from three probes: the
        // origin gives the offset, and one pixel right and one down give the document units per
        // pixel. With an origin of -10 and 0.5 units per pixel, document x 20 lands at (20 + 10) /
        // 0.5 = 60. It holds for a mapping that only shifts and scales, with neither scale zero.
        const QPointF o = c.imagePoint({0, 0});
        const double sx = c.imagePoint({1, 0}).x() - o.x();
        const double sy = c.imagePoint({0, 1}).y() - o.y();
        return {(doc.x() - o.x()) / sx, (doc.y() - o.y()) / sy};
    }
};

// Every closure the wiring installs, fired after its editor is gone: nothing happens, and the
// ones that answer say "not handled" or nothing.
TEST_F(EditorWiring, ClosuresOfAGoneEditorDoNothingAndAnswerFalse) {
    // The QPointer turns null by itself when the editor is destroyed, which is how the test later
    // knows that the closures really run without one.
    QPointer<AnnotationEditor> e = &open();
    CanvasView &c = *e->canvas();
    CanvasDocument &d = c.document();
    PointerController &p = c.pointer();
    EditorKeyWindow &w = *e->window();
    // Copies: the canvas and the window go with the editor.
    auto chrome = d.onChromeChanged;
    auto editing = p.onEditingInteraction;
    auto toolShortcut = p.onToolShortcut;
    auto zoom = c.onZoom;
    auto commandKey = c.onCommandKey;
    auto deleteKeyframe = c.onDeleteKeyframeShortcut;
    auto presetIndex = c.onPresetIndex;
    auto historyNav = c.onHistoryNav;
    auto selectAll = c.onSelectAllOverride;
    auto selection = d.onSelectionChanged;
    auto liveUpdate = p.onStyleLiveUpdate;
    auto annotationEdited = d.onAnnotationEdited;
    auto commandS = w.onCommandS;
    auto toggleSidebar = w.onToggleSidebar;
    auto toggleInspector = w.onToggleInspector;
    auto space = w.onSpace;
    auto mouseMoved = w.onMouseMoved;
    auto replaceCapture = c.onReplaceCapture;
    auto undoBeyond = d.onUndoBeyondStack;
    auto redoBeyond = d.onRedoBeyondStack;
    auto smartObject = p.onEditSmartObject;
    auto clipAdded = c.onVideoClipAdded;
    auto frameStep = c.onVideoFrameStep;
    auto togglePlay = c.onVideoTogglePlay;
    auto dropAudio = c.drops().onDropAudio;
    auto documentURL = c.drops().documentURLProvider;
    auto videoCrop = c.onVideoCrop;
    auto captureState = d.captureExternalState;
    auto applyState = d.applyExternalState;
    auto contentResized = c.onContentResized;
    auto cardMoved = p.onCardMoved;
    auto edited = d.onEdited;
    auto restored = d.onEditRestored;
    // The order here gives the number printed on a failure, counted from zero: 9 is the selection
    // closure. A closure added above needs its entry here as well as its call below.
    const std::vector<bool> installed = {
        bool(chrome),         bool(editing),        bool(toolShortcut),   bool(zoom),
        bool(commandKey),     bool(deleteKeyframe), bool(presetIndex),    bool(historyNav),
        bool(selectAll),      bool(selection),      bool(liveUpdate),     bool(annotationEdited),
        bool(commandS),       bool(toggleSidebar),  bool(toggleInspector), bool(space),
        bool(mouseMoved),     bool(replaceCapture), bool(undoBeyond),     bool(redoBeyond),
        bool(smartObject),    bool(clipAdded),      bool(frameStep),      bool(togglePlay),
        bool(dropAudio),      bool(documentURL),    bool(videoCrop),      bool(captureState),
        bool(applyState),     bool(contentResized), bool(cardMoved),      bool(edited),
        bool(restored)};
    // Calling an empty std::function throws, so this check names the closure that was never
    // installed before the calls below are reached.
    for (std::size_t i = 0; i < installed.size(); ++i)
        EXPECT_TRUE(installed[i]) << "closure " << i;

    // Loaded while the editor is still open, so that after the close nothing but the closures
    // themselves is exercised.
    const CapturedImage capture = shot(writeShot("other.png"));
    e->closeForReal();
    settle();
    // The test must stop if the editor is still alive, since the calls below would then act on it
    // and prove nothing about a gone one.
    ASSERT_TRUE(e.isNull());

    // From here on c, d, p and w refer to objects that went with the editor; only the copied
    // closures and local values may be used.
    chrome();
    editing();
    toolShortcut(Tool::rect);
    zoom(CanvasView::ZoomAction::zoomIn);
    EXPECT_FALSE(commandKey(QStringLiteral("s"), false));
    EXPECT_FALSE(deleteKeyframe());
    presetIndex(0);
    EXPECT_FALSE(historyNav(1));
    EXPECT_FALSE(selectAll());
    selection();
    liveUpdate();
    annotationEdited();
    EXPECT_FALSE(commandS(true));
    EXPECT_FALSE(toggleSidebar());
    EXPECT_FALSE(toggleInspector());
    EXPECT_FALSE(space());
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    mouseMoved(move);
    replaceCapture(capture);
    EXPECT_FALSE(undoBeyond());
    EXPECT_FALSE(redoBeyond());
    smartObject(0);
    clipAdded(QStringLiteral("/tmp/x.mov"));
    frameStep(1);
    togglePlay();
    dropAudio("/tmp/x.wav");
    // The closures that return an optional answer with an empty one, as the yes-or-no ones answer
    // false.
    EXPECT_EQ(documentURL(), std::nullopt);
    videoCrop(QRectF(0, 0, 10, 10));
    EXPECT_EQ(captureState(), std::nullopt);
    applyState(QByteArray("x"));
    contentResized();
    cardMoved();
    edited();
    restored();
}

TEST_F(EditorWiring, ZoomStepsFitModeAndTheLabel) {
    AnnotationEditor &e = open(2000, 1000);
    ASSERT_TRUE(e.isFitMode());
    // The canvas sits in the scroll view's viewport, so the scroll view is two parents up. The
    // cast gives null if the canvas is hosted in another way, and the assert below stops the test
    // there.
    CanvasScrollView *scroll = dynamic_cast<CanvasScrollView *>(e.canvas()->parentWidget()
                                                                    ->parentWidget());
    ASSERT_NE(scroll, nullptr);
    // Kept as a value because the last check of this test computes the fit again, for the same
    // canvas size in a smaller viewport.
    const QSizeF canvas = e.canvas()->document().layout().canvas;
    const auto fitted = ZoomSteps::fit(QSizeF(scroll->viewport()->size()), canvas);
    ASSERT_TRUE(fitted);
    EXPECT_NEAR(e.magnification(), *fitted, 1e-9);
    EXPECT_EQ(e.zoomButton()->accessibleName(), ZoomSteps::label(*fitted));

    e.performZoom(ZoomSteps::Action::actual);
    EXPECT_FALSE(e.isFitMode());
    EXPECT_DOUBLE_EQ(e.magnification(), 1);
    EXPECT_EQ(e.zoomButton()->accessibleName(), QStringLiteral("100%"));
    // Outside fit mode a window resize leaves the zoom alone.
    e.window()->resize(e.window()->size() + QSize(120, 80));
    settle(60);
    EXPECT_DOUBLE_EQ(e.magnification(), 1);

    // Starting at 9 puts the next step across the upper limit: the 1.25 ratio seen in the key test
    // below would give 11.25, and the zoom stops at 10. The second step shows that it stays there.
    e.debugZoom(9);
    e.performZoom(ZoomSteps::Action::zoomIn);
    EXPECT_DOUBLE_EQ(e.magnification(), 10);
    e.performZoom(ZoomSteps::Action::zoomIn);
    EXPECT_DOUBLE_EQ(e.magnification(), 10);
    // The same at the lower end: 0.06 / 1.25 is 0.048, which the step raises to 0.05.
    e.debugZoom(0.06);
    e.performZoom(ZoomSteps::Action::zoomOut);
    EXPECT_DOUBLE_EQ(e.magnification(), 0.05);
    EXPECT_EQ(e.zoomButton()->accessibleName(), QStringLiteral("5%"));

    // The control server's zoom: exact, below the steps' floor, and refusing nonsense.
    e.debugZoom(0.005);
    EXPECT_DOUBLE_EQ(e.magnification(), 0.005);
    // The canvas draws no smaller than its floor of 5 %.
    EXPECT_DOUBLE_EQ(e.canvas()->sizer().magnification(), 0.05);
    // The label is rounded to whole percents with halves going up: 0.5 % reads 1% here, and 12.5 %
    // reads 13% further down.
    EXPECT_EQ(e.zoomButton()->accessibleName(), QStringLiteral("1%"));
    // NaN needs its own case because every ordering comparison with it is false, so a test such as
    // \"bad <= 0\" would let it through. A refused value leaves the previous zoom of 0.005
    // standing.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), 0.0, -1.0}) {
        e.debugZoom(bad);
        EXPECT_DOUBLE_EQ(e.magnification(), 0.005) << bad;
    }
    e.debugZoom(0.125);
    EXPECT_EQ(e.zoomButton()->accessibleName(), QStringLiteral("13%"));
    EXPECT_FALSE(e.isFitMode());

    // Fit mode follows the window again.
    e.window()->resize(1400, 900);
    e.performZoom(ZoomSteps::Action::fit);
    EXPECT_TRUE(e.isFitMode());
    settle(60);
    // The zoom is taken after the layout has settled at the larger size; the smaller window must
    // then give a lower one without another call to performZoom.
    const double before = e.magnification();
    e.window()->resize(1000, 600);
    settle(60);
    EXPECT_LT(e.magnification(), before);
    EXPECT_NEAR(e.magnification(),
                *ZoomSteps::fit(QSizeF(scroll->viewport()->size()), canvas), 1e-9);
}

TEST_F(EditorWiring, ZoomKeysReachTheEditorThroughTheCanvas) {
    AnnotationEditor &e = open(800, 600);
    CanvasView *c = e.canvas();
    e.performZoom(ZoomSteps::Action::actual);
    // The cases build on each other, so their order matters: from 1 the keys lead to 1.25, back to
    // 1, down to 0.8, then to 1 by Ctrl+0. A magnification of -1 means that the value is not
    // compared, because the fitted zoom depends on the window's size.
    struct Case {
        Qt::Key key;
        double magnification;
        bool fit;
    } const cases[] = {{Qt::Key_Equal, 1.25, false},
                       {Qt::Key_Minus, 1, false},
                       {Qt::Key_Minus, 0.8, false},
                       {Qt::Key_0, 1, false},
                       {Qt::Key_9, -1, true}};
    for (const Case &k : cases) {
        // The key is delivered to the canvas itself, so this covers the way from the canvas to the
        // editor's zoom, not just performZoom().
        c->setFocus();
        QTest::keyClick(c, k.key, Qt::ControlModifier);
        EXPECT_EQ(e.isFitMode(), k.fit) << k.key;
        if (k.magnification > 0) {
            EXPECT_NEAR(e.magnification(), k.magnification, 1e-9) << k.key;
        }
    }
}

TEST_F(EditorWiring, PanelsSwitchSaveAndComeBack) {
    Defaults &defaults = Defaults::standard();
    AnnotationEditor &e = open();
    SidePanels &panels = e.panels();
    EXPECT_EQ(panels.state().selected, EditorPanel::canvas);

    // Closing the history returns to the annotation inspector when it was used last.
    panels.choose(EditorPanel::annotation);
    panels.choose(EditorPanel::history);
    EXPECT_EQ(e.shell()->state.selected, EditorPanel::history);
    // The choice is stored as soon as it is made, not when the editor closes.
    EXPECT_EQ(defaults.string(PanelRules::shellPanelKey), "history");
    EXPECT_EQ(defaults.boolValue(PanelRules::sidebarOpenKey), true);
    panels.toggleSidebar();
    EXPECT_EQ(panels.state().selected, EditorPanel::annotation);
    EXPECT_TRUE(panels.state().expanded);

    // Closing the inspector keeps the panel; reopening shows it again.
    panels.toggleInspector();
    // Closing changes only the expanded flag. The selected panel is left as it was, and that is
    // what the second toggle shows again.
    EXPECT_FALSE(e.shell()->state.expanded);
    EXPECT_EQ(panels.state().selected, EditorPanel::annotation);
    EXPECT_EQ(defaults.boolValue(PanelRules::inspectorOpenKey), false);
    panels.toggleInspector();
    EXPECT_TRUE(e.shell()->state.expanded);
    EXPECT_EQ(e.shell()->state.selected, EditorPanel::annotation);

    // The saved panel of a new editor: only the history is reopened.
    for (auto [saved, expected] : {std::pair{"terminal", EditorPanel::canvas},
                                   std::pair{"history", EditorPanel::history}}) {
        // The old editors go first, then the default is set, and only then is the next editor
        // opened, because it takes its first panel from that stored value. A stored \"terminal\"
        // falls back to the canvas panel.
        clearEditors();
        defaults.setString(PanelRules::shellPanelKey, saved);
        AnnotationEditor &next = open();
        EXPECT_EQ(next.panels().state().selected, expected) << saved;
        EXPECT_EQ(next.shell()->state.selected, expected) << saved;
    }
}

TEST_F(EditorWiring, AnnotationPanelTradesCropForArrowOnlyWithNothingSelected) {
    AnnotationEditor &e = open();
    e.setActiveTool(Tool::crop);
    e.panels().choose(EditorPanel::annotation);
    EXPECT_EQ(e.state().tools.currentTool, Tool::arrow);

    // The rectangle is the only annotation, so its index is 0. Choosing the canvas panel with it
    // selected both empties the selection and goes to the select tool.
    addRectangle(e);
    e.canvas()->document().setSelection({0});
    e.panels().choose(EditorPanel::canvas);
    EXPECT_EQ(e.state().tools.currentTool, Tool::select);
    EXPECT_TRUE(e.canvas()->document().selection().empty());
    // The canvas panel has just emptied the selection, so it is made again before crop is taken
    // up. With something selected, the annotation panel leaves the crop tool in place.
    e.canvas()->document().setSelection({0});
    e.setActiveTool(Tool::crop);
    e.panels().choose(EditorPanel::annotation);
    EXPECT_EQ(e.state().tools.currentTool, Tool::crop);
}

TEST_F(EditorWiring, TerminalGripStopsAtTheRoomTheShellLeaves) {
    AnnotationEditor &e = open();
    e.window()->resize(1200, 700);
    settle();
    // The limit checked below belongs to this shell width, so the test stops if the window did not
    // get the size it asked for.
    ASSERT_EQ(e.shell()->width(), 1200);
    e.panels().setTerminalOpen(true);
    ASSERT_TRUE(e.panels().terminalOpen());
    PanelResizeGrip *grip = e.panels().grip();
    ASSERT_NE(grip, nullptr);
    // isVisibleTo() asks whether the grip would show if the shell does, so the answer does not
    // depend on the window being on the screen.
    EXPECT_TRUE(grip->isVisibleTo(e.shell()));
    // A drag far past the end shows the limit: 820 of the shell's 1200 pixels, which leaves 380
    // for the rest. The limited width is also what gets stored, not the one the drag asked for.
    grip->onDrag(5000);
    EXPECT_EQ(e.shell()->panelHost()->width(), 820);
    EXPECT_EQ(Defaults::standard().number(PanelRules::terminalWidthKey), 820.0);
    grip->onDrag(-5000);
    EXPECT_EQ(e.shell()->panelHost()->width(), 296);
    // Closing the terminal goes back to editing and hides the grip.
    e.panels().toggleTerminal();
    EXPECT_FALSE(e.panels().terminalOpen());
    EXPECT_TRUE(isEditing(e.panels().state().selected));
    EXPECT_FALSE(grip->isVisibleTo(e.shell()));
}

// The canvas areas its paints were asked for.
class PaintRegions : public QObject {
public:
    std::vector<QRect> asked;
    // Only watches: returning false passes each event on, so the canvas still paints. The recorded
    // rectangle is the bounding box of the region, so two small areas far apart count as one large
    // one.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            asked.push_back(static_cast<QPaintEvent *>(event)->region().boundingRect());
        return false;
    }
};

// A key that wraps the typed text onto a new line grows the text's frame: the canvas repaints the
// old and new frames with the chrome over them, not the whole canvas under the chrome's overlay,
// and the window then shows what a fresh draw of the canvas shows.
TEST_F(EditorWiring, AKeyThatAddsALineRepaintsTheTextNotTheWholeCanvas) {
    AnnotationEditor &e = open(900, 700);
    e.window()->resize(1280, 820);
    settle(100);
    CanvasView &c = *e.canvas();
    Annotation text(Tool::text, {60, 60}, {60, 60}, Color::rgba(0.1, 0.1, 0.1));
    // Sixty letters without a space at this size are far wider than the wrap width of 300, so the
    // text already covers several lines before a key is pressed.
    text.text = QString(60, u'w');
    text.fontFamily = QStringLiteral("DejaVu Sans");
    text.fontSize = 20;
    text.textWrapWidth = 300;
    auto list = c.document().annotations();
    list.push_back(text);
    c.document().setAnnotations(list);
    settle(100);
    TextEditingSession &session = c.textEditor().session();
    ASSERT_TRUE(session.beginTextEditing(list.size() - 1));
    DecoTextView *deco = c.textEditor().textView();
    ASSERT_NE(deco, nullptr);
    // 60 is the length of the text, so typing goes on at its end and lengthens the last line until
    // it wraps.
    deco->setSelection(60, 60);
    settle(100);
    PaintRegions paints;
    // Installed only after the editor has opened and settled, so that the paints of opening it are
    // not recorded.
    c.installEventFilter(&paints);
    const auto frame = session.editingChromeRect();
    ASSERT_TRUE(frame);
    int typed = 0;
    // How many letters fill the last line depends on the font, so keys are sent until the frame
    // changes. The list is emptied before each key, which leaves only the paints of the key that
    // added the line. The cap of 200 ends the loop if the frame never grows.
    while (session.editingChromeRect() == frame && typed < 200) {
        paints.asked.clear();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, QStringLiteral("w"));
        // Sent straight to the text view, so the key arrives whether or not the window is active.
        QApplication::sendEvent(deco, &press);
        ++typed;
        settle(20);
    }
    ASSERT_NE(session.editingChromeRect(), frame) << "the text never gained a line";
    ASSERT_FALSE(paints.asked.empty());
    const long long whole = (long long)c.width() * c.height();
    // Each paint must cover less than half the canvas. On a canvas of 900 by 700 the bound is
    // 315000 pixels, so a paint of 900 by 350 would already fail.
    for (const QRect &r : paints.asked)
        EXPECT_LT((long long)r.width() * r.height(), whole / 2)
            << "a paint of " << r.width() << "x" << r.height() << " on a " << c.width() << "x"
            << c.height() << " canvas";
    // The grab below draws the whole canvas and is no part of what the key asked for.
    c.removeEventFilter(&paints);
    const QPoint at = c.mapTo(e.window(), QPoint(0, 0));
    // Read from the screen, so an area that should have been repainted and was not still shows its
    // old pixels here. A grab of the widget would draw it anew and hide that.
    const QImage shown = e.window()
                             ->screen()
                             ->grabWindow(e.window()->winId())
                             .copy(QRect(at, c.size()))
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    // Both images are brought to one format without alpha, so the comparison is about the visible
    // pixels alone.
    const QImage fresh = c.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), fresh.size());
    EXPECT_EQ(shown, fresh);
}

TEST_F(EditorWiring, RepliesReachTheEditor) {
    AnnotationEditor &e = open();
    CanvasView &c = *e.canvas();

    // A card drag with a current preset marks it modified and refreshes the bar once; the
    // history row's badge follows the edited mark.
    std::vector<bool> badge;
    e.wiringHooks().showUnsavedBadge = [&](bool unsaved) { badge.push_back(unsaved); };
    int presetBar = 0;
    e.framingInspector()->hooks().updatePresetBar = [&] { ++presetBar; };
    e.state().currentPresetName = QStringLiteral("Sky");
    // The flag starts out false so that the first card move is the one that sets it. The second
    // finds it already set and must not refresh the bar again, hence a count of 1 after two moves.
    e.state().presetModified = false;
    c.pointer().onCardMoved();
    c.pointer().onCardMoved();
    EXPECT_TRUE(e.state().presetModified);
    EXPECT_EQ(presetBar, 1);
    EXPECT_TRUE(e.document().hasUnsavedEdits());
    ASSERT_FALSE(badge.empty());
    EXPECT_TRUE(badge.back());

    // Digits reach the preset hook with their zero-based position, and are consumed.
    std::vector<int> digits;
    e.wiringHooks().applyPresetDigit = [&](int i) { digits.push_back(i); };
    c.setFocus();
    QTest::keyClick(&c, Qt::Key_7);
    EXPECT_EQ(digits, std::vector<int>{6});

    // Up and Down go to the history first; unanswered, the canvas keeps them.
    std::vector<int> steps;
    // Answering true says that the step was taken, and the canvas closure must pass that answer
    // back to its caller.
    e.wiringHooks().historyNav = [&](int step) {
        steps.push_back(step);
        return true;
    };
    EXPECT_TRUE(c.onHistoryNav(-1));
    EXPECT_EQ(steps, std::vector<int>{-1});

    // The document URL is the library file.
    EXPECT_EQ(c.drops().documentURLProvider(), e.document().currentHistoryURL);
    // Ctrl+I outside video mode is not handled; Space in image mode is never taken.
    EXPECT_FALSE(c.onCommandKey(QStringLiteral("i"), false));
    EXPECT_FALSE(e.window()->onSpace());
}

TEST_F(EditorWiring, UndoPastTheCanvasStackUndoesTheCrop) {
    AnnotationEditor &e = open(400, 300);
    e.canvas()->pointer().applyCrop(QRectF(0, 0, 100, 80));
    settle();
    // Without this check a crop that did nothing would let the test pass, since the size expected
    // at the end is the one the shot starts with.
    ASSERT_EQ(e.canvas()->document().image().pointSize, QSizeF(100, 80));
    // Nothing was drawn, so the canvas has no step of its own to take back and the undo has to
    // reach the editor's crop.
    e.canvas()->undo();
    settle();
    EXPECT_EQ(e.canvas()->document().image().pointSize, QSizeF(400, 300));
}

// Every operation that changes what a save writes leaves the document edited: the window's
// mark, the unsaved state and the question on closing; a save makes it clean again.
TEST_F(EditorWiring, EveryChangeOfWhatASaveWritesMarksTheDocumentEdited) {
    struct Case {
        const char *name;
        std::function<void(AnnotationEditor &)> change;
    };
    const Case cases[] = {
        {"crop", [](AnnotationEditor &e) { e.canvas()->pointer().applyCrop(QRectF(0, 0, 100, 80)); }},
        {"a replaced capture (turned card, removed background)",
         [](AnnotationEditor &e) {
             QImage turned(300, 200, QImage::Format_RGBA8888);
             turned.fill(Qt::darkGreen);
             e.canvas()->onReplaceCapture(CapturedImage(turned, QSizeF(300, 200)));
         }},
        {"the crop undone after a save",
         [](AnnotationEditor &e) {
             // The save in the middle makes the document clean again, so the edited mark seen
             // afterwards can come only from the undo. An ASSERT inside this lambda leaves the
             // lambda alone; the loop below still runs its own checks.
             e.canvas()->pointer().applyCrop(QRectF(0, 0, 100, 80));
             settle();
             ASSERT_TRUE(e.debugKeyEquivalent(QStringLiteral("s"), Qt::ControlModifier));
             ASSERT_FALSE(e.hasUnsavedEdits());
             e.canvas()->undo();
         }},
        {"an annotation added", [](AnnotationEditor &e) { addRectangle(e); }},
        {"a pasted image",
         [](AnnotationEditor &e) {
             QImage pasted(40, 30, QImage::Format_RGBA8888);
             pasted.fill(Qt::yellow);
             QGuiApplication::clipboard()->setImage(pasted);
             ASSERT_TRUE(e.canvas()->pasteAnnotations());
         }},
        {"the card dragged", [](AnnotationEditor &e) { e.canvas()->pointer().onCardMoved(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The shot is written for each case because the save at the end of the case before goes to
        // the document's own file.
        const auto file = writeShot("edited-mark.png");
        AnnotationEditor::present(shot(file));
        AnnotationEditor &e = *AnnotationEditor::debugCurrent();
        settle();
        // A document that was already marked on opening would make every case pass without its
        // change.
        ASSERT_FALSE(e.hasUnsavedEdits());
        c.change(e);
        settle();
        EXPECT_TRUE(e.hasUnsavedEdits());
        EXPECT_TRUE(e.window()->isWindowModified());
        EXPECT_TRUE(e.debugKeyEquivalent(QStringLiteral("s"), Qt::ControlModifier));
        EXPECT_FALSE(e.hasUnsavedEdits());
        EXPECT_FALSE(e.window()->isWindowModified());
        e.closeForReal();
        settle();
    }
}

TEST_F(EditorWiring, CursorShowsWhatAClickWouldDo) {
    AnnotationEditor &e = open();
    addRectangle(e); // 20,20 - 120,90
    CanvasView &c = *e.canvas();
    // Points are in document coordinates. (70, 20) is the middle of the rectangle's top edge, as
    // (20 + 120) / 2 = 70, and (300, 250) is an empty spot of the 400 by 300 shot. Over the edge
    // both tools offer to move the rectangle; over the empty spot they differ.
    struct Case {
        Tool tool;
        QPointF at;
        Qt::CursorShape shape;
    } const cases[] = {{Tool::arrow, {300, 250}, Qt::CrossCursor},
                       {Tool::arrow, {70, 20}, Qt::OpenHandCursor},
                       {Tool::select, {300, 250}, Qt::ArrowCursor},
                       {Tool::select, {70, 20}, Qt::OpenHandCursor}};
    for (const Case &k : cases) {
        e.selectTool(k.tool);
        c.pointerMoved(widgetPoint(c, k.at));
        EXPECT_EQ(c.cursor().shape(), k.shape) << int(k.tool) << " at " << k.at.x();
    }
}

// Ctrl+S, Ctrl+Shift+S and Ctrl+W typed through the window's key route.
TEST_F(EditorWiring, SaveAndCloseKeysTakeTheTypedKeysRoute) {
    const auto file = writeShot("keys-save.png");
    AnnotationEditor::present(shot(file));
    AnnotationEditor &e = *AnnotationEditor::debugCurrent();
    settle();
    // The document already belongs to the shot's file, so Ctrl+S writes there, and the file can be
    // loaded again below to see what was saved.
    ASSERT_EQ(e.document().currentHistoryURL, std::optional(file));
    addRectangle(e);
    ASSERT_TRUE(e.hasUnsavedEdits());
    // Typed keys reach the active window's focused canvas. An earlier test's window leaving the
    // screen late (on a busy machine) can take the activation away from this one, and a widget
    // of an inactive window never holds the focus: activate it again before typing.
    const auto typeIntoCanvas = [&e] {
        e.window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(e.window()));
        e.canvas()->setFocus();
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(e.canvas()));
    };
    typeIntoCanvas();
    EXPECT_TRUE(e.debugKeyEquivalent(QStringLiteral("s"), Qt::ControlModifier));
    EXPECT_FALSE(e.hasUnsavedEdits());
    const auto saved = CapturedImage::load(file);
    // The saved picture must carry its editable part, in which the rectangle is still an
    // annotation and not just pixels.
    ASSERT_TRUE(saved && saved->editable);
    EXPECT_EQ(saved->editable->annotations.size(), 1u);

    std::vector<QString> asked;
    const QString target = QString::fromStdString((library() / "keys-as.png").string());
    // Stands in for the save dialog: it records the extension offered and answers with a path in
    // the library. The check on the recorded list also shows that Ctrl+Shift+S asked exactly once
    // and the plain Ctrl+S before it could not have been counted.
    AnnotationEditor::shellHooks().chooseSavePath = [&](const QString &, const QString &ext) {
        asked.push_back(ext);
        return std::optional<QString>(target);
    };
    EXPECT_TRUE(
        e.debugKeyEquivalent(QStringLiteral("S"), Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("png")});
    EXPECT_TRUE(QFile::exists(target));

    // Ctrl+W asks about the unsaved edits; Escape keeps the window.
    addRectangle(e);
    // The rectangle just added makes the document unsaved again after the two saves; without it
    // there would be no edits to ask about.
    answerQuestions({});
    typeIntoCanvas();
    EXPECT_TRUE(e.debugKeyEquivalent(QStringLiteral("w"), Qt::ControlModifier));
    settle();
    EXPECT_TRUE(EditorRegistry::shared().isOpen(&e));
    EXPECT_TRUE(e.window()->isVisible());
}

TEST_F(EditorWiring, ShareChipSitsMidBarAndTheToolStripMidHeader) {
    AnnotationEditor &e = open();
    e.window()->resize(1300, 760);
    settle();
    auto *chip = e.window()->findChild<DragShareView *>();
    ASSERT_NE(chip, nullptr);
    QWidget *bar = chip->parentWidget();
    // QRect::center() is computed from the last pixel, not the width, so it falls short of the
    // true middle. For a width of 101 from 0 it gives 50, and the added 0.5 makes the exact 50.5;
    // for a width of 100 it gives 49.5 against 50, which the tolerance of 1 takes in.
    EXPECT_NEAR(chip->geometry().center().x() + 0.5, bar->width() / 2.0, 1);
    QWidget *strip = e.shell()->toolStrip();
    EXPECT_NEAR(strip->geometry().center().x() + 0.5, strip->parentWidget()->width() / 2.0, 1);
}

} // namespace
} // namespace pictavo::test
