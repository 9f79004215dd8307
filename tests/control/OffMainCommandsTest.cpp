// The commands answered on the connection's own thread: a client polling the export status
// gets its replies while the main thread is busy, and everything else still waits for it.

#include "ControlServerFixture.h"
#include "FakeCommandHost.h"
#include "control/server/ReplyEncoder.h"

#include <QCoreApplication>
#include <arpa/inet.h>
#include <chrono>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace pictavo::test {
namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

class OffMainCommandsTest : public ControlServerFixture {
protected:
    void SetUp() override {
        ControlServerFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(startServer());
        host.open("/work/docs/a.png", 0);
        server->installDispatcher(host);
    }

    // A client connection of the test's own.
    int connectClient() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        timeval tv{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        return fd;
    }

    // One request line out and its reply line in (replies are short here).
    static json roundTrip(int fd, const json &request) {
        const std::string line = request.dump() + "\n";
        ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
        std::string reply;
        char c = 0;
        while (::recv(fd, &c, 1, 0) == 1 && c != '\n')
            reply += c;
        return json::parse(reply, nullptr, false);
    }

    // Holds the main thread for `ms` without turning its event loop, as a long frame of an
    // export or a repaint does.
    static void blockMainThread(int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

    FakeCommandHost host;
};

// While the main thread is held for 300 ms, a client polling the status every 20 ms gets every
// reply within the hold; a ping sent during the hold waits for the main thread.
TEST_F(OffMainCommandsTest, StatusRepliesArriveWhileTheMainThreadIsBlocked) {
    host.exports.progress = 0.25;
    const int pollFd = connectClient();
    const int pingFd = connectClient();
    // Both connections are served before the hold starts.
    roundTrip(pollFd, {{"cmd", "videoExportStatus"}});
    std::future<json> ping;
    Clock::time_point pingAnswered;

    const auto holdStart = Clock::now();
    auto polls = std::async(std::launch::async, [&] {
        std::vector<std::pair<json, Clock::time_point>> replies;
        ping = std::async(std::launch::async, [&] {
            json r = roundTrip(pingFd, {{"cmd", "ping"}});
            pingAnswered = Clock::now();
            return r;
        });
        while (Clock::now() - holdStart < std::chrono::milliseconds(200)) {
            json r = roundTrip(pollFd, {{"cmd", "videoExportStatus"}});
            replies.emplace_back(std::move(r), Clock::now());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return replies;
    });
    blockMainThread(300);
    const auto holdEnd = Clock::now();
    const auto replies = polls.get();
    while (ping.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    ASSERT_GE(replies.size(), 5u);
    for (const auto &[reply, at] : replies) {
        EXPECT_EQ(reply, json({{"ok", true}, {"done", false}, {"progress", 0.25}}));
        EXPECT_LT(at, holdEnd) << "a status reply waited for the main thread";
    }
    EXPECT_EQ(ping.get(), json({{"ok", true}}));
    EXPECT_GE(pingAnswered, holdEnd) << "ping ran off the main thread";
    // The log has the status requests, timed where they ran.
    int logged = 0;
    for (const json &e : log->entries())
        logged += e.value("cmd", "") == "videoExportStatus" ? 1 : 0;
    EXPECT_EQ(logged, int(replies.size()) + 1);
    ::close(pollFd);
    ::close(pingFd);
}

// The off-main answer is the same status the main thread gives, from before the first export to
// its outcome; a request of a terminal session keeps the main thread's routing check.
TEST_F(OffMainCommandsTest, OffMainRepliesMatchTheMainThreadsFrame) {
    const int fd = connectClient();
    const auto viaSocket = [&](const json &request) {
        auto reply = std::async(std::launch::async, [&] { return roundTrip(fd, request); });
        while (reply.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return reply.get();
    };
    const json status{{"cmd", "videoExportStatus"}};
    // Compared as sent: the encoder completes either path's reply the same way.
    const auto sameAsMain = [&](const char *what) {
        EXPECT_EQ(viaSocket(status),
                  json::parse(ReplyEncoder::encode(server->handleRequest(status))))
            << what;
    };
    sameAsMain("before any export");
    host.exports.progress = 0.5;
    sameAsMain("running");
    host.exports.progress = 7; // a stray fraction is held to 0 … 1 on either path
    sameAsMain("stray progress");
    host.exports.outcome = json{{"ok", false}, {"cancelled", true}};
    sameAsMain("cancelled");
    EXPECT_EQ(viaSocket(status)["cancelled"], true);

    const json sessions =
        viaSocket({{"cmd", "videoExportStatus"}, {"sessionId", "no-such-session"}});
    EXPECT_EQ(sessions["code"], "terminal_target_unavailable") << sessions;
    ::close(fd);
}

} // namespace
} // namespace pictavo::test
