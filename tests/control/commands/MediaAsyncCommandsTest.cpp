/*
 * Runs the asynchronous media commands against a real WAV file, a scripted recogniser and a fake
 * editor, and checks their JSON replies. The fixture writes the sound, installs the recogniser
 * through hooks that outlive the test object, and clears them again afterwards. A request is
 * started, the Qt event loop is pumped until the reply callback has fired, and the reply is
 * compared by key or as a whole. Timeline tests first put clips into the editor's document,
 * because the mapping is read from there. The last test sends text lines through a server whose
 * hook is the same start function.
 */
#include "control/commands/MediaAsyncCommands.h"
#include "../ControlServerFixture.h"
#include "FakeCommandHost.h"
#include "foundation/Localization.h"
#include "media/SpeechAudio.h"
#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace pictavo {
namespace {

using json = nlohmann::json;
using Piece = Transcriber::Piece;

// An editor with a video project's primary movie and a mix report that records its range.
class MediaEditorFake : public test::FakeEditor {
public:
    using FakeEditor::FakeEditor;
    std::string primary;
    std::vector<std::pair<double, double>> analysed;
    std::string debugPrimaryVideoPath() override { return primary; }
    // Answers before it returns, so for audioAnalyze the reply can be there before any event is
    // processed. The range is recorded as received, including a -1 that stands for an end the
    // request did not give.
    void debugAnalyzeAudio(double from, double to, std::function<void(json)> done) override {
        analysed.emplace_back(from, to);
        done({{"ok", true}, {"from", from}, {"to", to}});
    }
};

// Replies may depend on queued Qt events, so waiting has to process them rather than sleep. At the
// limit it returns without reporting anything; the caller must check its own condition.
void pumpUntil(const std::function<bool()> &done, int limitMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class MediaAsyncCommandsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string wav; // 4 s: sound, a pause from 1 to 2 s, sound
    // The numbers are chosen for the grouping: the first two pieces touch at 0.3 s and become one
    // segment with the lower confidence, 0.4; "three" has no confidence at all; "x" is 0.4 ms
    // long, too short to be mapped to the timeline.
    std::vector<Piece> pieces{{0.1, 0.3, "one", 0.9},
                              {0.3, 0.5, " two", 0.4},
                              {2.6, 3.0, " three", std::nullopt},
                              {3.7, 3.7004, " x", 0.95}};
    std::unique_ptr<MediaEditorFake> editor;
    std::vector<std::string> heardLocales; // what the recogniser was asked for

    void SetUp() override {
        wav = dir.filePath("talk.wav").toStdString();
        // The vector starts out as zeros, so the samples skipped below are exact silence. Indices
        // 16000 and 32000 are seconds 1 and 2 only at 16000 samples per second; another rate would
        // move the pause the tests expect.
        std::vector<std::int16_t> samples(4 * SpeechAudio::sampleRate);
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (i < 16000 || i >= 32000)
                samples[i] = std::int16_t(12000 * std::sin(double(i) * 0.1));
        ASSERT_TRUE(SpeechAudio::writeSpeechWav(wav, samples));
        // The lambda returns a copy of the pieces at the time of the call, so a test may still
        // replace them after SetUp.
        MediaAsyncCommands::hooks().engine = [this](const std::filesystem::path &,
                                                    const std::string &locale) {
            heardLocales.push_back(locale);
            return pieces;
        };
        editor = std::make_unique<MediaEditorFake>("/work/docs/project.png", 0);
    }
    // The installed recogniser captures this fixture; left in place, it would point at a destroyed
    // object in the next test.
    void TearDown() override { MediaAsyncCommands::hooks() = {}; }

    // Two clips of the file: 0 … 2 s at timeline 10 s, 2.5 … 4 s at timeline 20 s; and one of
    // another file.
    void addClips() {
        std::vector<Annotation> list;
        const auto clip = [&](const std::string &path, double in, double out, double tIn) {
            Annotation a(Tool::object, QPointF(0, 0), QPointF(10, 10), Color::rgba(0, 0, 0));
            a.videoObjectPath = QString::fromStdString(path);
            a.videoSrcIn = in;
            a.videoSrcOut = out;
            a.animTIn = tIn;
            list.push_back(a);
        };
        // Clip numbers are positions in the annotation list. The other file takes position 1, so
        // the second clip of the talk is number 2, not 1.
        clip(wav, 0, 2, 10);
        clip(dir.filePath("other.wav").toStdString(), 0, 2, 0);
        // The same file named through a detour.
        clip(dir.filePath("sub/../talk.wav").toStdString(), 2.5, 4, 20);
        editor->view.document().setAnnotations(std::move(list));
    }

    // Returns the reply, or a null json if none came in time, in which case the count check fails
    // as well. The request must contain "cmd": indexing a const json by a missing key is
    // undefined.
    json run(const json &request, CommandEditor *target) {
        std::optional<json> reply;
        int replies = 0;
        EXPECT_TRUE(MediaAsyncCommands::start(request["cmd"].get<std::string>(), request, target,
                                              [&](json r) {
                                                  ++replies;
                                                  reply = std::move(r);
                                              }));
        pumpUntil([&] { return reply.has_value(); });
        // One more round of events gives a wrongly repeated reply the chance to arrive before the
        // count is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(replies, 1);
        return reply.value_or(json());
    }
    json transcribe(json extra, CommandEditor *target = nullptr) {
        json request{{"cmd", "transcribe"}, {"path", wav}, {"locale", "en-US"}};
        // An argument of {} arrives as null, not as an empty object, and update would throw on it.
        // For an object, its keys replace the defaults above.
        if (extra.is_object())
            request.update(extra);
        return run(request, target);
    }
};

TEST_F(MediaAsyncCommandsTest, SourceTimesWithConfidenceTermsAndIgnoredKeys) {
    // The terms text is split at commas, trimmed and rid of empty parts, so " a , ,b " gives a and
    // b.
    const json r = transcribe({{"terms", " a , ,b "}, {"lowConfidence", 1.5}, {"bogus", 1}});
    ASSERT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(r["timeBase"], "source");
    EXPECT_EQ(r["text"], "one two three x");
    EXPECT_EQ(r["terms"], json({"a", "b"}));
    EXPECT_EQ(r["ignoredKeys"], json({"bogus"}));
    EXPECT_EQ(r["analyzedRange"], json({{"t0", 0.0}, {"t1", 4.0}}));
    ASSERT_EQ(r["segments"].size(), 3u);
    EXPECT_EQ(r["segments"][0],
              json({{"t0", 0.1}, {"t1", 0.5}, {"text", "one two"}, {"conf", 0.4}}));
    EXPECT_FALSE(r["segments"][1].contains("conf"));
    EXPECT_EQ(r["silences"], json::array({{{"t0", 1.0}, {"t1", 2.0}}}));
    // Above 1 every segment is doubtful, also one without a confidence.
    EXPECT_EQ(r["lowConfidenceSegments"], r["segments"]);
    EXPECT_FALSE(r.contains("timelineClips"));

    // A threshold of 0 leaves the list out of the reply altogether. In a terms array the empty
    // string and the number are dropped without an error.
    const json plain = transcribe({{"lowConfidence", 0}, {"terms", json::array({"x", "", 3})}});
    EXPECT_FALSE(plain.contains("lowConfidenceSegments"));
    EXPECT_EQ(plain["terms"], json({"x"}));
    const json some = transcribe({{"lowConfidence", 0.5}});
    // Only "one two" with 0.4 lies below 0.5; "x" has 0.95, and "three", having no confidence, is
    // not counted as doubtful here.
    EXPECT_EQ(some["lowConfidenceSegments"], json::array({some["segments"][0]}));
}

TEST_F(MediaAsyncCommandsTest, TimelineTimesMapOntoTheClipsOfTheFile) {
    addClips();
    const json r = transcribe({{"timelineTimes", true}}, editor.get());
    ASSERT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(r["timeBase"], "timeline");
    ASSERT_EQ(r["segments"].size(), 2u) << r.dump();
    // Timeline time is source time minus the clip's in point plus its timeline start: 0.1 - 0 + 10
    // = 10.1 here, and 2.6 - 2.5 + 20 = 20.1 for the second segment.
    EXPECT_EQ(r["segments"][0]["t0"], 10.1);
    EXPECT_EQ(r["segments"][0]["t1"], 10.5);
    EXPECT_EQ(r["segments"][0]["clipIndex"], 0);
    EXPECT_EQ(r["segments"][1]["t0"], 20.1);
    EXPECT_EQ(r["segments"][1]["sourceT0"], 2.6);
    EXPECT_EQ(r["segments"][1]["clipIndex"], 2);
    // "x" lasts 0.4 ms, less than the mapping's millisecond: no clip places it.
    EXPECT_EQ(r["unmappedSegments"], 1);
    for (const json &s : r["segments"])
        EXPECT_GE(s["t1"].get<double>(), s["t0"].get<double>() + 0.001);
    // The pause from 1 to 2 s lies within the first clip, which ends at 2 s; the second starts at
    // 2.5 s and adds none.
    ASSERT_EQ(r["silences"].size(), 1u);
    EXPECT_EQ(r["silences"][0]["t0"], 11.0);
    EXPECT_NEAR(r["silences"][0]["t1"].get<double>(), 12.0, 0.051);
    ASSERT_EQ(r["timelineClips"].size(), 2u);
    EXPECT_EQ(
        r["timelineClips"][1],
        json({{"index", 2}, {"srcIn", 2.5}, {"srcOut", 4.0}, {"tIn", 20.0}, {"offset", 17.5}}));

    // In source time the clips are still listed.
    const json source = transcribe({}, editor.get());
    EXPECT_EQ(source["timeBase"], "source");
    EXPECT_EQ(source["timelineClips"], r["timelineClips"]);

    // Without clips of the file there is nothing to map onto.
    editor->view.document().setAnnotations({});
    EXPECT_EQ(transcribe({{"timelineTimes", true}}, editor.get()),
              json({{"ok", false}, {"error", MediaAsyncCommands::noClipsText}}));
    // Having no editor is answered like having no matching clips.
    EXPECT_EQ(transcribe({{"timelineTimes", true}})["error"], MediaAsyncCommands::noClipsText);
}

TEST_F(MediaAsyncCommandsTest, SubRipFileIsWrittenOrTheReplyFails) {
    addClips();
    const std::string srt = dir.filePath("out.srt").toStdString();
    const json r = transcribe({{"srtPath", srt}, {"timelineTimes", true}}, editor.get());
    ASSERT_EQ(r["srtPath"], srt);
    std::string written;
    ASSERT_TRUE(readFile(srt, written));
    // The mapped segments, in timeline time.
    EXPECT_EQ(written, "1\n00:00:10,100 --> 00:00:10,500\none two\n\n"
                       "2\n00:00:20,100 --> 00:00:20,500\nthree\n");

    // The parent folder does not exist, so the write fails although the transcription itself
    // succeeded.
    const std::string unwritable = dir.filePath("missing/folder/out.srt").toStdString();
    const json failed = transcribe({{"srtPath", unwritable}});
    EXPECT_EQ(failed["ok"], false);
    EXPECT_EQ(failed.size(), 2u) << failed.dump(); // "ok" and "error" only: no transcript
    EXPECT_NE(failed["error"].get<std::string>().find(unwritable), std::string::npos);
}

TEST_F(MediaAsyncCommandsTest, ArgumentsAndFailures) {
    // A 30-character line followed by a 0.3 s gap breaks at 30 characters, not at 31.
    pieces = {{0, 1, std::string(30, 'a'), {}}, {1.3, 1.5, "bb", {}}, {1.5, 1.7, "cc", {}}};
    // A fractional limit is cut down, not rounded: 30.9 acts as 30 and gives two segments.
    EXPECT_EQ(transcribe({{"maxChars", 30.9}})["segments"].size(), 2u);
    EXPECT_EQ(transcribe({{"maxChars", 31}})["segments"].size(), 1u);

    EXPECT_EQ(run({{"cmd", "transcribe"}, {"path", ""}}, nullptr),
              json({{"ok", false}, {"error", "missing path"}}));
    EXPECT_EQ(transcribe({{"t0", -1}})["error"], "invalid range: t0 must be >= 0 (got -1.0)");
}

// Without a locale the speech is taken to be in the interface's language when the recogniser
// knows that language; a named locale is passed on as given.
TEST_F(MediaAsyncCommandsTest, TheDefaultLocaleFollowsTheInterfaceWhereTheRecogniserCan) {
    // The language is shared by the whole process, so it is put back at the end. The checks in the
    // loop are EXPECTs, which do not leave the function before that.
    const AppLanguage saved = L10n::shared().language();
    // The German row is the fallback: its locale comes out as ja-JP, not as a German one.
    const struct {
        AppLanguage interface;
        json locale; // absent when null
        std::string heard;
    } cases[] = {{AppLanguage::en, nullptr, "en-US"},
                 {AppLanguage::ja, nullptr, "ja-JP"},
                 {AppLanguage::de, nullptr, "ja-JP"},
                 {AppLanguage::ja, "en-GB", "en-GB"},
                 {AppLanguage::en, "fr-FR", "fr-FR"}};
    for (const auto &c : cases) {
        L10n::shared().setLanguage(c.interface);
        // Cleared for each case, so that comparing the whole list also proves the recogniser was
        // asked exactly once.
        heardLocales.clear();
        json request{{"cmd", "transcribe"}, {"path", wav}};
        if (!c.locale.is_null())
            request["locale"] = c.locale;
        const json r = run(request, nullptr);
        EXPECT_EQ(r["ok"], true) << r.dump();
        EXPECT_EQ(r["locale"], c.heard);
        EXPECT_EQ(heardLocales, std::vector<std::string>{c.heard});
    }
    L10n::shared().setLanguage(saved);
}

TEST_F(MediaAsyncCommandsTest, MovieAnalysesDefaultToThePrimaryVideo) {
    EXPECT_EQ(run({{"cmd", "sceneCuts"}}, nullptr),
              json({{"ok", false}, {"error", "missing path (and no open video to default to)"}}));
    // An editor whose primary path is empty is treated like no editor at all.
    EXPECT_EQ(run({{"cmd", "colorSample"}}, editor.get())["error"],
              "missing path (and no open video to default to)");
    // The movie is never created. The error naming this path is what shows that the default was
    // taken from the editor.
    editor->primary = dir.filePath("project.mp4").toStdString();
    EXPECT_EQ(run({{"cmd", "sceneCuts"}}, editor.get())["error"],
              "no such file: " + editor->primary);
    // An empty range is refused before the missing file is noticed, and the failure reply does not
    // list the unknown key.
    EXPECT_EQ(run({{"cmd", "motionTrace"}, {"from", 3}, {"to", 3}, {"extra", 1}}, editor.get()),
              json({{"ok", false}, {"error", "need from < to"}}));
}

TEST_F(MediaAsyncCommandsTest, AudioAnalyzeReadsItsKeysAndAliases) {
    EXPECT_EQ(run({{"cmd", "audioAnalyze"}}, nullptr)["error"], "no editor");
    // Expected ranges, in order: "t0" wins over its alias "from", giving 2 to 9; a "t0" that is
    // not a number still hides "from" and counts as 0; "from" is used when "t0" is absent. A
    // missing end is passed on as -1.
    run({{"cmd", "audioAnalyze"}, {"t0", 2}, {"from", 5}, {"to", 9}}, editor.get());
    run({{"cmd", "audioAnalyze"}, {"t0", "x"}, {"from", 5}}, editor.get());
    const json r = run({{"cmd", "audioAnalyze"}, {"from", 1}, {"zzz", true}}, editor.get());
    EXPECT_EQ(editor->analysed, (std::vector<std::pair<double, double>>{{2, 9}, {0, -1}, {1, -1}}));
    EXPECT_EQ(r["ignoredKeys"], json({"zzz"}));
    // An editor outside video mode says so.
    test::FakeEditor still("/work/docs/still.png", 0);
    EXPECT_EQ(run({{"cmd", "audioAnalyze"}}, &still),
              json({{"ok", false}, {"error", "not video mode"}}));
    // False means the command is not one of these, so the caller can handle it elsewhere.
    EXPECT_FALSE(MediaAsyncCommands::start("openVideo", {}, nullptr, [](json) {}));
}

// Through the server's asynchronous frame, as the socket delivers a line.
class MediaAsyncServerTest : public test::ControlServerFixture {};

TEST_F(MediaAsyncServerTest, TheFrameRoutesTheCommands) {
    test::FakeCommandHost host; // no editor open
    ControlServer server(*auth, *log);
    server.installDispatcher(host);
    ControlHooks hooks;
    hooks.startAsync = MediaAsyncCommands::start;
    server.setHooks(hooks);
    // The callback writes into a local, so the pump must see the reply before this lambda returns.
    // An absent reply becomes null json.
    const auto ask = [&](const std::string &line) {
        std::optional<json> reply;
        server.handleAsync(line, [&](json r) { reply = std::move(r); });
        pumpUntil([&] { return reply.has_value(); });
        return reply.value_or(json());
    };
    EXPECT_EQ(ask(R"({"cmd":"sceneCuts"})")["error"],
              "missing path (and no open video to default to)");
    // Unlike sceneCuts, which complains about a path when no editor is open, audioAnalyze needs
    // the editor itself.
    EXPECT_EQ(ask(R"({"cmd":"audioAnalyze","t0":1})")["error"], "no editor");
    EXPECT_EQ(ask(R"({"cmd":"transcribe"})")["error"], "missing path");
}

} // namespace
} // namespace pictavo
