/*
 * Drives an editor's video mode through its buttons, inspectors and debug hooks, and compares the
 * track, the document and the written files with the expected values. The fixture sends saved
 * files to a temporary folder and records toasts, but leaves opening a video to each test, so that
 * behaviour outside video mode can be tested too. Opening a blank video or a generated movie runs
 * the event loop until video mode reports ready; from then on the track exists and the canvas is
 * the video's own. Many tests count undo steps around an action, since an edit should add a single
 * step. Tests that need ffmpeg skip themselves when the movie cannot be made.
 */
#include "../EditorTestSupport.h"
#include "../window/EditorWindowFixture.h"

#include "document/library/ImageSaver.h"
#include "editor/framing/FramingInspector.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/video/VideoBar.h"
#include "editor/video/VideoMode.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "kit/curves/ToneCurveView.h"
#include "kit/inspector/IV2Seg.h"
#include "video/export/VideoCanvasExport.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/TLHoverButton.h"
#include "video/timeline/VideoTimelineView.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

namespace pictavo::test {
namespace {

namespace fs = std::filesystem;

// Sets just the trim, in seconds of the source; the other fields keep their defaults, so the clip
// plays forward.
VideoClip baseClip(double in, double out) {
    VideoClip c;
    c.trimIn = in;
    c.trimOut = out;
    return c;
}

// An editor showing a blank video (or a movie), with its bar; toasts recorded.
class VideoTransport : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        ASSERT_TRUE(saveFolder.isValid());
        // Snapshots without a given path are saved in this folder, so they stay out of the user's
        // own export directory. It is set before the editor is created.
        Settings::shared().setString(SettingsKeys::exportDirectory,
                                     saveFolder.path().toStdString());
        editor = AnnotationEditor::makeBlankBaseEditor();
        ASSERT_TRUE(editor);
        editor->window()->show();
        mode().hooks().showToast = [this](const QString &text, double) { toasts.push_back(text); };
    }

    // Runs the event loop in 10 ms waits until the answer comes, as the loading needs events to go
    // on. The 22 s limit lies beyond the 20 s given to awaitVideoReady, and no answer at all
    // counts as false.
    bool ready() {
        std::optional<bool> answer;
        mode().awaitVideoReady(20, [&](bool r) { answer = r; });
        QElapsedTimer clock;
        clock.start();
        while (!answer && clock.elapsed() < 22000)
            QTest::qWait(10);
        // Lets work queued by the opening finish, so tests start from a state that no longer
        // changes by itself.
        settle();
        return answer.value_or(false);
    }
    bool openBlank(double seconds = 10) {
        mode().presentBlankVideo(QSizeF(320, 180), seconds, Color::rgba(0, 0, 1, 1));
        return ready();
    }
    // A 2 s movie; false when ffmpeg is missing.
    bool openMovie() {
        const QString path = saveFolder.filePath("source.mp4");
        QProcess p;
        // The picture is generated by ffmpeg's own test source, so no sample file is needed: 2 s
        // at 30 frames a second, 60 frames of 160 x 90.
        p.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                           "testsrc2=size=160x90:rate=30:duration=2", "-pix_fmt", "yuv420p", path});
        // waitForFinished also returns false when the program could not be started, which is how a
        // missing ffmpeg shows.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return false;
        mode().enterVideoMode(path.toStdString(), true);
        return ready();
    }

    VideoMode &mode() { return editor->videoMode(); }
    // Dereferences the mode's current track, so it may be called only after a video has been
    // opened.
    VideoTrack &track() { return *mode().track(); }
    // Asks the editor anew at each call because entering or leaving video mode changes the canvas.
    // A reference to its document taken before openBlank() still means the screenshot's document.
    CanvasView &canvas() { return *editor->canvas(); }

    QTemporaryDir saveFolder;
    AnnotationEditor *editor = nullptr;
    std::vector<QString> toasts;
};

// Switches on by the button and off by the hook, so both ways must end in the same track state and
// the same look of the button.
TEST_F(VideoTransport, LoopTogglesTheTrackAndLightsTheButton) {
    ASSERT_TRUE(openBlank());
    TLHoverButton *loop = mode().videoBar()->loopButton;
    ASSERT_TRUE(loop);
    loop->click();
    EXPECT_TRUE(track().loop);
    EXPECT_TRUE(loop->isChecked());
    EXPECT_TRUE(loop->persistentBg().has_value());
    mode().debugToggleLoop();
    EXPECT_FALSE(track().loop);
    EXPECT_FALSE(loop->isChecked());
    EXPECT_FALSE(loop->persistentBg().has_value());
}

