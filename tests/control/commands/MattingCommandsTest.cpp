/*
 * Runs the asynchronous commands for cutting out images, downloading models and generating
 * pictures on the test's own event loop. A fake cut-out, a held fetch and a local server process
 * stand in for the slow work. A request is started, its replies collect in a shared list, and the
 * event loop is turned until a reply is there. Closed gates hold a job at a known point, so a test
 * can change the document or let a time-out pass meanwhile. The services and hooks are shared by
 * the whole process, so each test installs its own and puts the defaults back after giving the
 * workers time to finish.
 */
#include "control/commands/MattingCommands.h"
#include "DetachedWorkers.h"
#include "FakeCommandHost.h"
#include "TestEnvironment.h"
#include "TimerMark.h"
#include "WatchedGate.h"
#include "WorkGate.h"
#include "canvas/automation/MattingOps.h"
#include "canvas/interaction/MattingServices.h"
#include "control/commands/CommandLog.h"
#include "control/commands/Dispatcher.h"
#include "control/commands/SessionCommandDates.h"
#include "control/server/ReplyEncoder.h"
#include "media/KreaClient.h"
#include "media/MattingStore.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace pictavo {
namespace {

using json = nlohmann::json;

// The matting commands of the asynchronous frame on a fake editor: three rectangles and an image
// object at index 3, cut out by a fake model that names itself.
class MattingCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor = &host.open("/work/docs/shot.png", 3);
        Annotation picture(Tool::object, QPointF(10, 10), QPointF(60, 50), Color::rgba(0, 0, 0));
        picture.imagePNG = QByteArray("A");
        doc().appendAnnotation(picture);
        MattingServices s;
        // Only isnet counts as cached, so a request for u2net is refused. The vision model runs
        // without being listed here.
        s.isReady = [](const std::string &id) { return id == "isnet"; };
        s.cutOut = [this](const QByteArray &png, const std::string &model,
                          bool) -> std::optional<QByteArray> {
            // While the gate is closed, the job waits here, before its model is noted and its
            // result exists.
            gate.pass();
            {
                // The cut-out runs on worker threads, so the list needs a lock.
                std::lock_guard lock(modelsMutex);
                models.push_back(model);
            }
            // The result spells out the model and the input bytes, as in "cut(isnet)<A>", so one
            // comparison shows which model ran and on which picture.
            return "cut(" + QByteArray::fromStdString(model) + ")<" + png + ">";
        };
        s.runInBackground = [this](std::function<void()> work) { workers.run(std::move(work)); };
        mattingServices() = std::move(s);
        // Far above the 5 s that reply() waits, so the time-out plays no part unless a test
        // shortens it.
        MattingCommands::hooks().mattingTimeoutSeconds = 150;
    }
    void TearDown() override {
        // The order matters: the gate opens first so that a held job can end, then the workers are
        // given time to finish, and the services are cleared last. The service functions capture
        // this fixture, so a worker that outlived it would use destroyed members.
        gate.open();
        pump([this] { return workers.running() == 0; }, 5000);
        mattingServices() = MattingServices{};
        MattingCommands::hooks() = MattingCommands::Hooks{};
    }

    CanvasDocument &doc() { return editor->view.document(); }
    const Annotation &at(std::size_t i) { return doc().annotations()[i]; }

    // Starts a command; its replies (there must be at most one) go to the returned list.
    std::shared_ptr<std::vector<json>> start(const json &request) {
        // The list is shared with the callback, so a reply that comes after the caller has let go
        // of it still has somewhere to go.
        auto replies = std::make_shared<std::vector<json>>();
        const bool served =
            MattingCommands::start(request["cmd"].get<std::string>(), request, editor,
                                   [replies](json r) { replies->push_back(std::move(r)); });
        EXPECT_TRUE(served);
        return replies;
    }
    // Gives up silently at the limit, so the caller must check afterwards that its condition
    // holds.
    static void pump(const std::function<bool()> &done, int limitMs) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // One more pass delivers what was posted while the condition became true, such as a second
        // reply that a test must notice.
        QCoreApplication::processEvents();
    }
    json reply(const json &request) {
        auto replies = start(request);
        pump([&] { return !replies->empty(); }, 5000);
        // The worker is waited for as well, so that an extra reply sent as the job ends would be
        // in the list when it is counted. If no reply came, the check below fails and a null value
        // is returned.
        pump([this] { return workers.running() == 0; }, 5000);
        EXPECT_EQ(replies->size(), 1u);
        return replies->empty() ? json() : replies->front();
    }

    test::FakeCommandHost host;
    // Points to an editor obtained from the host; a test can change its key to act out a switch of
    // documents.
    test::FakeEditor *editor = nullptr;
    test::WorkGate gate;
    test::DetachedWorkers workers;
    std::mutex modelsMutex;
    std::vector<std::string> models;
};

