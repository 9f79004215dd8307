#include "ControlServerFixture.h"
#include "FakeCommandHost.h"

#include "document/library/HistoryStore.h"

#include <QElapsedTimer>
#include <arpa/inet.h>
#include <atomic>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pictavo::test {
namespace {

using json = nlohmann::json;

class ControlWireTest : public ControlServerFixture {};

// Each case is a python3 client over a real socket (tests/control/wire_client.py).
TEST_F(ControlWireTest, FramingAndReplies) {
    startServer();
    for (const char *name : {"segments", "pipelined", "crlf", "bare_lf", "no_final_lf"}) {
        EXPECT_EQ(runPython({script("wire_client.py"), QString::number(port), name}), 0)
            << name << ": " << output;
    }
}

TEST_F(ControlWireTest, OversizeRequestIsAnsweredOnceAndClosed) {
    startServer();
    EXPECT_EQ(runPython({script("wire_client.py"), QString::number(port), "oversize"}), 0)
        << output;
}

TEST_F(ControlWireTest, HttpRequestRunsNothing) {
    startServer();
    const auto root = HistoryStore::root();
    std::filesystem::create_directories(root);
    EXPECT_EQ(runPython({script("wire_client.py"), QString::number(port), "http_post"}), 0)
        << output;
    EXPECT_FALSE(std::filesystem::exists(root / "X"));
}

TEST_F(ControlWireTest, CapsKeepOthersServed) {
    startServer();
    for (const char *name : {"idle_connections", "slow_neighbours"}) {
        EXPECT_EQ(runPython({script("wire_client.py"), QString::number(port), name}), 0)
            << name << ": " << output;
    }
    EXPECT_EQ(runPython({script("wire_client.py"), QString::number(port), "caps",
                         QString::number(getpid())}),
              0)
        << output;
}

// A client that sends a burst of requests with large replies and never reads them: the server
// stops building replies once the connection's buffers are full, instead of building them all,
// and another client's ping is still answered at once.
TEST_F(ControlWireTest, UnreadRepliesStopTheConnectionNotTheServer) {
    startServer();
    // The summary of 100 annotations is a reply of some 30 KB; the log counts the ones built.
    FakeCommandHost host;
    host.open("/work/docs/a.png", 100);
    server->installDispatcher(host);
    const std::string request = "{\"cmd\":\"annoSummary\"}\n";
    ASSERT_GT(server->respond(request.substr(0, request.size() - 1)).size(), 16u * 1024);
    log->clear();
    const auto built = [this] { return log->entries().size(); };
    const auto connectTo = [this] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        return fd;
    };
    std::string burst;
    while (burst.size() + request.size() <= 65536)
        burst += request;
    const int flood = connectTo();
    ASSERT_EQ(::send(flood, burst.data(), burst.size(), MSG_NOSIGNAL), ssize_t(burst.size()));
    const int requests = int(burst.size() / request.size());

    // Let the server work for a while, then ask for a ping on another connection.
    const auto pump = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    pump(1500);
    const int builtWhileUnread = int(built());
    auto pinged = std::async(std::launch::async, [&] {
        const int fd = connectTo();
        const char ping[] = "{\"cmd\":\"ping\"}\n";
        ::send(fd, ping, sizeof ping - 1, MSG_NOSIGNAL);
        char buf[64] = {};
        timeval tv{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        const ssize_t n = ::recv(fd, buf, sizeof buf - 1, 0);
        ::close(fd);
        return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
    });
    while (pinged.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(pinged.get(), "{\"ok\":true}\n");
    EXPECT_GT(builtWhileUnread, 0);
    EXPECT_LT(builtWhileUnread, requests / 4)
        << "replies were built for a client that reads none (" << requests << " requests)";
    ::close(flood);
    pump(300);
}

TEST_F(ControlWireTest, TokenFormsAreRefusedAndNotLogged) {
    userDefault = true;
    startServer();
    // Enforcement on at start: the file exists before any request.
    ASSERT_TRUE(std::filesystem::exists(tokenFile));
    EXPECT_EQ(runPython({script("wire_client.py"), QString::number(port), "token",
                         QString::fromStdString(auth->token())}),
              0)
        << output;
    QCoreApplication::processEvents();
    // Only the accepted ping reached the dispatcher, and ping is never logged.
    EXPECT_TRUE(log->entries().empty());
}

} // namespace
} // namespace pictavo::test