// Reads the checked items as a list, so two checked speeds fail as surely as none or a wrong one.
TEST_F(VideoTransport, TheSpeedMenuChecksOnlyTheCurrentSpeedAndItsItemsSetIt) {
    // Outside video mode the menu shows 1× on.
    mode().showVideoSpeedMenu();
    ASSERT_TRUE(mode().videoSpeedMenu());
    QStringList on;
    for (QAction *a : mode().videoSpeedMenu()->actions())
        if (a->isChecked())
            on << a->text();
    EXPECT_EQ(on, QStringList{QString::fromUtf8("1×")});

    ASSERT_TRUE(openBlank());
    mode().selectVideoSpeed(1.5);
    EXPECT_DOUBLE_EQ(track().playbackRate(), 1.5);
    EXPECT_EQ(mode().videoBar()->speedMenuButton->text(), QString::fromUtf8("1.5×"));
    EXPECT_EQ(mode().videoBar()->speedLabel->text(), QString::fromUtf8("1.5×"));
    mode().showVideoSpeedMenu();
    QMenu *menu = mode().videoSpeedMenu();
    ASSERT_TRUE(menu);
    // Guards the index 9 used below, the last of the ten items, which sets the speed to 5×.
    ASSERT_EQ(menu->actions().size(), 10);
    on.clear();
    for (QAction *a : menu->actions())
        if (a->isChecked())
            on << a->text();
    EXPECT_EQ(on, QStringList{QString::fromUtf8("1.5×")});
    menu->actions()[9]->trigger();
    EXPECT_DOUBLE_EQ(track().playbackRate(), 5);

    // The slider snaps what it is given.
    mode().videoBar()->speedSlider->setValue(124);
    // The slider counts hundredths, so 124 stands for 1.24×. The handler sets the rate to 1 and
    // writes 100 back, which keeps the knob in line with the speed really used.
    mode().videoSpeedChanged();
    EXPECT_DOUBLE_EQ(track().playbackRate(), 1);
    EXPECT_EQ(mode().videoBar()->speedSlider->value(), 100);
}

// The trim 1–8 lies inside the 10 s so that its ends differ from the ends of the video: reversed
// playback starts from 8, and going back to forward starts from 1.
TEST_F(VideoTransport, ReverseWhilePlayingPausesAtTheEndAndOffGoesToTheStart) {
    ASSERT_TRUE(openBlank());
    track().timeline.trimIn = 1;
    track().timeline.trimOut = 8;
    track().seek(3);
    mode().videoTogglePlay();
    ASSERT_TRUE(track().isPlaying());
    EXPECT_TRUE(mode().debugVideoReverse(true));
    EXPECT_FALSE(track().isPlaying());
    EXPECT_NEAR(track().currentTime, 8, 1e-9);
    // Moves away from the end first. If a second request for reverse did anything, the playhead
    // would jump back to 8 instead of staying at 5.
    track().seek(5);
    EXPECT_TRUE(mode().debugVideoReverse(true)) << "already reversed: nothing toggles";
    EXPECT_NEAR(track().currentTime, 5, 1e-9);
    // Without a value the hook toggles. It returns the new state, here false.
    EXPECT_FALSE(mode().debugVideoReverse(std::nullopt));
    EXPECT_NEAR(track().currentTime, 1, 1e-9);
    EXPECT_TRUE(mode().hasUnsavedEdits());
}

// A blank video has no footage to play backwards, so the list of clips must stay empty and the
// user gets a message.
TEST_F(VideoTransport, AppendingReversedToABlankVideoIsRefused) {
    ASSERT_TRUE(openBlank());
    mode().debugVideoAppendReversed();
    EXPECT_EQ(mode().debugVideoClipCount(), 0);
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), QString::fromUtf8("動画がありません"));
}

