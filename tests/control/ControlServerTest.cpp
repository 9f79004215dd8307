#include "ControlServerFixture.h"
#include "FakeCommandHost.h"

#include "control/args/RequestLine.h"
#include "control/server/RespBox.h"
#include "platform/UserFileRead.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <future>
#include <sys/stat.h>

namespace pictavo::test {
namespace {

using json = nlohmann::json;

class ControlServerTest : public ControlServerFixture {
protected:
    // Runs `respond` on a thread of its own, as a connection does, while the main thread keeps
    // turning its event loop.
    json respondOffMain(const std::string &line) {
        auto reply = std::async(std::launch::async, [&] { return server->respond(line); });
        while (reply.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return json::parse(reply.get());
    }
    std::vector<std::string> loggedCommands() const {
        std::vector<std::string> out;
        for (const auto &e : log->entries())
            out.push_back(e.value("cmd", std::string("(mark)")));
        return out;
    }
};

TEST_F(ControlServerTest, RoutesAndLogsUnderCanonicalNames) {
    startServer();
    FakeCommandHost host;
    FakeEditor &editor = host.open("/work/docs/a.png", 0);
    server->installDispatcher(host);

    struct Case {
        const char *line;
        json reply;         // the keys the reply must hold; empty: not checked
        const char *logged; // nullptr: not logged
    } cases[] = {
        {R"({"cmd":"add_text","x":1})", {{"ok", true}, {"index", 0}}, "addText"},
        {R"({"cmd":"ping"})", {{"ok", true}}, nullptr},
        {R"({"x":1})", {{"ok", false}, {"error", "invalid json"}}, "?"},
        {R"({"cmd":7})", {{"ok", false}, {"error", "invalid json"}}, "?"},
        {R"([1,2])", {{"ok", false}, {"error", "invalid json"}}, "?"},
        {"", {{"ok", false}, {"error", "invalid json"}}, "?"},
        {"{\"cmd\":\"ping\"}\r", {{"ok", true}}, nullptr},
        {R"({"cmd":"ADDTEXT"})",
         {{"ok", false},
          {"error",
           "unknown cmd 'ADDTEXT' — did you mean 'addText'? (command names are camelCase)"}},
         "ADDTEXT"},
        {R"({"cmd":"manifest"})", {}, nullptr},
        {R"({"cmd":"dir_select"})", {{"ok", true}, {"current", ""}}, "dirSelect"},
    };
    std::vector<std::string> expectedLog;
    for (const Case &c : cases) {
        const json reply = json::parse(server->respond(c.line));
        for (const auto &[key, value] : c.reply.items())
            EXPECT_EQ(reply.value(key, json()), value) << c.line << " " << key;
        if (c.logged)
            expectedLog.push_back(c.logged);
    }
    EXPECT_EQ(loggedCommands(), expectedLog);
    // The snake_case spelling ran the command once; the wrongly cased one ran nothing.
    ASSERT_EQ(editor.view.document().annotations().size(), 1u);
    EXPECT_EQ(editor.view.document().annotations()[0].tool, Tool::text);
    EXPECT_EQ(editor.view.document().annotations()[0].start, QPointF(1, 0));
}

// The in-process dispatcher (what the Shortcuts actions call) does not serve the long-running
// commands: they answer the unknown-command reply there.
TEST_F(ControlServerTest, DispatcherLeavesLongRunningCommandsToTheAsyncPath) {
    startServer();
    FakeCommandHost host;
    host.open("/work/docs/a.png", 0);
    server->installDispatcher(host);
    const json reply = server->handle(R"({"cmd":"openVideo","path":"/x.mov"})");
    EXPECT_EQ(reply["ok"], false);
    EXPECT_EQ(reply["error"],
              "unknown cmd 'openVideo' — did you mean 'openVideo'? (command names are camelCase)");
}

TEST_F(ControlServerTest, LogKeepsTheLatest4000Commands) {
    startServer();
    for (int i = 0; i < 4001; ++i)
        server->respond(R"({"cmd":"nope)" + std::to_string(i) + "\"}");
    const auto entries = log->entries();
    ASSERT_EQ(entries.size(), 4000u);
    EXPECT_EQ(entries.front()["cmd"], "nope1");
    EXPECT_EQ(entries.back()["cmd"], "nope4000");
    EXPECT_EQ(entries.back()["ok"], false);
    EXPECT_TRUE(entries.back()["ms"].is_number());
    EXPECT_TRUE(entries.back()["t"].is_number());
}

// Markers are not commands, so nothing else trims them: a client marking in a loop must not grow
// the log (or, with long labels, the process) without end.
TEST(CommandLogMarks, MarkersAreTrimmedAndTheirLabelsBounded) {
    double now = 0;
    CommandLog log([&] { return now += 0.001; });
    for (int i = 0; i < 4001; ++i)
        log.mark("m" + std::to_string(i));
    auto entries = log.entries();
    ASSERT_EQ(entries.size(), CommandLog::maxEntries);
    EXPECT_EQ(entries.front()["mark"], "m1");
    log.record("ping2", 1, true);
    entries = log.entries();
    ASSERT_EQ(entries.size(), CommandLog::maxEntries);
    EXPECT_EQ(entries.back()["cmd"], "ping2");

    struct Case {
        std::string label;
        std::size_t kept;
    };
    const std::string e = "\xC3\xA9"; // two bytes
    const Case cases[] = {
        {std::string(5000, 'x'), CommandLog::maxLabelBytes},
        {std::string(1023, 'x') + e, 1023}, // the character across the limit goes whole
        {std::string(1022, 'x') + e, 1024},
        {"short", 5},
    };
    for (const Case &c : cases) {
        log.clear();
        log.mark(c.label);
        const std::string kept = log.entries().at(0)["mark"];
        EXPECT_EQ(kept.size(), c.kept) << c.label.size();
        EXPECT_EQ(kept, c.label.substr(0, c.kept));
    }
}

TEST_F(ControlServerTest, MalformedLineGetsTheRefusalWhileTokensAreRequired) {
    userDefault = true;
    startServer();
    const json refusal{{"ok", false}, {"error", ControlAuth::refusalText}};
    EXPECT_EQ(json::parse(server->respond("not json")), refusal);
    EXPECT_EQ(json::parse(server->respond(R"({"cmd":"ping"})")), refusal);
    EXPECT_TRUE(log->entries().empty());
}

// A line nested deeper than the limit is answered with its own error and never parsed; with the
// token required it gets the refusal, as any line without a valid request does. Nesting inside
// a string does not count, and the limit itself still parses.
TEST_F(ControlServerTest, DeepNestingIsRefusedWithoutParsing) {
    startServer();
    const auto nested = [](std::size_t depth, const std::string &open, const std::string &close) {
        std::string s;
        for (std::size_t i = 0; i < depth; ++i)
            s += open;
        for (std::size_t i = 0; i < depth; ++i)
            s += close;
        return s;
    };
    const json tooDeep{{"ok", false}, {"error", RequestLine::tooDeepText}};
    struct Case {
        std::string line;
        bool deep;
    } cases[] = {
        {R"({"cmd":"ping","x":)" + nested(255, "[", "]") + "}", false},
        {R"({"cmd":"ping","x":)" + nested(256, "[", "]") + "}", true},
        {R"({"cmd":"ping","x":)" + nested(300, "{\"a\":", "}") + "}", true},
        {std::string(16 * 1024 * 1024 - 1, '['), true},
        {R"({"cmd":"ping","x":")" + std::string(1000, '[') + R"("})", false},
        {R"({"cmd":"ping","x":"\")" + std::string(1000, '{') + R"("})", false},
    };
    for (const Case &c : cases) {
        const json reply = json::parse(server->respond(c.line));
        if (c.deep)
            EXPECT_EQ(reply, tooDeep) << c.line.substr(0, 40);
        else
            EXPECT_EQ(reply, (json{{"ok", true}})) << c.line.substr(0, 40);
    }
    EXPECT_EQ(server->handle(cases[1].line), tooDeep) << "the in-process path has the same limit";
}

// A line the gate cannot read at all (not UTF-8, or nested past the reader's depth) carries no
// token that could be read: with the token required, and sent, the reply says what is wrong
// with the line rather than asking for the token.
TEST_F(ControlServerTest, UnreadableLinesSayWhatIsWrongEvenWithTheTokenRequired) {
    userDefault = true;
    startServer();
    const std::string token = auth->token();
    ASSERT_FALSE(token.empty());
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    struct Case {
        const char *label;
        std::string line;
        std::string error;
    } cases[] = {
        {"invalid UTF-8 in a string",
         R"({"cmd":"ping","token":")" + token + R"(","x":")" + "\xff" + R"("})",
         RequestLine::invalidUtf8Text},
        {"a lone continuation byte", "{\"cmd\":\"ping\",\"token\":\"" + token + "\"}\x80",
         RequestLine::invalidUtf8Text},
        {"too deep", R"({"cmd":"ping","token":")" + token + R"(","x":)" + deep + "}",
         RequestLine::tooDeepText},
        {"too deep without a token", R"({"cmd":"ping","x":)" + deep + "}",
         RequestLine::tooDeepText},
        {"readable without a token", R"({"cmd":"ping"})", ControlAuth::refusalText},
        {"not JSON", "not json", ControlAuth::refusalText},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(json::parse(server->respond(c.line)), (json{{"ok", false}, {"error", c.error}}))
            << c.label;
        if (c.error != ControlAuth::refusalText) {
            EXPECT_EQ(server->handle(c.line)["error"], c.error)
                << c.label << ": the in-process path reads lines the same way";
        }
    }
    EXPECT_EQ(json::parse(server->respond(R"({"cmd":"ping","token":")" + token + "\"}")),
              (json{{"ok", true}}));
}

