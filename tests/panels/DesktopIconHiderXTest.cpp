/*
 * Turns the icon covers on and off on a live X display and checks them both through Qt and with
 * outside tools. The covers must match the screens, carry the expected window manager states, show
 * the fill colour and let a click through. The hider is shared by the whole process, so the test
 * needs it off at the start and toggles it off at the end.
 */
#include "HotKeyCenterTestSupport.h"
#include "panels/DesktopIconHider.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace pictavo;

namespace {

// Fills in the reason just when it returns false, so the caller reads it on the skip path alone.
bool panelsXReady(std::string *why) {
    if (!std::getenv("DISPLAY") || QGuiApplication::platformName() != QStringLiteral("xcb")) {
        *why = "needs an X display (the xcb platform)";
        return false;
    }
    for (const char *tool : {"xdotool", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            *why = std::string("needs ") + tool;
            return false;
        }
    return true;
}

QString panelsXOutput(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(DesktopIconHiderX, OneClickThroughCoverPerScreenBelowEverything) {
    std::string why;
    if (!panelsXReady(&why))
        GTEST_SKIP() << why;
    DesktopIconHider &hider = DesktopIconHider::shared();
    ASSERT_TRUE(hider.windows().empty());
    hider.toggle();
    // Copies the list, so the widgets can still be checked after the second toggle has emptied
    // windows().
    const auto covers = hider.windows();
    ASSERT_EQ(covers.size(), static_cast<std::size_t>(QGuiApplication::screens().size()));
    // The condition can't come true, so this uses up its whole timeout and gives the window
    // manager time to set the states xprop reads next.
    test::eventuallyTrue([] { return false; }, 400);
    for (std::size_t i = 0; i < covers.size(); ++i) {
        EXPECT_EQ(covers[i]->geometry(), QGuiApplication::screens()[int(i)]->geometry());
        const QString props =
            panelsXOutput(QStringLiteral("xprop"),
                          {QStringLiteral("-id"), QString::number(covers[i]->winId()),
                           QStringLiteral("_NET_WM_STATE"), QStringLiteral("_NET_WM_DESKTOP")});
        EXPECT_TRUE(props.contains(QStringLiteral("_NET_WM_STATE_BELOW"))) << props.toStdString();
        EXPECT_TRUE(props.contains(QStringLiteral("_NET_WM_STATE_STICKY"))) << props.toStdString();
        // 4294967295 is 0xFFFFFFFF, the _NET_WM_DESKTOP value for a window shown on all desktops.
        EXPECT_TRUE(props.contains(QStringLiteral("4294967295"))) << props.toStdString();
    }
    // No desktop picture here: the dark blue-grey fill, probed on the screen itself.
    QScreen *screen = QGuiApplication::primaryScreen();
    const QPoint probe = screen->geometry().center() + QPoint(123, 77);
    const QImage shot = screen->grabWindow(0).toImage();
    EXPECT_EQ(shot.pixelColor(probe).rgb(), DesktopIconHider::fallbackFill().rgb());

    // A click on a cover reaches what lies beneath it (here the root window).
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_BUTTON_PRESS;
    // X lets one client at a time select button presses on a window. The checked request reports a
    // refusal and also waits for the server's answer, so the selection is in force before xdotool
    // clicks.
    xcb_generic_error_t *error = xcb_request_check(
        c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));
    ASSERT_EQ(error, nullptr) << "another client selects button presses on the root window";
    test::hotKeyRun(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QString::number(probe.x()),
                     QString::number(probe.y()), QStringLiteral("click"), QStringLiteral("1")});
    bool rootPressed = false;
    test::eventuallyTrue(
        [&] {
            while (xcb_generic_event_t *ev = xcb_poll_for_event(c)) {
                // The mask drops the top bit, which marks events sent by another client. The flag
                // stays set once a press is seen, whatever follows in the queue.
                rootPressed = rootPressed || (ev->response_type & 0x7f) == XCB_BUTTON_PRESS;
                std::free(ev);
            }
            return rootPressed;
        },
        2000);
    EXPECT_TRUE(rootPressed);
    xcb_disconnect(c);

    hider.toggle();
    EXPECT_TRUE(hider.windows().empty());
    for (QWidget *w : covers)
        EXPECT_FALSE(w->isVisible());
}
