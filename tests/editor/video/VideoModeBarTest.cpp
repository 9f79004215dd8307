/*
 * Drives the video bar inside a real editor window and checks what it shows. The fixture opens a
 * blank 10 s video of 320 × 180, waits until it is ready, and collects the toasts. The tests then
 * act on VideoMode, its timeline view or its track, call settle() so that queued synchronisation
 * and painting can happen, and read back counters, rows, labels or geometry. Event filters count
 * paints where the point is that nothing is redrawn. State is written straight into the mode and
 * the document, so a test that needs the views to follow asks for a synchronisation itself.
 */
#include "../EditorTestSupport.h"
#include "../window/EditorWindowFixture.h"
#include "ControlRowCheck.h"

#include "editor/video/VideoBar.h"
#include "editor/video/VideoMode.h"
#include "kit/hosting/FillView.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/TrackHeaderColumn.h"
#include "video/timeline/VideoMinimapView.h"
#include "video/timeline/VideoTimelineView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <nlohmann/json.hpp>

namespace pictavo::test {
namespace {

// An editor showing a blank video, with its video bar.
class VideoModeBar : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        editor = AnnotationEditor::makeBlankBaseEditor();
        ASSERT_TRUE(editor);
        editor->window()->show();
        mode().hooks().showToast = [this](const QString &text, double seconds) {
            toasts.push_back({text, seconds});
        };
        mode().presentBlankVideo(QSizeF(320, 180), 10, Color::rgba(0, 0, 1, 1));
        // Empty means no answer yet, which differs from an answer of false. The loop runs 2 s
        // longer than the 10 s given to awaitVideoReady, so an answer that comes at its limit is
        // still seen; no answer at all counts as a failure.
        std::optional<bool> answer;
        mode().awaitVideoReady(10, [&](bool r) { answer = r; });
        QElapsedTimer clock;
        clock.start();
        while (!answer && clock.elapsed() < 12000)
            QTest::qWait(10);
        ASSERT_TRUE(answer.value_or(false));
        settle();
        ASSERT_TRUE(mode().videoBar());
    }

    VideoMode &mode() { return editor->videoMode(); }
    CanvasView &canvas() { return *editor->canvas(); }

    // Replaces the document's list rather than adding to it. The arrows start at x = 10, 11, 12 …
    // so that no two are equal. The views are not told: the caller synchronises.
    void addAnnotations(int n) {
        std::vector<Annotation> list;
        for (int i = 0; i < n; ++i)
            list.push_back(arrowAt({10.0 + i, 10}, {50, 50}));
        canvas().document().setAnnotations(std::move(list));
    }

    AnnotationEditor *editor = nullptr;
    // The text and the seconds of each toast, in the order they were shown.
    std::vector<std::pair<QString, double>> toasts;
};

TEST_F(VideoModeBar, ABurstOfRequestsSynchronisesOnceAndADirectCallerTakesTheQueuedOne) {
    // Opening the video may have synchronised already, so the counts are compared with this one
    // and not with zero.
    const int before = mode().timelineSyncCount();
    mode().syncVideoTimeline();
    mode().syncVideoTimeline();
    mode().syncVideoTimeline();
    settle();
    EXPECT_EQ(mode().timelineSyncCount(), before + 1);

    mode().syncVideoTimeline();
    // Reading the rows carries out the pending synchronisation itself: the count is at before + 2
    // ahead of settle(), and the block still queued must not raise it to before + 3.
    const auto rows = mode().debugTimelineRows(); // synchronises at once
    EXPECT_TRUE(rows.value("ok", false));
    EXPECT_EQ(mode().timelineSyncCount(), before + 2);
    settle();
    EXPECT_EQ(mode().timelineSyncCount(), before + 2) << "the queued block found nothing to do";
}

TEST_F(VideoModeBar, TheSynchronisationFillsTheViewsFromTheCanvas) {
    addAnnotations(3);
    mode().syncVideoTimeline();
    settle();
    VideoTimelineView *tl = mode().timelineView();
    ASSERT_TRUE(tl);
    EXPECT_EQ(tl->rows().size(), 3u) << "a blank base has no row";
    EXPECT_EQ(mode().videoBar()->headerColumn->rows().size(), 3u);
    EXPECT_EQ(mode().videoBar()->trackCountLabel->text(), QStringLiteral("3"));
    EXPECT_EQ(mode().videoBar()->dimensionsLabel->text(), QStringLiteral("320 × 180"));
}

