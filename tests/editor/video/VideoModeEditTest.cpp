/*
 * Checks the edits of video mode: cuts, range removals, trims, transitions, menu commands and
 * dropped movies, together with what they repaint. The fixture opens an editor but no video, so a
 * test starts with presentBlank(), or with enterVideoMode() and ready(). Toasts, modifier keys,
 * the question box and several delete, duplicate and link operations go through hooks that record
 * or answer in the test's place. Most edits are then judged by the document's list, the selection
 * and the size of the undo stack, which shows whether an edit took one step or none. Tests that
 * need ffmpeg or the X server skip themselves without it.
 */
#include "../window/EditorWindowFixture.h"
#include "LookGrab.h"

#include "EventuallyTrue.h"
#include "TimelineBars.h"
#include "canvas/CanvasView.h"
#include "editor/video/VideoBar.h"
#include "editor/video/VideoMode.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/VideoTimelineView.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

namespace pictavo::test {
namespace {

namespace fs = std::filesystem;
using Kind = TimelineClickTarget::Kind;
using Cmd = TimelineMenuCommand;

// An end of -1 leaves the bar open to the end of the video, as the refusal text for bar(2, -1)
// shows with "2.000..end".
Annotation bar(double tIn, double tOut, std::vector<double> keys = {}) {
    return timelineBar(tIn, tOut, keys);
}

// The last two arguments are 0 and the clip's own length: clip(1, 5) passes 0 and 4.
Annotation clip(double tIn, double tOut) {
    return timelineClip(tIn, tOut, 0, tOut - tIn);
}

// The regions a widget is painted over.
struct PaintRecorder : QObject {
    explicit PaintRecorder(QWidget *w) : widget(w) { w->installEventFilter(this); }
    // The QPointer turns null when the widget goes first, so the filter is taken off a living
    // widget and not a destroyed one.
    ~PaintRecorder() override {
        if (widget)
            widget->removeEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(e)->region();
        return false;
    }
    QPointer<QWidget> widget;
    // The union of the regions since the recorder was made. Nothing clears it, so a test with two
    // edits has to check the first before making the second.
    QRegion painted;
};

// What the window shows of `r` (in w's own coordinates): the pixels painted so far, not a new
// rendering.
QImage shownOnScreen(QWidget *w, const QRect &r) {
    const QPoint at = w->mapTo(w->window(), r.topLeft());
    // Reading the window's own pixels matters: grab() would render the widget anew and hide
    // whatever a partial paint had left stale.
    return w->screen()
        ->grabWindow(w->window()->winId(), at.x(), at.y(), r.width(), r.height())
        .toImage();
}

// An editor in video mode on a blank 10 s video, with toasts, the keyboard and the question box
// in the test's hands.
class VideoModeEdit : public EditorWindowTest {
protected:
    // The hooks are in place before a video is presented, and no video is opened here, so that
    // tests can choose between the blank one and a movie.
    void SetUp() override {
        EditorWindowTest::SetUp();
        editor = AnnotationEditor::makeBlankBaseEditor();
        ASSERT_TRUE(editor);
        editor->window()->show();
        mode().hooks().showToast = [this](const QString &text, double) { toasts.push_back(text); };
        TimelineEditHooks &h = mode().timelineEditHooks();
        // Read at the moment of the edit, so a test changes `modifiers` between two calls to press
        // or release Alt.
        h.keyboardModifiers = [this] { return modifiers; };
        // Presses the button whose text equals `answer`. A text that matches no button presses
        // nothing, so a test that expects a question sets the answer beforehand.
        h.questionShown = [this](QMessageBox &box) {
            asked.push_back(box.text());
            for (QAbstractButton *b : box.buttons())
                if (b->text() == answer)
                    b->click();
        };
        // This hook and the ones below it write down the call and do nothing else: the clips and
        // the selection stay as they were, and the tests compare `calls`.
        h.deleteTimelineSelection = [this] { calls.push_back("deleteTimelineSelection"); };
        h.duplicateAudioClip = [this](int i) {
            calls.push_back("duplicateAudio " + std::to_string(i));
        };
        h.deleteAudioClip = [this](int i) { calls.push_back("deleteAudio " + std::to_string(i)); };
        h.rippleDeleteAudio = [this](int i) {
            calls.push_back("rippleAudio " + std::to_string(i));
        };
        h.setAudioLink = [this](int i, bool on) {
            calls.push_back("link " + std::to_string(i) + (on ? " on" : " off"));
        };
    }

    void presentBlank() {
        mode().presentBlankVideo(QSizeF(320, 180), 10, Color::rgba(0, 0, 1, 1));
        ASSERT_TRUE(ready());
        settle();
    }

    // True when the video reported itself ready. The wait lasts 2 s beyond the timeout given to
    // awaitVideoReady, so its own late answer is heard; silence counts as false.
    bool ready(double timeout = 20) {
        std::optional<bool> result;
        mode().awaitVideoReady(timeout, [&](bool r) { result = r; });
        QElapsedTimer clock;
        clock.start();
        while (!result && clock.elapsed() < qint64(timeout * 1000) + 2000)
            QTest::qWait(10);
        return result.value_or(false);
    }

    // A short movie made by ffmpeg; empty when ffmpeg is missing.
    fs::path movie(const QString &name, double seconds = 2) {
        // The file lies in the fixture's temporary folder and goes with it, so a path from here
        // must not be used after the test.
        const QString path = dir.filePath(name);
        QProcess p;
        // A moving test pattern of 160 × 90 at 25 frames a second. A program that cannot be
        // started, an error or more than 60 s gives an empty path, on which the callers skip.
        p.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                           QStringLiteral("testsrc2=size=160x90:rate=25:duration=%1").arg(seconds),
                           "-pix_fmt", "yuv420p", path});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        return fs::path(path.toStdString());
    }

