#include "../EditorTestSupport.h"
#include "../window/EditorWindowFixture.h"

#include "editor/video/AudioPreview.h"
#include "editor/video/VideoBar.h"
#include "editor/video/VideoMode.h"
#include "kit/video/EditorVideoControls.h"
#include "platform/Defaults.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/MixerChannelView.h"
#include "video/timeline/VUMeterView.h"
#include "video/timeline/VideoTimelineView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <nlohmann/json.hpp>

namespace pictavo::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A player that plays nothing and reports a fixed power.
struct SilentPlayer : AudioPreviewPlayer {
    bool isPlaying() const override { return playing; }
    double position() const override { return pos; }
    void setPosition(double s) override { pos = s; }
    void setVolume(double) override {}
    void setRate(double) override {}
    void play() override { playing = true; }
    void pause() override { playing = false; }
    std::pair<double, double> averagePowerDb() const override { return {-10, -10}; }
    bool playing = false;
    double pos = 0;
};

// An editor in video mode on a 12 s blank base (or a movie), with media made by ffmpeg.
class VideoModeAudio : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        editor = AnnotationEditor::makeBlankBaseEditor();
        ASSERT_TRUE(editor);
        editor->window()->show();
        mode().hooks().showToast = [this](const QString &text, double) { toasts.push_back(text); };
        mode().presentBlankVideo(QSizeF(320, 180), 12, Color::rgba(0, 0, 0, 1));
        ASSERT_TRUE(ready());
    }
    bool ready() {
        std::optional<bool> answer;
        mode().awaitVideoReady(20, [&](bool r) { answer = r; });
        QElapsedTimer clock;
        clock.start();
        while (!answer && clock.elapsed() < 22000)
            QTest::qWait(10);
        settle();
        return answer.value_or(false);
    }
    // Runs ffmpeg with `args` writing `name` in the temporary folder.
    fs::path make(const QString &name, QStringList args) {
        const QString path = dir.filePath(name);
        QProcess p;
        p.start("ffmpeg", QStringList{"-loglevel", "error", "-y"} + args + QStringList{path});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        return fs::path(path.toStdString());
    }
    // 3 s of ffmpeg's test picture at `size` ("WxH"), 10 fps, with a 440 Hz tone.
    fs::path movieWithSound(const QString &size) {
        return make("base.mp4",
                    {"-f", "lavfi", "-i", QString("testsrc2=size=%1:rate=10:duration=3").arg(size),
                     "-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-pix_fmt", "yuv420p",
                     "-c:a", "aac", "-shortest"});
    }
    // `seconds` of a 440 Hz sine at `amplitude` (of full scale).
    fs::path sine(const QString &name, double seconds, double amplitude) {
        return make(
            name,
            {"-f", "lavfi", "-i",
             QString("aevalsrc=%1*sin(2*PI*440*t):s=48000:d=%2").arg(amplitude).arg(seconds)});
    }
    bool waitFor(const std::function<bool()> &done, int ms = 20000) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms)
            QTest::qWait(10);
        return done();
    }
    std::vector<int> stripIndices() {
        std::vector<int> out;
        for (const auto &s : mode().mixerChannels())
            if (s)
                out.push_back(s->clipIndex());
        return out;
    }

    VideoMode &mode() { return editor->videoMode(); }
    CanvasView &canvas() { return *editor->canvas(); }
    std::size_t undoDepth() { return canvas().document().undoStack.size(); }

    AnnotationEditor *editor = nullptr;
    std::vector<QString> toasts;
    QTemporaryDir dir;
};

