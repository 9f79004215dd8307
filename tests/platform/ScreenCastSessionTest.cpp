#include "platform/portal/ScreenCastSession.h"

#include "EventuallyTrue.h"
#include "LoopWatchdog.h"
#include "ScriptedScreenCastTest.h"
#include "TimerMark.h"

#include <QDBusMessage>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace pictavo {
namespace {

using namespace std::chrono_literals;
using Status = Portal::Answer::Status;
using test::FakeScreenCast;

class ScreenCastSession : public test::ScriptedScreenCastTest {
protected:
    Portal::ScreenCastSession::Opened open(Portal::ScreenCastAsk ask = {}) {
        return Portal::ScreenCastSession::open(client, ask);
    }
};

TEST(ScreenCastCursorMode, EmbeddedWhereOfferedElseMetadataElseHidden) {
    struct Case {
        std::uint32_t offered;
        bool show;
        std::uint32_t chosen;
    };
    const Case cases[] = {
        {1 | 2 | 4, true, 2},  {1 | 4, true, 4}, {1, true, 1}, {4, true, 4},
        {1 | 2 | 4, false, 1}, {2, false, 0},    {0, true, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Portal::chooseCursorMode(c.offered, c.show), c.chosen)
            << "offered " << c.offered << " show " << c.show;
}

TEST_F(ScreenCastSession, AGrantedShareHasItsStreamTokenAndThePortalsSocket) {
    Portal::ScreenCastAsk ask;
    ask.restoreToken = QStringLiteral("restore-1");
    Portal::ScreenCastSession::Opened opened = open(ask);
    ASSERT_EQ(opened.status, Status::granted) << opened.error;
    ASSERT_TRUE(opened.session);
    const std::vector<QString> steps{"CreateSession", "SelectSources", "Start",
                                     "OpenPipeWireRemote"};
    EXPECT_EQ(portal().calls, steps);
    // The choice asked for: a monitor, the pointer drawn in, kept until revoked, and the earlier
    // share's token so that the desktop need not ask.
    EXPECT_EQ(portal().selectOptions.value("types").toUInt(), 1u);
    EXPECT_EQ(portal().selectOptions.value("cursor_mode").toUInt(), 2u);
    EXPECT_EQ(portal().selectOptions.value("persist_mode").toUInt(), 2u);
    EXPECT_EQ(portal().selectOptions.value("restore_token").toString(), "restore-1");
    EXPECT_EQ(opened.session->cursor(), Portal::ScreenCastCursor::embedded);
    EXPECT_EQ(opened.session->restoreToken(), QStringLiteral("restore-2"));
    ASSERT_EQ(opened.session->streams().size(), 1u);
    const Portal::ScreenCastStream &s = opened.session->streams()[0];
    EXPECT_EQ(s.node, 47u);
    EXPECT_TRUE(s.hasPosition && s.hasSize);
    EXPECT_EQ(s.position, QPoint(0, 0));
    EXPECT_EQ(s.size, QSize(640, 400));
    EXPECT_EQ(s.sourceType, 1u);
    // The socket is the portal's own: a byte written to it comes out of the test's pipe.
    const int fd = opened.session->pipeWireFd();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "x", 1), 1);
    char got = 0;
    ASSERT_EQ(read(pipeEnds[0], &got, 1), 1);
    EXPECT_EQ(got, 'x');
    // Ending the share closes the portal's session.
    const QString handle = opened.session->handle();
    EXPECT_EQ(handle, portal().sessionPath);
    opened.session.reset();
    ASSERT_TRUE(test::eventuallyTrue([&] { return !portal().closedSessions.empty(); }));
    EXPECT_EQ(portal().closedSessions.front(), handle);
}

TEST_F(ScreenCastSession, WhatTheDesktopOffersShapesTheAsk) {
    struct Case {
        uint sourceTypes, cursorModes, version;
        bool window, showCursor;
        uint types;
        std::optional<uint> cursorMode;
        bool persists;
        Portal::ScreenCastCursor cursor;
    };
    const Case cases[] = {
        // Either source where the desktop offers both; the pointer as metadata where not
        // embedded.
        {3, 1 | 4, 4, true, true, 3, 4, true, Portal::ScreenCastCursor::metadata},
        // A window asked for where only monitors are offered: a monitor, no window bit.
        {1, 3, 4, true, true, 1, 2, true, Portal::ScreenCastCursor::embedded},
        // No pointer wanted: hidden. An old portal: no persistence asked for.
        {1, 7, 3, false, false, 1, 1, false, Portal::ScreenCastCursor::hidden},
        // No cursor mode offered at all: none asked for.
        {1, 0, 4, false, true, 1, std::nullopt, true, Portal::ScreenCastCursor::hidden},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "types " << c.sourceTypes << " cursors " << c.cursorModes
                                        << " version " << c.version);
        portal().sourceTypes = c.sourceTypes;
        portal().cursorModes = c.cursorModes;
        portal().version = c.version;
        Portal::ScreenCastAsk ask;
        ask.window = c.window;
        ask.showCursor = c.showCursor;
        ask.restoreToken = QStringLiteral("t");
        Portal::ScreenCastSession::Opened opened = open(ask);
        ASSERT_EQ(opened.status, Status::granted) << opened.error;
        EXPECT_EQ(portal().selectOptions.value("types").toUInt(), c.types);
        EXPECT_EQ(portal().selectOptions.contains("cursor_mode"), c.cursorMode.has_value());
        if (c.cursorMode) {
            EXPECT_EQ(portal().selectOptions.value("cursor_mode").toUInt(), *c.cursorMode);
        }
        EXPECT_EQ(portal().selectOptions.contains("persist_mode"), c.persists);
        EXPECT_EQ(portal().selectOptions.contains("restore_token"), c.persists);
        EXPECT_EQ(opened.session->cursor(), c.cursor);
    }
}

