#include "platform/ScreenCapture.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <xcb/xcb.h>

using namespace pictavo;

namespace {

struct EnvVar {
    std::string name;
    std::optional<std::string> old;
    EnvVar(const char *n, const char *value) : name(n) {
        if (const char *v = std::getenv(n))
            old = v;
        if (value)
            setenv(n, value, 1);
        else
            unsetenv(n);
    }
    ~EnvVar() {
        if (old)
            setenv(name.c_str(), old->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

} // namespace

TEST(ScreenCapture, WaylandSessionsAreNotSupported) {
    struct Case {
        const char *sessionType;
        const char *waylandDisplay;
        bool supported;
    } cases[] = {
        {"x11", nullptr, true},      {nullptr, nullptr, true}, {"wayland", nullptr, false},
        {"x11", "wayland-0", false}, {"tty", "", true},
    };
    for (const Case &c : cases) {
        EnvVar type("XDG_SESSION_TYPE", c.sessionType);
        EnvVar display("WAYLAND_DISPLAY", c.waylandDisplay);
        EXPECT_EQ(ScreenCapture::sessionSupported(), c.supported)
            << (c.sessionType ? c.sessionType : "-") << " / "
            << (c.waylandDisplay ? c.waylandDisplay : "-");
    }
}

// A rectangle reaching past the root's edge keeps its size; the part outside is black.
TEST(ScreenCapture, GrabsTheRootAndBlacksOutWhatLiesOutside) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen->root_depth != 24) {
        xcb_disconnect(c);
        GTEST_SKIP() << "root depth " << int(screen->root_depth);
    }
    // A solid override-redirect window in the top-left corner.
    const xcb_window_t w = xcb_generate_id(c);
    const std::uint32_t values[] = {0x00c08040, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 50, 40, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, w);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    std::string error;
    const QImage inside = ScreenCapture::grab(QRect(10, 10, 20, 20), &error);
    ASSERT_FALSE(inside.isNull()) << error;
    EXPECT_EQ(inside.size(), QSize(20, 20));
    EXPECT_EQ(inside.pixel(5, 5) & 0xffffff, 0xc08040u);

    const QImage across = ScreenCapture::grab(QRect(-10, -5, 30, 20), &error);
    ASSERT_EQ(across.size(), QSize(30, 20));
    EXPECT_EQ(across.pixel(2, 10) & 0xffffff, 0u);         // left of the root
    EXPECT_EQ(across.pixel(15, 2) & 0xffffff, 0u);         // above it
    EXPECT_EQ(across.pixel(15, 10) & 0xffffff, 0xc08040u); // the window

    EXPECT_TRUE(ScreenCapture::grab(QRect(0, 0, 0, 10), &error).isNull());
    EXPECT_FALSE(error.empty());

    const auto monitors = ScreenCapture::monitors(&error);
    ASSERT_TRUE(monitors);
    ASSERT_FALSE(monitors->empty());
    EXPECT_TRUE(QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels)
                    .contains(monitors->front().bounds));

    xcb_destroy_window(c, w);
    xcb_disconnect(c);
}