TEST_F(VideoModeAudio, ABlankBaseShowsTheMasterAloneAndTogglingTwiceRestoresTheDefault) {
    Defaults::standard().setBool("video.mixerVisible", false);
    mode().updateMixerVisibility();
    if (mode().mixerVisible())
        GTEST_SKIP() << "the visibility was read before this test set it";
    canvas().document().setCardSelected(true);
    mode().rebuildMixerChannels(true);
    EXPECT_EQ(stripIndices(), (std::vector<int>{-1}));
    EXPECT_TRUE(mode().mixerChannels()[0]->scale()) << "a lone master shows its dB scale";
    EXPECT_EQ(mode().videoBar()->mixerWidth, 0);

    mode().videoToggleMixer();
    EXPECT_TRUE(mode().mixerVisible());
    EXPECT_EQ(Defaults::standard().boolValue("video.mixerVisible"), true);
    EXPECT_EQ(mode().videoBar()->mixerWidth, 84);
    EXPECT_TRUE(mode().videoBar()->mixerScroll->isVisibleTo(mode().videoBar()->bar));

    mode().videoToggleMixer();
    EXPECT_EQ(Defaults::standard().boolValue("video.mixerVisible"), false);
    EXPECT_EQ(mode().videoBar()->mixerWidth, 0);
    EXPECT_FALSE(mode().videoBar()->mixerScroll->isVisibleTo(mode().videoBar()->bar));
}