// Pipelined requests are answered one at a time: each reply is handed to the connection before
// the next request runs, so a burst of large replies is never built up at once.
TEST_F(ControlServerTest, EachReplyIsDeliveredBeforeTheNextRequestRuns) {
    startServer();
    // Every request below is logged as it runs, so the log's length counts the requests run.
    const std::vector<std::string> lines = {R"({"cmd":"nopeA"})", R"({"cmd":"nopeB"})", "[1]",
                                            R"({"cmd":"nopeC"})"};
    std::vector<std::pair<std::size_t, json>> delivered;
    EXPECT_TRUE(server->respondAll(lines, [&](std::string_view reply) {
        EXPECT_EQ(reply.find('\n'), reply.size() - 1);
        delivered.emplace_back(log->entries().size(), json::parse(reply));
        return true;
    }));
    ASSERT_EQ(delivered.size(), 4u);
    for (std::size_t i = 0; i < delivered.size(); ++i)
        EXPECT_EQ(delivered[i].first, i + 1) << lines[i];
    EXPECT_EQ(delivered[0].second["error"].get<std::string>().rfind("unknown cmd 'nopeA'", 0), 0u);
    EXPECT_EQ(delivered[2].second, (json{{"ok", false}, {"error", "invalid json"}}));
    EXPECT_EQ(loggedCommands(), (std::vector<std::string>{"nopeA", "nopeB", "?", "nopeC"}));
    // A connection that cannot take a reply stops the rest of the burst.
    log->clear();
    int calls = 0;
    EXPECT_FALSE(server->respondAll(lines, [&](std::string_view) { return ++calls < 2; }));
    EXPECT_EQ(log->entries().size(), 2u);
}

