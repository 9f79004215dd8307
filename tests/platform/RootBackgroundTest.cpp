#include "platform/RootBackground.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace pictavo;

// Publishes a solid pixmap as the root background, the way wallpaper setters do, and reads it
// back. Needs an X display (the test run has one under Xvfb).
TEST(RootBackground, ReadsThePublishedRootPixmap) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    // The root's background shows through on the display every X test shares: only the run
    // that takes turns with them (the ".xcb" entry) may change it.
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "runs again on the xcb platform";
    int screenIndex = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenIndex);
    ASSERT_FALSE(xcb_connection_has_error(c));
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen->root_depth != 24) {
        xcb_disconnect(c);
        GTEST_SKIP() << "root depth " << int(screen->root_depth);
    }

    const char *name = "_XROOTPMAP_ID";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    ASSERT_NE(atom, nullptr);
    xcb_delete_property(c, screen->root, atom->atom);
    xcb_flush(c);
    EXPECT_EQ(RootBackground::capture(), std::nullopt); // nothing published yet

    xcb_pixmap_t pm = xcb_generate_id(c);
    xcb_create_pixmap(c, 24, pm, screen->root, 40, 30);
    xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t fg = 0x3366cc;
    xcb_create_gc(c, gc, pm, XCB_GC_FOREGROUND, &fg);
    xcb_rectangle_t all{0, 0, 40, 30};
    xcb_poly_fill_rectangle(c, pm, gc, 1, &all);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom->atom, XCB_ATOM_PIXMAP, 32, 1,
                        &pm);
    xcb_flush(c);
    xcb_get_input_focus_reply_t *sync =
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    std::free(sync);

    const auto image = RootBackground::capture();
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(40, 30));
    EXPECT_EQ(image->pixel(20, 15) & 0xffffff, 0x3366ccu);

    xcb_delete_property(c, screen->root, atom->atom);
    xcb_free_pixmap(c, pm);
    std::free(atom);
    xcb_disconnect(c);
}