    VideoMode &mode() { return editor->videoMode(); }
    CanvasDocument &doc() { return editor->canvas()->document(); }
    VideoTrack &track() { return *mode().track(); }
    // The selection holds indices into the list, so the old one is dropped with the old list. A
    // test that needs a selection sets it after this call.
    void setList(std::vector<Annotation> list) {
        doc().setAnnotations(std::move(list));
        doc().setSelection({});
    }

    AnnotationEditor *editor = nullptr;
    std::vector<QString> toasts;
    std::vector<QString> asked;
    std::vector<std::string> calls;
    QString answer;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QTemporaryDir dir;
};

TEST_F(VideoModeEdit, TheCutSplitsTheSelectionOrRefusesAtTheMargin) {
    presentBlank();
    setList({clip(1, 5), bar(2, 6), bar(0, 1)});
    doc().setSelection({0, 1});
    track().seek(1.02); // exactly 0.02 s inside the first clip: refused for it, taken for none
    // The refused cut must leave this size unchanged. The second bar starts at 2 s and does not
    // hold the playhead either, so neither selected bar can be split.
    const std::size_t steps = doc().undoStack.size();
    mode().videoCut();
    EXPECT_EQ(doc().annotations().size(), 3u);
    EXPECT_EQ(toasts.back(), LE(QString::fromUtf8("この位置では分割できません")));
    EXPECT_EQ(doc().undoStack.size(), steps);

    track().seek(3);
    mode().videoCut();
    EXPECT_EQ(toasts.back(), LE(QString::fromUtf8("再生位置でカットしました")));
    // Each second part goes in right after its first: the list becomes 0, 0', 1, 1', 2. The parts
    // that start at 3 s are therefore at 1 and 3, and the first parts stay selected at 0 and 2.
    ASSERT_EQ(doc().annotations().size(), 5u);
    EXPECT_DOUBLE_EQ(doc().annotations()[1].animTIn, 3);
    EXPECT_DOUBLE_EQ(doc().annotations()[3].animTIn, 3);
    EXPECT_EQ(doc().selection(), (std::set<std::int64_t>{0, 2}));
    EXPECT_EQ(doc().undoStack.size(), steps + 1);
}

TEST_F(VideoModeEdit, AltMarksAStartAndTheNextCutRemovesTheRangeAsOneUndoStep) {
    presentBlank();
    doc().recordUndo(); // an earlier edit: the cut must not be undone together with it
    track().seek(2);
    modifiers = Qt::AltModifier;
    mode().videoCut();
    EXPECT_EQ(mode().baseCutStart(), 2.0);
    EXPECT_EQ(mode().timelineView()->baseCutStart, 2.0) << "the timeline draws the mark";
    track().seek(5);
    modifiers = Qt::NoModifier; // the second press needs no Alt
    // Taken after the mark was set, so that the step counted below is the removal's alone.
    const std::size_t steps = doc().undoStack.size();
    mode().videoCut();
    ASSERT_EQ(track().timeline.removedRanges.size(), 1u);
    EXPECT_DOUBLE_EQ(track().timeline.removedRanges[0].first, 2);
    EXPECT_DOUBLE_EQ(track().timeline.removedRanges[0].second, 5);
    EXPECT_FALSE(mode().baseCutStart());
    EXPECT_FALSE(mode().timelineView()->baseCutStart);
    EXPECT_EQ(toasts.back(), LE(QString::fromUtf8("動画の区間を削除しました")));
    EXPECT_EQ(doc().undoStack.size(), steps + 1);
    // The size returns to `steps`, which means that the earlier edit is still on the stack and can
    // be undone by itself.
    ASSERT_TRUE(doc().undo());
    EXPECT_TRUE(track().timeline.removedRanges.empty()) << "one undo takes back the removal alone";
    EXPECT_EQ(doc().undoStack.size(), steps);

    // A blank base is never split.
    mode().videoCut();
    EXPECT_EQ(toasts.back(), LE(QString::fromUtf8("空白キャンバスは分割できません")));
}

TEST_F(VideoModeEdit, MarqueeGroupMoveRowHeightsAndLinkedAudioFollowTheBar) {
    presentBlank();
    setList({bar(1, 3), bar(2, -1), bar(4, 5)});
    AudioClip a, b;
    a.start = 1, a.duration = 2;
    b.start = 9.5, b.duration = 2;
    mode().state().audioClips = {a, b};

    // Index 7 has no annotation and is dropped from the selection.
    mode().applyMarqueeSelection({0, 1, 7}, {1}, false);
    EXPECT_EQ(doc().selection(), (std::set<std::int64_t>{0, 1}));
    EXPECT_EQ(mode().state().selectedAudio, 1);
    // With true the marquee toggles instead of replacing: {0, 1} with {1, 2} gives {0, 2}, and
    // audio {1} with {0, 1} gives {0}. The single selected clip follows to the one that remains.
    mode().applyMarqueeSelection({1, 2}, {0, 1}, true);
    EXPECT_EQ(doc().selection(), (std::set<std::int64_t>{0, 2}));
    EXPECT_EQ(mode().state().selectedAudioSet, (std::set<std::int64_t>{0}));
    EXPECT_EQ(mode().state().selectedAudio, 0);

    mode().state().selectedAudioSet = {0, 1};
    const std::size_t steps = doc().undoStack.size();
    // Each item is held back by its own limit. The bar is 2 s long and stops at 10 - 2 = 8; the
    // audio clip goes from 9.5 to 10 and may run past the video's end.
    mode().groupMoveSelection(20);
    EXPECT_DOUBLE_EQ(doc().annotations()[0].animTIn, 8) << "the bar ends at the video's end";
    EXPECT_DOUBLE_EQ(mode().state().audioClips[1].start, 10) << "only a clip's start is bounded";
    EXPECT_DOUBLE_EQ(doc().annotations()[1].animTIn, 2) << "not selected";
    EXPECT_EQ(doc().undoStack.size(), steps) << "the drag recorded its step at its start";

    // An annotation's height is held to 16 … 132 in these calls: 500 becomes 132 and 2 becomes 16.
    mode().setRowHeight(false, 0, 500);
    EXPECT_EQ(doc().annotations()[0].timelineRowH, 132);
    // Here -1001 reaches annotation 1's clip audio row, while 0 in the call below reaches audio
    // clip 0: the sign tells the two kinds of row apart.
    mode().setRowHeight(true, -1001, 2);
    EXPECT_EQ(doc().annotations()[1].clipAudioRowH, 16);
    mode().setRowHeight(true, 0, 300);
    EXPECT_EQ(mode().state().audioClips[0].rowH, 300) << "an audio row keeps what it is given";

    // Linked audio follows the base's in point, unless Alt is held.
    mode().state().baseLinkGroup = 3;
    mode().state().audioClips[0].linkGroup = 3;
    mode().state().audioClips[0].start = 4;
    // The linked clip moves from 4 to 4 - 1.5 = 2.5. The other clip has no link to the base and
    // stays at 10.
    mode().propagateBaseTrim(1.5);
    EXPECT_DOUBLE_EQ(mode().state().audioClips[0].start, 2.5);
    EXPECT_DOUBLE_EQ(mode().state().audioClips[1].start, 10);
    modifiers = Qt::AltModifier;
    mode().propagateBaseTrim(1.5);
    EXPECT_DOUBLE_EQ(mode().state().audioClips[0].start, 2.5);
}

