#include "control/server/ControlListener.h"

#include <arpa/inet.h>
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

} // namespace
} // namespace pictavo