// Counts the paints a widget receives, and those of the whole widget.
class PaintCounter : public QObject {
public:
    // The filter neither owns the widget nor is owned by it. Qt drops the filter when the counter
    // is destroyed at the end of the test.
    explicit PaintCounter(QWidget *w) : w_(w) { w->installEventFilter(this); }
    int paints = 0;
    int wholePaints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            // The event's rectangle bounds what is to be redrawn, so a partial update counts in
            // paints but not in wholePaints.
            if (static_cast<QPaintEvent *>(e)->rect() == w_->rect())
                ++wholePaints;
        }
        // False lets the event go on to the widget, which paints as usual while it is counted.
        return false;
    }

private:
    QWidget *w_;
};

TEST_F(VideoModeBar, FramesOfTheSameLengthLeaveTheMinimapUnpaintedButItsPlayhead) {
    VideoMinimapView *minimap = mode().videoBar()->minimap;
    ASSERT_TRUE(minimap && minimap->isVisible());
    // Lets the paints left over from opening the window happen before the counter is installed.
    settle();
    PaintCounter counter(minimap);
    // The times go forwards and backwards, so the playhead's strip is redrawn in both directions.
    for (const double t : {1.0, 4.5, 2.25, 8.0}) {
        mode().track()->seek(t);
        settle();
    }
    EXPECT_EQ(counter.wholePaints, 0) << "only the playhead's strip is drawn again";
    EXPECT_DOUBLE_EQ(minimap->duration(), 10);
    // A new length is drawn.
    mode().track()->timeline.trimOut = 6;
    mode().track()->timeline.duration = 6;
    mode().track()->seek(3);
    settle();
    EXPECT_DOUBLE_EQ(minimap->duration(), mode().track()->timeline.durationSafe());
    EXPECT_GE(counter.wholePaints, 1);
}

TEST_F(VideoModeBar, TheHeaderIsRepaintedOnlyWhenWhatItShowsChanged) {
    addAnnotations(3);
    // The rows are built before the counter exists; otherwise their first painting would be
    // counted below.
    mode().syncVideoTimelineNow();
    settle();
    TrackHeaderColumn *header = mode().videoBar()->headerColumn;
    ASSERT_TRUE(header && header->isVisible());
    PaintCounter counter(header);

    // A synchronisation that changes nothing the header shows (a seek, a playhead move).
    for (int i = 0; i < 3; ++i) {
        mode().syncVideoTimelineNow();
        settle();
    }
    EXPECT_EQ(counter.paints, 0);

    // A renamed row and a row more are drawn.
    std::vector<Annotation> list = canvas().document().annotations();
    // This is a copy: the document sees the new name only through setAnnotations.
    list[1].trackName = QStringLiteral("renamed");
    canvas().document().setAnnotations(list);
    mode().syncVideoTimelineNow();
    settle();
    EXPECT_GE(counter.paints, 1);
    EXPECT_EQ(header->rows()[1].label, QStringLiteral("renamed"));
    // A rename may take more than one paint, so the added row is checked against the count reached
    // here.
    const int afterRename = counter.paints;
    list.push_back(arrowAt({5, 5}, {60, 60}));
    canvas().document().setAnnotations(list);
    mode().syncVideoTimelineNow();
    settle();
    EXPECT_GT(counter.paints, afterRename);
    EXPECT_EQ(header->rows().size(), 4u);
}