TEST_F(VideoModeEdit, TheCutHookReportsItsRefusalsInWords) {
    presentBlank();
    setList({bar(1, 4), bar(2, -1), bar(0, 1)});
    EXPECT_EQ(mode().debugVideoCut(3, std::vector<std::int64_t>{9}).value("error", ""),
              "bad index 9 (annotation count 3)");
    // Without indices the hook falls back on the selection, which setList has just cleared.
    EXPECT_EQ(mode().debugVideoCut(3, std::nullopt).value("error", ""),
              "nothing to cut — pass index/indices (annotation(s) to split at t), or select a "
              "clip first");
    // The first bar would need t above 1 + 0.02, and the second starts at 2. The open end of -1 is
    // written as "end".
    EXPECT_EQ(mode().debugVideoCut(1.01, std::vector<std::int64_t>{0, 1}).value("error", ""),
              "t=1.010 is not strictly inside the display window of the target(s) (need "
              "animTIn+0.02 < t < animTOut-0.02): 0: 1.000..4.000, 1: 2.000..end");
    const auto r = mode().debugVideoCut(3, std::vector<std::int64_t>{0, 2});
    EXPECT_TRUE(r.value("ok", false));
    // Bar 0 is split and its second part takes index 1. Bar 2 ends at 1 s and is skipped; it is
    // reported under the index it was given, although the insertion has moved it to 3.
    EXPECT_EQ(r.value("count", 0), 1);
    EXPECT_EQ(r["cut"][0].value("newIndex", -1), 1);
    EXPECT_EQ(r["skipped"], nlohmann::json::array({2}));
}

TEST_F(VideoModeEdit, TransitionsAreSetRemovedAndFollowTheirRanges) {
    presentBlank();
    EXPECT_EQ(mode().debugSetTransition(0, VideoTransitionType::fade, 1).value("error", ""),
              "no cut boundaries — make a cut first");
    // Two separate removed ranges make two cut boundaries, 0 and 1, so that 2 and -1 are the
    // nearest indices outside them.
    mode().removeBaseRange(1, 2);
    mode().removeBaseRange(4, 5);
    for (int bad : {2, -1}) {
        const auto r = mode().debugSetTransition(bad, VideoTransitionType::fade, 1);
        EXPECT_EQ(r.value("error", ""), "clip out of range");
        EXPECT_EQ(r.value("boundaries", 0), 2);
    }
    // The type may also be given by its name. A duration of 0 is raised to 0.05.
    auto r = mode().debugSetTransition(1, QStringLiteral("dissolve"), 0);
    EXPECT_TRUE(r.value("ok", false));
    EXPECT_EQ(r.value("type", ""), "dissolve");
    EXPECT_DOUBLE_EQ(r.value("duration", 0.0), 0.05);
    mode().debugSetTransition(0, VideoTransitionType::zoom, 1);
    // The list keeps the order of setting and not that of the boundaries: the dissolve on 1 comes
    // first, the zoom on 0 second. The checks below rely on this.
    ASSERT_EQ(mode().state().transitions.size(), 2u);

    // 1.5 … 2.5 overlaps 1 … 2, so that range grows to 1 … 2.5 and the other stays 4 … 5.
    mode().removeBaseRange(1.5, 2.5); // merges with range 0: same count, nothing moves
    EXPECT_EQ(mode().state().transitions[0].boundary, 1);
    EXPECT_EQ(mode().state().transitions[1].boundary, 0);
    // 2 … 4.5 touches both 1 … 2.5 and 4 … 5 and leaves the single range 1 … 5, which has one
    // boundary, 0.
    mode().removeBaseRange(2, 4.5); // joins both ranges: both transitions move onto it
    ASSERT_EQ(track().timeline.removedRanges.size(), 1u);
    ASSERT_EQ(mode().state().transitions.size(), 2u);
    EXPECT_EQ(mode().state().transitions[0].boundary, 0);
    EXPECT_EQ(mode().state().transitions[1].boundary, 0);

    // Both transitions sit on boundary 0 by now, so removing there empties the list.
    r = mode().debugSetTransition(0, VideoTransitionType::none, 1);
    EXPECT_EQ(r.value("transitions", -1), 0) << "none removes and adds nothing";
}