TEST_F(VideoTransport, AppendingReversedPlaysTheMovieForwardThenBack) {
    if (!openMovie())
        GTEST_SKIP() << "ffmpeg is missing";
    // Opening moves the movie's picture into a clip object over a hidden base: nothing to
    // reverse there.
    ASSERT_TRUE(track().timeline.baseHidden);
    mode().debugVideoAppendReversed();
    EXPECT_EQ(mode().debugVideoClipCount(), 0);
    EXPECT_EQ(toasts.back(), QString::fromUtf8("動画がありません"));
    // A base that plays itself (as an older project keeps it).
    canvas().document().setAnnotations({});
    // Undoes by hand what the opening did: the base is shown again, the tail is dropped and the
    // trim covers the whole movie, about 2 s.
    track().timeline.baseHidden = false;
    track().timeline.tailExtension = 0;
    track().timeline.trimOut = track().timeline.duration;
    ASSERT_NEAR(track().timeline.trimOut, 2, 0.1);
    // With no clips yet, the hook first makes the base a clip and then adds the reversed one,
    // which gives two clips from one call.
    mode().debugVideoAppendReversed();
    EXPECT_EQ(mode().debugVideoClipCount(), 2);
    ASSERT_EQ(track().timeline.clips.size(), 2u);
    EXPECT_TRUE(track().timeline.clips[1].reversed);
    // Forward and back give 2 + 2 = 4 s. The tolerance is two frames at 30 a second, since the
    // length of an encoded movie need not be exact.
    EXPECT_NEAR(mode().debugTimelineDuration(), 4, 2.0 / 30) << "the clip map was rebuilt";
    EXPECT_NEAR(mode().debugOutputDuration(), 2, 1e-6) << "the base's own length ignores clips";
    // With a list already there the base is not added again: three clips become four, and the
    // reversed one comes last.
    mode().setVideoClips({baseClip(0, 1), baseClip(1, 2), baseClip(0, 0.5)});
    mode().debugVideoAppendReversed();
    EXPECT_EQ(mode().debugVideoClipCount(), 4);
    EXPECT_TRUE(track().timeline.clips[3].reversed);
    mode().debugClearVideoClips();
    EXPECT_EQ(mode().debugVideoClipCount(), 0);
    // The map derived from the clips must be emptied together with the list, or the timeline would
    // keep the length of clips that are gone.
    EXPECT_TRUE(track().timeline.clipTimeline.empty());
}

// Each value passed lies outside its range on one side, so the result shows the limit: brightness
// -4 becomes -1, contrast 3 becomes 2, saturation -1 becomes 0 and temperature 7 becomes 1.
TEST_F(VideoTransport, ColourAndBaseSoundAreHeldToTheirRanges) {
    mode().debugSetVideoColor(0.5, 3, std::nullopt, std::nullopt, std::nullopt); // no video
    ASSERT_TRUE(openBlank());
    mode().debugSetVideoColor(-4, 3, -1, 7, std::vector<std::vector<double>>{{0, 0.1}, {1, 0.9}});
    EXPECT_DOUBLE_EQ(track().color.brightness, -1);
    EXPECT_DOUBLE_EQ(track().color.contrast, 2);
    EXPECT_DOUBLE_EQ(track().color.saturation, 0);
    EXPECT_DOUBLE_EQ(track().color.temperature, 1);
    EXPECT_EQ(track().color.curvePoints().size(), 2u);

    mode().debugSetBaseAudio(std::nullopt, 1.8);
    // The stored volume keeps the 1.8 while the level for the player is capped at 1, so the
    // setting itself is not lost.
    EXPECT_DOUBLE_EQ(track().volume.baseVolume, 1.8);
    EXPECT_DOUBLE_EQ(track().soundLevelAt(0), 1) << "the player never goes above 1";
    // Passing no volume leaves it as it was; the first argument alone silences the base.
    mode().debugSetBaseAudio(true, std::nullopt);
    EXPECT_DOUBLE_EQ(track().soundLevelAt(0), 0);
}

// The "リセット" button under a colour panel's curve.
QPushButton *resetUnder(AnnotationInspector &in, const char *curveName) {
    // Finds the button through the curve's parent because the button itself has no name to look up
    // here.
    auto *curve = in.rows().as<ToneCurveView>(curveName);
    if (!curve || !curve->parentWidget())
        return nullptr;
    const auto buttons = curve->parentWidget()->findChildren<QPushButton *>();
    // More than one button makes the choice unclear, so the result is null and the caller's
    // assertion stops the test before a wrong button is clicked.
    return buttons.size() == 1 ? buttons.front() : nullptr;
}

