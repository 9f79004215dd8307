/*
 * Drives keyframe editing in an editor's video mode, from the keyframe bar and the inspector's
 * easing section to the timeline's key selection, the popovers and the shortcuts. The fixture
 * opens an editor on a blank video and waits until it is ready. A test then typically replaces the
 * document's annotations, selects them by index, seeks, and calls the mode or fires a control's
 * callback. Results are read back from the document, its undo stack, the widgets and the playhead.
 * The order matters: indices refer to the annotations just set, and the explicit update and sync
 * calls bring the controls up to date before they are read.
 */
#include "../EditorTestSupport.h"
#include "../window/EditorWindowFixture.h"

#include "canvas/CanvasView.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/video/KeyframeBar.h"
#include "editor/video/KeyframeEasePopover.h"
#include "editor/video/VideoBar.h"
#include "editor/video/VideoMode.h"
#include "editor/window/CollaboratorWindows.h"
#include "foundation/Localization.h"
#include "kit/curves/KeyframeCurveEditor.h"
#include "kit/inspector/IV2KeyStrip.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/video/EditorVideoControls.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/TLHoverButton.h"
#include "video/timeline/TrackSettingsPopoverVC.h"
#include "video/timeline/VideoTimelineView.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <nlohmann/json.hpp>

namespace pictavo::test {
namespace {

// Records the paint events widgets get: the canvas's regions, and how many others painted.
class PaintWatch : public QObject {
public:
    // Installed on the application, so paints of every widget are seen from here until
    // destruction. Create it after earlier paints have settled, or they are counted too.
    explicit PaintWatch(QWidget *canvas) : canvas_(canvas) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    QRegion canvasRegion;
    // Holds one entry per paint event, so a widget can appear several times. The pointers are not
    // owned, and paintedWithin walks up their parents, so the recorded widgets must still exist
    // when it is asked.
    std::vector<QWidget *> painted;
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Paint) {
            // The canvas goes into both records. Its regions, in its own coordinates, are united,
            // so several small updates add up to one area.
            if (o == canvas_)
                canvasRegion |= static_cast<QPaintEvent *>(e)->region();
            if (auto *w = qobject_cast<QWidget *>(o))
                painted.push_back(w);
        }
        // False lets the event go on to the widget. True would swallow the paint and leave old
        // pixels on the screen.
        return false;
    }
    // Whether `w` or a widget inside it painted.
    bool paintedWithin(const QWidget *w) const {
        // The list also holds unrelated widgets, so a match is either the widget itself or a
        // descendant; a child repainting alone counts as well.
        return std::any_of(painted.begin(), painted.end(),
                           [w](const QWidget *p) { return p == w || w->isAncestorOf(p); });
    }

private:
    QWidget *canvas_;
};