TEST_F(VideoModeAudio, TheBaseStripOfAMovieSetsItsVolumeInOneUndoStepAndThePlayerStaysAtOne) {
    const fs::path movie = movieWithSound("64x36");
    if (movie.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    mode().enterVideoMode(movie, true);
    ASSERT_TRUE(ready());
    // Entering made the movie a clip over a hidden base; a base that stays shown is what the
    // base strip is for (a movie whose conversion was refused).
    mode().track()->timeline.baseHidden = false;
    if (!mode().mixerVisible())
        mode().videoToggleMixer();
    canvas().document().setCardSelected(true);
    mode().rebuildMixerChannels(false);
    ASSERT_EQ(stripIndices(), (std::vector<int>{-2, -1}));
    EXPECT_EQ(mode().videoBar()->mixerWidth, 150);
    EXPECT_FALSE(mode().mixerChannels()[1]->scale()) << "the master beside a source: no scale";

    MixerChannelView *base = mode().mixerChannels()[0];
    const std::size_t before = undoDepth();
    base->fader()->onBegin(); // a press on the fader
    base->fader()->setValue(1200);
    base->fader()->setValue(1500);
    EXPECT_EQ(undoDepth(), before + 1) << "the whole drag is one step";
    EXPECT_DOUBLE_EQ(mode().track()->volume.baseVolume, 1.5);
    EXPECT_EQ(mode().track()->soundLevelAt(0.5), 1) << "the player itself never goes past 1";
    mode().rebuildMixerChannels(false);
    EXPECT_EQ(mode().mixerChannels()[0].data(), base) << "a fader move does not rebuild";

    canvas().document().setCardSelected(false);
    mode().rebuildMixerChannels(false);
    EXPECT_EQ(stripIndices(), (std::vector<int>{-1}));
    EXPECT_EQ(mode().videoBar()->mixerWidth, 84);
}

// A movie's strips at the bar's default height: the base (or the selected clip's sound) and the
// master, each with its title, fader, both meters and percentage inside the mixer's visible
// part, nothing cut at the bottom; the window's height changed, the strips follow the column.
// With PICTAVO_GRAB_DIR set the bar is saved there to be looked at.
TEST_F(VideoModeAudio, EveryStripShowsWholeAtTheBarsDefaultHeight) {
    const fs::path movie = movieWithSound("640x360");
    if (movie.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    editor->window()->resize(1200, 860);
    mode().enterVideoMode(movie, true);
    ASSERT_TRUE(ready());
    if (!mode().mixerVisible())
        mode().videoToggleMixer();
    VideoBar *bar = mode().videoBar();
    const auto whole = [&](const char *what) {
        SCOPED_TRACE(what);
        settle(50);
        QWidget *viewport = bar->mixerScroll->viewport();
        const QRect seen = viewport->rect();
        ASSERT_FALSE(mode().mixerChannels().empty());
        for (const auto &strip : mode().mixerChannels()) {
            ASSERT_TRUE(strip);
            for (QWidget *part : std::initializer_list<QWidget *>{
                     strip->fader(), strip->meterL(), strip->meterR(), strip->pctLabel()}) {
                const QRect r(part->mapTo(viewport, QPoint(0, 0)), part->size());
                EXPECT_TRUE(part->isVisible());
                EXPECT_TRUE(seen.contains(r))
                    << strip->clipIndex() << ": " << part->metaObject()->className() << " at "
                    << r.y() << "+" << r.height() << " in " << seen.height();
            }
            EXPECT_GE(strip->meterL()->height(), 30) << strip->clipIndex();
            EXPECT_GE(strip->pctLabel()->height(), strip->pctLabel()->sizeHint().height());
        }
    };
    // The clip the movie became, selected: its sound beside the master.
    const auto &list = canvas().document().annotations();
    const auto clip =
        std::find_if(list.begin(), list.end(), [](const Annotation &a) { return a.clipAudioOn; });
    ASSERT_NE(clip, list.end());
    canvas().document().setSelection({std::int64_t(clip - list.begin())});
    mode().rebuildMixerChannels(true);
    EXPECT_EQ(stripIndices().size(), 2u);
    EXPECT_EQ(bar->bar->height(), int(VideoBar::fittedHeight(editor->centerContainer()->height(),
                                                             mode().preferredVideoBarHeight())));
    whole("default height");
    if (const QByteArray grabs = qgetenv("PICTAVO_GRAB_DIR"); !grabs.isEmpty())
        bar->bar->grab().save(QDir(QString::fromLocal8Bit(grabs)).filePath("mixer.png"));
    // A shorter bar (the column below the old 164-point stack cut the meters), a taller one,
    // and the master alone.
    const double preferred = mode().preferredVideoBarHeight();
    bar->resizeBy(-70, preferred);
    whole("a shorter bar");
    bar->resizeBy(200, preferred - 70);
    whole("a taller bar");
    if (const QByteArray grabs = qgetenv("PICTAVO_GRAB_DIR"); !grabs.isEmpty())
        bar->bar->grab().save(QDir(QString::fromLocal8Bit(grabs)).filePath("mixer-tall.png"));
    canvas().document().setSelection({});
    mode().rebuildMixerChannels(true);
    EXPECT_EQ(stripIndices(), (std::vector<int>{-1}));
    whole("the master alone");
}

TEST_F(VideoModeAudio, AddingAudioChecksTheFileAndHoldsStartAndFades) {
    const fs::path five = sine("five.wav", 5, 0.3);
    const fs::path png =
        make("pic.png", {"-f", "lavfi", "-i", "color=red:size=8x8", "-frames:v", "1"});
    const fs::path mute =
        make("mute.mp4", {"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=10:duration=1", "-pix_fmt",
                          "yuv420p"});
    if (five.empty() || png.empty() || mute.empty())
        GTEST_SKIP() << "ffmpeg is missing";

    json r = mode().debugAddAudioClip(QString::fromStdString(png.string()), 0, {}, {}, {});
    EXPECT_EQ(r["error"],
              "no audio track in pic.png (need wav/m4a/mp3/aac, or a video with sound)");
    r = mode().debugAddAudioClip(QString::fromStdString(mute.string()), 0, {}, {}, {});
    EXPECT_EQ(r["error"],
              "no audio track in mute.mp4 (need wav/m4a/mp3/aac, or a video with sound)");
    r = mode().debugAddAudioClip(QStringLiteral("/no/such.wav"), 0, {}, {}, {});
    EXPECT_EQ(r["error"], "file not found: /no/such.wav");
    EXPECT_TRUE(mode().state().audioClips.empty());

    const std::size_t before = undoDepth();
    r = mode().debugAddAudioClip(QString::fromStdString(five.string()), -3, 0.5, 99, {});
    ASSERT_TRUE(r.value("ok", false)) << r.dump();
    EXPECT_EQ(undoDepth(), before + 1);
    EXPECT_EQ(r["audioIndex"], 0);
    EXPECT_EQ(r["clip"]["start"], 0);
    EXPECT_NEAR(r["clip"]["fadeIn"].get<double>(), 5, 0.05) << "held to the file's length";
    EXPECT_EQ(r["clip"]["path"], "five.wav");

    // An edit that applies nothing records nothing.
    r = mode().debugSetAudioClip(0, json{{"muted", 1}});
    EXPECT_EQ(r["ok"], false);
    EXPECT_EQ(r["invalidKeys"]["muted"], "expected a boolean");
    EXPECT_EQ(undoDepth(), before + 1);
    r = mode().debugSetAudioClip(0, json{{"srcIn", 2}});
    EXPECT_NEAR(r["clip"]["duration"].get<double>(), 3, 0.05);
    r = mode().debugSetAudioClip(1, json{{"volume", 1}});
    EXPECT_EQ(r["error"],
              "bad audio index 1 (audio clip count 1 \u2014 list them with audioClips)");

    // The control server's clip records read the same list.
    const auto list = AudioClipDict::list(mode().audioClipSource());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0]["srcIn"], 2);
}