TEST_F(VideoTransport, TheAspectReshapesTheVideoCanvasInOneUndoStep) {
    ASSERT_TRUE(openBlank());
    FramingInspector &framing = *editor->framingInspector();
    auto &doc = canvas().document();
    // A copy of the size, not a reference, since the layout changes with each ratio and this one
    // is compared with later shapes.
    const QSizeF footage = doc.layout().canvas;
    ASSERT_NEAR(footage.width() / footage.height(), 16.0 / 9, 0.01);
    // A preset that counts as unmodified is put in place first, so that the flag turning true
    // below can be put down to the new ratio.
    editor->state().currentPresetName = QStringLiteral("Preset");
    editor->state().presetModified = false;
    const std::size_t steps = doc.undoStack.size();

    framing.setRatio(1);
    const QSizeF square = doc.layout().canvas;
    EXPECT_DOUBLE_EQ(square.width(), square.height());
    EXPECT_GE(square.width(), footage.width()) << "a ratio widens or heightens, never crops";
    EXPECT_EQ(doc.undoStack.size(), steps + 1);
    // The segments follow a ratio set by call. The square is at index 1, and index 3, picked
    // below, is 16:9.
    EXPECT_EQ(framing.rows().as<IV2Seg>("ratioSeg")->selectedSegment(), 1);
    EXPECT_TRUE(editor->document().userEditedFraming());
    EXPECT_TRUE(editor->state().presetModified);
    // The frame at the playhead comes out in the new shape.
    const auto shot = mode().videoSnapshot(saveFolder.filePath("square.png"));
    ASSERT_TRUE(shot);
    // Reads the saved file back, so the shape is checked in the written picture and not just in
    // the layout.
    const QImage picture(QString::fromStdString(shot->string()));
    EXPECT_EQ(picture.width(), picture.height());

    framing.setRatio(1); // unchanged: its step is dropped
    EXPECT_EQ(doc.undoStack.size(), steps + 1);
    // The segments and the setter are one: 16:9 is the footage's own shape here.
    framing.ratioPicked(3);
    EXPECT_NEAR(doc.framing.bgRatio, 16.0 / 9, 1e-12);
    EXPECT_EQ(doc.layout().canvas, footage);
    framing.setRatio(-2); // below 0: automatic
    EXPECT_EQ(doc.framing.bgRatio, 0);
    EXPECT_EQ(doc.layout().canvas, footage);
    // Takes back the last change alone: from automatic to the 16:9 picked before it, not to the
    // square.
    canvas().undo();
    EXPECT_NEAR(doc.framing.bgRatio, 16.0 / 9, 1e-12);
}

// Exports the same reshaped video in both formats. The footage is 16:9, about 1.78, and the canvas
// 9:16, about 0.56, so an export in the wrong shape is far outside the tolerance.
TEST_F(VideoTransport, AMovieAndAGifOfAReshapedVideoTakeTheCanvassShape) {
    if (!openMovie())
        GTEST_SKIP() << "ffmpeg is missing";
    // A project saved with its base visible: the footage itself is the base.
    track().timeline.baseHidden = false;
    editor->framingInspector()->setRatio(9.0 / 16); // the 160 x 90 footage on a tall canvas
    const QSizeF shape = canvas().document().layout().canvas;
    ASSERT_NEAR(shape.width() / shape.height(), 9.0 / 16, 0.01);
    for (const bool gif : {false, true}) {
        std::optional<VideoCanvasBake::Outcome> outcome;
        const auto done = [&](const VideoCanvasBake::Outcome &o) { outcome = o; };
        VideoBakeRequest request;
        request.fps = gif ? 12 : 30;
        if (gif)
            VideoCanvasExport::renderGIF(track(), canvas(), request, done);
        else
            VideoCanvasExport::render(track(), canvas(), request, done);
        QElapsedTimer clock;
        clock.start();
        // The export reports through the callback, so events must run while the test waits, for at
        // most 60 s per format.
        while (!outcome && clock.elapsed() < 60000)
            QTest::qWait(10);
        // Two things can go wrong here: no outcome within the time, or an outcome without a file.
        // The message says which format it was.
        ASSERT_TRUE(outcome && outcome->url) << (gif ? "gif" : "movie");
        const QString file = QString::fromStdString(outcome->url->string());
        // ffprobe is told to print the size as one word such as 90x160, and splitting at the x
        // must give two numbers.
        const QStringList size =
            run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                            "stream=width,height", "-of", "csv=s=x:p=0", file})
                .split('x');
        ASSERT_EQ(size.size(), 2) << file.toStdString();
        // Not the footage's 16:9 with the tall canvas squeezed into it.
        EXPECT_NEAR(size[0].toDouble() / size[1].toDouble(), 9.0 / 16, 0.02)
            << (gif ? "gif " : "movie ") << size.join('x').toStdString();
        QFile::remove(file);
    }
}