// An editor in video mode on a blank 10-second video.
class VideoModeKeys : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        editor = AnnotationEditor::makeBlankBaseEditor();
        ASSERT_TRUE(editor);
        editor->window()->show();
        // Replaced before the video is presented, so a toast raised through this hook from then on
        // shows nothing.
        mode().hooks().showToast = [](const QString &, double) {};
        mode().presentBlankVideo(QSizeF(320, 180), 10, Color::rgba(0, 0, 1, 1));
        std::optional<bool> answer;
        // The optional tells "not answered yet" from "answered no"; a plain bool could not end the
        // loop below on a refusal.
        mode().awaitVideoReady(10, [&](bool r) { answer = r; });
        QElapsedTimer clock;
        clock.start();
        // qWait runs the event loop, which lets the answer arrive. The limit of 12 seconds turns
        // an answer that never comes into a failure instead of a hang.
        while (!answer && clock.elapsed() < 12000)
            QTest::qWait(10);
        ASSERT_TRUE(answer.value_or(false));
        settle();
    }

    VideoMode &mode() { return editor->videoMode(); }
    CanvasView &canvas() { return *editor->canvas(); }
    CanvasDocument &doc() { return canvas().document(); }
    // The kit's views carry no meta-object of their own: found by name, then cast.
    KeyframeBar *bar() {
        // Looked up anew on each call. The result is null when no widget has the name or the cast
        // fails, so tests assert it before using it.
        return dynamic_cast<KeyframeBar *>(
            editor->window()->findChild<QWidget *>(QStringLiteral("keyframeBar")));
    }
    EditorTrackSummary *summary() {
        return dynamic_cast<EditorTrackSummary *>(
            editor->window()->findChild<QWidget *>(QStringLiteral("videoTrackSummary")));
    }

    // Makes an arrow shown from tIn to tOut, with keys in the order given that differ only in
    // their time. A negative tOut means an open end: clip(2, -1) on the 10-second video lasts 8
    // seconds.
    static Annotation clip(double tIn, double tOut, std::vector<double> keys = {}) {
        Annotation a = arrowAt({20, 20}, {80, 60});
        a.animTIn = tIn;
        a.animTOut = tOut;
        for (double t : keys) {
            AnimKeyframe k;
            k.t = t;
            a.animKeys.push_back(k);
        }
        return a;
    }
    // Settling lets the new frame's callback run, so what follows the playhead has been updated
    // when this returns.
    void seek(double t) {
        mode().debugVideoSeek(t);
        settle();
    }
    // What the window shows over the canvas: its own pixels, as the paints left them.
    QImage shownCanvas() {
        QWidget *window = canvas().window();
        // Reads the pixels already on the screen. Grabbing the widget instead would paint it
        // afresh and hide whatever a partial repaint had left stale.
        const QImage shot = window->screen()->grabWindow(window->winId()).toImage();
        const QRect area = canvas().visibleRegion().boundingRect();
        const qreal dpr = shot.devicePixelRatio();
        // The grab is in device pixels while widget geometry is logical, so both corner and size
        // are scaled. At a ratio of 2, an area at (10, 20) of 300 by 200 is cut from (20, 40) at
        // 600 by 400.
        const QRect in(canvas().mapTo(window, area.topLeft()) * dpr, area.size() * dpr);
        return shot.copy(in);
    }

    AnnotationEditor *editor = nullptr;
};

TEST_F(VideoModeKeys, TheBarCountsKeysAndItsArrowsJumpBetweenThem) {
    doc().setAnnotations({clip(0, 5, {1, 2, 3})});
    doc().setSelection({0});
    // 2.02 is close enough to the key at 2 to count as standing on it, so the bar reads 2 of 3 and
    // the back arrow goes to 1, not to 2.
    seek(2.02);
    mode().keysFrameStep();
    ASSERT_TRUE(bar());
    EXPECT_FALSE(bar()->isHidden());
    EXPECT_EQ(bar()->statusText(), QString::fromUtf8("◆ 2 / 3  00:02.0"));
    mode().keyframePrev();
    EXPECT_DOUBLE_EQ(mode().track()->currentTime, 1.0);
    ASSERT_TRUE(mode().timelineView()->selectedKey());
    // Key indices start at 0 while the bar counts from 1. Jumping to a key also selects it on the
    // timeline.
    EXPECT_EQ(mode().timelineView()->selectedKey()->key, 0);
    seek(3.0);
    ASSERT_NEAR(mode().track()->currentTime, 3.0, 1e-9);
    mode().updateKeyframeBar();
    EXPECT_FALSE(bar()->nextButton()->isEnabled());
    // Called directly, past the disabled button, to show that the method itself stays on the last
    // key.
    mode().keyframeNext();
    EXPECT_DOUBLE_EQ(mode().track()->currentTime, 3.0) << "nothing wraps";

    // Two selected without a representative: shown, the label kept, the arrows idle.
    doc().setAnnotations({clip(0, 5, {1, 2, 3}), clip(0, 5, {4})});
    doc().setSelection({0, 1});
    const QString before = bar()->statusText();
    mode().updateKeyframeBar();
    EXPECT_FALSE(bar()->isHidden());
    EXPECT_EQ(bar()->statusText(), before);
    mode().keyframePrev();
    EXPECT_DOUBLE_EQ(mode().track()->currentTime, 3.0);
    EXPECT_TRUE(bar()->addButton()->isEnabled()) << "the playhead is inside either span";
}