const json targetChanged{{"ok", false},
                         {"code", "matting_target_changed"},
                         {"error",
                          "The source document or image changed during processing; the result was "
                          "discarded."}};

TEST_F(MattingCommandsTest, ACutOutLandsAsOneUndoStepAndAnswersWhereTheObjectIs) {
    const json r = reply({{"cmd", "setMatting"}, {"index", 3}});
    EXPECT_EQ(r,
              (json{{"ok", true}, {"index", 3}, {"id", 1}, {"model", "isnet"}, {"enabled", true}}));
    EXPECT_EQ(at(3).imagePNG, QByteArray("cut(isnet)<A>"));
    EXPECT_EQ(at(3).imageOriginalPNG, QByteArray("A"));
    EXPECT_EQ(at(3).mattingModel, QString("isnet"));
    // The new pixels, the kept original and the model name together make up a single step.
    EXPECT_EQ(doc().undoStack.size(), 1u);
    // Cut again: from the original, not the cut-out. "enabled" false restores.
    EXPECT_TRUE(reply({{"cmd", "removeObjectBg"}, {"index", 3}, {"model", "isnet"}})["ok"]);
    // This command used vision although the request named isnet. Had it worked on the earlier
    // result, the text would be "cut(vision)<cut(isnet)<A>>".
    EXPECT_EQ(at(3).imagePNG, QByteArray("cut(vision)<A>"));
    EXPECT_EQ(models, (std::vector<std::string>{"isnet", "vision"}));
    EXPECT_EQ(reply({{"cmd", "setMatting"}, {"index", 3}, {"enabled", false}}),
              (json{{"ok", true}, {"enabled", false}}));
    EXPECT_EQ(at(3).imagePNG, QByteArray("A"));
    // With the work done, nothing is left pending under the object's id.
    EXPECT_FALSE(editor->view.pendingMatting.count(1));
}

TEST_F(MattingCommandsTest, RefusalsAnswerAtOnce) {
    const json still{{"ok", false}, {"error", "matting requires a still image object (not video)"}};
    // A missing index, a rectangle and a video object all get the same text.
    EXPECT_EQ(reply({{"cmd", "setMatting"}}), still);
    EXPECT_EQ(reply({{"cmd", "setMatting"}, {"index", 0}}), still);
    Annotation video = at(3);
    // The path alone makes the object count as a video, even though its still picture is
    // unchanged. Clearing it again makes the later requests valid.
    video.videoObjectPath = "/tmp/clip.mov";
    doc().replaceAnnotation(3, video);
    EXPECT_EQ(reply({{"cmd", "setMatting"}, {"index", 3}}), still);
    video.videoObjectPath.clear();
    doc().replaceAnnotation(3, video);
    EXPECT_EQ(
        reply({{"cmd", "setMatting"}, {"index", 3}, {"model", "u2net"}}),
        (json{{"ok", false}, {"error", "model 'u2net' is not cached; use downloadMatting first"}}));
    // The index 3 is good, but an id that is a number takes precedence, so an unknown one is
    // refused instead of falling back to the index.
    EXPECT_EQ(reply({{"cmd", "setMatting"}, {"id", 12345}, {"index", 3}}),
              (json{{"ok", false}, {"error", "image id not found"}}));
    // An id that is not a number counts as absent: the index decides.
    EXPECT_TRUE(reply({{"cmd", "setMatting"}, {"id", "7"}, {"index", 3}})["ok"]);
    EXPECT_EQ(at(3).imagePNG, QByteArray("cut(isnet)<A>"));
}

