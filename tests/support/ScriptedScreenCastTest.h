#pragma once

// A test of the ScreenCast portal's client against the scripted portal on a bus of the test's
// own: `portal` answers, `client` is the program's side, and the PipeWire socket the portal
// hands out is the write end of a pipe the test reads.
#include "FakeScreenCastPortal.h"
#include "PrivateSessionBus.h"

#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace pictavo::test {

class ScriptedScreenCastTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        served = std::make_unique<ServedScreenCast>(bus.address(), QStringLiteral("fake-cast"));
        client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("cast-client"));
        ASSERT_TRUE(served->serving() && client.isConnected());
        ASSERT_EQ(pipe(pipeEnds), 0);
        portal().remoteFd = pipeEnds[1];
    }
    void TearDown() override {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        served.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("cast-client"));
    }

    FakeScreenCast &portal() { return served->portal; }
    // The portal leaves the bus: the desktop has none from now on.
    void withdrawPortal() { served->connection.unregisterService(Portal::kService); }

    PrivateSessionBus bus{PrivateSessionBus::Activation::none};
    std::unique_ptr<ServedScreenCast> served;
    QDBusConnection client{QString()};
    int pipeEnds[2] = {-1, -1};
};

} // namespace pictavo::test
