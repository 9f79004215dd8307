/*
 * Drives a whole editor window through its video mode: opening a movie or a blank video, turning
 * the base into a clip, saving, closing and leaving. Loading ends on a later turn of the event
 * loop, so a test enters the mode and then usually waits in ready() before it looks at the
 * timeline, canvas or state. Real movies are written by ffmpeg into the fixture's temporary
 * directory, and a test skips itself when its first one can't be made. The helpers act on whatever
 * `editor` points at, so a test that moves on to another window reassigns it first.
 */
#include "../../support/EventuallyTrue.h"
#include "../window/EditorWindowFixture.h"

#include "canvas/interaction/CanvasDrop.h"
#include "document/library/ImageSaver.h"
#include "editor/framing/FramingInspector.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/inspector/InspectorModeController.h"
#include "editor/video/TimelineThumbnails.h"
#include "editor/video/VideoMode.h"
#include "editor/window/EditorToolPills.h"
#include "kit/pills/HoverPill.h"
#include "video/model/VideoProjectStore.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/VideoTimelineView.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <fstream>
#include <nlohmann/json.hpp>

namespace pictavo::test {
namespace {

namespace fs = std::filesystem;

// Keeps the window under test, the toasts it raised and a directory that is deleted together with
// the fixture. What a test saves elsewhere, such as in the save folder, it has to remove itself.
class VideoModeEditor : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        editor = AnnotationEditor::makeBlankBaseEditor();
        ASSERT_TRUE(editor);
        // Records the toast texts in the order they come, so that a test can check both the
        // wording and that nothing was said. The number passed along is ignored.
        editor->videoMode().hooks().showToast = [this](const QString &text, double) {
            toasts.push_back(text);
        };
    }

    // Waits for the current load; the answer the waiter got.
    bool ready(double timeout = 20) {
        // The callback writes into this local, so the wait below runs two seconds longer than the
        // timeout given to the editor: with the default, 20000 + 2000 = 22000 ms. That way the
        // editor's own late "no" still finds the variable alive.
        std::optional<bool> answer;
        editor->awaitVideoReady(timeout, [&](bool r) { answer = r; });
        QElapsedTimer clock;
        clock.start();
        // qWait runs the event loop, which the loading needs to get on. An answer given at once,
        // inside awaitVideoReady, skips the loop.
        while (!answer && clock.elapsed() < qint64(timeout * 1000) + 2000)
            QTest::qWait(10);
        // No answer at all counts as false, the same as a load that failed.
        return answer.value_or(false);
    }

    // A short movie with a picture and a sound, made by ffmpeg; empty when ffmpeg is missing.
    fs::path movie(const QString &name, double seconds = 2) {
        const QString path = dir.filePath(name);
        QProcess p;
        // Both inputs are generated, so no sample file is needed: a 160x90 test picture at 25
        // frames a second (2 seconds are 50 frames) and a 440 Hz tone of equal length. -y
        // overwrites without asking, as a question would hang the process.
        p.start("ffmpeg",
                {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                 QStringLiteral("testsrc2=size=160x90:rate=25:duration=%1").arg(seconds), "-f",
                 "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
                 "-pix_fmt", "yuv420p", "-shortest", path});
        // waitForFinished is also false when the program could not be started, so a missing
        // ffmpeg, a run of over 60 seconds and an encoding error all end in the empty path.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        return fs::path(path.toStdString());
    }