TEST_F(VideoModeKeys, TheAddButtonKeysAtThePlayheadAndTheToolbarSaysWhereItCannot) {
    doc().setAnnotations({clip(1, 4, {3})});
    TLHoverButton *button = mode().videoBar()->keyframeButton;
    mode().updateVideoToolbarState();
    EXPECT_FALSE(button->isEnabled());
    // With nothing selected the tooltip is the plain name of the action. The reason it is refused
    // appears further down, once a clip is chosen and the playhead lies outside it.
    EXPECT_EQ(button->toolTip(), LE(QStringLiteral("キーフレームを追加")));
    doc().setSelection({0});
    // The clip ends at 4, so 6 is outside its span.
    seek(6);
    mode().updateVideoToolbarState();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), LE(QStringLiteral("キーフレームはクリップ内にのみ追加できます")));
    seek(2.98);
    mode().updateVideoToolbarState();
    EXPECT_TRUE(mode().debugKeyframeEnabled());
    button->click();
    // A key 0.02 away is taken over rather than joined by a second one: the count stays 1 and the
    // key's time becomes 2.98.
    ASSERT_EQ(doc().annotations()[0].animKeys.size(), 1u) << "2.98 replaces the key at 3.00";
    EXPECT_DOUBLE_EQ(doc().annotations()[0].animKeys[0].t, 2.98);
}

// The keyframe button and the inspector's keyframe bar follow the chosen clip as it is edited,
// not only the playhead: an out edge dragged over the playhead (as to the playhead's snap) makes
// a key possible there at once, the key added shows in the bar's count, and a trim that leaves
// the playhead outside makes a key impossible.
TEST_F(VideoModeKeys, TheKeyframeButtonAndBarFollowATrimOverThePlayhead) {
    doc().setAnnotations({clip(2, 4)});
    doc().setSelection({0});
    seek(6);
    TLHoverButton *button = mode().videoBar()->keyframeButton;
    mode().updateVideoToolbarState();
    ASSERT_FALSE(button->isEnabled());
    VideoTimelineView *tl = mode().timelineView();
    ASSERT_TRUE(tl->onMoveInterval);
    // Calls what an edge drag calls, with the row, the new in point and the new out point. The
    // playhead stays at 6, so a change in the button can come only from the clip.
    tl->onMoveInterval(0, 2, 6);
    mode().syncVideoTimelineNow();
    // The out point belongs to the span: with the clip at 2 to 6, a playhead at exactly 6 may
    // still be keyed.
    EXPECT_TRUE(button->isEnabled()) << "the playhead is on the new out point";
    button->click();
    ASSERT_EQ(doc().annotations()[0].animKeys.size(), 1u);
    EXPECT_DOUBLE_EQ(doc().annotations()[0].animKeys[0].t, 6);
    // The inspector's bar counts the new key without waiting for a frame.
    mode().syncVideoTimelineNow();
    ASSERT_TRUE(bar());
    EXPECT_EQ(bar()->statusText(), QString::fromUtf8("◆ 1 / 1  00:06.0"));
    tl->onMoveInterval(0, 2, 5);
    mode().syncVideoTimelineNow();
    EXPECT_FALSE(button->isEnabled());
}

// The bar's arrows point back and on: the next arrow is the back arrow mirrored, not the
// question mark an unknown symbol name gives.
TEST_F(VideoModeKeys, TheBarsArrowsShowTheirChevrons) {
    KeyframeBar bar;
    const QImage back = bar.previousButton()->icon().pixmap(12, 12).toImage().convertToFormat(
        QImage::Format_ARGB32);
    const QImage on =
        bar.nextButton()->icon().pixmap(12, 12).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(back.isNull());
    // The loop reads both images at the same coordinates, so their sizes must agree first.
    ASSERT_EQ(on.size(), back.size());
    const QImage mirrored = back.mirrored(true, false);
    int differing = 0, drawn = 0;
    for (int y = 0; y < on.height(); ++y)
        for (int x = 0; x < on.width(); ++x) {
            const int a = qAlpha(on.pixel(x, y)), b = qAlpha(mirrored.pixel(x, y));
            // Counts pixels that are clearly drawn, with an alpha above 64 of 255. The same margin
            // below forgives small differences in edge smoothing.
            drawn += a > 64;
            differing += std::abs(a - b) > 64;
        }
    // Two empty icons would match perfectly, so something must have been drawn for the comparison
    // to mean anything.
    EXPECT_GT(drawn, 4);
    // A tenth may differ, in whole numbers: 40 drawn pixels allow 4 differing ones, and fewer than
    // 10 allow none.
    EXPECT_LE(differing, drawn / 10) << "the next arrow is no mirrored back arrow";
}

