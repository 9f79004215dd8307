// The relay that connects to a signal by its name: it calls its function once per emission,
// refuses a signal the sender does not have, and goes with its sender.
#include "foundation/SignalRelay.h"

#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace pictavo;

TEST(SignalRelay, CallsOncePerEmissionAndGoesWithItsSender) {
    auto sender = std::make_unique<QTimer>();
    int calls = 0;
    // timeout() carries a private tag argument in Qt 6: a signature by name still matches it.
    ASSERT_TRUE(SignalRelay::connect(sender.get(), "timeout()", [&calls] { ++calls; }));
    ASSERT_TRUE(SignalRelay::connect(sender.get(), "objectNameChanged(QString)", [&calls] {
        calls += 10;
    }));
    sender->setObjectName(QStringLiteral("renamed"));
    EXPECT_EQ(calls, 10);
    QMetaObject::invokeMethod(sender.get(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(calls, 11) << "each relay fires for its own signal only";

    const QList<SignalRelay *> relays = sender->findChildren<SignalRelay *>();
    ASSERT_EQ(relays.size(), 2);
    QPointer<SignalRelay> relay = relays.front();
    sender.reset();
    EXPECT_TRUE(relay.isNull()) << "the relay is the sender's child";
}

TEST(SignalRelay, RefusesASignalTheSenderDoesNotHave) {
    QTimer sender;
    int calls = 0;
    for (const char *signal : {"noSuchSignal()", "timeout(int)", "start()"}) {
        SCOPED_TRACE(signal);
        EXPECT_FALSE(SignalRelay::connect(&sender, signal, [&calls] { ++calls; }));
    }
    EXPECT_FALSE(SignalRelay::connect(nullptr, "timeout()", [&calls] { ++calls; }));
    EXPECT_TRUE(sender.findChildren<SignalRelay *>().isEmpty()) << "a refused relay is not kept";
    EXPECT_EQ(calls, 0);
}