    // Asks ffprobe for the bare number, without key or section name, so the text converts
    // directly. Text that is no number becomes 0, so a failed probe shows up as a wrong length in
    // the comparison.
    static double ffprobeSeconds(const fs::path &file) {
        return run("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                               QString::fromStdString(file.string())})
            .toDouble();
    }

    // windowTitle() returns Qt's "[*]" placeholder for the modified mark as it was set, so it is
    // taken out before titles are compared.
    QString title() const { return editor->window()->windowTitle().remove(QStringLiteral("[*]")); }

    // Not owned here. A test that closes the window for real sets this to null, because the object
    // is deleted.
    AnnotationEditor *editor = nullptr;
    std::vector<QString> toasts;
    QTemporaryDir dir;
};

TEST_F(VideoModeEditor, AMovieOpensAsOneClipOverAHiddenBaseAndLeavingBringsTheImageBack) {
    const fs::path clip = movie("clip.mp4");
    if (clip.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    // Kept to compare by identity: leaving video mode must bring back this very canvas, not an
    // equal new one.
    CanvasView *image = editor->canvas();
    editor->enterVideoMode(clip);
    EXPECT_TRUE(editor->isVideoMode());
    EXPECT_EQ(title(), LE(QString::fromUtf8("Pictavo — 動画編集")));
    // Checked before any event loop turn, so the swap of canvases has to happen inside
    // enterVideoMode itself.
    EXPECT_NE(editor->canvas(), image) << "a placeholder at once";
    EXPECT_EQ(editor->canvas()->document().annotations().size(), 0u);
    EXPECT_TRUE(editor->videoMode().loadingOverlay());
    ASSERT_TRUE(ready());

    const auto &list = editor->canvas()->document().annotations();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].videoObjectPath.toStdString(), clip.string());
    // A container's length may be off by a frame or so; at 25 frames a second 0.1 is two and a
    // half frames.
    EXPECT_NEAR(list[0].videoSrcOut, 2, 0.1);
    EXPECT_TRUE(list[0].clipAudioOn) << "the movie's sound goes with the clip";
    VideoTrack *track = editor->videoMode().track();
    EXPECT_TRUE(track->timeline.baseHidden);
    // The change from base to clip on load is not an edit: if it were recorded, the first undo
    // would take the movie off the canvas, and an untouched movie would ask to be saved on
    // closing.
    EXPECT_TRUE(editor->canvas()->document().undoStack.empty()) << "no undo step for it";
    EXPECT_FALSE(editor->hasUnsavedEdits());
    EXPECT_FALSE(editor->videoMode().loadingOverlay());
    settle(); // the timeline refresh of that turn
    EXPECT_NEAR(track->timeline.timelineDuration(), 2, 0.05) << "the clip is the whole output";

    editor->exitVideoMode();
    EXPECT_FALSE(editor->isVideoMode());
    EXPECT_EQ(editor->canvas(), image) << "the image canvas as it was";
    EXPECT_EQ(title(), QStringLiteral("Pictavo"));
    // isVisibleTo asks whether the pill would show if its window did, so the check doesn't depend
    // on the window being on screen.
    EXPECT_TRUE(editor->toolPills().pills().at(Tool::crop)->isVisibleTo(editor->window()));
}