TEST_F(ControlServerTest, AsyncFrame) {
    ControlServer::Limits limits;
    limits.asyncWait = std::chrono::milliseconds(400);
    // The log's clock stands still unless a command below moves it, so that a duration logged
    // is the one the command took by that clock.
    std::atomic<double> now{100.0};
    log = std::make_unique<CommandLog>([&] { return now.load(); });
    startServer(limits);
    FakeCommandHost host; // no editor open until the last case
    server->installDispatcher(host);
    int started = 0;
    // The completion of a command that answers only when the test says so.
    ControlHooks::Completion held;
    ControlHooks hooks;
    hooks.startAsync = [&](const std::string &cmd, const json &request, CommandEditor *,
                           ControlHooks::Completion done) {
        ++started;
        if (cmd != "transcribe")
            return false;
        if (request.value("held", false)) {
            held = done;
            now = now + 1.25; // the time the command takes until the server stops waiting
            return true;
        }
        QTimer::singleShot(0, [done, cmd] {
            done({{"ok", true}, {"cmd", cmd}});
            done({{"ok", true}, {"second", true}}); // dropped
        });
        return true;
    };
    server->setHooks(hooks);

    // A reply before the limit is the one sent; the command is logged with its own result.
    EXPECT_EQ(respondOffMain(R"({"cmd":"transcribe"})"),
              (json{{"ok", true}, {"cmd", "transcribe"}}));
    // A command that has not answered by the limit: the timeout reply comes while it still runs,
    // logged as a failure; its reply when it ends is dropped. The command is held until the
    // timeout reply is in (a watchdog answers for it after 20 s, so that a reply that waited for
    // the command fails with the command's own reply instead of hanging).
    bool answeredByWatchdog = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (held) {
            answeredByWatchdog = true;
            held({{"ok", true}, {"cmd", "transcribe"}});
        }
    });
    watchdog.start(20000);
    EXPECT_EQ(respondOffMain(R"({"cmd":"transcribe","held":true})"),
              (json{{"ok", false}, {"error", RespBox::timeoutText}}));
    watchdog.stop();
    EXPECT_FALSE(answeredByWatchdog) << "the reply waited for the command to end";
    ASSERT_TRUE(held) << "the command never started";
    held({{"ok", true}, {"late", true}}); // dropped
    // An editor-bound command with no editor answers at once, before its branch starts.
    EXPECT_EQ(respondOffMain(R"({"cmd":"set_matting"})"),
              (json{{"ok", false}, {"error", "no editor"}}));
    // A branch the hooks do not serve says so plainly.
    host.open("/work/docs/a.png", 0);
    const json missing = respondOffMain(R"({"cmd":"openVideo"})");
    EXPECT_EQ(missing,
              (json{{"ok", false},
                    {"error", "openVideo is not available in this build of Pictavo yet"}}));

    const auto entries = log->entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0]["cmd"], "transcribe");
    EXPECT_EQ(entries[0]["ok"], true);
    EXPECT_EQ(entries[1]["ok"], false);
    // The log tells how long each request took, measured from its arrival to its reply.
    EXPECT_EQ(entries[0]["ms"], 0.0);
    EXPECT_EQ(entries[1]["ms"], 1250.0);
    EXPECT_EQ(entries[2]["cmd"], "setMatting");
    EXPECT_EQ(started, 3); // transcribe twice and openVideo; setMatting never reached a branch
}

