#include "ControlServerFixture.h"

#include "document/library/HistoryStore.h"

#include <unistd.h>

namespace pictavo::test {
namespace {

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
    for (const char *name : {"connection_cap", "slow_neighbours"}) {
        EXPECT_EQ(runPython({script("wire_client.py"), QString::number(port), name}), 0)
            << name << ": " << output;
    }
    EXPECT_EQ(runPython({script("wire_client.py"), QString::number(port), "caps",
                         QString::number(getpid())}),
              0)
        << output;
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
