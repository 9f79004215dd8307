// The server goes away on the main thread (the application quitting, a test ending) right after
// its clients had their answers, without the main thread's loop turning in between. Whatever a
// connection left queued for the main thread would then run against the server that is gone:
// a test process crashed so, in the next test, when its loop first turned.
#include "ControlServerFixture.h"
#include "EventuallyTrue.h"
#include "control/server/RespBox.h"

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace pictavo::test {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

class ControlServerLifetimeTest : public ControlServerFixture {
protected:
    // Serves "transcribe" with a command that holds its completion for the test.
    void startHolding(ControlServer::Limits limits = {}) {
        startServer(limits);
        ControlHooks hooks;
        hooks.startAsync = [this](const std::string &, const json &, CommandEditor *,
                                  ControlHooks::Completion done) {
            ++started;
            held = std::move(done);
            return true;
        };
        server->setHooks(hooks);
    }
    // The request as a connection runs it, on a thread of its own.
    std::future<std::string> ask(const std::string &line) {
        return std::async(std::launch::async, [this, line] { return server->respond(line); });
    }
    std::vector<std::string> loggedCommands() const {
        std::vector<std::string> out;
        for (const auto &e : log->entries())
            out.push_back(e.value("cmd", std::string("(mark)")));
        return out;
    }
    // Ends the server, then turns the main thread's loop once: anything the server left queued
    // runs now, against freed memory (AddressSanitizer names it; a plain build may crash).
    void endServerThenTurnTheLoop() {
        server.reset();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }

    ControlHooks::Completion held;
    int started = 0;
};

// A long-running command's reply: once the client has it, nothing of the request waits for the
// main thread; its log entry is already written.
TEST_F(ControlServerLifetimeTest, AnAnsweredAsyncCommandLeavesNothingForTheMainThread) {
    startHolding();
    auto reply = ask(R"({"cmd":"transcribe"})");
    // The main thread starts the command, then never turns its loop again while the server lives.
    ASSERT_EVENTUALLY(held != nullptr, 20000);
    held({{"ok", true}, {"text", "done"}});
    ASSERT_EQ(reply.wait_for(60s), std::future_status::ready)
        << "the reply waited for the main thread";
    EXPECT_EQ(json::parse(reply.get()), (json{{"ok", true}, {"text", "done"}}));
    EXPECT_EQ(loggedCommands(), std::vector<std::string>{"transcribe"})
        << "the log entry was left for the main thread to write";
    endServerThenTurnTheLoop();
    EXPECT_EQ(started, 1);
}

// A request whose hand-over to the main thread is still queued when the server goes: the client
// had the time-out reply, and the command never starts on the server that is gone.
TEST_F(ControlServerLifetimeTest, ARequestStillQueuedWhenTheServerGoesNeverStarts) {
    ControlServer::Limits limits;
    limits.asyncWait = 0ms; // the connection answers without waiting for the main thread
    startHolding(limits);
    auto reply = ask(R"({"cmd":"transcribe"})");
    ASSERT_EQ(reply.wait_for(60s), std::future_status::ready)
        << "the reply waited for the main thread";
    EXPECT_EQ(json::parse(reply.get()), (json{{"ok", false}, {"error", RespBox::timeoutText}}));
    EXPECT_EQ(loggedCommands(), std::vector<std::string>{"transcribe"});
    endServerThenTurnTheLoop();
    EXPECT_EQ(started, 0) << "the command ran after its server had gone";
    EXPECT_FALSE(held);
}

// A request that a connection is still answering when the server goes (the application quitting
// while a script polls it): the connections are closed and finish their request first, and only
// then does the dispatcher go; before, the dispatcher went first and the request ran on into it.
TEST_F(ControlServerLifetimeTest, ARequestRunningWhenTheServerGoesFinishesBeforeTheDispatcherGoes) {
    // The log's clock, read as the connection starts answering, holds that request until the
    // test lets it go.
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = true, entered = false, released = false;
    log = std::make_unique<CommandLog>([&] {
        std::unique_lock lock(mutex);
        if (armed) {
            armed = false;
            entered = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        }
        return 0.0;
    });
    startServer();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    // Answered on the connection's own thread, through the dispatcher.
    const char request[] = "{\"cmd\":\"videoExportStatus\"}\n";
    ASSERT_EQ(::send(fd, request, sizeof request - 1, MSG_NOSIGNAL), ssize_t(sizeof request - 1));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 60s, [&] { return entered; }));
    }
    // Let the request go on once the server has begun going: when it closes the connection.
    std::atomic<bool> closedFirst{false};
    std::thread releaser([&] {
        pollfd p{fd, POLLIN, 0};
        char byte = 0;
        closedFirst = ::poll(&p, 1, 30000) == 1 && ::recv(fd, &byte, 1, 0) <= 0;
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    });
    server.reset();
    releaser.join();
    ::close(fd);
    EXPECT_TRUE(closedFirst) << "the server went without closing its connections first";
    EXPECT_EQ(loggedCommands(), std::vector<std::string>{"videoExportStatus"})
        << "the request had not finished when the server was gone";
}

} // namespace
} // namespace pictavo::test