TEST_F(VideoModeBar, TheAudioCallbacksHoldTheirValuesToTheirRanges) {
    AudioClip clip;
    clip.path = QStringLiteral("/m/song.wav");
    clip.duration = 4;
    mode().state().audioClips = {clip};
    VideoTimelineView *tl = mode().timelineView();
    // A reference into the vector: it stays good because the callbacks change the clip in place.
    // Adding or removing clips in this test could leave it dangling.
    const AudioClip &c = mode().state().audioClips[0];
    // The volume is held to 0 … 2: 3.5 becomes 2 and -1 becomes 0. A start or a fade below zero
    // becomes 0, while the fade-out of 0.5 passes unchanged.
    tl->onSetAudioVolume(0, 3.5);
    EXPECT_EQ(c.volume, 2);
    tl->onSetAudioVolume(0, -1);
    EXPECT_EQ(c.volume, 0);
    tl->onSetAudioVolume(5, 1); // no such clip
    tl->onMoveAudio(0, -2);
    EXPECT_EQ(c.start, 0);
    tl->onSetAudioFade(0, -1, 0.5);
    EXPECT_EQ(c.fadeIn, 0);
    EXPECT_EQ(c.fadeOut, 0.5);

    const auto solos = mode().state().soloedClips;
    // The set keeps bare indices, so 3 is taken although there is a single clip. Toggling twice
    // must give back the set saved above.
    mode().toggleSolo(3);
    EXPECT_TRUE(mode().state().soloedClips.count(3));
    mode().toggleSolo(3);
    EXPECT_EQ(mode().state().soloedClips, solos);
}

TEST_F(VideoModeBar, MutingTheBaseSilencesItAndUnmutingCapsTheLevelAtOne) {
    VideoTrack *track = mode().track();
    // A level above one makes the cap visible: unmuted, 1.8 comes out of soundLevelAt as 1.
    track->volume.baseVolume = 1.8;
    const bool before = track->baseMuted;
    // Index -1 stands for the base. The expected levels are worked out from baseMuted, so the test
    // holds whichever state the track starts in.
    mode().toggleMute(-1);
    EXPECT_NE(track->baseMuted, before);
    EXPECT_EQ(track->soundLevelAt(0), track->baseMuted ? 0 : 1);
    mode().toggleMute(-1);
    EXPECT_EQ(track->baseMuted, before);
    EXPECT_EQ(track->soundLevelAt(0), track->baseMuted ? 0 : 1);
}

TEST_F(VideoModeBar, ReorderingMapsTheRowToALayerHeldToTheList) {
    // The cases fit 6 - toRow held to 0 … 5: row 0 gives 6, held to 5; row 3 gives 3; row 6 gives
    // 0; row 9 gives -3, held to 0.
    const std::pair<int, std::int64_t> cases[] = {{0, 5}, {6, 0}, {9, 0}, {3, 3}};
    for (const auto &[toRow, z] : cases)
        EXPECT_EQ(VideoMode::layerForRow(toRow, 5), z) << toRow;
}

TEST_F(VideoModeBar, OnlyAnAudioClipCanBeLinkedOrUnlinked) {
    AudioClip loose, linked, other;
    // One clip shares the base's group 4 and one has a group of its own, 9. Sharing the base's
    // group is what makes a clip unlinkable; the clip in group 9 can still be linked.
    linked.linkGroup = 4;
    other.linkGroup = 9;
    mode().state().audioClips = {loose, linked, other};
    mode().state().baseLinkGroup = 4;
    using T = TimelineClickTarget;
    // The answer is the pair (can be linked, can be unlinked). Audio index 7 lies past the three
    // clips and gets neither.
    const std::pair<T, std::pair<bool, bool>> cases[] = {
        {{T::Kind::base, -1}, {false, false}},  {{T::Kind::ann, 0}, {false, false}},
        {{T::Kind::empty, -1}, {false, false}}, {{T::Kind::audio, 7}, {false, false}},
        {{T::Kind::audio, 0}, {true, false}},   {{T::Kind::audio, 1}, {false, true}},
        {{T::Kind::audio, 2}, {true, false}},
    };
    for (const auto &[target, answer] : cases)
        EXPECT_EQ(mode().timelineView()->canLinkAudio(target), answer)
            << int(target.kind) << " " << target.index;
}

TEST_F(VideoModeBar, RemovingATransitionSaysSoForTwoSeconds) {
    mode().timelineView()->onSetTransition(0, int(VideoTransitionType::none), 0.5);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].first, LE(QString::fromUtf8("トランジションを解除しました")));
    EXPECT_EQ(toasts[0].second, 2);
}