// Loading turns a plain base into a clip, but one that is reversed or has ranges removed has to
// stay as the base. The load does this silently; only an explicit request gives a reason.
TEST_F(VideoModeEditor, ReversedCutOrChainedBasesStayVisibleWithoutAToast) {
    const fs::path clip = movie("kept.mp4");
    if (clip.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    VideoProject reversed;
    reversed.trimOut = 2;
    reversed.reversed = true;
    VideoProject cut;
    cut.trimOut = 2;
    // Takes the stretch from 0.5 to 1 out of the two seconds, which leaves two separate pieces of
    // the base.
    cut.removedRanges = {{0.5, 1}};
    for (const VideoProject &p : {reversed, cut}) {
        // The project is stored for the movie before it is opened, so the load finds these
        // settings. The second round replaces the first one's project.
        ASSERT_TRUE(VideoProjectStore::save(p, clip));
        editor->enterVideoMode(clip, true);
        ASSERT_TRUE(ready());
        EXPECT_FALSE(editor->videoMode().track()->timeline.baseHidden);
        EXPECT_TRUE(editor->canvas()->document().annotations().empty());
    }
    // Also the ground for the exact comparison at the end: the list is still empty, so the one
    // expected toast can only come from what follows.
    EXPECT_TRUE(toasts.empty());
    // Asked by the user, the reversed base says why it stays.
    ASSERT_TRUE(VideoProjectStore::save(reversed, clip));
    editor->enterVideoMode(clip, true);
    ASSERT_TRUE(ready());
    EXPECT_FALSE(editor->videoMode().convertBaseVideoToClip(true, false));
    EXPECT_EQ(toasts, std::vector<QString>{QString::fromUtf8("逆再生中は移動できません")});
}

TEST_F(VideoModeEditor, UndoingARecordedConversionBringsBackTheTrimsAndTheBase) {
    const fs::path clip = movie("undo.mp4");
    if (clip.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    // The trims differ from the full two seconds, so the test can tell restored values from a base
    // that merely fell back to its whole length.
    VideoProject visible;
    visible.trimIn = 0.5;
    visible.trimOut = 1.5;
    visible.reversed = true; // keeps the base on load
    ASSERT_TRUE(VideoProjectStore::save(visible, clip));
    editor->enterVideoMode(clip);
    ASSERT_TRUE(ready());
    VideoTrack *track = editor->videoMode().track();
    // The flag has done its work once the load is over. With it still set, the conversion below
    // would be refused, as the test above shows.
    track->reversed = false;
    ASSERT_TRUE(editor->videoMode().convertBaseVideoToClip(true, false));
    EXPECT_TRUE(track->timeline.baseHidden);
    EXPECT_EQ(editor->canvas()->document().annotations().size(), 1u);
    // Unlike the conversion during a load, this one is an edit of the user's.
    EXPECT_TRUE(editor->hasUnsavedEdits());
    // A single undo has to revert everything the conversion did: the clip goes, the base shows
    // again and the trims return to 0.5 and 1.5.
    editor->canvas()->document().undo();
    EXPECT_TRUE(editor->canvas()->document().annotations().empty());
    EXPECT_FALSE(track->timeline.baseHidden);
    EXPECT_DOUBLE_EQ(track->timeline.trimIn, 0.5);
    EXPECT_DOUBLE_EQ(track->timeline.trimOut, 1.5);
}

TEST_F(VideoModeEditor, ASecondLoadReleasesTheFirstsWaitersWithFalse) {
    const fs::path a = movie("a.mp4"), b = movie("b.mp4");
    if (a.empty() || b.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    CanvasView *image = editor->canvas();
    editor->enterVideoMode(a);
    std::optional<bool> first;
    // Registered while the first movie is still loading; no event loop runs between here and the
    // check, so the second enterVideoMode must answer it directly.
    editor->awaitVideoReady(20, [&](bool r) { first = r; });
    editor->enterVideoMode(b);
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(*first);
    ASSERT_TRUE(ready());
    EXPECT_EQ(editor->videoMode().track()->url, b);
    EXPECT_EQ(editor->canvas()->document().annotations().at(0).videoObjectPath.toStdString(),
              b.string());
    editor->exitVideoMode();
    // The second entry starts from a video canvas. Remembering that one as the way back would
    // leave the user on a canvas of the first movie.
    EXPECT_EQ(editor->canvas(), image) << "the first image canvas, not the first video's";
}

// The master volume and link group live in the editor's state, which outlives a single movie, so a
// movie that has no project must put them back to their defaults.
TEST_F(VideoModeEditor, AMovieWithoutAProjectDoesNotMixAtTheLastOnesGain) {
    const fs::path a = movie("loud.mp4"), b = movie("plain.mp4");
    if (a.empty() || b.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    VideoProject loud;
    loud.trimOut = 2;
    // Volume 0.3 and group 4 are chosen to differ from the defaults 1 and 0, so that a leftover
    // value can't pass unnoticed. The reversal keeps the base from becoming a clip on load.
    loud.masterVolume = 0.3;
    loud.baseVideoLinkGroup = 4;
    loud.reversed = true;
    ASSERT_TRUE(VideoProjectStore::save(loud, a));
    editor->enterVideoMode(a);
    ASSERT_TRUE(ready());
    EXPECT_DOUBLE_EQ(editor->videoMode().state().masterVolume, 0.3);
    EXPECT_EQ(editor->videoMode().state().baseLinkGroup, 4);
    editor->enterVideoMode(b);
    ASSERT_TRUE(ready());
    EXPECT_DOUBLE_EQ(editor->videoMode().state().masterVolume, 1);
    EXPECT_EQ(editor->videoMode().state().baseLinkGroup, 0);
}

TEST_F(VideoModeEditor, ABlankVideoSavedTwiceWritesOneProjectFileAndItsPoster) {
    editor->videoMode().presentBlankVideo(QSizeF(320, 180), 3, Color::rgba(0, 0, 1, 1));
    ASSERT_TRUE(ready());
    EXPECT_FALSE(editor->hasUnsavedEdits());
    addRectangle(*editor);
    const auto first = editor->videoSaveProjectReporting();
    // value() gives its second argument when the key is absent, so a reply without "ok" counts as
    // a failure and its full text is printed.
    ASSERT_TRUE(first.value("ok", false)) << first.dump();
    EXPECT_FALSE(editor->hasUnsavedEdits());
    const fs::path project = first.value("path", std::string());
    EXPECT_EQ(project.extension(), ".pvvproj");
    addRectangle(*editor);
    EXPECT_TRUE(editor->hasUnsavedEdits());
    const auto second = editor->videoSaveProjectReporting();
    // The second save goes to the file of the first instead of making another one; the project
    // then holds both rectangles.
    EXPECT_EQ(second.value("path", std::string()), project.string());
    EXPECT_EQ(VideoProjectStore::load(project)->annotations.size(), 2u);
    EXPECT_EQ(VideoProjectStore::load(project)->blankBase.size(), 7u);
    const QImage poster(QString::fromStdString(VideoProjectStore::posterURL(project).string()));
    EXPECT_FALSE(poster.isNull());
    EXPECT_EQ(editor->documentURL(), project);
}

TEST_F(VideoModeEditor, TheControlHookNamesTheProjectFileAndExplainsInOrder) {
    editor->videoMode().presentBlankVideo(QSizeF(200, 100), 2, Color::rgba(0, 0, 0, 0));
    ASSERT_TRUE(ready());
    // The spaces, the tab and the .mov ending are there on purpose: the hook has to trim the path
    // and swap the ending, so demo.mov becomes demo.pvvproj.
    const QString asked = QStringLiteral("  ") + dir.filePath("demo.mov") + QStringLiteral("\t");
    const auto reply = editor->videoMode().debugSaveVideoProject(asked);
    ASSERT_TRUE(reply.value("ok", false)) << reply.dump();
    EXPECT_EQ(fs::path(reply.value("path", std::string())).filename(), "demo.pvvproj");
    const std::string note = reply.value("note", std::string());
    // rfind with position 0 only matches at the very start, so this means "begins with". The next
    // check looks for the second remark behind a full stop, which fixes the order of the two.
    EXPECT_EQ(note.rfind("blank video project: saved instantly", 0), 0u) << note;
    EXPECT_NE(note.find(". a blank video project is saved as a .pvvproj project file, so the path "
                        "became demo.pvvproj (use videoExport for a baked .mov)"),
              std::string::npos)
        << note;
}

TEST_F(VideoModeEditor, AMovieSaveKeepsAnUnreadableSidecarAndIgnoresAPath) {
    const fs::path clip = movie("side.mp4");
    if (clip.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    const fs::path sidecar = VideoProjectStore::sidecarURL(clip);
    // The temporary stream closes at the end of this statement, so the broken text is on disk
    // before the editor looks for a sidecar.
    std::ofstream(sidecar) << "{ not a project";
    editor->enterVideoMode(clip);
    ASSERT_TRUE(ready());
    // The movie lies outside the save folder: its first save copies it there once.
    editor->videoMode().hooks().copyMovie = [](const fs::path &, const fs::path &, QString *e) {
        *e = QStringLiteral("refused");
        // The hook reports failure with a text of its own, which the reply must pass on behind its
        // fixed prefix.
        return false;
    };
    const auto refused = editor->videoMode().debugSaveVideoProject(QStringLiteral("/x/y.mov"));
    EXPECT_EQ(refused.value("error", std::string()), "copy into the save folder failed: refused");
    // With the hook empty the real copying runs again. The save that follows also shows that the
    // failed attempt left the editor able to try once more.
    editor->videoMode().hooks().copyMovie = {};
    const auto reply = editor->videoMode().debugSaveVideoProject(QStringLiteral("/x/y.mov"));
    ASSERT_TRUE(reply.value("ok", false)) << reply.dump();
    EXPECT_EQ(reply.value("requestedPathIgnored", std::string()), "/x/y.mov");
    // The reply names the movie inside the save folder; the path asked for is only reported back
    // as ignored.
    const fs::path copy = reply.value("video", std::string());
    EXPECT_TRUE(ImageSaver::isInSaveFolder(copy));
    const auto saved = VideoProjectStore::load(copy);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->annotations.at(0).videoObjectPath.toStdString(), copy.string())
        << "objects of the movie point at the copy";
    EXPECT_EQ(editor->canvas()->document().annotations().at(0).videoObjectPath.toStdString(),
              clip.string())
        << "the canvas keeps its own";
    // The unreadable sidecar beside the original was never saved over; a save over the copy's
    // own unreadable file keeps that one aside.
    EXPECT_TRUE(fs::exists(sidecar));
    // The copy gets a broken sidecar of its own, and the next save must move it aside under
    // ".unreadable" and still write a project that loads.
    const fs::path copySidecar = VideoProjectStore::sidecarURL(copy);
    std::ofstream(copySidecar) << "{ broken";
    ASSERT_TRUE(editor->videoSaveProjectReporting().value("ok", false));
    EXPECT_TRUE(fs::exists(fs::path(copySidecar).concat(".unreadable")));
    EXPECT_TRUE(VideoProjectStore::load(copy));
    ASSERT_FALSE(toasts.empty());
    // These lie in the save folder and not in the fixture's directory, so they don't go away by
    // themselves.
    fs::remove(copy);
    fs::remove(copySidecar);
    fs::remove(fs::path(copySidecar).concat(".unreadable"));
    fs::remove(VideoProjectStore::posterURL(copy));
}

TEST_F(VideoModeEditor, ClosingWithUnsavedVideoEditsAsksAboutTheVideo) {
    editor->videoMode().presentBlankVideo(QSizeF(200, 100), 2, Color::rgba(0, 0, 0, 0));
    ASSERT_TRUE(ready());
    addRectangle(*editor);
    ASSERT_TRUE(editor->hasUnsavedEdits());
    QString asked;
    // Answers the question from within, as nobody is there to press a key. The text is read first,
    // because Escape dismisses the box; it stands for cancel.
    AnnotationEditor::shellHooks().questionShown = [&](QMessageBox &box) {
        asked = box.text();
        QTest::keyClick(&box, Qt::Key_Escape);
    };
    editor->window()->close();
    settle();
    EXPECT_EQ(asked, LE(QString::fromUtf8("動画への変更を保存しますか？")));
    EXPECT_TRUE(editor->isVideoMode()) << "cancelled: the video stays";
}

TEST_F(VideoModeEditor, AChosenAudioClipFillsTheInspectorUntilTheCanvasSelectionEmpties) {
    editor->videoMode().presentBlankVideo(QSizeF(320, 180), 3, Color::rgba(0, 0, 0, 1));
    ASSERT_TRUE(ready());
    // Lets the load's own timeline refresh run first, so that the pending refresh seen below comes
    // from the new rectangle.
    settle();
    addRectangle(*editor);
    EXPECT_TRUE(editor->videoMode().timelineSyncPending()) << "an edit refreshes the timeline";
    AudioClip voice;
    // No such file is written: the inspector takes its subtitle from the path alone.
    voice.path = dir.filePath("voice.m4a");
    voice.duration = 2;
    editor->videoMode().state().audioClips = {voice};
    CanvasDocument &doc = editor->canvas()->document();
    InspectorModeController &inspector = *editor->inspectorMode();

    // Chosen while a shape is selected: emptying the canvas selection for it keeps it chosen.
    doc.setSelection({0});
    // Choosing the audio clip empties the canvas selection, and an emptied selection normally
    // drops the audio clip. This pins down that the first doesn't set off the second and undo the
    // choice.
    editor->videoMode().selectAudioClip(0);
    EXPECT_TRUE(doc.selection().empty());
    EXPECT_EQ(editor->videoMode().state().selectedAudio, 0);
    InspectorModePlan plan = inspector.updateInspectorMode();
    EXPECT_EQ(plan.mode, InspectorModePlan::Mode::audio);
    EXPECT_EQ(plan.title, LE(QStringLiteral("音声")));
    EXPECT_EQ(plan.subtitle, QStringLiteral("voice.m4a"));

    // A shape chosen and let go again: the audio clip goes with it.
    doc.setSelection({0});
    EXPECT_EQ(editor->videoMode().state().selectedAudio, 0) << "a selection keeps it";
    doc.setSelection({});
    EXPECT_FALSE(editor->videoMode().state().selectedAudio);
    EXPECT_TRUE(editor->videoMode().state().selectedAudioSet.empty());
    EXPECT_NE(inspector.updateInspectorMode().mode, InspectorModePlan::Mode::audio);

    // An index that names no clip is no audio clip to show.
    editor->videoMode().state().selectedAudio = 4;
    EXPECT_NE(inspector.updateInspectorMode().mode, InspectorModePlan::Mode::audio);
}

TEST_F(VideoModeEditor, TheFramingInspectorFollowsTheVideoBaseAndShowsARatioAtOnce) {
    editor->videoMode().presentBlankVideo(QSizeF(320, 180), 3, Color::rgba(0, 0, 0, 1));
    ASSERT_TRUE(ready());
    FramingInspector &framing = *editor->framingInspector();
    // Asks for the layout anew on every call, so it shows the current state of the base even
    // though the flag is changed below without telling the inspector.
    const auto hasColour = [&] {
        for (const IV2Group &g : framing.layout().chipGroups)
            if (g.id == QLatin1String("coloradj"))
                return true;
        return false;
    };
    VideoTrack *track = editor->videoMode().track();
    EXPECT_TRUE(hasColour()) << "a shown base takes a colour adjustment";
    track->timeline.baseHidden = true;
    EXPECT_FALSE(hasColour()) << "a hidden base has no picture to adjust";

    // A paused video shows the new ratio's frame without waiting for playback.
    int frames = 0;
    // The existing callback is kept and called from the counting one, so frames still reach the
    // editor while they are counted.
    auto shown = track->onFrame;
    track->onFrame = [&](double t, double source, std::optional<QImage> image) {
        ++frames;
        shown(t, source, std::move(image));
    };
    framing.ratioPicked(1);
    // Exactly one frame, and already when ratioPicked returns, as no event loop runs in between.
    EXPECT_EQ(frames, 1);
}

TEST_F(VideoModeEditor, ALinkedVideoObjectIsEditedInPlaceAndDoneSavesBesideIt) {
    const fs::path clip = movie("linked.mp4");
    if (clip.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    // Makes sure the case is the telling one: an ordinary save copies a movie from outside the
    // save folder into it, and a linked one must not be copied.
    ASSERT_FALSE(ImageSaver::isInSaveFolder(clip));
    AnnotationEditor::presentLinkedVideoSmartObject(clip);
    AnnotationEditor *linked = AnnotationEditor::from(EditorRegistry::shared().editors().back());
    ASSERT_TRUE(linked && linked != editor);
    editor = linked; // the fixture waits on this one
    EXPECT_EQ(title(),
              LE(QString::fromUtf8("リンク元(動画)を編集 — %@"), QStringLiteral("linked.mp4")));
    ASSERT_TRUE(ready());
    EXPECT_EQ(editor->canvas()->drops().documentURLProvider(), clip)
        << "a drop may not put the open movie into itself";
    // The load's own refresh comes on a later turn; a loaded machine may take a while to reach it.
    ASSERT_EVENTUALLY(!editor->videoMode().timelineSyncPending(), 5000);
    editor->canvas()->document().setCardSelected(true);
    EXPECT_TRUE(editor->videoMode().timelineSyncPending()) << "the card's row shows selected";
    editor->canvas()->document().setCardSelected(false);
    addRectangle(*editor);
    editor->donePressed();
    settle();
    // Saved beside the movie the parent's object points at, never beside a copy.
    const auto saved = VideoProjectStore::load(clip);
    ASSERT_TRUE(saved);
    // Two objects: the movie itself, made a clip on load, and the added rectangle.
    EXPECT_EQ(saved->annotations.size(), 2u);
    EXPECT_FALSE(editor->window()->isVisible());
    EXPECT_FALSE(editor->hasUnsavedEdits());
}

TEST_F(VideoModeEditor, ANestedVideoHandsItsProjectAndPosterToTheParentOnce) {
    editor->videoMode().presentBlankVideo(QSizeF(320, 180), 3, Color::rgba(0, 0, 1, 1));
    ASSERT_TRUE(ready());
    addRectangle(*editor);
    int calls = 0;
    VideoProject got;
    std::optional<QByteArray> poster;
    // The callback stands in for the parent editor. It is set before Done is pressed and counts
    // its calls, so a second hand-over would show.
    editor->videoMode().nested().onDone = [&](const VideoProject &p,
                                              const std::optional<QByteArray> &png) {
        ++calls;
        got = p;
        poster = png;
    };
    // A QPointer turns null when its object is deleted, which a plain pointer could not show.
    const QPointer<AnnotationEditor> child(editor);
    editor->donePressed();
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got.annotations.size(), 1u);
    EXPECT_TRUE(got.blankBase.empty()) << "the parent holds the base";
    ASSERT_TRUE(poster);
    const QImage picture = QImage::fromData(*poster, "PNG");
    EXPECT_EQ(picture.size(), QSize(320, 180));
    // A point near the lower right corner, 20 pixels from one edge and 10 from the other. Blue at
    // full strength, 1 on the editor's scale, is 255 in the picture.
    EXPECT_EQ(QColor(picture.pixel(300, 170)), QColor(0, 0, 255)) << "the blank video's colour";
    EXPECT_FALSE(child) << "a child editor closes for real";
    editor = nullptr;
}

TEST_F(VideoModeEditor, AWaiterOfAClosedEditorHearsFalse) {
    const fs::path clip = movie("closed.mp4");
    if (clip.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    editor->enterVideoMode(clip);
    std::optional<bool> answer;
    editor->awaitVideoReady(30, [&](bool r) { answer = r; });
    const QPointer<AnnotationEditor> gone(editor);
    editor->closeForReal();
    editor = nullptr;
    QElapsedTimer clock;
    clock.start();
    // Waits for both the deletion and the answer, in whichever order they come. The limit of 5
    // seconds is well below the waiter's own 30, so an answer in time comes from the closing and
    // not from its timeout.
    while ((gone || !answer) && clock.elapsed() < 5000)
        QTest::qWait(10);
    EXPECT_FALSE(gone) << "the editor is deleted";
    ASSERT_TRUE(answer.has_value()) << "the waiter was never answered";
    EXPECT_FALSE(*answer);
}

TEST_F(VideoModeEditor, PresentingACaptureHoldsADirtyVideoAndOpensANewWindow) {
    editor->videoMode().presentBlankVideo(QSizeF(320, 180), 2, Color::rgba(0, 0, 0, 1));
    ASSERT_TRUE(ready());
    addRectangle(*editor);
    ASSERT_TRUE(editor->hasUnsavedEdits());
    // Showing a capture would otherwise be free to take over a window; unsaved video edits must
    // keep this one out of it, so the capture appears in another editor, the last in the registry.
    AnnotationEditor::present(shot(writeShot("held-video.png")));
    settle();
    EXPECT_TRUE(EditorRegistry::shared().isHeld(editor));
    EXPECT_TRUE(editor->isVideoMode()) << "the video and its edits stay";
    EXPECT_TRUE(editor->hasUnsavedEdits());
    AnnotationEditor *shown = AnnotationEditor::from(EditorRegistry::shared().editors().back());
    ASSERT_TRUE(shown && shown != editor);
    EXPECT_FALSE(shown->isVideoMode());
}

// The window manager's view of the title, through the real X server.
using VideoModeX = VideoModeEditor;

TEST_F(VideoModeX, EveryEntryShowsTheVideoTitleOnTheRealServer) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X server (xcb)";
    const fs::path clip = movie("title.mp4");
    if (clip.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    // Asks the X server through xprop instead of Qt, after a short wait for the title to get
    // there.
    const auto wmName = [](AnnotationEditor *e) {
        settle(50);
        return run("xprop", {"-id", QString::number(e->window()->winId()), "WM_NAME"});
    };
    // xprop prints the title in quotes. Comparing with the opening quote included makes endsWith
    // cover the whole title, so a longer one with the same ending fails.
    const QString videoTitle =
        QLatin1Char('"') + LE(QString::fromUtf8("Pictavo — 動画編集")) + QLatin1Char('"');
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor->window()));

    // A history row: the movie replaces this window's document.
    editor->openVideoHere(clip);
    ASSERT_TRUE(ready());
    EXPECT_TRUE(wmName(editor).endsWith(videoTitle)) << wmName(editor).toStdString();
    editor->exitVideoMode();
    EXPECT_TRUE(wmName(editor).endsWith(QStringLiteral("\"Pictavo\"")))
        << wmName(editor).toStdString();
    EXPECT_TRUE(editor->toolPills().pills().at(Tool::crop)->isVisible());

    // A file from the command line or a finished recording: the front window switches (to
    // another movie: the one this window still names is already its document).
    const fs::path second = movie("title2.mp4");
    // No skip here: the first movie has shown that ffmpeg works, so a failure now is a real one.
    ASSERT_FALSE(second.empty());
    AnnotationEditor::presentVideo(second);
    // The switch may come on a later turn, so the mode is awaited first; ready() is only asked
    // once there is a video to wait for.
    ASSERT_EVENTUALLY(editor->isVideoMode(), 5000);
    ASSERT_TRUE(ready());
    EXPECT_TRUE(wmName(editor).endsWith(videoTitle)) << wmName(editor).toStdString();
    EXPECT_FALSE(editor->toolPills().pills().at(Tool::crop)->isVisible());

    // The new-canvas dialog's video kind, in a window of its own.
    AnnotationEditor *blank =
        AnnotationEditor::presentBlankVideo(QSizeF(320, 180), 2, Color::rgba(0, 0, 0, 0), true);
    ASSERT_TRUE(blank);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(blank->window()));
    EXPECT_TRUE(wmName(blank).endsWith(videoTitle)) << wmName(blank).toStdString();
    const auto report = blank->debugCurrentFileInfo();
    EXPECT_EQ(report.value("kind", std::string()), "video");
    EXPECT_TRUE(report.value("blankVideo", false));
    EXPECT_NEAR(report.value("videoDuration", 0.0), 2, 0.04);
    const auto movieReport = editor->debugCurrentFileInfo();
    // This window now shows title2.mp4, not `clip`. Both were made by the same command with the
    // same two seconds, so the probed length of one holds for the other, within one frame of 0.04
    // s.
    EXPECT_NEAR(movieReport.value("videoDuration", 0.0), ffprobeSeconds(clip), 1.0 / 25)
        << "the clip over the hidden base runs as long as the movie";

    // A linked video object's movie, in a window named after the file.
    AnnotationEditor::presentLinkedVideoSmartObject(clip);
    AnnotationEditor *linked = AnnotationEditor::from(EditorRegistry::shared().editors().back());
    ASSERT_TRUE(linked && linked != editor && linked != blank);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(linked->window()));
    const QString linkedTitle =
        QLatin1Char('"') +
        LE(QString::fromUtf8("リンク元(動画)を編集 — %@"), QStringLiteral("title.mp4")) +
        QLatin1Char('"');
    EXPECT_TRUE(wmName(linked).endsWith(linkedTitle)) << wmName(linked).toStdString();
}

// While a movie loads, the inspector's rows wait, so that the movie's first frame is not held
// up by them; the ready step builds them before that frame is drawn: the clip's rows show when
// it is chosen, and the clip's strip is read once and comes whole.
TEST_F(VideoModeEditor, TheInspectorRowsWaitForTheMovieAndTheClipStripIsReadOnce) {
    const fs::path clip = movie("rows.mp4", 4);
    if (clip.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    // Without this the check after enterVideoMode would prove nothing, as rows built earlier would
    // look the same.
    ASSERT_FALSE(editor->inspector()->isBuilt());
    editor->enterVideoMode(clip);
    EXPECT_FALSE(editor->inspector()->isBuilt()) << "the loading built the rows";
    EXPECT_FALSE(editor->framingInspector()->isComplete());
    ASSERT_TRUE(ready());
    ASSERT_TRUE(editor->inspector()->isBuilt()) << "the first frame came without the rows";
    EXPECT_TRUE(editor->framingInspector()->isComplete());
    CanvasDocument &doc = editor->canvas()->document();
    ASSERT_EQ(doc.annotations().size(), 1u);
    doc.setSelection({0});
    QWidget *objectSection = editor->inspector()->rows().get("objectSection");
    ASSERT_NE(objectSection, nullptr);
    EXPECT_TRUE(eventuallyTrue([&] { return objectSection->isVisibleTo(editor->window()); }));

    VideoTimelineView *timeline = editor->videoMode().timelineView();
    ASSERT_NE(timeline, nullptr);
    // The 4 is the length passed to movie() above, and the two have to change together: the number
    // of pictures in a whole strip is worked out from the seconds.
    const auto wanted = std::size_t(TimelineThumbnails::clipWanted(4));
    EXPECT_TRUE(eventuallyTrue(
        [&] {
            // count() comes first because at() throws for a missing key, and the strip has no
            // entry until its pictures arrive. Comparing with the full number waits out a strip
            // that is only partly there.
            return timeline->clipThumbs.count(0) && timeline->clipThumbs.at(0).size() == wanted;
        },
        20000));
    // Checked last, after the load, the selection and the finished strip, so a second read started
    // by one of them would be counted.
    EXPECT_EQ(editor->videoMode().thumbnails().clipJobsStarted(), 1);
}

} // namespace
} // namespace pictavo::test
