/*
 * Checks opening videos, making blank ones and saving projects, in two halves. The first runs
 * probeOpenableVideo on real files: media built once on first use, and FIFOs standing where a file
 * should be. The second swaps that probe for a table of refusals, so invented paths such as
 * /m/a.mp4 work, and drives the commands against a fake host and fake editors. Open and blank
 * requests go through a helper that pumps the Qt event loop until the reply comes; the tests then
 * compare the reply with what the fake editors recorded. The swapped probe is shared state and is
 * reset after each test.
 */
#include "control/commands/VideoLoadCommands.h"
#include "FakeCommandHost.h"
#include "FifoTrap.h"
#include "TestMovie.h"
#include "control/commands/VideoLoadProbe.h"
#include "video/model/VideoProjectStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

namespace pictavo {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;
namespace V = VideoLoadCommands;

// Media made by ffmpeg in a folder of the test's own; empty paths when ffmpeg is missing.
class VideoMedia {
public:
    // The text file and the two projects need no ffmpeg, so they exist even when movie and gif
    // stay empty; a test that needs the media has to check those two paths first.
    VideoMedia() {
        if (test::makeTestMovie(QString::fromStdString(path("clip.mp4").string()), 5))
            movie = path("clip.mp4");
        // The extension is upper case on purpose: the probe test relies on it to show that the
        // choice of the GIF check ignores case.
        gif = make("anim.GIF",
                   {"-f", "lavfi", "-i", "testsrc2=size=32x32:rate=10", "-frames:v", "3"});
        notes = path("notes.txt");
        std::ofstream(notes) << "not a movie\n";
        project = path("Blank.pvvproj");
        VideoProject blank;
        blank.blankBase = {320, 180, 2};
        VideoProjectStore::save(blank, project);
        badProject = path("Broken.pvvproj");
        // This is well-formed JSON, but blankBase holds two values where the project above was
        // given three, so the refusal comes from reading the project and not from parsing the
        // text.
        std::ofstream(badProject) << "{\"blankBase\": [1, 2]}";
    }
    // Only builds a name inside the temporary folder and creates nothing, which is why the probe
    // test can use it for the file that must not exist.
    fs::path path(const char *name) const { return fs::path(dir.filePath(name).toStdString()); }