// The same sliders serve the screenshot and the movie. Each part of the test therefore checks the
// side that should change and the side that must not.
TEST_F(VideoTransport, TheColourSlidersGradeTheMovieAndShowTheColourOfWhatIsShown) {
    AnnotationInspector &in = *editor->inspector();
    auto *bright = in.rows().as<LabeledSlider>("colorBrightLS");
    auto *contrast = in.rows().as<LabeledSlider>("colorContrastLS");
    auto *curve = in.rows().as<ToneCurveView>("videoToneCurve");
    ASSERT_TRUE(bright && contrast && curve);
    // Keeps the screenshot's canvas, because canvas() returns another one after the video opens.
    CanvasView *still = &canvas();

    // The screenshot: the slider grades it.
    bright->core().onChange(20);
    EXPECT_DOUBLE_EQ(still->document().framing.imageColor.brightness, 0.2);

    // A video: the sliders show its colour and grade the movie, never the still set aside.
    ASSERT_TRUE(openBlank());
    EXPECT_DOUBLE_EQ(bright->value(), 0) << "the track's brightness, not the still's";
    bright->core().onChange(50);
    contrast->core().onChange(180);
    EXPECT_DOUBLE_EQ(track().color.brightness, 0.5);
    EXPECT_DOUBLE_EQ(track().color.contrast, 1.8);
    EXPECT_TRUE(canvas().document().framing.imageColor.isNeutral());
    EXPECT_DOUBLE_EQ(still->document().framing.imageColor.brightness, 0.2);

    // A colour set by command shows in the panel: the sliders and the base curve.
    const std::vector<std::vector<double>> points{{0, 0.1}, {1, 0.9}};
    // The values left out keep what they were. The contrast of 1.25 must show as 125 on the
    // slider.
    mode().debugSetVideoColor(std::nullopt, 1.25, std::nullopt, std::nullopt, points);
    EXPECT_DOUBLE_EQ(contrast->value(), 125);
    EXPECT_EQ(curve->points(), points);

    // Leaving: the panel shows the screenshot's colour again.
    mode().exitVideoMode();
    // The numbers come from the screenshot's own colour: the brightness of 0.2 set at the start,
    // an untouched contrast, and an empty curve drawn as the diagonal.
    EXPECT_DOUBLE_EQ(bright->value(), 20);
    EXPECT_DOUBLE_EQ(contrast->value(), 100);
    EXPECT_EQ(curve->points(), (std::vector<std::vector<double>>{{0, 0}, {1, 1}}));
}

// One curve editor and one reset button work on two targets, the screenshot's colour and the
// track's colour, depending on the mode.
TEST_F(VideoTransport, TheBaseCurveGradesTheMovieAndItsResetStraightensIt) {
    AnnotationInspector &in = *editor->inspector();
    auto *curve = in.rows().as<ToneCurveView>("videoToneCurve");
    QPushButton *reset = resetUnder(in, "videoToneCurve");
    ASSERT_TRUE(curve && reset);
    auto &doc = canvas().document();

    // Image mode: the screenshot's colour holds the curve; the reset is one step.
    curve->model().onChanged({{0, 0}, {0.5, 0.7}, {1, 1}});
    EXPECT_EQ(doc.framing.imageColor.curve.size(), 3u);
    // Counted after the curve was changed, so the difference below belongs to the reset alone.
    std::size_t steps = doc.undoStack.size();
    reset->click();
    EXPECT_TRUE(doc.framing.imageColor.curve.empty());
    EXPECT_EQ(doc.undoStack.size(), steps + 1);

    // Video mode: the movie's own curve, the editor kept in line.
    ASSERT_TRUE(openBlank());
    // The video has a document of its own with its own undo steps; doc above still means the
    // screenshot's.
    auto &videoDoc = canvas().document();
    curve->model().onChanged({{0, 0}, {0.5, 0.7}, {1, 1}});
    EXPECT_EQ(track().color.curvePoints().size(), 3u);
    EXPECT_TRUE(videoDoc.framing.imageColor.curve.empty()) << "the movie's curve, not the card's";
    // The two end points on the diagonal change no tone, so they are stored as an empty curve and
    // not as two points.
    curve->model().onChanged({{0, 0}, {1, 1}});
    EXPECT_TRUE(track().color.curvePoints().empty()) << "the diagonal is no curve";
    mode().debugSetVideoColor(std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                              std::vector<std::vector<double>>{{0, 0.2}, {1, 0.8}});
    EXPECT_EQ(curve->points(), (ToneCurveModel::Points{{0, 0.2}, {1, 0.8}}));

    // The edits above may already have marked the video as changed. Clearing the mark lets the
    // last check show that the reset marks it by itself.
    mode().markClean();
    steps = videoDoc.undoStack.size();
    reset->click();
    EXPECT_TRUE(track().color.curvePoints().empty());
    EXPECT_EQ(curve->points(), (ToneCurveModel::Points{{0, 0}, {1, 1}}));
    EXPECT_EQ(videoDoc.undoStack.size(), steps + 1);
    EXPECT_TRUE(mode().hasUnsavedEdits());
}