// The counter and the time fit the bar whole, the longest of them too (its sizes once came a
// third larger than the interface's, and the time was cut to "00:0").
TEST_F(VideoModeKeys, TheBarsCounterAndTimeShowWhole) {
    KeyframeBar bar;
    std::vector<double> times;
    for (int i = 0; i < 12; ++i)
        times.push_back(300 * i);
    // Twelve keys, from 0 to 3300 seconds, give the total two digits, and 3299.9 seconds is 54
    // minutes 59.9 seconds, so the time is at full length too.
    bar.showKeys(times, 3299.9);
    // The slash shows that the counter is in the text; an empty label would pass the width checks
    // below without proving anything.
    ASSERT_EQ(bar.statusText().count(QLatin1Char('/')), 1);
    bar.show();
    settle();
    QLabel *label = bar.statusLabel();
    EXPECT_GE(label->width(), label->sizeHint().width()) << bar.statusText().toStdString();
    // right() is the last column inside a rectangle, so a button directly after the label starts
    // at right() + 1.
    EXPECT_GE(bar.nextButton()->x(), label->geometry().right());
    EXPECT_GE(bar.addButton()->x(), bar.nextButton()->geometry().right());
    EXPECT_LE(bar.addButton()->geometry().right(), bar.width());
}

TEST_F(VideoModeKeys, ADiamondSwitchesTheShownAnnotationsParameter) {
    doc().setAnnotations({clip(0, 5)});
    doc().setSelection({0});
    seek(2);
    LabeledSlider *stroke = editor->inspector()->rows().as<LabeledSlider>("strokeLS");
    ASSERT_TRUE(stroke && stroke->animKey && stroke->onKeyframeToggle);
    EXPECT_EQ(*stroke->animKey, QStringLiteral("lineWidth"));
    // Fires the diamond's callback with the slider's own parameter name. The clip has no keys yet,
    // so switching the parameter on must also create the first one.
    stroke->onKeyframeToggle(*stroke->animKey);
    const Annotation &a = doc().annotations()[0];
    EXPECT_EQ(a.animatedParams, std::vector<std::string>{"lineWidth"});
    ASSERT_EQ(a.animKeys.size(), 1u);
    EXPECT_TRUE(stroke->keyframeDiamond()->keyed());
}

TEST_F(VideoModeKeys, TheSummaryNamesTheRowAndItsSettingsRecordOneStepPerOpening) {
    doc().setAnnotations({clip(2, -1)});
    doc().setSelection({0});
    mode().updateVideoTrackSummary();
    ASSERT_TRUE(summary());
    EXPECT_FALSE(summary()->isHidden());
    // The row starts at 2 and is open-ended, so its length is what remains of the video: 10 - 2 =
    // 8.
    EXPECT_EQ(summary()->timing(), EditorTrackSummary::timingText(2, 8));

    mode().showTrackSettings(false, 0);
    TrackSettingsPopoverVC *popover = mode().trackSettingsPopover();
    ASSERT_TRUE(popover);
    EXPECT_DOUBLE_EQ(popover->values().duration, 8);
    const std::size_t steps = doc().undoStack.size();
    for (double level : {0.9, 0.8, 0.7, 0.6}) {
        TrackSettingsPopoverVC::Values v = popover->values();
        // For an annotation's row the popover's volume value carries the opacity, as the check on
        // the document below shows.
        v.volume = level;
        popover->onApply(v);
    }
    EXPECT_EQ(doc().undoStack.size(), steps + 1) << "one step for the opening";
    EXPECT_DOUBLE_EQ(doc().annotations()[0].opacity, 0.6);
    // Only the sign matters here. Writing back start plus duration, 2 + 8 = 10, would turn the
    // open end into a fixed one.
    EXPECT_LT(doc().annotations()[0].animTOut, 0) << "an opacity change keeps it open-ended";
    // A single undo goes from 0.6 straight back to 1, not to 0.7, because the four levels share
    // one step.
    canvas().undo();
    EXPECT_DOUBLE_EQ(doc().annotations()[0].opacity, 1);

    // A vanished row: nothing deleted, yet closed and synchronised.
    doc().setAnnotations({clip(0, 1), clip(0, 1)});
    mode().showTrackSettings(false, 1);
    // The popover may be destroyed once it closes. QPointer then becomes null, which the
    // visibility check below accepts as closed.
    QPointer<TrackSettingsPopoverVC> open = mode().trackSettingsPopover();
    ASSERT_TRUE(open);
    // Only row 0 is left, while the popover was opened for row 1, so its index now lies past the
    // end.
    doc().setAnnotations({clip(0, 1)});
    doc().setSelection({0});
    settle();
    // Read after settling, so that synchronisation caused by replacing the annotations is not
    // credited to the delete.
    const int syncs = mode().timelineSyncCount();
    open->onDelete();
    settle();
    EXPECT_EQ(doc().annotations().size(), 1u);
    EXPECT_FALSE(open && open->isVisible());
    EXPECT_GT(mode().timelineSyncCount(), syncs);
    mode().showTrackSettings(false, 5);
    EXPECT_FALSE(mode().trackSettingsPopover()) << "an index out of range opens nothing";
}