TEST_F(VideoModeAudio, AddingAtThePlayheadIsItsOwnUndoStep) {
    const fs::path wav = sine("a.wav", 2, 0.3);
    if (wav.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    mode().debugSetMasterVolume(0.5);
    mode().track()->seek(3);
    mode().chooseAudioFile = [&](QWidget *) { return std::optional(wav); };
    mode().videoAddAudio();
    ASSERT_EQ(mode().state().audioClips.size(), 1u);
    EXPECT_NEAR(mode().state().audioClips[0].start, 3, 0.05);
    EXPECT_FALSE(toasts.empty());
    canvas().undo();
    settle();
    EXPECT_TRUE(mode().state().audioClips.empty());
    EXPECT_EQ(mode().state().masterVolume, 0.5) << "the edit before the addition stays";

    mode().chooseAudioFile = [&](QWidget *) { return std::optional(fs::path("/no/such.wav")); };
    const std::size_t depth = undoDepth();
    mode().videoAddAudio();
    EXPECT_TRUE(mode().state().audioClips.empty());
    EXPECT_EQ(undoDepth(), depth);
}

// Each clip added opens its own file once: the clips already there keep their players (by
// path and modification time) instead of every file being opened again on each addition.
TEST_F(VideoModeAudio, AddingClipsOneByOneOpensOneFileEach) {
    const fs::path a = sine("a.wav", 3, 0.3), b = sine("b.wav", 2, 0.3);
    if (a.empty() || b.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    std::vector<fs::path> opened;
    mode().setAudioPlayerFactory([&](const fs::path &file) {
        opened.push_back(file);
        return std::make_unique<SilentPlayer>();
    });
    constexpr int n = 16;
    for (int i = 0; i < n / 2; ++i) // through the control hook
        ASSERT_TRUE(
            mode()
                .debugAddAudioClip(QString::fromStdString((i % 2 ? b : a).string()), i, {}, {}, {})
                .value("ok", false));
    mode().chooseAudioFile = [&](QWidget *) { return std::optional(opened.size() % 2 ? b : a); };
    for (int i = n / 2; i < n; ++i) // through the open panel, at the playhead
        mode().videoAddAudio();
    settle();
    ASSERT_EQ(mode().state().audioClips.size(), std::size_t(n));
    EXPECT_EQ(opened.size(), std::size_t(n)) << "quadratic would be " << n * (n + 1) / 2;
    for (std::size_t k = 0; k < std::size_t(n); ++k)
        EXPECT_TRUE(mode().audioPreview().audioClipPlayer(k)) << k;
}

TEST_F(VideoModeAudio, TheMasterVolumeAndClipSoundHooksHoldTheirValues) {
    EXPECT_EQ(mode().debugSetMasterVolume(3)["masterVolume"], 2);
    EXPECT_EQ(mode().debugSetMasterVolume(-1)["masterVolume"], 0);
    EXPECT_EQ(mode().state().masterVolume, 0);

    std::vector<Annotation> anns;
    for (int i = 0; i < 3; ++i) {
        Annotation a = arrowAt({10, 10}, {50, 50});
        a.videoObjectPath = QStringLiteral("/m/clip.mp4");
        a.videoSrcIn = 0;
        anns.push_back(a);
    }
    anns.push_back(arrowAt({0, 0}, {5, 5})); // 3: no video clip
    canvas().document().setAnnotations(anns);
    const std::size_t depth = undoDepth();
    json r = mode().debugSetClipAudio({2, 3}, 0.5, true, {}, {}, {}, {});
    EXPECT_EQ(r["error"], "index 3 is not a video clip with audio (see audioMix.clipAudio)");
    EXPECT_EQ(canvas().document().annotations()[2].clipAudioVolume, 1) << "nothing changed";
    EXPECT_EQ(undoDepth(), depth);

    r = mode().debugSetClipAudio({2, 0}, 5, true, {}, -1, {}, true);
    ASSERT_TRUE(r.value("ok", false));
    EXPECT_EQ(undoDepth(), depth + 1);
    EXPECT_EQ(r["clips"][0]["index"], 2);
    EXPECT_EQ(r["clips"][0]["volume"], 2);
    EXPECT_EQ(r["clips"][1]["fadeIn"], 0);
    EXPECT_TRUE(canvas().document().annotations()[0].clipAudioMuted);
    EXPECT_EQ(mode().debugSetClipAudio({}, {}, {}, {}, {}, {}, {})["error"],
              "missing index / id / indices");
}

// The mix report gives each audio clip the gain the export applies: the master times its
// volume when it is heard (not muted; soloed, or nothing soloed), else 0.
TEST_F(VideoModeAudio, TheMixReportGivesEachClipTheGainTheExportApplies) {
    std::vector<AudioClip> clips(3);
    for (std::size_t i = 0; i < clips.size(); ++i) {
        clips[i].path = QStringLiteral("/m/a%1.wav").arg(i);
        clips[i].start = double(i);
        clips[i].duration = 2;
        clips[i].volume = 0.5 + 0.5 * double(i);
    }
    clips[2].muted = true;
    mode().state().audioClips = clips;
    mode().debugSetMasterVolume(0.5);

    const auto gains = [&] {
        const json mix = mode().debugAudioMix();
        std::vector<double> out;
        for (const json &c : mix.at("audioClips"))
            out.push_back(c.at("effectiveVolume").get<double>());
        return out;
    };
    EXPECT_EQ(gains(), (std::vector<double>{0.25, 0.5, 0}));
    mode().state().soloedClips = {1};
    EXPECT_EQ(gains(), (std::vector<double>{0, 0.5, 0}));
    const json mix = mode().debugAudioMix();
    EXPECT_EQ(mix["anySolo"], true);
    EXPECT_EQ(mix["masterVolume"], 0.5);
    EXPECT_EQ(mix["audioClips"][1]["end"], 3);
    EXPECT_EQ(mix["baseAudio"]["present"], false) << "a blank base has no sound";

    // Every key of both kinds of entry. With no audio clip soloed, a video clip's soloed sound
    // still makes the mix soloed, and an unsoloed audio clip is then not heard.
    mode().state().soloedClips.clear();
    Annotation clip = arrowAt({10, 10}, {50, 50});
    clip.videoObjectPath = QStringLiteral("/m/clip.mp4");
    clip.videoSrcIn = 0;
    clip.videoSrcOut = 4;
    clip.animTIn = 1;
    clip.animTOut = 3.5;
    clip.clipAudioOn = clip.clipAudioSolo = true;
    clip.clipAudioVolume = 0.8;
    clip.clipAudioFadeOut = 0.25;
    canvas().document().setAnnotations({arrowAt({0, 0}, {5, 5}), clip});
    const json soloed = mode().debugAudioMix();
    std::vector<std::string> keys;
    for (const auto &[key, value] : soloed.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"anySolo", "audioClips", "baseAudio", "clipAudio",
                                              "masterVolume", "note", "ok"}));
    EXPECT_EQ(soloed["anySolo"], true);
    EXPECT_EQ(soloed["audioClips"][1], json({{"index", 1},
                                             {"name", "a1.wav"},
                                             {"start", 1},
                                             {"end", 3},
                                             {"volume", 1},
                                             {"muted", false},
                                             {"fadeIn", 0},
                                             {"fadeOut", 0},
                                             {"effectiveVolume", 0}}));
    ASSERT_EQ(soloed["clipAudio"].size(), 1u) << "the arrow is no video clip";
    // No sound was extracted for the clip: it is listed, unheard.
    EXPECT_EQ(soloed["clipAudio"][0], json({{"index", 1},
                                            {"source", "clip.mp4"},
                                            {"start", 1},
                                            {"end", 3.5},
                                            {"hasAudio", false},
                                            {"on", true},
                                            {"volume", 0.8},
                                            {"muted", false},
                                            {"solo", true},
                                            {"fadeIn", 0},
                                            {"fadeOut", 0.25},
                                            {"effectiveVolume", 0}}));
    EXPECT_EQ(soloed["baseAudio"],
              json({{"present", false}, {"muted", false}, {"volume", 1}, {"envelopePoints", 0}}));

    mode().teardownVideoMode(true);
    EXPECT_EQ(mode().debugAudioMix()["error"], "not video mode");
}