TEST_F(MattingCommandsTest, AnObjectIdFindsTheObjectWhereverItMoved) {
    const std::int64_t uid = editor->ids.debugUID(3);
    std::vector<Annotation> list = doc().annotations();
    // The last element moves to the front: [0, 1, 2, 3] becomes [3, 0, 1, 2]. The image object is
    // now at 0.
    std::rotate(list.begin(), list.begin() + 3, list.end());
    doc().setAnnotations(list);
    // Index 2 names a rectangle by now and would be refused, so success shows that the id was
    // followed.
    const json r = reply({{"cmd", "setMatting"}, {"id", uid}, {"index", 2}});
    EXPECT_EQ(r["index"], 0);
    EXPECT_EQ(at(0).imagePNG, QByteArray("cut(isnet)<A>"));
}

TEST_F(MattingCommandsTest, ASecondJobIsBusyAndTheTimeOutWinsOverALateResult) {
    MattingCommands::hooks().mattingTimeoutSeconds = 1;
    // The job cannot finish until the gate opens, so the first reply can only come from the
    // time-out.
    gate.close();
    // The time-out is told apart from one a millisecond shorter or longer by the order in which
    // the event loop reaches their due times, whatever the load does to the loop's lateness.
    // What the marks say is read when the reply comes.
    test::TimerMark shorter(std::chrono::milliseconds(999));
    std::optional<test::TimerMark> longer;
    bool shorterBeforeReply = false, longerBeforeReply = false;
    auto first = std::make_shared<std::vector<json>>();
    ASSERT_TRUE(MattingCommands::start("setMatting", {{"cmd", "setMatting"}, {"index", 3}}, editor,
                                       [&, first](json r) {
                                           // Both marks are read inside the callback, because
                                           // reading them after the loop returns could count a
                                           // mark that fired later than the reply.
                                           shorterBeforeReply = shorter.fired();
                                           // The longer mark does not exist until the command has
                                           // started, so an early reply finds it empty and notes
                                           // false.
                                           longerBeforeReply = longer && longer->fired();
                                           first->push_back(std::move(r));
                                       }));
    // Set after the command has started, just as the shorter mark was set before it. The due times
    // are therefore in order: 999 ms from the earliest start, then the time-out's 1000, then 1001
    // from the latest start.
    longer.emplace(std::chrono::milliseconds(1001));
    // Refused at once, while the first job runs.
    auto busy = start({{"cmd", "setMatting"}, {"index", 3}});
    // The event loop has not run since the request, so the refusal was given within the call
    // itself.
    ASSERT_EQ(busy->size(), 1u);
    EXPECT_EQ((*busy)[0],
              (json{{"ok", false},
                    {"code", "matting_busy"},
                    {"error", "This image already has a matting operation in progress."}}));
    // Answered by the time-out while the job is still held: the longer mark is the hang catcher
    // (a reply that waited for the job would never come before it).
    pump([&] { return !first->empty() || longer->fired(); }, 60000);
    ASSERT_EQ(first->size(), 1u) << "no reply by the time-out";
    EXPECT_TRUE(shorterBeforeReply) << "answered before its second was up";
    EXPECT_FALSE(longerBeforeReply) << "answered after its second was up";
    EXPECT_EQ((*first)[0]["code"], "matting_timeout");
    EXPECT_EQ((*first)[0]["error"], "Background removal timed out. No result will be applied "
                                    "later. Try the vision or u2net model.");
    // Only now can the job end. Its result comes too late and must leave no second reply, no new
    // pixels and no undo step.
    gate.open();
    pump([this] { return workers.running() == 0; }, 5000);
    EXPECT_EQ(first->size(), 1u);
    EXPECT_EQ(at(3).imagePNG, QByteArray("A"));
    EXPECT_TRUE(doc().undoStack.empty());
}