TEST_F(VideoModeKeys, OutsideVideoModeAnOpenRowShowsTwoSeconds) {
    doc().setAnnotations({clip(1, -1)});
    mode().exitVideoMode();
    settle();
    // Set again after leaving, so that row 0 does not depend on what leaving video mode does to
    // the document.
    editor->canvas()->document().setAnnotations({clip(1, -1)});
    mode().showTrackSettings(false, 0);
    ASSERT_TRUE(mode().trackSettingsPopover());
    // In video mode this row would run from 1 to the end at 10 and show 9. Outside it there is no
    // video end to measure to, and the length shown is 2.
    EXPECT_DOUBLE_EQ(mode().trackSettingsPopover()->values().duration, 2);
    mode().trackSettingsPopover()->close();
}

TEST_F(VideoModeKeys, CtrlIOpensTheRowOrTheLowestSelectedAudioClip) {
    doc().setAnnotations({clip(0, 1), clip(0, 1)});
    for (int i = 0; i < 4; ++i) {
        AudioClip a;
        a.path = QStringLiteral("/tmp/a%1.m4a").arg(i);
        a.duration = 2;
        mode().state().audioClips.push_back(a);
    }
    doc().setSelection({0, 1});
    // Two selected annotations name no single row and no audio clip is selected, so the shortcut
    // reports that it did nothing.
    EXPECT_FALSE(CanvasWiring::handleCommandKey(CollaboratorWindows::canvasWiring(*editor),
                                                QStringLiteral("i"), false));
    // Of the selected clips 1 and 3 the lower index is opened, and the popover names it by its
    // file name, a1.m4a.
    mode().state().selectedAudioSet = {3, 1};
    ASSERT_TRUE(CanvasWiring::handleCommandKey(CollaboratorWindows::canvasWiring(*editor),
                                               QStringLiteral("i"), false));
    ASSERT_TRUE(mode().trackSettingsPopover());
    EXPECT_TRUE(mode().trackSettingsPopover()->isAudio());
    EXPECT_EQ(mode().trackSettingsPopover()->values().name, QStringLiteral("a1.m4a"));
    // Exactly one annotation is now selected, which is enough to name a row, so the popover is for
    // the annotation and not for audio.
    doc().setSelection({1});
    ASSERT_TRUE(CanvasWiring::handleCommandKey(CollaboratorWindows::canvasWiring(*editor),
                                               QStringLiteral("i"), false));
    EXPECT_FALSE(mode().trackSettingsPopover()->isAudio());
    mode().trackSettingsPopover()->close();
}

TEST_F(VideoModeKeys, DeleteWithATimelineKeySelectedDeletesTheKeyNotTheAnnotation) {
    doc().setAnnotations({clip(0, 5, {1, 2})});
    doc().setSelection({0});
    ASSERT_TRUE(canvas().onDeleteKeyframeShortcut);
    // The result tells the caller whether the shortcut was used up by a key.
    EXPECT_FALSE(canvas().onDeleteKeyframeShortcut()) << "no key selected";
    mode().debugSelectKeyframe(0, 1);
    EXPECT_TRUE(canvas().onDeleteKeyframeShortcut());
    ASSERT_EQ(doc().annotations().size(), 1u);
    EXPECT_EQ(doc().annotations()[0].animKeys.size(), 1u);
    // The selection must go with the key: index 1 would point past the one key that remains.
    EXPECT_FALSE(mode().timelineView()->selectedKey());
}