// A clip's sound counts while its extracted file is there: once the file is gone the report
// says so and the clip is not heard, as the mix cannot play it.
TEST_F(VideoModeAudio, TheMixReportHearsAClipSoundOnlyWhileItsExtractedFileExists) {
    const fs::path movie =
        make("talk.mp4", {"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=10:duration=1", "-f",
                          "lavfi", "-i", "sine=frequency=500:duration=1", "-c:v", "libx264",
                          "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    ASSERT_FALSE(movie.empty());
    Annotation clip = arrowAt({10, 10}, {50, 50});
    clip.videoObjectPath = QString::fromStdString(movie.string());
    clip.videoSrcIn = 0;
    clip.videoSrcOut = 1;
    clip.clipAudioOn = true;
    clip.clipAudioVolume = 0.5;
    canvas().document().setAnnotations({clip});
    mode().clipAudio().ensure(movie);
    ASSERT_TRUE(waitFor([&] { return mode().clipAudio().soundOf(movie).has_value(); }));
    const auto entry = [&] { return mode().debugAudioMix().at("clipAudio").at(0); };
    EXPECT_EQ(entry()["hasAudio"], true);
    EXPECT_EQ(entry()["effectiveVolume"], 0.5);

    ASSERT_TRUE(fs::remove(*mode().clipAudio().soundOf(movie)));
    EXPECT_EQ(entry()["hasAudio"], false);
    EXPECT_EQ(entry()["effectiveVolume"], 0);
}

// A video clip's sound row shows the waveform of the sound taken from its movie, as a movie
// opened from a file (a clip over the hidden base) shows its sound: the row once came without
// it, the sound files never handed to the rows.
TEST_F(VideoModeAudio, AClipsSoundRowDrawsTheWaveformOfItsMoviesSound) {
    const fs::path movie =
        make("talk.mp4", {"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=10:duration=2", "-f",
                          "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*500*t):s=48000:d=2", "-c:v",
                          "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    ASSERT_FALSE(movie.empty());
    Annotation clip = arrowAt({10, 10}, {50, 50});
    clip.videoObjectPath = QString::fromStdString(movie.string());
    clip.videoSrcIn = 0;
    clip.videoSrcOut = 2;
    clip.animTIn = 1;
    clip.animTOut = 3;
    clip.clipAudioOn = true;
    canvas().document().setAnnotations({clip});
    mode().clipAudio().ensure(movie);
    mode().syncVideoTimelineNow();
    VideoTimelineView *tl = mode().videoBar()->timeline;
    const auto soundRow = [&]() -> const TimelineAudioRow * {
        for (const auto &row : tl->audioRows())
            if (row.index == -1000)
                return &row;
        return nullptr;
    };
    ASSERT_TRUE(soundRow());
    EXPECT_DOUBLE_EQ(soundRow()->start, 1);
    ASSERT_TRUE(waitFor([&] { return soundRow() && !soundRow()->peaks.empty(); }))
        << "the clip's sound row has no waveform";
    const auto &peaks = soundRow()->peaks;
    EXPECT_NEAR(double(peaks.size()), 2 * 60, 6);
    EXPECT_NEAR(*std::max_element(peaks.begin(), peaks.end()), 0.5, 0.1);
}

TEST_F(VideoModeAudio, TheMixerLevelHookAndTheMetersReadPeaksMuteAndSolo) {
    const fs::path wav = sine("level.wav", 4, 0.5);
    if (wav.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    mode().setAudioPlayerFactory(
        [&](const fs::path &) { return std::make_unique<SilentPlayer>(); });
    // The players of the clips now (every audio edit makes them anew).
    const auto player = [&](std::size_t k) {
        return static_cast<SilentPlayer *>(mode().audioPreview().audioClipPlayer(k));
    };
    EXPECT_EQ(mode().debugMixerLevel(0, 1), -1) << "past the clips";
    mode().debugAddAudioClip(QString::fromStdString(wav.string()), 2, 0.8, {}, {});
    mode().debugAddAudioClip(QString::fromStdString(wav.string()), 2, 1, {}, {});
    EXPECT_EQ(mode().debugMixerLevel(0, 3), -2) << "the peaks are still computing";
    ASSERT_TRUE(waitFor([&] { return mode().debugMixerLevel(0, 3) != -2; }));
    EXPECT_EQ(mode().debugMixerLevel(0, 1), 0) << "before its start";
    EXPECT_NEAR(mode().debugMixerLevel(0, 3), 0.8 * 0.5, 0.02);

    // The mixer shows clip 1; soloing clip 1 pauses clip 0 while playing.
    if (!mode().mixerVisible())
        mode().videoToggleMixer();
    mode().state().selectedAudio = 1;
    mode().rebuildMixerChannels(true);
    ASSERT_EQ(stripIndices(), (std::vector<int>{1, -1}));
    mode().syncAudioPreview(3, true);
    ASSERT_TRUE(player(0) && player(1));
    EXPECT_TRUE(player(0)->playing && player(1)->playing);
    mode().toggleSolo(1);
    mode().syncAudioPreview(3, true);
    EXPECT_FALSE(player(0)->playing);
    EXPECT_TRUE(player(1)->playing);
    mode().updateMixerMeters(3);
    VUMeterView *meter = mode().mixerChannels()[0]->meterL();
    EXPECT_NEAR(meter->level(), 0.8, 1e-9) << "-10 dB of power reads 0.8";
    mode().toggleSolo(1);

    // A muted clip reads nothing while the other plays.
    mode().toggleMute(1);
    mode().rebuildMixerChannels(true);
    mode().syncAudioPreview(3, true);
    EXPECT_TRUE(player(0)->playing);
    mode().updateMixerMeters(3);
    meter = mode().mixerChannels()[0]->meterL();
    EXPECT_EQ(meter->level(), 0);
    EXPECT_EQ(mode().mixerChannels()[0]->meterR()->level(), 0);

    // Soloing only a clip's sound pauses every audio clip; their meters still read peaks.
    mode().toggleMute(1);
    Annotation a = arrowAt({10, 10}, {50, 50});
    a.videoObjectPath = QStringLiteral("/m/clip.mp4");
    a.videoSrcIn = 0;
    a.clipAudioOn = a.clipAudioSolo = true;
    canvas().document().setAnnotations({a});
    mode().syncAudioPreview(3, true);
    EXPECT_FALSE(player(0)->playing || player(1)->playing);
    mode().updateMixerMeters(3);
    EXPECT_NEAR(mode().mixerChannels()[0]->meterL()->level(), 0.5, 0.02);
    EXPECT_EQ(mode().track()->baseMuted, false) << "the base's own sound is left alone";

    // Stopped: levels fall to 0 and the hold line falls 6 % an update.
    const double hold = mode().mixerChannels()[0]->meterL()->peakHold();
    mode().updateMixerMeters(-1);
    EXPECT_EQ(mode().mixerChannels()[0]->meterL()->level(), 0);
    EXPECT_NEAR(mode().mixerChannels()[0]->meterL()->peakHold(), hold * 0.94, 1e-9);
}

TEST_F(VideoModeAudio, LeavingVideoModeStopsThePreview) {
    const fs::path wav = sine("a.wav", 4, 0.3);
    if (wav.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    struct Watched : SilentPlayer {
        explicit Watched(int *alive) : alive(alive) { ++*alive; }
        ~Watched() override { --*alive; }
        int *alive;
    };
    int alive = 0;
    mode().setAudioPlayerFactory(
        [&](const fs::path &) { return std::make_unique<Watched>(&alive); });
    mode().debugAddAudioClip(QString::fromStdString(wav.string()), 0, {}, {}, {});
    mode().syncAudioPreview(1, true);
    ASSERT_EQ(mode().audioPreview().playingCount(), 1);
    mode().exitVideoMode();
    settle();
    EXPECT_EQ(alive, 0) << "no player is left to play on";
}

// What ffmpeg's astats says of a file: its peak and RMS level in dB.
std::optional<std::pair<double, double>> astats(const fs::path &file) {
    QProcess p;
    p.start("ffmpeg", {"-hide_banner", "-i", QString::fromStdString(file.string()), "-af",
                       "astats=measure_perchannel=none", "-f", "null", "-"});
    if (!p.waitForFinished(60000))
        return std::nullopt;
    const QString out = QString::fromUtf8(p.readAllStandardError());
    const auto value = [&](const QString &key) -> std::optional<double> {
        const qsizetype at = out.lastIndexOf(key + QStringLiteral(": "));
        if (at < 0)
            return std::nullopt;
        const QString rest = out.mid(at + key.size() + 2).section('\n', 0, 0).trimmed();
        bool ok = false;
        const double v = rest.toDouble(&ok);
        return ok ? std::optional(v) : std::nullopt;
    };
    const auto peak = value(QStringLiteral("Peak level dB"));
    const auto rms = value(QStringLiteral("RMS level dB"));
    if (!peak || !rms)
        return std::nullopt;
    return std::pair{*peak, *rms};
}

json analyze(VideoMode &m, double from, double to) {
    std::optional<json> reply;
    m.debugAnalyzeAudio(from, to, [&](json r) { reply = std::move(r); });
    QElapsedTimer clock;
    clock.start();
    while (!reply && clock.elapsed() < 60000)
        QTest::qWait(10);
    return reply.value_or(json{{"ok", false}, {"error", "no reply"}});
}

TEST_F(VideoModeAudio, TheMixMeasurementAgreesWithAstatsAndNamesFullScale) {
    const fs::path wav = sine("minus6.wav", 4, std::pow(10, -6.0 / 20));
    const auto reference = wav.empty() ? std::nullopt : astats(wav);
    if (!reference)
        GTEST_SKIP() << "ffmpeg or its astats filter is missing";
    mode().debugAddAudioClip(QString::fromStdString(wav.string()), 0, {}, {}, {});

    // The reply comes on the main thread after the read ran elsewhere.
    bool replied = false;
    mode().debugAnalyzeAudio(0, 4, [&](json) { replied = true; });
    EXPECT_FALSE(replied) << "the measurement does not block the caller";
    ASSERT_TRUE(waitFor([&] { return replied; }, 60000));

    json r = analyze(mode(), 0, 4);
    ASSERT_TRUE(r.value("ok", false)) << r.dump();
    EXPECT_NEAR(r["peakDb"].get<double>(), reference->first, 0.1);
    EXPECT_NEAR(r["rmsDb"].get<double>(), reference->second, 0.1);
    EXPECT_EQ(r["masterVolume"], 1);
    EXPECT_FALSE(r.contains("note"));

    // Doubling reaches full scale; a little less only touches it.
    const double a = std::pow(10, -6.0 / 20);
    mode().debugSetAudioClip(0, json{{"volume", 1 / a}});
    r = analyze(mode(), 0, 4);
    EXPECT_EQ(r.value("note", ""),
              "the mix exceeds full scale and will distort in the export \u2014 scale the master "
              "(setMasterVolume) or clip volumes (setClipAudio/setAudioClip) by "
              "gainToPeakMinus1dB")
        << r.dump();
    mode().debugSetAudioClip(0, json{{"volume", 0.995 / a}});
    r = analyze(mode(), 0, 4);
    EXPECT_EQ(r.value("note", ""),
              "peaks touch full scale (>= -0.1 dBFS) without exceeding it \u2014 AAC encoding can "
              "still overshoot slightly; scale by gainToPeakMinus1dB for 1 dB of headroom")
        << r.dump();

    r = analyze(mode(), 20, -1);
    EXPECT_EQ(r.value("error", "").rfind("range is empty (output duration 12", 0), 0u) << r.dump();
}

} // namespace
} // namespace pictavo::test