// The frame chooses the editor a long-running command acts on: the one bound to the request's
// terminal session, else the current one; the choice never outlives the request.
TEST_F(ControlServerTest, AsyncCommandsActOnTheSessionsEditorElseTheCurrentOne) {
    startServer();
    FakeCommandHost host;
    FakeEditor &bound = host.open("/work/docs/a.png", 0);
    FakeEditor &newest = host.open("/work/docs/b.png", 0);
    host.sessions["s1"] = &bound;
    host.sessions["closed"] = nullptr;
    server->installDispatcher(host);
    std::vector<CommandEditor *> started;
    ControlHooks hooks;
    hooks.startAsync = [&](const std::string &, const json &, CommandEditor *target,
                           ControlHooks::Completion done) {
        started.push_back(target);
        done({{"ok", true}});
        return true;
    };
    server->setHooks(hooks);

    struct Case {
        const char *line;
        CommandEditor *target; // null: no branch may start
        const char *refusal;   // the refusal's code or error, when refused
    };
    const Case cases[] = {
        {R"({"cmd":"setMatting","sessionId":"s1"})", &bound, nullptr},
        {R"({"cmd":"set_matting"})", &newest, nullptr},
        {R"({"cmd":"transcribe","sessionId":""})", &newest, nullptr},
        {R"({"cmd":"transcribe","sessionId":7})", &newest, nullptr},
        {R"({"cmd":"setMatting","sessionId":"closed"})", nullptr, "terminal_target_unavailable"},
        {R"({"cmd":"blankVideo","sessionId":"s1"})", nullptr, "terminal_document_mismatch"},
    };
    for (const Case &c : cases) {
        started.clear();
        const json reply = respondOffMain(c.line);
        if (c.refusal) {
            EXPECT_EQ(reply["code"], c.refusal) << c.line;
            EXPECT_TRUE(started.empty()) << c.line;
        } else {
            EXPECT_EQ(reply, (json{{"ok", true}})) << c.line;
            EXPECT_EQ(started, std::vector<CommandEditor *>{c.target}) << c.line;
        }
        EXPECT_EQ(host.target, nullptr) << c.line;
    }

    // With no editor open an editor-bound command answers at once; the others start without.
    host.editors.clear();
    host.sessions.clear();
    started.clear();
    EXPECT_EQ(respondOffMain(R"({"cmd":"addHTML"})"),
              (json{{"ok", false}, {"error", "no editor"}}));
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(respondOffMain(R"({"cmd":"transcribe"})"), (json{{"ok", true}}));
    EXPECT_EQ(started, std::vector<CommandEditor *>{nullptr});
}