TEST_F(MattingCommandsTest, ChangesDuringTheJobDiscardItsResult) {
    struct Case {
        const char *name;
        std::function<void()> change;
    };
    // Each change makes the running job's result unfit to apply. Restoring returns true here
    // although the object has no original, because there is a job to cancel; with neither of them
    // it returns false.
    const std::vector<Case> cases{
        {"restore",
         [this] { EXPECT_TRUE(MattingOps::debugRestoreObjectBg(editor->view, editor->ids, 3)); }},
        {"document switch", [this] { editor->key = "/work/docs/other.png"; }},
        {"pixels edited",
         [this] {
             Annotation a = at(3);
             a.imagePNG = QByteArray("B");
             doc().replaceAnnotation(3, a);
         }},
        {"deleted", [this] {
             std::vector<Annotation> list = doc().annotations();
             list.pop_back();
             doc().setAnnotations(list);
         }}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Takes back the document switch of an earlier case before the next job starts.
        editor->key = "/work/docs/shot.png";
        gate.close();
        auto replies = start({{"cmd", "setMatting"}, {"index", 3}});
        // The job is held at the gate, so the change is sure to fall between its start and its
        // result.
        c.change();
        gate.open();
        pump([&] { return !replies->empty(); }, 5000);
        pump([this] { return workers.running() == 0; }, 5000);
        ASSERT_EQ(replies->size(), 1u);
        EXPECT_EQ((*replies)[0], targetChanged);
        // After the deletion only three elements are left and there is no index 3 to read.
        if (doc().annotations().size() > 3) {
            EXPECT_NE(at(3).imagePNG, QByteArray("cut(isnet)<A>"));
        }
        // Put the picture back for the next case.
        std::vector<Annotation> list = doc().annotations();
        // Cuts the list to the three rectangles, whether or not the case left the object in place.
        // The second argument would matter only if the list were shorter. The new object then
        // lands at index 3 again, with no original kept from the case before.
        list.resize(3, list.front());
        Annotation picture(Tool::object, QPointF(10, 10), QPointF(60, 50), Color::rgba(0, 0, 0));
        picture.imagePNG = QByteArray("A");
        list.push_back(picture);
        doc().setAnnotations(list);
    }
}

TEST_F(MattingCommandsTest, ALayerMoveDuringTheJobKeepsItsResultAtTheNewIndex) {
    gate.close();
    auto replies = start({{"cmd", "setMatting"}, {"index", 3}});
    std::vector<Annotation> list = doc().annotations();
    std::rotate(list.begin(), list.begin() + 3, list.end());
    doc().setAnnotations(list);
    gate.open();
    pump([&] { return !replies->empty(); }, 5000);
    ASSERT_EQ(replies->size(), 1u);
    EXPECT_EQ((*replies)[0]["ok"], true);
    // Replacing the list does not by itself cancel a job. The object is still there with the same
    // pixels, so the result follows it, and the reply gives its place at the end, not the one in
    // the request.
    EXPECT_EQ((*replies)[0]["index"], 0);
    EXPECT_EQ(at(0).imagePNG, QByteArray("cut(isnet)<A>"));
}

TEST_F(MattingCommandsTest, RestoreWithoutAnOriginalOrAJobIsFalse) {
    // The object exists but has neither a kept original nor a running job; index 9 names no object
    // at all.
    EXPECT_FALSE(MattingOps::debugRestoreObjectBg(editor->view, editor->ids, 3));
    EXPECT_FALSE(MattingOps::debugRestoreObjectBg(editor->view, editor->ids, 9));
}

// The model downloads go through the real model store over a fetch the test holds.
class DownloadMattingTest : public MattingCommandsTest {
protected:
    void SetUp() override {
        MattingCommandsTest::SetUp();
        // Empties the model cache, so that a file left by an earlier test cannot make a download
        // look finished.
        if (const auto dir = MattingStore::cacheDir())
            std::filesystem::remove_all(*dir);
        ::setenv("PICTAVO_MATTING_SERVER", "http://127.0.0.1:9", 1);
    }
    void TearDown() override {
        fetchGate.open(); // a test that failed early lets its download go
        ::unsetenv("PICTAVO_MATTING_SERVER");
        // The fetch captures this fixture and must not stay installed after the test.
        MattingStore::downloadSettings() = MattingStore::DownloadSettings{};
        MattingCommandsTest::TearDown();
    }
    // Serves the tiny test model once `fetchGate` is opened, counting the downloads.
    void heldFetch() {
        MattingStore::downloadSettings().fetch = [this](const MattingStore::FetchRequest &r) {
            // Counted before the gate, so a download that is still held is included.
            ++fetches;
            fetchGate.stopHere();
            // The file is put in place before success is reported, since the caller goes on to use
            // it. Overwriting lets the copy succeed if the destination already exists.
            std::filesystem::copy_file(PICTAVO_MEDIA_FIXTURES "/tiny_matting_320.onnx",
                                       r.destination,
                                       std::filesystem::copy_options::overwrite_existing);
            return MattingStore::FetchResult{200, {}, false};
        };
    }
    test::WatchedGate fetchGate{std::chrono::seconds(20)};
    // Atomic because the fetch may count on another thread than the one that reads it.
    std::atomic<int> fetches{0};
};

