/*
 * Sends document commands as JSON requests through the dispatcher and checks both the reply and
 * what the fake host and its editors recorded. Most tests take the direct path, where a request
 * goes in and its reply comes back from the same call. The last one instead starts image commands
 * with a callback and turns the event loop until the callbacks have run. Editor counts matter
 * throughout: a refused command must leave the host's list as it was, and an accepted one may add
 * at most one window. The fixture begins with one editor open, so the expected counts include it.
 */
#include "DispatcherFixture.h"
#include "WatchedGate.h"
#include "control/catalogue/CommandSets.h"
#include "control/commands/CommandRegistry.h"

#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <sys/stat.h>

namespace pictavo::test {
namespace {

using json = nlohmann::json;

class DocumentCommandsTest : public DispatcherFixture {
protected:
    DocumentCommandsTest() : DispatcherFixture(1) {}

    // The host appends every editor it opens, so the last one belongs to the command just sent.
    // Call it only after the list is known to be non-empty, because back() on an empty vector is
    // undefined.
    QSizeF newestSize() { return host.editors.back()->view.document().image().pointSize; }
};

TEST_F(DocumentCommandsTest, NewDocumentsTakeTheirSizesAndRefuseHugeOnes) {
    const json tooLarge{{"ok", false}, {"error", "size too large: at most 16384 per side"}};
    // The rows pin how each command treats odd sizes. openTest raises 0 and -5 to 1, and uses its
    // default 900 x 600 for a fractional 300.5 or a string. newBlankSized raises 4 to its minimum
    // of 16, fills in a missing height with 500 and cuts 40.9 to 40. The limit is inclusive: 16384
    // opens, 16385 is refused.
    const struct {
        json request;
        QSizeF size; // empty: refused
    } cases[] = {
        {{{"cmd", "openTest"}}, {900, 600}},
        {{{"cmd", "openTest"}, {"w", 0}, {"h", -5}}, {1, 1}},
        {{{"cmd", "openTest"}, {"w", 300.5}, {"h", "20"}}, {900, 600}},
        {{{"cmd", "openTest"}, {"w", 16384}, {"h", 2}}, {16384, 2}},
        {{{"cmd", "openTest"}, {"w", 100000}}, {}},
        {{{"cmd", "newBlankSized"}, {"w", 4}}, {16, 500}},
        {{{"cmd", "newBlankSized"}, {"w", 40.9}, {"h", 17.2}}, {40, 17}},
        {{{"cmd", "newBlankSized"}, {"h", 16385}}, {}},
    };
    for (const auto &c : cases) {
        const std::size_t before = host.editors.size();
        const json reply = send(c.request);
        // A default QSizeF is -1 x -1, which isEmpty() reports as empty, so {} can mark a refusal.
        // The smallest accepted size, 1 x 1, is not empty and takes the other path.
        if (c.size.isEmpty()) {
            EXPECT_EQ(reply, tooLarge) << c.request.dump();
            EXPECT_EQ(host.editors.size(), before);
            continue;
        }
        EXPECT_EQ(reply, (json{{"ok", true}})) << c.request.dump();
        // Fatal on purpose: without a new editor, newestSize() would measure the previous row's
        // document.
        ASSERT_EQ(host.editors.size(), before + 1);
        EXPECT_EQ(newestSize(), c.size) << c.request.dump();
    }
    // One side beyond the limit is enough for a refusal, even though the height is absent.
    EXPECT_EQ(send({{"cmd", "setCanvasSize"}, {"w", 20000}}), tooLarge);
    EXPECT_EQ(send({{"cmd", "setCanvasSize"}, {"w", 300}, {"h", 200}}), (json{{"ok", true}}));
}

TEST_F(DocumentCommandsTest, OpenImageRoutesByDocumentAndTerminal) {
    QTemporaryDir dir;
    const std::string file = (dir.path() + "/shot.png").toStdString();
    QImage(20, 10, QImage::Format_RGB32).save(QString::fromStdString(file));
    json missing = send({{"cmd", "openImage"}, {"path", dir.path().toStdString() + "/none.png"}});
    EXPECT_EQ(missing["error"], "load failed");
    EXPECT_EQ(missing["reason"], "unreadable");
    // A path that is not a string gets exactly these two fields. The missing file above also gets
    // a reason, which is why its reply is checked field by field.
    EXPECT_EQ(send({{"cmd", "openImage"}, {"path", 3}}),
              (json{{"ok", false}, {"error", "load failed"}}));
    // In place, then already open.
    json r = send({{"cmd", "openImage"}, {"path", file}});
    EXPECT_EQ(r, (json{{"ok", true},
                       {"note", "switched within the current window (terminal preserved)"},
                       {"hasEditable", false}}));
    // Opening in place reuses the fixture's editor: its key becomes the new path and no window is
    // added. The next request finds that key and answers "already open".
    EXPECT_EQ(editor->key, file);
    EXPECT_EQ(send({{"cmd", "openImage"}, {"path", file}})["note"], "already open");
    EXPECT_EQ(host.editors.size(), 1u);
    // newWindow always opens a window, even for the open document.
    r = send({{"cmd", "openImage"}, {"path", file}, {"newWindow", true}});
    EXPECT_EQ(r["note"], "opened in a new window; terminal sessions remain bound to their "
                         "original documents");
    EXPECT_EQ(host.editors.size(), 2u);
    // A terminal-bound editor keeps its document.
    FakeEditor &bound = *host.editors.back();
    bound.terminalBound = true;
    // The key must differ from the requested file, or the command could answer "already open"
    // without reaching the terminal rule.
    bound.key = "/work/docs/other.png";
    r = send({{"cmd", "openImage"}, {"path", file}});
    EXPECT_EQ(r["note"], "opened separately; the original document and terminal are preserved");
    EXPECT_EQ(bound.key, "/work/docs/other.png");
    EXPECT_EQ(host.editors.size(), 3u);
}

TEST_F(DocumentCommandsTest, CloseKeepsATerminalWindowAndExportsNeedAPath) {
    // A bound terminal turns close into a reply with "kept", and the editor is never asked to
    // close. Once the flag is cleared, the same request reaches it exactly once.
    editor->terminalBound = true;
    const json kept = send({{"cmd", "close"}});
    EXPECT_EQ(kept["kept"], true);
    EXPECT_EQ(editor->closeCount, 0);
    editor->terminalBound = false;
    EXPECT_EQ(send({{"cmd", "close"}}), (json{{"ok", true}}));
    EXPECT_EQ(editor->closeCount, 1);
    for (const char *cmd : {"export", "exportEditable", "screenshot"})
        EXPECT_EQ(send({{"cmd", cmd}}), (json{{"ok", false}, {"error", "bad args"}})) << cmd;
    EXPECT_EQ(send({{"cmd", "export"}, {"path", "/tmp/x.png"}}),
              (json{{"ok", false},
                    {"error", "could not write /tmp/x.png (does its folder exist and may Pictavo "
                              "write there?)"}}));
    // The captures and the new canvas are no longer marked missing: the asynchronous frame
    // runs them and answers when they end.
    for (const char *cmd : {"captureArea", "captureWindow", "newBlankCanvas", "newBlank"}) {
        EXPECT_TRUE(CommandRegistry::runs(cmd)) << cmd;
        EXPECT_TRUE(CommandSets::isAsync(cmd)) << cmd;
    }
}

// A path that is no regular image file is answered at once, with why, and opens nothing: the
// commands never wait on a FIFO or read a device to its end.
TEST_F(DocumentCommandsTest, ImageCommandsRefuseWhatIsNoRegularImageFile) {
    QTemporaryDir dir;
    const std::string fifo = (dir.path() + "/pipe.png").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string text = (dir.path() + "/text.png").toStdString();
    QFile f(QString::fromStdString(text));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an image");
    // Closing flushes the text to disk before a command reads it. The name ends in .png, so the
    // refusal has to come from the content.
    f.close();
    const struct {
        std::string path;
        const char *reason;
    } cases[] = {
        {"/dev/zero", "notRegularFile"},
        {fifo, "notRegularFile"},
        {dir.path().toStdString(), "notRegularFile"},
        {text, "notAnImage"},
    };
    for (const auto &c : cases) {
        for (const char *cmd : {"openImage", "reviewPanel"}) {
            const json request{{"cmd", cmd}, {"path", c.path}, {"items", {{{"x", 1}}}}};
            const json reply = send(request);
            EXPECT_EQ(reply["error"], "load failed") << cmd << " " << c.path;
            EXPECT_EQ(reply["reason"], c.reason) << cmd << " " << c.path;
            EXPECT_TRUE(reply["message"].is_string() && !reply["message"].empty());
        }
    }
    // Four paths with two commands each make eight refusals, and the fixture's editor is still the
    // only one.
    EXPECT_EQ(host.editors.size(), 1u);
}

// The frame reads the file of an image command on a worker and runs the command when the read
// ends: the main thread goes on turning meanwhile, and the reply comes with the read's image.
TEST_F(DocumentCommandsTest, ImageCommandsReadTheirFileOffTheMainThread) {
    QTemporaryDir dir;
    const std::string file = (dir.path() + "/shot.png").toStdString();
    ASSERT_TRUE(QImage(20, 10, QImage::Format_RGB32).save(QString::fromStdString(file)));
    // A slow disk; a read on the main thread would hold it until the gate's watchdog opens.
    WatchedGate disk(std::chrono::seconds(20));
    // Atomic because the reader may run on several worker threads while the main thread polls the
    // counts.
    std::atomic<int> readsOnMain{0}, reads{0};
    dispatcher->setImageReader([&](const std::filesystem::path &p) {
        // Counted before stopping at the gate, so the main thread can see that a read has begun
        // while it is still held.
        ++reads;
        if (Dispatch::isMainThread())
            ++readsOnMain;
        disk.stopHere();
        return CapturedImage::open(p);
    });
    const struct {
        json request;
        bool deferred; // false: answered at once (nothing to read)
    } cases[] = {
        {{{"cmd", "openImage"}, {"path", file}, {"newWindow", true}}, true},
        {{{"cmd", "reviewPanel"}, {"path", file}, {"items", {{{"x", 1}, {"y", 2}}}}}, true},
        {{{"cmd", "openImage"}}, false},
    };
    // Sized up front, so each callback fills its own slot by index and nothing is reallocated. An
    // empty optional means not answered yet.
    std::vector<std::optional<json>> replies(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const json &r = cases[i].request;
        // True means the command was taken on, even when the answer is immediate: the request
        // without a path returns true and has already filled its slot.
        ASSERT_TRUE(dispatcher->startImageCommand(
            r, r["cmd"].get<std::string>(), [&replies, i](json reply) { replies[i] = reply; }));
        EXPECT_EQ(replies[i].has_value(), !cases[i].deferred) << r.dump();
    }
    EXPECT_FALSE(dispatcher->startImageCommand(json{{"cmd", "ping"}}, "ping", [](json) {}));
    // The main thread serves a timer while both reads wait on the disk, and nothing is answered
    // before they end.
    QElapsedTimer hangCatcher;
    hangCatcher.start();
    // Neither read can end while the gate is shut, so a count of 2 shows both in progress at once.
    // The 60 second limit turns a hang into a failure.
    while (reads.load() < 2 && hangCatcher.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(reads.load(), 2);
    bool timerServed = false;
    QTimer::singleShot(0, [&] { timerServed = true; });
    // Also stops when the gate no longer holds, so a timer that never fires cannot keep the loop
    // going.
    while (!timerServed && disk.held())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(timerServed);
    EXPECT_FALSE(replies[0] || replies[1]);
    EXPECT_TRUE(disk.open()) << "a read held the main thread";
    hangCatcher.restart();
    while ((!replies[0] || !replies[1]) && hangCatcher.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(replies[0] && replies[1]);
    // Still 2 after the replies: the commands used the image already read and did not go back to
    // the file.
    EXPECT_EQ(reads.load(), 2);
    EXPECT_EQ(readsOnMain.load(), 0);
    EXPECT_EQ((*replies[0])["ok"], true);
    EXPECT_EQ((*replies[1])["ok"], true) << replies[1]->dump();
    EXPECT_EQ((*replies[2])["error"], "load failed");
    // The fixture's editor plus one for each of the two successful commands; the request without a
    // path opened none.
    EXPECT_EQ(host.editors.size(), 3u);
}

} // namespace
} // namespace pictavo::test