    // Owns every file made here: the folder and its contents go when this object is destroyed, so
    // the paths must not be used after it.
    QTemporaryDir dir;
    fs::path movie, gif, notes, project, badProject;

private:
    // Returns the path of the finished file, or an empty path when ffmpeg cannot be started, takes
    // longer than 60 seconds or ends with an error code.
    fs::path make(const char *name, QStringList args) {
        const fs::path out = path(name);
        // ffmpeg takes its output file after the options of the inputs, so the name is appended
        // last; -y keeps it from asking about an existing file, a question nobody would answer
        // here.
        args = QStringList{"-loglevel", "error", "-y"} + args +
               QStringList{QString::fromStdString(out.string())};
        QProcess p;
        p.start("ffmpeg", args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        return out;
    }
};

VideoMedia &media() {
    // Built on the first call, so a run that never asks for media does not start ffmpeg; the one
    // folder then lasts until the program ends.
    static VideoMedia m;
    return m;
}

TEST(ProbeOpenableVideo, TellsWhatCannotBeOpenedAsVideo) {
    const VideoMedia &m = media();
    if (m.movie.empty() || m.gif.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    EXPECT_EQ(probeOpenableVideo(m.movie), std::nullopt);
    EXPECT_EQ(probeOpenableVideo(m.gif), std::nullopt) << "an upper-case extension is a GIF";
    EXPECT_EQ(probeOpenableVideo(m.project), std::nullopt);
    EXPECT_EQ(probeOpenableVideo(m.notes),
              "no video track in notes.txt — not a file this app can open as video");
    EXPECT_EQ(probeOpenableVideo(m.path("gone.mp4")),
              "file not found: " + m.path("gone.mp4").string());
    EXPECT_EQ(probeOpenableVideo(m.badProject),
              "could not read Broken.pvvproj as a blank video project");
    // A movie renamed to a GIF is no GIF.
    const fs::path fake = m.path("fake.gif");
    // The media folder outlives a single test, so when the test is repeated in one process
    // fake.gif is already there, and a plain copy would throw.
    fs::copy_file(m.movie, fake, fs::copy_options::overwrite_existing);
    EXPECT_EQ(probeOpenableVideo(fake), "could not decode fake.gif as a GIF");
    // Sound without a picture has no video track.
    const fs::path sound = m.path("tone.m4a");
    QProcess p;
    p.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1",
                       QString::fromStdString(sound.string())});
    // If ffmpeg cannot produce the sound file, this check is passed over without failing the test.
    if (p.waitForFinished(60000) && p.exitCode() == 0) {
        EXPECT_EQ(probeOpenableVideo(sound),
                  "no video track in tone.m4a — not a file this app can open as video");
    }
}

// "openVideo" promises an answer: a FIFO (or a device) in place of a movie, a GIF or a blank
// project is refused before any decoder opens it, which would wait for a writer.
TEST(ProbeOpenableVideo, AFifoOrADeviceIsRefusedWithoutWaitingForAWriter) {
    // The names matter twice: their extensions cover the movie, GIF and project kinds, and the
    // expected messages quote them.
    test::FifoTrap movie("clip.mp4"), gif("anim.gif"), project("Blank.pvvproj");
    ASSERT_TRUE(movie.made() && gif.made() && project.made());
    struct Case {
        test::FifoTrap *trap;
        fs::path path;
        std::string expected;
    };
    // The last row probes a device instead of the trap's own FIFO. Its name has no extension, and
    // it must still get the "not a regular file" answer.
    const Case cases[] = {
        {&movie, movie.path(), "cannot open clip.mp4: it is not a regular file"},
        {&gif, gif.path(), "cannot open anim.gif: it is not a regular file"},
        {&project, project.path(), "cannot open Blank.pvvproj: it is not a regular file"},
        {&movie, "/dev/zero", "cannot open zero: it is not a regular file"},
    };
    for (const Case &c : cases) {
        // Stays empty if the probe finds no problem, and then the comparison below fails, so a
        // quick return alone does not pass.
        std::optional<std::string> problem;
        EXPECT_TRUE(c.trap->returnsWithoutAWriter([&] { problem = probeOpenableVideo(c.path); }))
            << c.path;
        EXPECT_EQ(problem, c.expected) << c.path;
    }
}

// Replaces the probe for the length of one test; requests then reach the fake host and its editors
// without touching the disk.
class VideoLoadCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The probe answers from a table: a path it lists is refused with its text.
        V::hooks().probe = [this](const fs::path &p) -> std::optional<std::string> {
            // The lookup compares the spelling of the path, so "/m/a.mp4" and "/m/./a.mp4" would
            // be separate entries. A path that is not listed counts as openable.
            const auto it = refusals.find(p.string());
            if (it == refusals.end())
                return std::nullopt;
            return it->second;
        };
    }
    // The probe set above captures this fixture, which is gone after the test; leaving it in place
    // would let a later call use a destroyed object.
    void TearDown() override { V::hooks() = {}; }

    // Sends one command and returns its reply, whether that arrives inside start or later from the
    // event loop. With no answer in 20 seconds the count check fails and the result is a null JSON
    // value.
    json run(const std::string &cmd, json request, test::FakeEditor *target) {
        request["cmd"] = cmd;
        std::optional<json> reply;
        int answers = 0;
        EXPECT_TRUE(V::start(cmd, request, target, host, [&](json r) {
            reply = std::move(r);
            ++answers;
        }));
        QElapsedTimer clock;
        clock.start();
        while (!reply && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // One more pass after the reply, so that a second answer still waiting in the queue is
        // counted and breaks the check for exactly one.
        QCoreApplication::processEvents();
        EXPECT_EQ(answers, 1) << "exactly one reply";
        return reply.value_or(json());
    }

    test::FakeCommandHost host;
    std::map<std::string, std::string> refusals;
};