TEST_F(DownloadMattingTest, ASlowDownloadTimesOutOnceAndIsCachedLater) {
    heldFetch();
    // The fetch stays held for longer than this half second, so the wait must end in its time-out
    // text.
    MattingCommands::hooks().downloadWaitSeconds = 0.5;
    auto replies = start({{"cmd", "downloadMatting"}, {"model", "u2net"}});
    pump([&] { return !replies->empty(); }, 60000);
    ASSERT_EQ(replies->size(), 1u);
    EXPECT_EQ((*replies)[0],
              (json{{"ok", false}, {"error", MattingCommands::downloadTimeoutText}}));
    // The wait answered while the download was still held; let go, it ends in the cache.
    EXPECT_TRUE(fetchGate.open()) << "the reply waited for the download";
    // The command has already answered, so the store itself is asked whether the model has
    // arrived.
    pump([] { return MattingStore::isReady("u2net"); }, 60000);
    pump([this] { return workers.running() == 0; }, 500);
    // The download that finished after the time-out adds no second reply.
    EXPECT_EQ(replies->size(), 1u);
    EXPECT_TRUE(MattingStore::isReady("u2net"));

    // Now cached: answered with its path, nothing downloaded again.
    MattingCommands::hooks().downloadWaitSeconds = 150;
    const json r = reply({{"cmd", "downloadMatting"}, {"model", "u2net"}});
    EXPECT_EQ(r["ok"], true);
    EXPECT_EQ(r["path"], MattingStore::cachedModelURL("u2net")->string());
    EXPECT_TRUE(r["sec"].is_number());
    // The open gate would have let a second fetch through, so a count of 1 shows that the cached
    // file was used.
    EXPECT_EQ(fetches, 1);
}

// A failed download names no reason of its own, so the reply line carries the encoder's
// generic failure text.
TEST_F(DownloadMattingTest, AnUnknownModelFailsWithTheGenericText) {
    // A name that is not known and a missing name must give the same reply.
    for (const json &request :
         {json{{"cmd", "downloadMatting"}, {"model", "nope"}}, json{{"cmd", "downloadMatting"}}}) {
        const json r = reply(request);
        EXPECT_EQ(r["ok"], false);
        EXPECT_EQ(r["path"], "");
        // The command's own reply has no "error"; the text is added when the reply is encoded. A
        // check for it therefore has to read the encoded line.
        EXPECT_FALSE(r.contains("error")) << r.dump();
        EXPECT_TRUE(r["sec"].is_number());
        const json line = json::parse(ReplyEncoder::encode(r));
        EXPECT_EQ(line["error"], ReplyEncoder::missingErrorText);
    }
}