// Uses two clips with the same curve and one plain arrow, so that a reset which ignores the
// selection, or the kind of annotation, shows at once.
TEST_F(VideoTransport, TheClipCurveResetClearsSelectedClipsOnlyAndAlwaysRecordsAStep) {
    ASSERT_TRUE(openBlank());
    AnnotationInspector &in = *editor->inspector();
    auto *curve = in.rows().as<ToneCurveView>("clipToneCurve");
    QPushButton *reset = resetUnder(in, "clipToneCurve");
    ASSERT_TRUE(curve && reset);
    auto &doc = canvas().document();
    Annotation clip = arrowAt({10, 10}, {90, 60});
    // An arrow from the test helper becomes a video clip by its tool and its video path; the
    // position is kept from the arrow.
    clip.tool = Tool::object;
    clip.videoObjectPath = QStringLiteral("/tmp/clip.mov");
    clip.clipColorCurve = {{0, 0.1}, {1, 0.9}};
    Annotation other = clip; // not selected
    Annotation shape = arrowAt({20, 20}, {40, 40});
    doc.setAnnotations({clip, other, shape});
    // Taken from the document after setAnnotations, so the comparison below is not upset by
    // anything the document changes when it stores an annotation.
    const Annotation shapeBefore = doc.annotations()[2]; // as the canvas stored it

    // Nothing selected: a step all the same, nothing else.
    doc.setSelection({});
    std::size_t steps = doc.undoStack.size();
    reset->click();
    EXPECT_EQ(doc.undoStack.size(), steps + 1);
    EXPECT_EQ(doc.annotations()[0].clipColorCurve.size(), 2u);

    // Bends the editor's curve first; otherwise the check that the reset straightens it could pass
    // without the reset doing anything.
    curve->setPoints({{0, 0}, {0.3, 0.6}, {1, 1}});
    // Selects the first clip and the arrow. The second clip at index 1 keeps its two points as
    // proof that the selection counts.
    doc.setSelection({0, 2});
    steps = doc.undoStack.size();
    reset->click();
    EXPECT_EQ(doc.undoStack.size(), steps + 1);
    EXPECT_TRUE(doc.annotations()[0].clipColorCurve.empty());
    EXPECT_EQ(doc.annotations()[1].clipColorCurve.size(), 2u);
    EXPECT_TRUE(doc.annotations()[2] == shapeBefore) << "not a clip: left alone";
    EXPECT_EQ(curve->points(), (ToneCurveModel::Points{{0, 0}, {1, 1}}));
    canvas().undo();
    EXPECT_EQ(doc.annotations()[0].clipColorCurve.size(), 2u);
}

// The video ends at 4 s and the tail adds 2 s, so a playhead at 5 is past the footage but still on
// the timeline. The picture there holds the arrow alone.
TEST_F(VideoTransport, ASnapshotInTheTailIsTransparentUnderTheAnnotations) {
    ASSERT_TRUE(openBlank(4));
    canvas().document().setAnnotations({arrowAt({10, 10}, {100, 60})});
    track().timeline.tailExtension = 2;
    track().seek(5);
    ASSERT_GT(track().currentTime, track().timeline.trimOut);
    // The folder "sub" does not exist yet, so saving has to create it.
    const fs::path target = fs::path(saveFolder.path().toStdString()) / "sub/shot.png";
    const bool gapBefore = canvas().viewState().videoBaseGap;
    const auto saved = mode().videoSnapshot(QString::fromStdString(target.string()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, target);
    EXPECT_TRUE(mode().lastSnapshotHadTransparency());
    // ImageMagick reads the written file and answers whether it is fully opaque. The answer is put
    // in lower case because its capitals can differ between versions.
    EXPECT_EQ(run("identify", {"-format", "%[opaque]", QString::fromStdString(target.string())})
                  .toLower(),
              "false");
    EXPECT_EQ(canvas().viewState().videoBaseGap, gapBefore) << "the gap flag is put back";
    EXPECT_EQ(toasts.back(), QString::fromUtf8("スナップショットを保存しました"));

    // Inside the trim the blue base is under the arrow: opaque.
    track().seek(1);
    // The second snapshot must set the flag back to false, so the flag describes the last picture
    // and not any earlier one.
    ASSERT_TRUE(mode().videoSnapshot(saveFolder.filePath("inside.png")));
    EXPECT_FALSE(mode().lastSnapshotHadTransparency());
}

// The capture name changes with the clock, so the test compares names only when the name is the
// same before and after the two snapshots, and it tries up to three times.
TEST_F(VideoTransport, SnapshotsWithoutAPathTakeTheNextFreeCaptureName) {
    ASSERT_TRUE(openBlank());
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A fresh folder each time: an attempt cut short by the clock leaves
        // its snapshots behind, and they would push the next attempt's numbers on.
        QTemporaryDir attemptFolder;
        ASSERT_TRUE(attemptFolder.isValid());
        Settings::shared().setString(SettingsKeys::exportDirectory,
                                     attemptFolder.path().toStdString());
        const std::string name = ImageSaver::filename("png");
        const fs::path folder = ImageSaver::directory();
        ASSERT_EQ(folder, fs::path(attemptFolder.path().toStdString()));
        // Occupies the plain name. The temporary stream closes at the end of the statement, so the
        // file is there before the first snapshot looks for a free name.
        std::ofstream(folder / name) << "taken";
        const auto second = mode().videoSnapshot(std::nullopt);
        const auto third = mode().videoSnapshot(std::nullopt);
        if (ImageSaver::filename("png") != name)
            continue; // the clock moved on to another name meanwhile
        ASSERT_TRUE(second && third);
        const std::string stem = fs::path(name).stem().string();
        // With a capture name such as "A.png" taken, the next ones are "A 2.png" and "A 3.png":
        // counting starts at 2, and the number goes before the extension.
        EXPECT_EQ(second->filename().string(), stem + " 2.png");
        EXPECT_EQ(third->filename().string(), stem + " 3.png");
        return;
    }
    // A name that changed in all three attempts says nothing about the numbering, so the test is
    // skipped and not failed.
    GTEST_SKIP() << "the capture name kept changing";
}

