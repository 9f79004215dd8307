// The launch step that resolves the emoji set: it returns at once while the download waits on a
// server that does not answer, and the set is resolved (and announced) once the server goes.
#include "app/shell/AppLaunch.h"
#include "canvas/icons/Icons.h"
#include "control/server/ControlServer.h"
#include "foundation/Settings.h"
#include "platform/NotificationCenter.h"

#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

TEST(EmojiPrefetchLaunch, TheSetResolvesOffTheMainThreadAtLaunch) {
    // Connections are taken by the system but never answered, so a download made on the
    // launching thread would hold it up to the client's time limit.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    Icons::overrideEmojiURL("http://127.0.0.1:" + std::to_string(silent.serverPort()) +
                            "/fluent-emoji-flat.json");
    Icons::resetEmojiForTesting();
    int ready = 0;
    auto observer = NotificationCenter::shared().addObserver(
        Icons::iconsReady, [&ready](const Notification &) { ++ready; });

    const auto steps = AppLaunch::steps(Settings::shared(), ControlServer::shared());
    const auto step = steps.find(LaunchStepId::emojiPrefetch);
    ASSERT_NE(step, steps.end());
    ASSERT_TRUE(step->second);
    step->second();
    // A step that waited for the download would return only once the client gave up on the
    // silent server, the set then resolved (to nothing): it returns with the set still waiting.
    EXPECT_FALSE(Icons::emojiResolved()) << "the step waited for the download";
    QTest::qWait(300);
    EXPECT_FALSE(Icons::emojiResolved()) << "the download was not waiting on the server";
    EXPECT_EQ(ready, 0);

    silent.close(); // the waiting connection is refused, the download fails
    EXPECT_TRUE(QTest::qWaitFor([&] { return ready == 1; }, 40000));
    EXPECT_TRUE(Icons::emojiResolved());
    EXPECT_EQ(Icons::emojiIfResolved(), nullptr);

    NotificationCenter::shared().removeObserver(observer);
    Icons::overrideEmojiURL("");
    Icons::resetEmojiForTesting();
}

} // namespace
} // namespace pictavo