TEST_F(VideoLoadCommandsTest, AFailedProbeChangesNothing) {
    test::FakeEditor &editor = host.open("/docs/shot.png", 2);
    refusals["/m/notes.txt"] =
        "no video track in notes.txt — not a file this app can open as video";
    EXPECT_EQ(run("openVideo", {{"path", ""}}, &editor),
              json({{"ok", false}, {"error", "missing path"}}));
    EXPECT_EQ(run("openVideo", {{"path", 3}}, &editor)["error"], "missing path");
    // newWindow is set so that the editor count below proves the order: the probe refuses before
    // any window is opened.
    const json reply = run("openVideo", {{"path", "/m/notes.txt"}, {"newWindow", true}}, &editor);
    EXPECT_EQ(reply, json({{"ok", false}, {"error", refusals["/m/notes.txt"]}}));
    EXPECT_EQ(editor.debugCurrentFileInfo()["path"], "/docs/shot.png");
    EXPECT_TRUE(editor.videoCalls.empty());
    EXPECT_EQ(host.editorCount(), 1);
}

// The ways of opening, first match wins, each with its note.
TEST_F(VideoLoadCommandsTest, ChoosesTheWindowAndSaysHow) {
    // No editor: a new window.
    json reply = run("openVideo", {{"path", "/m/a.mp4"}, {"fps", 30}}, nullptr);
    EXPECT_EQ(reply["note"], V::openedNote);
    EXPECT_EQ(reply["ready"], true);
    EXPECT_EQ(reply["ignoredKeys"], json({"fps"}));
    ASSERT_EQ(host.editorCount(), 1);
    test::FakeEditor &first = *host.editors[0];
    // One entry means one wait: opening a video gives the editor 30 to become ready, while a blank
    // canvas gets 15.
    EXPECT_EQ(first.readyWaits, std::vector<double>{30});

    // The same spelling: already open, nothing re-read.
    reply = run("openVideo", {{"path", "/m/a.mp4"}}, &first);
    EXPECT_EQ(reply["note"], V::alreadyOpenNote);
    // The single "enter" is left from the first open; a second one, or a "protect", would mean the
    // file was read again.
    EXPECT_EQ(first.videoCalls, std::vector<std::string>{"enter /m/a.mp4"});

    // Another spelling of the same file is not the open document: the window switches.
    reply = run("openVideo", {{"path", "/m/./a.mp4"}}, &first);
    EXPECT_EQ(reply["note"], V::switchedNote);
    EXPECT_EQ(first.videoCalls,
              (std::vector<std::string>{"enter /m/a.mp4", "protect", "enter /m/./a.mp4"}));

    // reload re-reads without protecting the document first.
    first.videoCalls.clear();
    // The path must repeat the spelling now open. With "/m/a.mp4" the request would count as
    // another file.
    reply = run("openVideo", {{"path", "/m/./a.mp4"}, {"reload", true}}, &first);
    EXPECT_EQ(reply["note"], V::reloadedNote);
    EXPECT_EQ(first.videoCalls, std::vector<std::string>{"enter /m/./a.mp4 force"});

    // newWindow keeps the current window's project.
    reply = run("openVideo", {{"path", "/m/b.mp4"}, {"newWindow", true}}, &first);
    EXPECT_EQ(reply["note"], V::newWindowNote);
    EXPECT_EQ(host.editorCount(), 2);
    EXPECT_EQ(first.key, "/m/./a.mp4");
}

