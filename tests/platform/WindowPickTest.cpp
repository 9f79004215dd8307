// Picking one window on a Wayland desktop through its portals: which way the desktop offers,
// what a window share asks the ScreenCast portal, and how a pick that brings nothing ends.
#include "platform/portal/WindowPick.h"
#include "platform/pipewire/SharedWindow.h"
#include "platform/portal/ScreenCastSession.h"

#include "EventuallyTrue.h"
#include "ScriptedScreenCastTest.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using Way = Portal::WindowPickWay;

TEST(WindowPickWay, TheWindowShareWhereOfferedElseTheDesktopsPickerElseNone) {
    struct Case {
        std::optional<std::uint32_t> sourceTypes;
        bool screenshot;
        Way way;
    };
    const Case cases[] = {
        {3, true, Way::windowShare},
        {2, false, Way::windowShare},
        {7, false, Way::windowShare},
        {1, true, Way::desktopPicker},
        {5, false, Way::none},
        {0, true, Way::desktopPicker},
        {std::nullopt, true, Way::desktopPicker},
        {std::nullopt, false, Way::none},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Portal::windowPickWayFor(c.sourceTypes, c.screenshot), c.way)
            << "source types " << (c.sourceTypes ? int(*c.sourceTypes) : -1) << " screenshot "
            << c.screenshot;
}

// The scripted desktop shares single windows, as desktops share them: a size, no place.
class WindowPick : public test::ScriptedScreenCastTest {
protected:
    void SetUp() override {
        ScriptedScreenCastTest::SetUp();
        portal().sourceTypes = 1 | 2;
        portal().sourceType = 2;
        portal().withPosition = false;
    }
};

TEST_F(WindowPick, TheDesktopsPortalsDecideTheWay) {
    struct Case {
        uint sourceTypes;
        bool screenshot;
        Way way;
    };
    const Case cases[] = {
        {3, false, Way::windowShare}, {1, true, Way::desktopPicker}, {1, false, Way::none}};
    for (const Case &c : cases) {
        portal().sourceTypes = c.sourceTypes;
        portal().screenshot = c.screenshot;
        EXPECT_EQ(Portal::windowPickWay(client), c.way)
            << "source types " << c.sourceTypes << " screenshot " << c.screenshot;
    }
    // Asking decides nothing on the desktop's side: no session, no picture.
    EXPECT_TRUE(portal().calls.empty());
    EXPECT_EQ(portal().screenshotCalls, 0);
    // Without any portal on the bus there is no way at all.
    withdrawPortal();
    EXPECT_EQ(Portal::windowPickWay(client), Way::none);
}

TEST_F(WindowPick, AWindowShareAsksForOneWindowChosenAfresh) {
    // An earlier monitor share's token is not handed on, and the desktop is not told to keep
    // this choice: the next window capture may want another window.
    Portal::ScreenCastAsk ask = Portal::ScreenCastAsk::oneWindow(true);
    ask.restoreToken = QStringLiteral("restore-1");
    Portal::ScreenCastSession::Opened opened = Portal::ScreenCastSession::open(client, ask);
    ASSERT_EQ(opened.status, Portal::Answer::Status::granted) << opened.error;
    EXPECT_EQ(portal().selectOptions.value("types").toUInt(), 2u);
    EXPECT_FALSE(portal().selectOptions.value("multiple").toBool());
    EXPECT_EQ(portal().selectOptions.value("cursor_mode").toUInt(), 2u);
    EXPECT_FALSE(portal().selectOptions.contains("persist_mode"));
    EXPECT_FALSE(portal().selectOptions.contains("restore_token"));
    ASSERT_EQ(opened.session->streams().size(), 1u);
    const Portal::ScreenCastStream &s = opened.session->streams()[0];
    EXPECT_EQ(s.sourceType, 2u);
    EXPECT_FALSE(s.hasPosition);
    EXPECT_TRUE(s.hasSize);
    // Without the pointer: hidden.
    Portal::ScreenCastSession::open(client, Portal::ScreenCastAsk::oneWindow(false));
    EXPECT_EQ(portal().selectOptions.value("cursor_mode").toUInt(), 1u);
}

TEST_F(WindowPick, APickThatBringsNoWindowSaysWhyAndClosesTheShare) {
    struct Case {
        const char *what;
        uint sourceTypes, startCode;
        bool refuseRemote;
        SharedWindow::Refusal refusal;
        bool sessionMade;
    };
    const Case cases[] = {
        {"cancelled in the chooser", 3, 1, false, SharedWindow::Refusal::cancelled, true},
        {"refused by the desktop", 3, 2, false, SharedWindow::Refusal::refused, true},
        {"no socket for the stream", 3, 0, true, SharedWindow::Refusal::refused, true},
        // A desktop that shares only monitors is not asked for a session at all.
        {"monitors only", 1, 0, false, SharedWindow::Refusal::noPortal, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        portal().calls.clear();
        portal().closedSessions.clear();
        portal().sourceTypes = c.sourceTypes;
        portal().startCode = c.startCode;
        portal().refuseRemote = c.refuseRemote;
        SharedWindow::Opened opened = SharedWindow::open(client, true, 30);
        EXPECT_FALSE(opened.window);
        EXPECT_EQ(opened.refusal, c.refusal) << opened.error;
        EXPECT_FALSE(opened.error.empty());
        EXPECT_EQ(!portal().calls.empty(), c.sessionMade);
        if (c.sessionMade) {
            EXPECT_TRUE(test::eventuallyTrue([&] { return !portal().closedSessions.empty(); }))
                << "the portal's session stayed open";
        }
    }
}

} // namespace
} // namespace pictavo