TEST_F(VideoModeEdit, EveryMenuRowReachesItsOperation) {
    presentBlank();
    Annotation keyed = bar(0, 4, {1, 2});
    setList({bar(1, 5), keyed, bar(5, 7)});
    mode().state().audioClips = {AudioClip{}, AudioClip{}};
    // A reference to the document's own list, so the sizes and times below are read after each
    // command without fetching it again.
    auto &list = doc().annotations();

    // The menu's split first moves the playhead to the clicked time, then cuts: 1 … 5 becomes 1 …
    // 3 and 3 … 5, with the first part selected.
    mode().handleTimelineMenu(Cmd::split, {Kind::ann, 0}, 3);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_DOUBLE_EQ(track().currentTime, 3);
    EXPECT_EQ(doc().selection(), (std::set<std::int64_t>{0}));

    mode().handleTimelineMenu(Cmd::duplicate, {Kind::ann, 0}, 0);
    EXPECT_EQ(list.size(), 5u);
    mode().handleTimelineMenu(Cmd::remove, {Kind::ann, 4}, 0);
    EXPECT_EQ(list.size(), 4u) << "one selected: deleted here, one step";
    // The deleted part was 2 s long, so the one that started at 3 now starts at 1.
    mode().handleTimelineMenu(Cmd::rippleDelete, {Kind::ann, 0}, 0); // 1 … 3 closes
    ASSERT_EQ(list.size(), 3u);
    EXPECT_DOUBLE_EQ(list[0].animTIn, 1) << "the second part moved into the gap";
    const std::size_t steps = doc().undoStack.size();
    mode().handleTimelineMenu(Cmd::clearKeyframes, {Kind::ann, 1}, 0);
    EXPECT_TRUE(list[1].animKeys.empty());
    EXPECT_EQ(doc().undoStack.size(), steps + 1);
    mode().handleTimelineMenu(Cmd::clearKeyframes, {Kind::ann, 9}, 0);
    mode().handleTimelineMenu(Cmd::remove, {Kind::ann, 9}, 0);
    EXPECT_EQ(list.size(), 3u) << "an invalid index does nothing";
    EXPECT_EQ(doc().undoStack.size(), steps + 1);

    // With several annotations selected, removing goes to the whole selection whichever row was
    // clicked, the audio row included. Once the selection is empty, the same audio row removes its
    // own clip.
    doc().setSelection({0, 1});
    mode().handleTimelineMenu(Cmd::remove, {Kind::ann, 0}, 0);
    mode().handleTimelineMenu(Cmd::remove, {Kind::audio, 1}, 0);
    doc().setSelection({});
    mode().handleTimelineMenu(Cmd::remove, {Kind::audio, 1}, 0);
    mode().handleTimelineMenu(Cmd::duplicate, {Kind::audio, 0}, 0);
    mode().handleTimelineMenu(Cmd::rippleDelete, {Kind::audio, 0}, 0);
    mode().handleTimelineMenu(Cmd::linkAudio, {Kind::audio, 0}, 0);
    mode().handleTimelineMenu(Cmd::unlinkAudio, {Kind::audio, 1}, 0);
    mode().handleTimelineMenu(Cmd::copy, {Kind::audio, 0}, 0); // not a row of the audio menu
    mode().handleTimelineMenu(Cmd::split, {Kind::empty, -1}, 0);
    // Nine commands were given since the selection was set, and seven calls are expected: copy on
    // audio and split on the empty area leave no trace.
    EXPECT_EQ(calls, (std::vector<std::string>{"deleteTimelineSelection", "deleteTimelineSelection",
                                               "deleteAudio 1", "duplicateAudio 0", "rippleAudio 0",
                                               "link 0 on", "link 1 off"}));

    mode().handleTimelineMenu(Cmd::split, {Kind::base, -1}, 4);
    EXPECT_DOUBLE_EQ(track().currentTime, 4);
    EXPECT_EQ(toasts.back(), LE(QString::fromUtf8("空白キャンバスは分割できません")))
        << "the base row's split is the cut command";
}

TEST_F(VideoModeEdit, RangeRemovalRipplesEverythingAndRemapsTheAudioSelection) {
    presentBlank();
    track().timeline.baseHidden = true;
    track().timeline.tailExtension = 10;
    setList({clip(2, 5)});
    using Gaps = std::vector<std::pair<double, double>>;
    // The hidden base fills nothing, so the time before and after the clip counts as gaps, the
    // last one up to 10 s.
    EXPECT_EQ(mode().timelineGaps(), (Gaps{{0, 2}, {5, 10}}));

    AudioClip a, b, c;
    a.start = 1, a.duration = 5;
    b.start = 2.5, b.duration = 1;
    c.start = 6, c.duration = 1;
    // b is removed, c moves up to index 0, a splits into 1 and 2.
    mode().state().audioClips = {b, c, a};
    mode().state().selectedAudioSet = {0, 1};
    mode().state().selectedAudio = 1;
    mode().state().soloedClips = {1, 2};
    const std::size_t steps = doc().undoStack.size();
    // Clip a covers 1 … 6 and is cut in two around the hole, b lies wholly inside 2 … 4, and c
    // moves from 6 to 4.
    EXPECT_TRUE(mode().debugRemoveClipRange(2, 4));
    EXPECT_EQ(doc().undoStack.size(), steps + 1);
    ASSERT_EQ(mode().state().audioClips.size(), 3u);
    EXPECT_DOUBLE_EQ(mode().state().audioClips[0].start, 4);
    // Before the removal 0 and 1 meant b and c. With b gone, c alone stays selected, at its new
    // index 0.
    EXPECT_EQ(mode().state().selectedAudioSet, (std::set<std::int64_t>{0}));
    EXPECT_EQ(mode().state().selectedAudio, 0);
    // The soloed clips were c and a. They are now at 0 and 1; the second part of a, at 2, does not
    // take over the solo.
    EXPECT_EQ(mode().state().soloedClips, (std::set<std::int64_t>{0, 1}));
    // The timeline loses the 2 s removed, and the annotation 2 … 5 keeps the 1 s that lay behind
    // the range.
    EXPECT_DOUBLE_EQ(track().timeline.tailExtension, 8);
    EXPECT_DOUBLE_EQ(doc().annotations()[0].animTIn, 2);
    EXPECT_DOUBLE_EQ(doc().annotations()[0].animTOut, 3);
    // A range of 0.005 s is too short and is refused.
    EXPECT_FALSE(mode().debugRemoveClipRange(3, 3.005));
}