// An editor bound to a terminal is never switched to another file, with or without reload.
TEST_F(VideoLoadCommandsTest, ATerminalsEditorKeepsItsDocument) {
    test::FakeEditor &bound = host.open("/m/own.mp4", 0);
    bound.terminalBound = true;
    // reload is passed along with a different file to show that the terminal's binding outranks
    // it; not even a "protect" may reach the bound editor.
    json reply = run("openVideo", {{"path", "/m/other.mp4"}, {"reload", true}}, &bound);
    EXPECT_EQ(reply["note"], V::newWindowNote);
    EXPECT_EQ(host.editorCount(), 2);
    EXPECT_TRUE(bound.videoCalls.empty());
    EXPECT_EQ(bound.key, "/m/own.mp4");
    // Its own file re-reads in place.
    reply = run("openVideo", {{"path", "/m/own.mp4"}, {"reload", true}}, &bound);
    EXPECT_EQ(reply["note"], V::reloadedNote);
    EXPECT_EQ(host.editorCount(), 2);
}

TEST_F(VideoLoadCommandsTest, LoadsThatMissTheirWindowSaySo) {
    test::FakeEditor &editor = host.open("/m/a.mp4", 0);
    // The fake now reports that it never became ready. The two timeouts answer differently: an
    // already open file keeps ready, note and ignoredKeys in its reply, while a switch to another
    // file returns just ok and error, so "x" goes unreported.
    editor.readyAnswer = false;
    EXPECT_EQ(run("openVideo", {{"path", "/m/a.mp4"}, {"x", 1}}, &editor),
              json({{"ok", false},
                    {"ready", false},
                    {"note", V::alreadyOpenNote},
                    {"error", V::alreadyOpenTimeoutText},
                    {"ignoredKeys", {"x"}}}));
    EXPECT_EQ(run("openVideo", {{"path", "/m/b.mp4"}, {"x", 1}}, &editor),
              json({{"ok", false}, {"error", V::openTimeoutText}}));
    host.refuseWindows = true;
    EXPECT_EQ(run("openVideo", {{"path", "/m/c.mp4"}, {"newWindow", true}}, &editor)["error"],
              V::noWindowText);
}

// The size and length checks print their numbers as doubles; the type check runs first.
TEST_F(VideoLoadCommandsTest, BlankVideoArguments) {
    // An absent side shows its default in the message: a width of 1 is reported with the height
    // 360.0. The limits apply to the number before it is cut to whole pixels, so 8192.5 is
    // refused. A "dur" of the wrong kind is refused even though a usable "duration" stands beside
    // it.
    const std::vector<std::pair<std::string, std::string>> refusals{
        {R"({"w":1})", "w/h must be within 2..8192 px (got 1.0×360.0)"},
        {R"({"h":8192.5})", "w/h must be within 2..8192 px (got 640.0×8192.5)"},
        {R"({"dur":0.05})", "dur must be within 0.1..3600 seconds (got 0.05)"},
        {R"({"duration":3601})", "dur must be within 0.1..3600 seconds (got 3601.0)"},
        {R"({"dur":"2","duration":5})", "dur: expected a number (got 2)"},
        {R"({"w":true})", "w: expected a number (got true)"},
        {R"({"newWindow":1})", "newWindow: expected a boolean (got 1)"},
    };
    for (const auto &[args, error] : refusals) {
        const json reply = run("blankVideo", json::parse(args), nullptr);
        EXPECT_EQ(reply, json({{"ok", false}, {"error", error}})) << args;
    }
    // Without a target editor an accepted request would have opened a window, so a count of zero
    // shows that each refusal came before that.
    EXPECT_EQ(host.editorCount(), 0);
}