TEST_F(VideoModeKeys, TheInspectorsEaseWithEverySegmentChangesAllButTheLastKey) {
    doc().setAnnotations({clip(0, 5, {0, 1, 2, 3})});
    doc().setSelection({0});
    auto reply = mode().debugSelectKeyframe(0, 3);
    EXPECT_FALSE(reply["segHidden"].get<bool>());
    AnnotationInspector *in = editor->inspector();
    // Four keys bound three segments, 0 to 2, and segment n runs from key n to key n + 1. Key 3
    // starts none, so choosing it shows segment 2.
    EXPECT_EQ(in->motionSegIdx, 2) << "the last key clamps to the last segment";
    in->motionScopeAll = true;
    const std::size_t steps = doc().undoStack.size();
    mode().easingSegChanged(1);
    const auto &keys = doc().annotations()[0].animKeys;
    for (std::size_t k : {0u, 1u, 2u})
        EXPECT_EQ(keys[k].ease, KeyframeEase::easeIn) << k;
    // The ease of a segment is stored on the key it starts from, so the last key has nothing to
    // ease and keeps its value.
    EXPECT_EQ(keys[3].ease, KeyframeEase::linear);
    // Applying to all segments records one undo step for each key changed, three here, not one for
    // the whole action.
    EXPECT_EQ(doc().undoStack.size(), steps + 3);

    // A custom curve selects no preset.
    doc().setAnnotations({clip(0, 5, {0, 1})});
    Annotation custom = doc().annotations()[0];
    custom.animKeys[0].easeCP = std::vector<double>{0.1, 0.2, 0.3, 0.4};
    doc().setAnnotations({custom});
    reply = mode().debugSelectKeyframe(0, 0);
    // -1 means that no preset is selected; the curve itself comes back as its four numbers.
    EXPECT_EQ(reply["seg"], -1);
    EXPECT_EQ(reply["cp"], nlohmann::json::parse("[0.1,0.2,0.3,0.4]"));
    auto *label = in->rows().as<QLabel>("motionSegLabel");
    ASSERT_TRUE(label);
    // The label counts keys from 1, so segment 0 reads as going from key 1 to key 2.
    EXPECT_EQ(label->text(), LE(QStringLiteral("区間 %d → %d"), 1, 2));
}

// Picking a segment on the inspector's motion strip brings the whole easing section to it: its
// label, the strip and the preset of that segment's first key.
TEST_F(VideoModeKeys, APickedMotionSegmentShowsInTheEasingSection) {
    Annotation a = clip(0, 5, {0, 1, 2, 3});
    // Only this key differs from the others, so the preset shown at the end proves that the picked
    // segment was read and not the first.
    a.animKeys[2].ease = KeyframeEase::easeOut;
    doc().setAnnotations({a});
    doc().setSelection({0});
    mode().updateEasingSection();
    AnnotationInspector *in = editor->inspector();
    auto *strip = in->rows().as<IV2KeyStrip>("motionStrip");
    auto *label = in->rows().as<QLabel>("motionSegLabel");
    ASSERT_TRUE(strip && label && strip->onSelectSegment);
    EXPECT_EQ(label->text(), LE(QStringLiteral("区間 %d → %d"), 1, 2));
    strip->onSelectSegment(2);
    EXPECT_EQ(in->motionSegIdx, 2);
    EXPECT_EQ(strip->selectedSegment, 2);
    EXPECT_EQ(label->text(), LE(QStringLiteral("区間 %d → %d"), 3, 4));
    auto *seg = in->rows().as<IV2Seg>("easingSeg");
    ASSERT_TRUE(seg);
    EXPECT_EQ(seg->selectedSegment(), int(KeyframeEase::easeOut));
}