TEST_F(VideoModeEdit, DroppingAMovieOnAClipInsertsItAndAsksWhenSomethingLiesBehind) {
    const fs::path m = movie("drop.mp4", 1);
    if (m.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    presentBlank();
    const QString path = QString::fromStdString(m.string());
    // Sets up the same scene for each drop: clips at 0 and 2 s, a bar at 4 s and a sound at 2 s.
    // `answer` is left alone, so each case sets its own.
    const auto reset = [&] {
        setList({clip(0, 2), clip(2, 4), bar(4, 6)});
        AudioClip s;
        s.start = 2;
        s.duration = 1;
        mode().state().audioClips = {s};
        asked.clear();
    };

    reset();
    // The pair is the target's index and whether the drop is before it. Index 2 is the bar.
    mode().handleTimelineFileDrop(path, std::pair(2, false)); // target not a clip: generic drop
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(doc().annotations().size(), 4u);

    reset();
    answer = LE(QString::fromUtf8("後ろにずらす"));
    mode().handleTimelineFileDrop(path, std::pair(1, true)); // before the clip at 2 s
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], LE(QString::fromUtf8("後ろのクリップをずらしますか？")));
    auto &list = doc().annotations();
    ASSERT_EQ(list.size(), 4u);
    // The movie's real length may differ a little from the 1 s asked for, so the shift is measured
    // on the inserted clip, which is last in the list.
    const double d = list[3].animTOut - list[3].animTIn;
    EXPECT_NEAR(list[3].animTIn, 2, 1e-9);
    EXPECT_GT(d, 0.5);
    EXPECT_NEAR(list[1].animTIn, 2 + d, 1e-9) << "starting exactly at the point, it moves";
    EXPECT_NEAR(list[2].animTIn, 4 + d, 1e-9);
    EXPECT_DOUBLE_EQ(list[0].animTIn, 0);
    // The audio that starts at the insertion point moves by the same amount as the clips.
    EXPECT_NEAR(mode().state().audioClips[0].start, 2 + d, 1e-9);
    ASSERT_TRUE(doc().undo());
    EXPECT_EQ(list.size(), 3u) << "the insertion is one undo step";

    reset();
    answer = LE(QString::fromUtf8("ずらさない"));
    mode().handleTimelineFileDrop(path, std::pair(1, true));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_DOUBLE_EQ(list[1].animTIn, 2) << "laid over what is there";

    reset();
    answer = LE(QString::fromUtf8("キャンセル"));
    // Counted after reset(), so that a cancelled drop is compared with the list and the undo stack
    // as it found them.
    const std::size_t steps = doc().undoStack.size();
    mode().handleTimelineFileDrop(path, std::pair(1, true));
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(doc().undoStack.size(), steps);

    reset();
    setList({clip(0, 2), clip(2, 4)});
    mode().state().audioClips.clear();
    // The last clip ends at 4 s and nothing lies behind it, so the movie is placed there without a
    // question.
    mode().handleTimelineFileDrop(path, std::pair(1, false)); // after the last clip
    EXPECT_TRUE(asked.empty());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_DOUBLE_EQ(list[2].animTIn, 4);
}