TEST_F(VideoLoadCommandsTest, BlankVideoDefaultsAndWindows) {
    // A null "w" counts as absent and takes the default 640, whereas a value of another wrong kind
    // is refused.
    json reply = run("blankVideo", {{"fps", 30}, {"w", nullptr}}, nullptr);
    EXPECT_EQ(reply["ok"], true);
    EXPECT_EQ(reply["pixelW"], 640);
    EXPECT_EQ(reply["pixelH"], 360);
    EXPECT_EQ(reply["videoDuration"], 3);
    EXPECT_EQ(reply["transparent"], true);
    EXPECT_EQ(reply["blankVideo"], true);
    EXPECT_EQ(reply["note"], V::blankReadyNote);
    EXPECT_EQ(reply["ignoredKeys"], json({"fps"}));
    ASSERT_EQ(host.editorCount(), 1);
    test::FakeEditor &front = *host.editors[0];
    EXPECT_EQ(front.key, "blank");
    EXPECT_EQ(front.readyWaits, std::vector<double>{15});

    // The front editor takes the canvas in place, its document protected first; "duration"
    // stands in for an absent "dur"; a colour reads as colours do.
    reply = run("blankVideo", {{"w", 99.7}, {"duration", 5}, {"color", "#ff000080"}}, &front);
    // The fraction is dropped, not rounded: 99.7 becomes 99, and the missing height stays at 360.
    EXPECT_EQ(reply["pixelW"], 99);
    // Giving a colour is enough to make this false, even one that is only half opaque.
    EXPECT_EQ(reply["transparent"], false);
    EXPECT_EQ(front.videoCalls.back(), "blank 99x360 5.000000");
    // The last but one call, so "protect" came directly before the canvas replaced the document.
    EXPECT_EQ(front.videoCalls.end()[-2], "protect");
    // The last two hex digits are the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(front.blankColor.alpha, 0.5, 0.01);

    // A terminal's editor keeps its document: a new 500 x 500 window takes the canvas.
    front.terminalBound = true;
    front.videoCalls.clear();
    run("blankVideo", {{"dur", 2}}, &front);
    EXPECT_TRUE(front.videoCalls.empty());
    ASSERT_EQ(host.editorCount(), 2);
    EXPECT_EQ(host.editors[1]->videoCalls, std::vector<std::string>{"blank 640x360 2.000000"});

    // A number no double holds never reaches the editor: the type check refuses it.
    const std::size_t before = host.editors.size();
    const double infinity = std::numeric_limits<double>::infinity();
    // The request is handed over as a JSON object and never written as text, which is how an
    // infinity can get this far. The valid "duration" of 4 does not step in, because "dur" is
    // present.
    reply = run("blankVideo", {{"dur", infinity}, {"duration", 4}, {"newWindow", true}}, nullptr);
    EXPECT_EQ(reply["ok"], false);
    EXPECT_EQ(reply["error"].get<std::string>().rfind("dur: expected a number within", 0), 0u)
        << reply.dump();
    EXPECT_EQ(host.editors.size(), before);

    // The second editor is used because the first is still bound to a terminal and would send the
    // canvas to a new window. The reply to a timeout still carries the canvas size.
    host.editors[1]->readyAnswer = false;
    reply = run("blankVideo", {{"newWindow", false}}, host.editors[1].get());
    EXPECT_EQ(reply["ok"], false);
    EXPECT_EQ(reply["error"], V::blankTimeoutText);
    EXPECT_EQ(reply["pixelW"], 640);
}

TEST_F(VideoLoadCommandsTest, SaveProjectPassesThePathAndAnswersAtOnce) {
    test::FakeEditor &editor = host.open("/m/a.mp4", 0);
    std::optional<json> reply;
    // Called directly and not through run, since no events may be processed here: the reply has to
    // be set by the time start returns.
    V::start("videoSaveProject", {{"path", "/m/x.pvvproj"}, {"y", 1}}, &editor, host,
             [&](json r) { reply = std::move(r); });
    ASSERT_TRUE(reply) << "answered before start returned";
    EXPECT_EQ(*reply, json({{"ok", true}, {"path", "/m/x.pvvproj"}, {"ignoredKeys", {"y"}}}));
    V::start("videoSaveProject", {{"path", 4}}, &editor, host, [&](json r) { reply = r; });
    // A path that is not a string is passed on as no path at all, and the save still goes ahead.
    EXPECT_EQ(editor.videoCalls.back(), "save <none>");
    V::start("videoSaveProject", json::object(), nullptr, host, [&](json r) { reply = r; });
    EXPECT_EQ((*reply)["error"], "no editor");
    // start returns false for a command that is not one of its own, which is different from
    // accepting a command and answering with an error.
    EXPECT_FALSE(V::start("openImage", json::object(), nullptr, host, [](json) {}));
}

} // namespace
} // namespace pictavo