// An ease change draws again only where the annotation was and is now, with its selection
// chrome, and shows what a whole repaint of the canvas shows; the timeline, which draws no
// easing, is not synchronised again, and each change is its own undo step.
TEST_F(VideoModeKeys, AnEaseChangePaintsOnlyWhatItMovedAndShowsAWholeRepaint) {
    // Selected, the chrome's handles and rotation knob move with the box; not selected, the
    // timeline's key alone names it.
    for (const bool selected : {true, false}) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        Annotation a(Tool::rect, {20, 20}, {44, 36}, Color::rgba(0.9, 0.1, 0.1));
        a.lineWidth = 3;
        a.animTIn = 0;
        a.animTOut = 5;
        AnimKeyframe from = a.makeKeyframe(1, 1), to = a.makeKeyframe(3, 1);
        // The box's centre travels from (50, 40) to (260, 130). Halfway in time, at 2, a linear
        // move puts it at (155, 85), and an ease that changes the progress there moves it visibly.
        from.cx = 50, from.cy = 40;
        to.cx = 260, to.cy = 130;
        a.animKeys = {from, to};
        doc().setAnnotations({a});
        doc().setSelection(selected ? std::set<std::int64_t>{0} : std::set<std::int64_t>{});
        seek(2);
        mode().debugSelectKeyframe(0, 0);
        settle();
        // Both baselines are taken after selecting and settling, so that only the four changes
        // below count against them.
        const int syncs = mode().timelineSyncCount();
        const std::size_t steps = doc().undoStack.size();
        auto *curve = editor->inspector()->rows().as<KeyframeCurveEditor>("easingCurve");
        ASSERT_TRUE(curve);
        // The order counts, since each change must move the box from where the one before left it.
        // An ease that passes through the midpoint at half time, as linear does, would move
        // nothing if it came first.
        const struct {
            const char *what;
            std::function<void()> change;
        } changes[] = {
            {"the inspector's ease in", [&] { mode().easingSegChanged(1); }},
            {"the inspector's ease out", [&] { mode().easingSegChanged(2); }},
            {"a curve drag in the inspector",
             [&] {
                 // A drag begins before it changes anything; together the two calls make one of
                 // the four undo steps counted at the end.
                 curve->model().onBegin();
                 curve->model().onChange({0.9, 0.1, 0.9, 0.2});
             }},
            {"the popover's ease in and out",
             [&] {
                 mode().debugShowEasePopover(0, 0);
                 // A failure here leaves only this lambda, and the loop goes on to its own checks.
                 ASSERT_TRUE(mode().keyframePopover());
                 mode().keyframePopover()->easeSegChanged(3);
                 mode().keyframePopover()->close();
             }},
        };
        for (const auto &c : changes) {
            const QImage was = shownCanvas();
            const Annotation before = doc().annotations()[0];
            // Starts after the old picture was taken and before the change, so that it records
            // only the paints this change causes.
            PaintWatch watch(&canvas());
            c.change();
            settle();
            EXPECT_NE(doc().annotations()[0], before) << c.what;
            // Copied before the refresh below, whose whole repaint is recorded by the same watch
            // and would hide how small the first one was.
            const QRegion painted = watch.canvasRegion & canvas().rect();
            EXPECT_FALSE(painted.isEmpty()) << c.what;
            EXPECT_NE(painted, QRegion(canvas().rect())) << c.what << ": a part, not the whole";
            const QImage partial = shownCanvas();
            EXPECT_NE(partial, was) << c.what << ": the box moved";
            canvas().refresh();
            settle();
            // If the partial repaint had missed an area, old pixels would still be there and the
            // whole repaint would give a different picture.
            EXPECT_EQ(shownCanvas(), partial) << c.what;
        }
        EXPECT_EQ(mode().timelineSyncCount(), syncs);
        EXPECT_EQ(doc().undoStack.size(), steps + 4);
    }
}