// "generateImage" against tests/fixtures/media/image_server.py with a test token.
class GenerateImageTest : public MattingCommandsTest {
protected:
    void SetUp() override {
        MattingCommandsTest::SetUp();
        // The server is a separate process that prints its port as its first line, and the port is
        // needed before the client can be pointed at it.
        server.start(QStringLiteral("python3"),
                     {QStringLiteral(PICTAVO_MEDIA_FIXTURES "/image_server.py"), "--log",
                      QString::fromStdString((test::tempHome() / "image-requests.log").string())});
        ASSERT_TRUE(server.waitForStarted(5000));
        QElapsedTimer clock;
        clock.start();
        // Waits in steps of 200 ms, for about 10 s in all, until a whole line can be read.
        while (!server.canReadLine() && clock.elapsed() < 10000)
            server.waitForReadyRead(200);
        const int port = server.readLine().trimmed().toInt();
        // Text that is not a number, or no line at all, converts to 0, so this one check catches
        // both.
        ASSERT_GT(port, 0);
        KreaClient::settings().base = [port] { return "http://127.0.0.1:" + std::to_string(port); };
        // Notes the name of each recorded event, under the same lock as the model names because
        // the call may come from another thread.
        KreaClient::settings().record = [this](const std::string &name, const QVariantMap &) {
            std::lock_guard lock(modelsMutex);
            events.push_back(name);
        };
        MattingCommands::hooks().cloudToken = [] { return std::optional<std::string>("t0ken"); };
    }
    void TearDown() override {
        KreaClient::settings() = KreaClient::Settings{};
        // The process is ended and waited for here, so that it is not still running when its
        // QProcess is destroyed.
        server.kill();
        server.waitForFinished(3000);
        MattingCommandsTest::TearDown();
    }
    json generate(const std::string &prompt) {
        // The prompt picks the server's answer: "png" gives a picture, while "quota", "html",
        // "upstream" and words starting with "short:" give different failures.
        return reply({{"cmd", "generateImage"}, {"prompt", prompt}});
    }

    QProcess server;
    std::vector<std::string> events;
};

TEST_F(GenerateImageTest, APictureIsSavedAndItsPathReturned) {
    const json r = generate("png");
    ASSERT_EQ(r["ok"], true) << r.dump();
    const std::string path = r["path"];
    EXPECT_NE(path.find("/generated/zantrel-"), std::string::npos);
    EXPECT_EQ(path.substr(path.size() - 4), ".png");
    // The reply promises a file, so the picture must be on disk by the time the reply arrives.
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(r["url"], "zantrel://image");
    EXPECT_EQ(r["note"], MattingCommands::generatedNote);
    EXPECT_EQ(events, std::vector<std::string>{"image.generate"});
}

TEST_F(GenerateImageTest, RefusalsAndFailuresSayWhy) {
    EXPECT_EQ(generate(""), (json{{"ok", false}, {"error", "prompt required"}}));
    EXPECT_EQ(generate("quota")["error"], "daily image quota reached (resets at UTC midnight)");
    EXPECT_EQ(generate("html")["error"], "image server error (HTTP 500)");
    // The server's error is the part after the colon, and a short one is passed on as it is. The
    // "upstream" case below gets a longer text with advice on what to retry.
    EXPECT_EQ(generate("short:x")["error"], "image server error: x");
    EXPECT_EQ(generate("upstream")["error"],
              "image server error: upstream_error \xE2\x80\x94 the requested model/resolution "
              "failed upstream (often model:large or resolution:2K being unavailable, not your "
              "prompt). Retry with model:\"turbo\" resolution:\"1K\"");
    // A hook that returns no token stands for being signed out. The same prompt succeeds with a
    // token, so the refusal is due to the token alone.
    MattingCommands::hooks().cloudToken = [] { return std::optional<std::string>(); };
    EXPECT_EQ(generate("png"), (json{{"ok", false}, {"error", MattingCommands::signedOutText}}));
    // The empty prompt and the signed-out call never reached the client.
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(GenerateImageTest, ConcurrentFailuresGetTheirOwnTexts) {
    auto quota = start({{"cmd", "generateImage"}, {"prompt", "quota"}});
    auto broken = start({{"cmd", "generateImage"}, {"prompt", "short:boom"}});
    // Both requests were started before the event loop ran, so they are under way together. An
    // error text kept in one shared place could end up in the wrong reply.
    pump([&] { return !quota->empty() && !broken->empty(); }, 10000);
    ASSERT_EQ(quota->size(), 1u);
    ASSERT_EQ(broken->size(), 1u);
    EXPECT_EQ((*quota)[0]["error"], "daily image quota reached (resets at UTC midnight)");
    EXPECT_EQ((*broken)[0]["error"], "image server error: boom");
}

} // namespace
} // namespace pictavo
