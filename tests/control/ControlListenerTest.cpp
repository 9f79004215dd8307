#include "control/server/ControlListener.h"

#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace pictavo {
namespace {

TEST(ControlListenerTest, RecognisesHttpRequestLines) {
    struct Case {
        const char *line;
        bool http;
    } cases[] = {
        {"POST / HTTP/1.1\r", true},  {"GET /index.html HTTP/1.0", true},
        {"OPTIONS * HTTP/1.1", true}, {"{\"cmd\":\"ping\"}", false},
        {"post / HTTP/1.1", false},   {"POST /", false},
        {"POST / HTTP/2", false},     {"", false},
        {" / HTTP/1.1", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ControlListener::isHttpRequestLine(c.line), c.http) << c.line;
}

// While another program holds the port the listener keeps retrying, and binds once it is free.
TEST(ControlListenerTest, RebindsOnceThePortIsFree) {
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(holder, reinterpret_cast<sockaddr *>(&addr), &len);
    const std::uint16_t port = ntohs(addr.sin_port);

    ControlListener::Limits limits;
    limits.rebindSeconds = 0.1;
    ControlListener listener(
        [](const std::vector<std::string> &, const ControlListener::Send &) { return true; },
        limits);
    listener.start(port);
    EXPECT_FALSE(listener.waitUntilListening(0.5).has_value());
    ::close(holder);
    EXPECT_EQ(listener.waitUntilListening(5), port);
}

int connectTo(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    return fd;
}

// True when the server closed the connection within `seconds` (it reads the end of stream).
bool closedWithin(int fd, double seconds) {
    timeval tv{static_cast<time_t>(seconds),
               static_cast<suseconds_t>((seconds - static_cast<long>(seconds)) * 1e6)};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char c;
    return ::recv(fd, &c, 1, 0) == 0;
}

// Idle connections beyond the newest `keepIdle` are closed after the idle time-out, oldest
// first; a connection sending only part of a line is idle too.
TEST(ControlListenerTest, IdleConnectionsGiveWayOldestFirst) {
    ControlListener::Limits limits;
    limits.maxConnections = 4;
    limits.keepIdle = 1;
    limits.idleTimeoutSeconds = 0.4;
    ControlListener listener(
        [](const std::vector<std::string> &lines, const ControlListener::Send &send) {
            for (std::size_t i = 0; i < lines.size(); ++i)
                if (!send("{\"ok\":true}\n"))
                    return false;
            return true;
        },
        limits);
    listener.start(0);
    const auto port = listener.waitUntilListening(5);
    ASSERT_TRUE(port);

    const int oldest = connectTo(*port);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int partial = connectTo(*port);
    ::send(partial, "{\"cmd\"", 7, MSG_NOSIGNAL);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int newest = connectTo(*port);
    EXPECT_TRUE(closedWithin(oldest, 3)) << "the oldest idle connection is closed";
    EXPECT_TRUE(closedWithin(partial, 3)) << "part of a line does not keep a connection";
    EXPECT_FALSE(closedWithin(newest, 0.8)) << "the newest idle one stays";

    for (const int fd : {oldest, partial, newest})
        ::close(fd);
}

// With every slot taken, a new client is served at once in the oldest idle connection's slot:
// with an idle time-out of a minute, it is served only if that connection gives way for it, and
// only that one does.
TEST(ControlListenerTest, AWaitingClientTakesTheOldestIdleSlotAtOnce) {
    ControlListener::Limits limits;
    limits.maxConnections = 4;
    limits.keepIdle = 1;
    limits.idleTimeoutSeconds = 60;
    ControlListener listener(
        [](const std::vector<std::string> &lines, const ControlListener::Send &send) {
            for (std::size_t i = 0; i < lines.size(); ++i)
                if (!send("{\"ok\":true}\n"))
                    return false;
            return true;
        },
        limits);
    listener.start(0);
    const auto port = listener.waitUntilListening(5);
    ASSERT_TRUE(port);
    std::vector<int> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(connectTo(*port));
        // Each is served before the next comes, so that the oldest is the first.
        ::send(held.back(), "{}\n", 3, MSG_NOSIGNAL);
        char answer[32] = {};
        timeval wait{10, 0};
        ::setsockopt(held.back(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        ASSERT_EQ(::recv(held.back(), answer, sizeof answer - 1, 0), 12) << "connection " << i;
    }
    const int late = connectTo(*port);
    ::send(late, "{}\n", 3, MSG_NOSIGNAL);
    char reply[32] = {};
    timeval tv{10, 0};
    ::setsockopt(late, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    EXPECT_EQ(::recv(late, reply, sizeof reply - 1, 0), 12) << "the late client was not served";
    EXPECT_STREQ(reply, "{\"ok\":true}\n");
    EXPECT_TRUE(closedWithin(held[0], 10)) << "the oldest idle connection gave way";
    for (std::size_t i = 1; i < held.size(); ++i)
        EXPECT_FALSE(closedWithin(held[i], 0.3)) << "connection " << i << " was closed as well";
    ::close(late);
    for (const int fd : held)
        ::close(fd);
}

} // namespace
} // namespace pictavo