// A movie opens as one clip over its hidden base: the clip's still is the movie's first frame,
// kept decoded for the canvas (its first drawing decodes nothing), and its sound as the movie
// has it.
TEST_F(VideoModeEdit, AMovieOpensAsAClipWithItsFirstFrameAndItsSound) {
    // The second movie is opened in the same editor as the first, so the single annotation
    // expected below also shows that the first movie's clip is gone.
    for (const bool sound : {true, false}) {
        const QString path = dir.filePath(sound ? "sound.mp4" : "silent.mp4");
        QStringList args{"-loglevel",
                         "error",
                         "-y",
                         "-f",
                         "lavfi",
                         "-i",
                         "testsrc2=size=160x90:rate=25:duration=2"};
        // The tone is a second input; -shortest ends the file with the shorter of the two streams.
        if (sound)
            args << "-f"
                 << "lavfi"
                 << "-i"
                 << "sine=f=440:d=2"
                 << "-c:a"
                 << "aac"
                 << "-shortest";
        args << "-pix_fmt"
             << "yuv420p" << path;
        QProcess p;
        p.start("ffmpeg", args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            GTEST_SKIP() << "ffmpeg is missing";
        editor->enterVideoMode(fs::path(path.toStdString()), true);
        ASSERT_TRUE(ready());
        ASSERT_TRUE(track().timeline.baseHidden);
        ASSERT_EQ(doc().annotations().size(), 1u) << "sound " << sound;
        const Annotation &clip = doc().annotations()[0];
        EXPECT_EQ(clip.clipAudioOn, sound);
        ASSERT_TRUE(clip.imagePNG);
        const std::optional<QImage> first = track().frameAccurate(0);
        ASSERT_TRUE(first);
        // Both pictures are brought to one format, because a PNG may decode to another than the
        // track's frame and the comparison is meant for the pixels.
        EXPECT_EQ(QImage::fromData(*clip.imagePNG).convertToFormat(QImage::Format_RGB32),
                  first->convertToFormat(QImage::Format_RGB32))
            << "sound " << sound;
        AnnoImageCache &pictures = editor->canvas()->objectPictures();
        EXPECT_TRUE(pictures.contains(*clip.imagePNG)) << "sound " << sound;
        // repaint() draws before it returns, so the count read next includes this drawing.
        editor->canvas()->repaint();
        EXPECT_EQ(pictures.decodes(), 0u) << "sound " << sound;
    }
}

TEST_F(VideoModeEdit, TheBaseSplitsOnlyFarEnoughInsideItsTrim) {
    const fs::path m = movie("base.mp4", 2);
    if (m.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    editor->enterVideoMode(m, true);
    ASSERT_TRUE(ready());
    settle();
    // Show the movie as the base itself (it opens as a clip over a hidden base).
    setList({});
    TrackTimeline &tt = track().timeline;
    tt.baseHidden = false;
    tt.trimIn = 0;
    tt.trimOut = 2;
    // At 1.95 the second part would be 0.05 s long and is refused; at 1.94 it is 0.06 s and is
    // accepted.
    track().seek(1.95);
    EXPECT_FALSE(mode().splitBaseVideoAtPlayhead());
    EXPECT_EQ(toasts.back(), LE(QString::fromUtf8("この位置では分割できません")));
    track().seek(1.94);
    // 1.94 lies between two frames at 25 a second. The check makes sure that the seek kept the
    // exact time, on which the values below depend.
    ASSERT_NEAR(track().currentTime, 1.94, 1e-9);
    const std::size_t steps = doc().undoStack.size();
    ASSERT_TRUE(mode().splitBaseVideoAtPlayhead());
    EXPECT_EQ(doc().undoStack.size(), steps + 1);
    ASSERT_EQ(doc().annotations().size(), 1u);
    // The part behind the cut becomes a clip of its own, reading 1.94 … 2 from the source, while
    // the base now ends at 1.94.
    const Annotation &second = doc().annotations()[0];
    EXPECT_NEAR(second.animTOut - second.animTIn, 0.06, 1e-9);
    EXPECT_DOUBLE_EQ(second.videoSrcIn, 1.94);
    EXPECT_DOUBLE_EQ(second.videoSrcOut, 2);
    EXPECT_DOUBLE_EQ(tt.trimOut, 1.94);

    // The refusals come in order: hidden before reversed.
    track().seek(1);
    // The playhead is at 1 s, well inside the trim, so the refusals below come from the track's
    // state and not from the margin.
    track().reversed = true;
    EXPECT_FALSE(mode().splitBaseVideoAtPlayhead());
    EXPECT_EQ(toasts.back(), LE(QString::fromUtf8("逆再生中は分割できません")));
    tt.baseHidden = true;
    EXPECT_FALSE(mode().splitBaseVideoAtPlayhead());
    EXPECT_EQ(toasts.back(), LE(QString::fromUtf8("クリップを選択してカットしてください")));
    EXPECT_EQ(doc().undoStack.size(), steps + 1);
}

// A movie split and then a range removed with ripple: every part keeps a filmstrip in the
// timeline (each part's source range has its own), and the canvas shows the picture of the time
// the playhead is at once the removal settles.
TEST_F(VideoModeEdit, SplitPartsKeepTheirFilmstripsAfterARippledRemoval) {
    const fs::path m = movie("parts.mp4", 6);
    if (m.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    editor->enterVideoMode(m, true);
    ASSERT_TRUE(ready());
    settle();
    ASSERT_TRUE(track().timeline.baseHidden) << "the movie opens as a clip";
    VideoTimelineView *tl = mode().videoBar()->timeline;
    // The indices of the movie clips, looked up at each call, because a split or a removal changes
    // both their number and their places.
    const auto clips = [&] {
        std::vector<std::size_t> out;
        const auto &list = doc().annotations();
        for (std::size_t k = 0; k < list.size(); ++k)
            if (!list[k].videoObjectPath.isEmpty())
                out.push_back(k);
        return out;
    };
    // The strips are kept by annotation index. A list without clips answers false, so that an
    // empty timeline cannot pass.
    const auto stripsShown = [&] {
        for (std::size_t k : clips()) {
            const auto it = tl->clipThumbs.find(int(k));
            if (it == tl->clipThumbs.end() || it->second.empty())
                return false;
        }
        return !clips().empty();
    };
    ASSERT_EVENTUALLY(stripsShown(), 10000);
    // Split at 2 s, then 3 … 4 s removed with ripple.
    doc().setSelection({std::int64_t(clips().front())});
    mode().debugVideoSeek(2);
    mode().videoCut();
    ASSERT_EQ(clips().size(), 2u);
    ASSERT_EVENTUALLY(stripsShown(), 10000) << "after the split";
    // The canvas at 2 s shows the source's frame 50 (25 fps), not its first.
    const auto sourceFrame = [&](int n) {
        const QString png = dir.filePath(QStringLiteral("f%1.png").arg(n));
        QProcess p;
        // The filter lets frame n alone through; its comma is escaped because a bare one would end
        // the filter. If ffmpeg fails, the image is null and differs in size from the picture
        // shown.
        p.start("ffmpeg",
                {"-loglevel", "error", "-y", "-i", QString::fromStdString(m.string()), "-vf",
                 QStringLiteral("select=eq(n\\,%1)").arg(n), "-frames:v", "1", png});
        p.waitForFinished(60000);
        return QImage(png).convertToFormat(QImage::Format_RGB32);
    };
    // The mean over the pixels of the summed red, green and blue differences: 0 for equal
    // pictures, 765 at most. Different sizes give 1e9, so such a picture does not count as near.
    const auto distance = [](const QImage &a, const QImage &b) {
        if (a.size() != b.size())
            return 1e9;
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                       std::abs(qBlue(p) - qBlue(q));
            }
        return sum / (a.width() * a.height());
    };
    const QImage at2 = sourceFrame(50), at0 = sourceFrame(0);
    mode().debugVideoSeek(2);
    // Asks for the object frames again after the seek; they are then polled below, as they may
    // arrive later.
    mode().debugRefreshVideoObjectFrames();
    const auto shownAt2 = [&] {
        const auto &frames = editor->canvas()->viewState().videoObjectFrames;
        const auto it = frames.find(std::int64_t(clips().back()));
        if (it == frames.end())
            return false;
        const QImage shown = it->second.convertToFormat(QImage::Format_RGB32);
        // Nearer to frame 50 than to frame 0 is enough: an exact match would fail on small
        // differences between the two ways of decoding.
        return distance(shown, at2) < distance(shown, at0);
    };
    ASSERT_EVENTUALLY(shownAt2(), 5000) << "the canvas after a seek to 2 s";
    // 3 … 4 s inside the second part, then 1.5 … 2.5 s across the cut.
    for (const auto &[from, to] : {std::pair{3.0, 4.0}, std::pair{1.5, 2.5}}) {
        SCOPED_TRACE(from);
        const double before = track().timeline.timelineDuration();
        mode().debugVideoSeek(from);
        mode().videoRemoveRange();
        mode().debugVideoSeek(to);
        mode().videoRemoveRange();
        ASSERT_NEAR(track().timeline.timelineDuration(), before - (to - from), 0.05);
        ASSERT_EVENTUALLY(stripsShown(), 10000) << "after the removal";
        // Gives a late refresh the time to take the strips away again, which the wait above alone
        // would miss.
        QTest::qWait(300);
        EXPECT_TRUE(stripsShown()) << "and they stay";
    }
}

// False when the tool is missing, fails or takes longer than 10 s.
bool xRun(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

// The real keyboard and pointer: Ctrl+B cuts the selected clip; the cut button with Alt held
// marks a start, and a second press after the playhead moved removes the range.
TEST_F(VideoModeEdit, CtrlBAndTheAltCutOnTheRealServer) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs the X server";
    presentBlank();
    mode().timelineEditHooks().keyboardModifiers = nullptr; // the keyboard as it is
    QWidget *window = editor->window();
    window->activateWindow();
    window->raise();
    // Keys sent through the server go to the active window, so the shortcut would be lost before
    // this holds.
    ASSERT_EVENTUALLY(window->isActiveWindow(), 5000);
    editor->canvas()->setFocus();
    setList({clip(1, 5)});
    doc().setSelection({0});
    track().seek(3);
    ASSERT_TRUE(xRun({"key", "--clearmodifiers", "ctrl+b"}));
    ASSERT_EVENTUALLY(doc().annotations().size() == 2u, 5000);
    EXPECT_DOUBLE_EQ(doc().annotations()[1].animTIn, 3);

    // Without a selection the cut acts on the base, which is where the Alt mark belongs.
    doc().setSelection({});
    QWidget *cut = mode().videoBar()->cutButton;
    ASSERT_TRUE(cut && cut->isVisible());
    const QPoint at = cut->mapToGlobal(cut->rect().center());
    track().seek(2);
    // The tool works in screen coordinates, and --sync returns only after the pointer has moved,
    // so the click cannot come too early.
    ASSERT_TRUE(xRun({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}));
    // Alt stays down until the click has been handled, as a hand holds it.
    ASSERT_TRUE(xRun({"keydown", "alt"}));
    ASSERT_TRUE(xRun({"click", "1"}));
    // The result is kept and asserted after the key is released: failing here would leave Alt
    // pressed on the server for whatever runs next.
    const bool marked =
        test::eventuallyTrue([&] { return mode().baseCutStart().has_value(); }, 5000);
    ASSERT_TRUE(xRun({"keyup", "alt"}));
    ASSERT_TRUE(marked) << (toasts.empty() ? std::string("no toast") : toasts.back().toStdString());
    EXPECT_DOUBLE_EQ(*mode().baseCutStart(), 2);
    track().seek(6);
    // The pointer still rests on the button, so a plain click is enough for the second press.
    ASSERT_TRUE(xRun({"click", "1"}));
    ASSERT_EVENTUALLY(track().timeline.removedRanges.size() == 1u, 5000);
    EXPECT_DOUBLE_EQ(track().timeline.removedRanges[0].first, 2);
    EXPECT_DOUBLE_EQ(track().timeline.removedRanges[0].second, 6);
    const QString shot = (test::lookGrabFolderOrScratch(QStringLiteral("VideoModeEdit"))) +
                         QStringLiteral("/video-mode-alt-cut.png");
    window->grab().save(shot);
}

// A bar moved or trimmed away from the playhead leaves the canvas unpainted, and the timeline
// paints that bar's row alone; a trim that uncovers or hides the playhead repaints the canvas.
TEST_F(VideoModeEdit, ABarEditRepaintsItsRowAloneAndTheCanvasOnlyWhereThePlayheadSeesIt) {
    presentBlank();
    // Bar i covers i · 0.5 to i · 0.5 + 2: bar 0 starts at the playhead, bar 1 half a second
    // later, and bar 11 covers 5.5 … 7.5.
    std::vector<Annotation> list;
    for (int i = 0; i < 12; ++i)
        list.push_back(bar(i * 0.5, i * 0.5 + 2));
    setList(list);
    settle();
    VideoTimelineView *tl = mode().timelineView();
    ASSERT_TRUE(tl);
    ASSERT_EQ(tl->rows().front().annIndex, 11) << "the top layer's row comes first";
    const auto row = tl->rowRect(0);
    const QRectF vis = tl->visibleRect();
    // A row outside the visible part would not be painted, and the checks below would say nothing
    // about it.
    ASSERT_TRUE(vis.intersects(QRectF(0, row.y, tl->width(), row.h))) << "the row is in view";

    PaintRecorder canvasPaints(editor->canvas()), timelinePaints(tl);
    // True moves the end of the bar. The map gives its times at the start of the drag, and the
    // shift is added to those: 7.5 + 0.5 = 8.
    tl->onTrimSelected(true, 0.5, {{11, {5.5, 7.5}}});
    settle();
    EXPECT_DOUBLE_EQ(doc().annotations()[11].animTOut, 8);
    EXPECT_TRUE(canvasPaints.painted.isEmpty()) << "at 0 s the canvas shows bar 0 alone";
    ASSERT_FALSE(timelinePaints.painted.isEmpty());
    const QRect band = timelinePaints.painted.boundingRect();
    // The row with its knobs (above its top) and its selection glow (below its bottom).
    EXPECT_GE(band.top(), int(row.y) - 8);
    EXPECT_LE(band.bottom(), int(std::ceil(row.y + row.h)) + 8) << "no other row was painted";

    // False moves the start, from 0 to 0.5, which takes bar 0 off the playhead at 0 s.
    tl->onTrimSelected(false, 0.5, {{0, {0, 2}}});
    settle();
    EXPECT_DOUBLE_EQ(doc().annotations()[0].animTIn, 0.5);
    EXPECT_FALSE(canvasPaints.painted.isEmpty()) << "bar 0 left the playhead";
}

// Bars trimmed row by row and then a rippled removal: the timeline shows what a whole repaint
// shows, and its rows are those a new bar builds from scratch. One undo step and one
// synchronisation for the removal; the undo brings every bar, clip and row back.
TEST_F(VideoModeEdit, AfterARippledRemovalTheRowsAreThoseOfAWholeRebuildAndOneUndoRestoresAll) {
    presentBlank();
    std::vector<Annotation> list;
    // A mix of rows: one bar in three is longer and has a keyframe, one in four fades in, so that
    // different drawings are compared.
    for (int i = 0; i < 40; ++i) {
        Annotation a =
            i % 3 ? bar(i * 0.2, i * 0.2 + 2) : bar(i * 0.2, i * 0.2 + 2.5, {i * 0.2 + 1});
        a.animFadeIn = i % 4 == 0 ? 0.3 : 0;
        list.push_back(a);
    }
    setList(list);
    for (int i = 0; i < 6; ++i) {
        AudioClip c;
        c.path = QStringLiteral("/nonexistent/lane%1.wav").arg(i);
        c.start = i * 1.5;
        c.duration = 2;
        // The third lane shares group 4 with bar 30, set below, so a linked pair goes through the
        // removal too.
        c.linkGroup = i == 2 ? 4 : 0;
        mode().state().audioClips.push_back(c);
    }
    doc().replaceAnnotation(30, [&] {
        Annotation a = doc().annotations()[30];
        a.linkGroup = 4;
        return a;
    }());
    settle();
    VideoTimelineView *tl = mode().timelineView();
    ASSERT_TRUE(tl);
    for (int step = 1; step <= 3; ++step) {
        // Each step counts from the same original times, so the shifts do not add up: bar 39
        // starts at 7.9, 8.0 and finally 8.1.
        tl->onTrimSelected(false, 0.1 * step, {{39, {7.8, 9.8}}, {37, {7.4, 9.4}}});
        // Each step is painted before the next; without this the three could merge into a single
        // paint.
        settle();
    }
    mode().applyMarqueeSelection({38}, {}, false); // the selection's ring and glow
    settle();
    tl->onSetFadeSelected(true, 0.6);
    tl->onMoveKeyframe(39, 0, 9.2);
    tl->onMoveInterval(36, 7.0, 9.5);
    settle();
    const QRect vis = tl->visibleRect().toAlignedRect();
    // The pixels left by the partial paints are read first. The forced repaint then draws the
    // whole view, and a difference would be a spot that one of the edits failed to redraw.
    const QImage rowByRow = shownOnScreen(tl, vis);
    ASSERT_FALSE(rowByRow.isNull()) << "the window's pixels can be read";
    tl->repaint();
    EXPECT_EQ(shownOnScreen(tl, vis), rowByRow) << "the trims' row-by-row paints";

    // Copies of the whole state, taken before the removal and compared after the undo.
    const std::vector<Annotation> before = doc().annotations();
    const std::vector<AudioClip> clipsBefore = mode().state().audioClips;
    const auto rowsBefore = tl->rows();
    const auto audioRowsBefore = tl->audioRows();
    const std::size_t steps = doc().undoStack.size();
    const int syncs = mode().timelineSyncCount();
    EXPECT_GT(mode().debugRemoveRangeRippling(3, 3.7), 0);
    settle();
    EXPECT_EQ(mode().timelineSyncCount(), syncs + 1);
    EXPECT_EQ(doc().undoStack.size(), steps + 1);
    const QImage rippled = shownOnScreen(tl, vis);
    tl->repaint();
    EXPECT_EQ(shownOnScreen(tl, vis), rippled);

    const auto rows = tl->rows();
    const auto audioRows = tl->audioRows();
    const auto headers = mode().videoBar()->headerColumn->rows();
    EXPECT_NE(rows, rowsBefore);
    // The view behind `tl` belongs to the old bar, so from here on the test asks for the timeline
    // again.
    mode().buildVideoBar(); // a new view: every row built and painted from nothing
    settle();
    VideoTimelineView *fresh = mode().timelineView();
    ASSERT_TRUE(fresh);
    // Rows updated step by step must equal rows built at once from the same document.
    EXPECT_EQ(fresh->rows(), rows);
    EXPECT_EQ(fresh->audioRows(), audioRows);
    EXPECT_EQ(mode().videoBar()->headerColumn->rows(), headers);

    ASSERT_TRUE(doc().undo());
    settle();
    EXPECT_EQ(doc().annotations(), before);
    // The audio clips live in the mode's state and not in the document's list, yet the same undo
    // step has to bring them back.
    EXPECT_EQ(mode().state().audioClips, clipsBefore);
    EXPECT_TRUE(track().timeline.removedRanges.empty());
    EXPECT_EQ(mode().timelineView()->rows(), rowsBefore);
    EXPECT_EQ(mode().timelineView()->audioRows(), audioRowsBefore);
}

} // namespace
} // namespace pictavo::test