// The image commands go through the asynchronous frame: a connection waits for the read while
// the main thread goes on serving (it never opens the file itself), and the reply comes when the
// command has run on the read image.
TEST_F(ControlServerTest, ImageCommandsReplyAfterTheirReadWhileTheMainThreadServes) {
    startServer();
    FakeCommandHost host;
    host.open("/work/docs/a.png", 0);
    server->installDispatcher(host);
    QTemporaryDir dir;
    const std::string fifo = (dir.path() + "/pipe.png").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string png = (dir.path() + "/shot.png").toStdString();
    ASSERT_TRUE(QImage(40, 30, QImage::Format_RGB32).save(QString::fromStdString(png)));
    const struct {
        std::string path;
        const char *reason; // null: opens
    } cases[] = {{fifo, "notRegularFile"}, {"/dev/zero", "notRegularFile"}, {png, nullptr}};
    for (const auto &c : cases) {
        const std::size_t before = host.editors.size();
        const std::string line =
            json{{"cmd", "openImage"}, {"path", c.path}, {"newWindow", true}}.dump();
        const std::size_t opensOnMain = UserFileRead::opensOnThisThread();
        auto reply = std::async(std::launch::async, [&] { return server->respond(line); });
        // A reply that never comes (a read that waits on the FIFO) fails after a minute.
        QElapsedTimer hangCatcher;
        hangCatcher.start();
        while (reply.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
               hangCatcher.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_EQ(reply.wait_for(std::chrono::seconds(0)), std::future_status::ready) << c.path;
        const json r = json::parse(reply.get());
        QCoreApplication::processEvents(); // the command log's entry, queued after the reply
        EXPECT_EQ(UserFileRead::opensOnThisThread(), opensOnMain)
            << c.path << " was opened on the main thread";
        if (c.reason) {
            EXPECT_EQ(r["error"], "load failed") << c.path;
            EXPECT_EQ(r["reason"], c.reason) << c.path;
            EXPECT_EQ(host.editors.size(), before);
        } else {
            EXPECT_EQ(r["ok"], true) << r.dump();
            EXPECT_EQ(host.editors.size(), before + 1);
        }
    }
}

TEST(RespBoxTest, FirstReplyWinsUntilFinished) {
    RespBox box;
    // A reply that lands after the wait ended but before finish() is still the one sent.
    box.wait(std::chrono::milliseconds(1));
    EXPECT_TRUE(box.complete({{"ok", true}, {"n", 1}}));
    EXPECT_FALSE(box.complete({{"ok", true}, {"n", 2}}));
    EXPECT_EQ(box.finish(), (json{{"ok", true}, {"n", 1}}));

    RespBox late;
    EXPECT_EQ(late.finish(), (json{{"ok", false}, {"error", RespBox::timeoutText}}));
    EXPECT_FALSE(late.complete({{"ok", true}}));
    EXPECT_EQ(late.finish()["ok"], false);
}

} // namespace
} // namespace pictavo::test