TEST_F(VideoTransport, AScriptedSeekBringsThePlayheadIntoView) {
    ASSERT_TRUE(openBlank(60));
    VideoBar &bar = *mode().videoBar();
    // The zoom limit is brought up to date for the 60 s video before a zoom of 8 is asked for.
    bar.updateTimelineZoomMax();
    bar.setTimelineZoom(8);
    ASSERT_GT(bar.timeline->width(), bar.visibleWidth() * 4) << "the axis runs past the view";
    bar.scrollTimelineTo(0);
    const struct {
        double t;
        bool scrolls;
    } cases[] = {{55, true}, {54, false}, {1, true}};
    // The order of the cases matters, as each starts from the scroll position left by the one
    // before: 55 scrolls away from the start, 54 is then still in view, and 1 scrolls back.
    for (const auto &c : cases) {
        const double before = bar.visibleX();
        mode().debugVideoSeek(c.t);
        // The playhead's place on the timeline is its share of the axis times the full width, in
        // the same units as the visible part.
        const double x = c.t / bar.timeline->axisDuration() * bar.timeline->width();
        EXPECT_GE(x, bar.visibleX()) << c.t;
        EXPECT_LE(x, bar.visibleX() + bar.visibleWidth()) << c.t;
        EXPECT_EQ(bar.visibleX() != before, c.scrolls) << c.t << ": a playhead in view stays";
    }
}

// Scripts read these reports by key, so the number of keys and the placeholder values are checked
// both without and with a video.
TEST_F(VideoTransport, TheStateReportsAnswerWithTheirFixedKeys) {
    canvas().document().setAnnotations({arrowAt({10, 20}, {30, 60})});
    const nlohmann::json outside = mode().debugVideoState();
    EXPECT_EQ(outside.size(), 10u) << outside.dump();
    // The JSON library treats -1 and -1.0 as equal, so the comparison on the next line alone would
    // not notice a change of number type.
    EXPECT_TRUE(outside["trimIn"].is_number_integer());
    EXPECT_EQ(outside["trimIn"], -1);
    EXPECT_EQ(outside["trimOut"], -1);
    EXPECT_EQ(outside["timelineDuration"], -1);
    EXPECT_EQ(outside["tailExtension"], 0);
    EXPECT_EQ(outside["isMultiClip"], false);
    ASSERT_EQ(outside["anns"].size(), 1u);
    EXPECT_EQ(outside["anns"][0].size(), 10u);
    EXPECT_EQ(outside["anns"][0]["tool"], "arrow");
    // The centre of the arrow's two ends: (10 + 30) / 2 = 20 across and (20 + 60) / 2 = 40 down.
    EXPECT_DOUBLE_EQ(outside["anns"][0]["cx"].get<double>(), 20);
    EXPECT_DOUBLE_EQ(outside["anns"][0]["cy"].get<double>(), 40);
    EXPECT_EQ(mode().debugVideoInfo(),
              (nlohmann::json{{"ok", false}, {"error", "not video mode"}}));
    EXPECT_EQ(mode().debugOutputDuration(), -1);
    EXPECT_EQ(mode().debugTimelineDuration(), -1);
    EXPECT_EQ(mode().debugVideoClipTrim(99, 1, 2)["error"], "no video")
        << "no timeline comes before a bad index";

    const nlohmann::json probe = mode().debugToolbarProbe();
    EXPECT_EQ(probe.size(), 7u);
    // Without a bar there are no buttons to measure, yet the keys stay and hold empty objects, so
    // a reader need not test whether they exist.
    for (const char *key : {"play", "loop", "cut", "key"})
        EXPECT_EQ(probe[key], nlohmann::json::object()) << key;
    EXPECT_TRUE(probe["loopConstraints"].empty());
    EXPECT_EQ(probe["loopTAMIC"], false);

    ASSERT_TRUE(openBlank());
    canvas().document().setAnnotations({arrowAt({10, 20}, {30, 60})});
    const nlohmann::json info = mode().debugVideoInfo();
    EXPECT_EQ(info.size(), 15u) << info.dump();
    EXPECT_EQ(info["annotations"], 1);
    EXPECT_EQ(mode().debugVideoState().size(), 10u);
    // One annotation makes 0 the only valid index, so 1 is the first one past the end.
    EXPECT_EQ(mode().debugVideoClipTrim(1, 1, 2)["error"], "bad index");

    const nlohmann::json withBar = mode().debugToolbarProbe();
    EXPECT_EQ(withBar["loop"]["w"], 28.0);
    // Compared as whole strings, so the number format with one decimal is part of what is fixed
    // here.
    EXPECT_EQ(withBar["loopConstraints"],
              (nlohmann::json{"7=28.0 act=true prio=1000.0", "8=28.0 act=true prio=1000.0"}));
}