TEST_F(ScreenCastSession, ARefusalEndsTheShareAndLeavesNoSessionOpen) {
    struct Case {
        const char *what;
        uint startCode;
        bool noStreams, refuseRemote;
        Status status;
        const char *reason;
    };
    const Case cases[] = {
        {"cancelled in the chooser", 1, false, false, Status::cancelled, "cancelled"},
        {"refused by the desktop", 2, false, false, Status::refused, "refused"},
        {"granted without a stream", 0, true, false, Status::refused, "without a stream"},
        {"no PipeWire socket", 0, false, true, Status::refused, "OpenPipeWireRemote"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        portal().startCode = c.startCode;
        portal().noStreams = c.noStreams;
        portal().refuseRemote = c.refuseRemote;
        portal().closedSessions.clear();
        portal().calls.clear();
        const Portal::ScreenCastSession::Opened opened = open();
        EXPECT_EQ(opened.status, c.status);
        EXPECT_FALSE(opened.session);
        EXPECT_NE(opened.error.find(c.reason), std::string::npos) << opened.error;
        ASSERT_TRUE(test::eventuallyTrue([&] { return !portal().closedSessions.empty(); }));
        EXPECT_EQ(portal().closedSessions.front(), portal().sessionPath);
    }
}

TEST_F(ScreenCastSession, AStartNobodyAnswersTimesOutAndClosesTheRequest) {
    portal().startSilent = true;
    Portal::ScreenCastAsk ask;
    ask.timeout = 300ms;
    // Due before the deadline of the start's wait, however late the loop comes to either.
    test::TimerMark shorter(299ms);
    const Portal::ScreenCastSession::Opened opened = open(ask);
    EXPECT_EQ(opened.status, Status::timedOut);
    EXPECT_TRUE(shorter.fired()) << "the start's wait ended before its 300 ms";
    EXPECT_FALSE(opened.session);
    EXPECT_NE(opened.error.find("no answer"), std::string::npos) << opened.error;
    ASSERT_TRUE(test::eventuallyTrue([&] { return !portal().closedRequests.empty(); }));
    ASSERT_TRUE(test::eventuallyTrue([&] { return !portal().closedSessions.empty(); }));
}

TEST_F(ScreenCastSession, NoPortalOrNoSourceIsUnavailableAtOnce) {
    portal().sourceTypes = 4; // only virtual outputs: neither a monitor nor a window
    Portal::ScreenCastSession::Opened opened = open();
    EXPECT_EQ(opened.status, Status::unavailable);
    EXPECT_NE(opened.error.find("none of the sources"), std::string::npos) << opened.error;
    EXPECT_TRUE(portal().calls.empty());

    // Nobody owns the portal's name: the bus refuses the first call at once, and that refusal
    // is the answer (a call left to time out would say that nobody replied).
    withdrawPortal();
    opened = open();
    EXPECT_EQ(opened.status, Status::unavailable);
    EXPECT_FALSE(opened.session);
    EXPECT_NE(opened.error.find("ScreenCast.AvailableSourceTypes: "), std::string::npos)
        << opened.error;
    EXPECT_EQ(opened.error.find("no answer"), std::string::npos) << opened.error;
    EXPECT_EQ(opened.error.find("Did not receive a reply"), std::string::npos) << opened.error;
    // The refusal ends the wait of a call that could have waited an hour. A watchdog ends every
    // event loop of the thread after 20 s, so that a call that waited fails instead of hanging.
    test::LoopWatchdog watchdog;
    QDBusMessage get = QDBusMessage::createMethodCall(
        Portal::kService, Portal::kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.portal.ScreenCast")
        << QStringLiteral("AvailableSourceTypes");
    const QDBusMessage refused = Portal::callPortal(client, get, std::chrono::hours(1));
    EXPECT_FALSE(watchdog.fired()) << "the call waited although the bus had refused it";
    EXPECT_EQ(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"))
        << refused.errorMessage().toStdString();
}

} // namespace
} // namespace pictavo