// Playback's frame tick writes what changed, and only that: the diamonds turn red on a key and
// orange between keys, dim outside the span, and the bar's counter and add button follow; a
// tick that changes nothing paints neither the bar nor a diamond.
TEST_F(VideoModeKeys, TheDiamondsAndTheBarFollowThePlayheadTickByTick) {
    Annotation a = clip(0, 4, {1, 2, 3});
    // Only the line width is animated, so the stroke slider's diamond is keyed while the font size
    // slider's serves as the unkeyed counterpart.
    a.animatedParams = {"lineWidth"};
    doc().setAnnotations({a});
    doc().setSelection({0});
    seek(0.5);
    mode().updateKeyframeBar();
    AnnotationInspector *in = editor->inspector();
    LabeledSlider *stroke = in->rows().as<LabeledSlider>("strokeLS");
    LabeledSlider *size = in->rows().as<LabeledSlider>("fontSizeLS");
    ASSERT_TRUE(stroke && size && bar());
    // The middle of the diamond: red on the head, orange elsewhere.
    const auto red = [](LabeledSlider *s) {
        const QImage face = s->keyframeDiamond()->grab().toImage();
        const QRgb c = face.pixel(face.width() / 2, face.height() / 2);
        // Red and orange both have a strong red channel; the low green is what tells them apart.
        return qRed(c) > 200 && qGreen(c) < 100;
    };
    // The times jump back as well as forward: going from 4.5, outside the clip, to 3.0 shows that
    // dimming is undone, and 2.01 still counts as on the key at 2. A dash replaces the number when
    // no key is under the playhead.
    const struct {
        double t;
        bool onHead, inside;
        const char *status;
    } ticks[] = {
        {1.0, true, true, "◆ 1 / 3  00:01.0"},  {1.5, false, true, "◆ – / 3  00:01.5"},
        {2.01, true, true, "◆ 2 / 3  00:02.0"}, {4.5, false, false, "◆ – / 3  00:04.5"},
        {3.0, true, true, "◆ 3 / 3  00:03.0"},  {3.5, false, true, "◆ – / 3  00:03.5"},
    };
    for (const auto &tick : ticks) {
        SCOPED_TRACE(tick.t);
        seek(tick.t); // the frame's callback runs the tick
        EXPECT_EQ(bar()->statusText(), QString::fromUtf8(tick.status));
        EXPECT_EQ(bar()->addButton()->isEnabled(), tick.inside);
        EXPECT_TRUE(stroke->keyframeDiamond()->keyed());
        EXPECT_FALSE(size->keyframeDiamond()->keyed());
        EXPECT_EQ(red(stroke), tick.onHead);
        EXPECT_FALSE(red(size));
        EXPECT_EQ(stroke->keyframeDiamond()->isEnabled(), tick.inside);
        EXPECT_DOUBLE_EQ(stroke->keyframeDiamond()->opacity(), tick.inside ? 1.0 : 0.35);
        EXPECT_EQ(mode().debugKeyframeEnabled(), tick.inside);

        // Created after the colour checks above, because grabbing a diamond paints it and would be
        // recorded.
        PaintWatch watch(&canvas());
        // Runs the tick a second time at the same playhead, so there is nothing new to write.
        mode().keysFrameStep();
        settle();
        EXPECT_FALSE(watch.paintedWithin(bar())) << "an unchanged bar is not painted";
        EXPECT_FALSE(watch.paintedWithin(stroke->keyframeDiamond()));
    }
    // Leaving video mode hides the bar and every diamond.
    mode().exitVideoMode();
    settle();
    mode().updateKeyframeBar();
    EXPECT_TRUE(bar()->isHidden());
    EXPECT_TRUE(stroke->keyframeDiamond()->isHidden());
}

TEST_F(VideoModeKeys, TheProbeReportsNoColourGroup) {
    const auto reply = mode().debugVCProbe();
    // Whole objects are compared, so a field added to the probe's reply fails this as much as a
    // changed value.
    EXPECT_EQ(reply, nlohmann::json::parse(R"({"ok":true,"groupExists":false,"headerHidden":true,
        "cardHidden":true,"bodyHidden":true,"isVideoMode":true,"globalHidden":false})"));
    const auto key = mode().debugKeyframeButtonFrame();
    // A missing width reads as 0 and fails, so this also checks that the reply has a frame at all.
    EXPECT_GT(key.value("w", 0.0), 0) << key.dump();
    EXPECT_GT(key.value("h", 0.0), 0) << key.dump();
}

TEST_F(VideoModeKeys, TheEasePopoverOpensOverTheTimeline) {
    doc().setAnnotations({clip(0, 5, {1, 2})});
    mode().debugShowEasePopover(0, 0);
    settle();
    KeyframeEasePopover *popover = mode().keyframePopover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->size(), QSize(280, 322));
    // When the variable is set, the popover's picture is saved to the path it holds; otherwise
    // nothing is written.
    if (const char *out = std::getenv("PICTAVO_EASE_POPOVER_PNG"))
        popover->grab().save(QString::fromLocal8Bit(out));
    // The popover was opened for key 0 of row 0. Deleting from it removes that key alone and
    // leaves no key selected on the timeline.
    popover->deletePressed();
    settle();
    EXPECT_EQ(doc().annotations()[0].animKeys.size(), 1u);
    EXPECT_FALSE(mode().timelineView()->selectedKey());
}

} // namespace
} // namespace pictavo::test