// Each hook reports the state after its edit, which lets the test read the trim and the undo depth
// from the answer.
TEST_F(VideoTransport, TrimHooksGoThroughTheTimelineAndRecordOneUndoStep) {
    ASSERT_TRUE(openBlank());
    const auto depth = canvas().document().undoStack.size();
    // Leaving out both ends changes no trim but still records a step, so the depth grows by one.
    const nlohmann::json same = mode().debugVideoTrim(std::nullopt, std::nullopt);
    EXPECT_EQ(same["undoDepth"], depth + 1);
    EXPECT_EQ(same.size(), 6u);
    const nlohmann::json cut = mode().debugVideoTrim(2, 6);
    EXPECT_DOUBLE_EQ(cut["trimIn"].get<double>(), 2);
    EXPECT_DOUBLE_EQ(cut["trimOut"].get<double>(), 6);
    // The output length follows the trim: 6 - 2 = 4 s.
    EXPECT_DOUBLE_EQ(mode().debugOutputDuration(), 4);

    canvas().document().setAnnotations({arrowAt({10, 20}, {30, 60})});
    const nlohmann::json clip = mode().debugVideoClipTrim(0, 1, 3);
    EXPECT_EQ(clip.size(), 9u) << clip.dump();
    EXPECT_TRUE(clip["ok"].get<bool>());
}

// Records the canvas's mouse events as image points.
class MouseLog : public QObject {
public:
    // Installs itself on the canvas at construction, so events are recorded from then on. Qt drops
    // the filter when the log is destroyed; the canvas must live at least as long as the log
    // because it is held by reference.
    explicit MouseLog(CanvasView &c) : canvas(c) { c.installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove ||
            e->type() == QEvent::MouseButtonRelease) {
            // The cast holds because the three event types let through above are delivered as
            // QMouseEvent.
            const auto *m = static_cast<QMouseEvent *>(e);
            // Converted when the event arrives, with the canvas's mapping at that moment, so the
            // points compare directly with the image points passed to the drag hooks.
            events.push_back({e->type(), canvas.imagePoint(m->position())});
        }
        // Returning false passes the event on, so the canvas still carries out the drag while it
        // is being recorded.
        return false;
    }
    CanvasView &canvas;
    std::vector<std::pair<QEvent::Type, QPointF>> events;
};

// A drag of (100, 40) in four moves advances by (25, 10) each time. The last move already reaches
// the end, and the release follows at the same point.
TEST_F(VideoTransport, ACanvasDragIsDeliveredAtTheQuarters) {
    ASSERT_TRUE(openBlank());
    MouseLog log(canvas());
    mode().debugCanvasDrag(0, 0, 100, 40);
    const std::vector<std::pair<QEvent::Type, QPointF>> expected{
        {QEvent::MouseButtonPress, {0, 0}}, {QEvent::MouseMove, {25, 10}},
        {QEvent::MouseMove, {50, 20}},      {QEvent::MouseMove, {75, 30}},
        {QEvent::MouseMove, {100, 40}},     {QEvent::MouseButtonRelease, {100, 40}}};
    // Stops the test when the counts differ, since the loop below uses one index for both lists.
    ASSERT_EQ(log.events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log.events[i].first, expected[i].first) << i;
        // The points go from image to widget coordinates and back, so they are compared with a
        // small tolerance.
        EXPECT_NEAR(log.events[i].second.x(), expected[i].second.x(), 1e-6) << i;
        EXPECT_NEAR(log.events[i].second.y(), expected[i].second.y(), 1e-6) << i;
    }
    log.events.clear();
    mode().debugDrag({5, 5}, {9, 9}, 0);
    // Zero steps must not divide the way by zero or lose the move: press, one move to (9, 9) and
    // release remain.
    ASSERT_EQ(log.events.size(), 3u) << "no steps: one move, at the end";
    EXPECT_NEAR(log.events[1].second.x(), 9, 1e-6);
}

} // namespace
} // namespace pictavo::test