TEST_F(VideoModeBar, TheBarHeightHookStoresAtLeast180AndLeavingRemovesTheBar) {
    mode().debugSetBarHeight(100);
    EXPECT_EQ(mode().preferredVideoBarHeight(), 180);
    // Builds a second bar while the first exists. The count below stays at three only if the old
    // bar and its strip are gone.
    mode().buildVideoBar();
    // Counts the direct children alone. No event loop runs before the checks, so a view merely
    // queued for deletion would still be counted.
    const auto fills = [&] {
        int n = 0;
        for (QObject *o : editor->centerContainer()->children())
            n += dynamic_cast<FillView *>(o) != nullptr;
        return n;
    };
    EXPECT_EQ(fills(), 3) << "the image bar, one video bar and one zoom strip";
    editor->exitVideoMode();
    EXPECT_FALSE(mode().videoBar());
    EXPECT_EQ(fills(), 1);
}

TEST_F(VideoModeBar, FrameStepsPauseAndMoveAThirtiethOfASecond) {
    VideoTrack *track = mode().track();
    track->seek(1);
    // From 1 s one step forward gives 1 + 1/30; two steps back from there give 1 - 1/30.
    mode().videoBar()->nextFrameButton->click();
    EXPECT_NEAR(track->currentTime, 1 + 1.0 / 30, 1e-9);
    mode().videoBar()->previousFrameButton->click();
    mode().videoBar()->previousFrameButton->click();
    EXPECT_NEAR(track->currentTime, 1 - 1.0 / 30, 1e-9);
    EXPECT_FALSE(track->isPlaying());
}

// The window in video mode with rows and lanes; with PICTAVO_GRAB_DIR set it is saved there.
TEST_F(VideoModeBar, TheWindowShowsTheBarUnderTheZoomStrip) {
    addAnnotations(4);
    AudioClip clip;
    clip.path = QStringLiteral("/m/song.wav");
    clip.start = 1;
    clip.duration = 4;
    mode().state().audioClips = {clip};
    mode().syncVideoTimeline();
    settle(100);
    VideoBar *bar = mode().videoBar();
    EXPECT_TRUE(bar->bar->isVisible());
    EXPECT_TRUE(bar->zoomStrip->isVisible());
    // QRect::bottom() is the last row inside the rectangle, so one more is the first row below the
    // strip. The bar has to start there, with neither gap nor overlap.
    EXPECT_EQ(bar->zoomStrip->geometry().bottom() + 1, bar->bar->geometry().top());
    EXPECT_EQ(bar->bar->height(),
              int(VideoBar::fittedHeight(editor->centerContainer()->height(), 300)));
    // The grab is taken whether or not a folder is set, so each run renders the whole window.
    const QImage image = editor->window()->grab().toImage();
    EXPECT_FALSE(image.isNull());
    if (const QByteArray dir = qgetenv("PICTAVO_GRAB_DIR"); !dir.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("videomode.png")));
}

// The editor from its smallest width up: both rows of the bar inside the window, nothing cut
// off; with PICTAVO_GRAB_DIR set each width is saved there to be looked at.
TEST_F(VideoModeBar, TheBarFitsTheWindowFromItsSmallestWidthUp) {
    addAnnotations(3);
    mode().syncVideoTimeline();
    for (int width : {880, 1100, 1600}) {
        editor->window()->resize(width, 760);
        settle(100);
        VideoBar *bar = mode().videoBar();
        // A window with a larger minimum would refuse 880, and the checks below would then measure
        // another width than the one they report.
        ASSERT_EQ(editor->window()->width(), width);
        const QRect window = editor->window()->rect();
        for (EditorVideoControlRow *row : {bar->editingRow.data(), bar->transportRow.data()}) {
            // The row's corner is brought into window coordinates first, because its own geometry
            // is relative to its parent.
            EXPECT_TRUE(
                window.contains(QRect(row->mapTo(editor->window(), QPoint(0, 0)), row->size())))
                << width;
            EXPECT_EQ(controlsOutside(row), "") << width;
            EXPECT_LE(row->document()->width(), row->width()) << width << ": no scrolling";
        }
        const QImage image = editor->window()->grab().toImage();
        EXPECT_FALSE(image.isNull());
        if (const QByteArray dir = qgetenv("PICTAVO_GRAB_DIR"); !dir.isEmpty())
            image.save(QDir(QString::fromLocal8Bit(dir))
                           .filePath(QStringLiteral("videobar-%1.png").arg(width)));
    }
}

} // namespace
} // namespace pictavo::test
