// Colour specifications read by the emulator against the X server's own reader. The emulator keeps
// 16-bit components but programs mean 8-bit colours, so the two must agree at 8-bit precision on
// every form both accept, and reject the same malformed ones. (Single-digit "rgb:" components and
// groups with a stray character follow the emulator's own rules and are covered elsewhere.)
#include "terminal/buffer/Color.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>

using pictavo::term::Color;

namespace {

TEST(ColorXParse, AgreesWithXParseColor) {
    Display *display = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
    if (!display)
        GTEST_SKIP() << "SKIPPED: no X display";
    const Colormap colormap = DefaultColormap(display, DefaultScreen(display));

    const char *accepted[] = {
        "#000",
        "#fff",
        "#f00",
        "#1a9",
        "#ABC",
        "#000000",
        "#ffffff",
        "#ff8000",
        "#123456",
        "#FeDcBa",
        "#000000000",
        "#fffffffff",
        "#123456789",
        "#800400200",
        "#000000000000",
        "#ffffffffffff",
        "#123456789abc",
        "#80ff00017fff",
        "rgb:00/00/00",
        "rgb:ff/ff/ff",
        "rgb:12/34/56",
        "rgb:Ab/cD/eF",
        "rgb:000/fff/800",
        "rgb:123/456/789",
        "rgb:0000/ffff/8000",
        "rgb:1234/5678/9abc",
        "rgb:00ff/ff00/7f7f",
    };
    const char *rejected[] = {"",         "#",    "#12", "#1234",         "#12345",
                              "#1234567", "rgb:", "rgb", "#1234567890123"};

    for (const char *spec : accepted) {
        SCOPED_TRACE(spec);
        XColor x{};
        ASSERT_NE(XParseColor(display, colormap, spec, &x), 0) << "the X server rejects it";
        const auto ours = Color::parseColor(std::string_view(spec));
        ASSERT_TRUE(ours.has_value());
        EXPECT_EQ(ours->red >> 8, x.red >> 8);
        EXPECT_EQ(ours->green >> 8, x.green >> 8);
        EXPECT_EQ(ours->blue >> 8, x.blue >> 8);
    }
    for (const char *spec : rejected) {
        SCOPED_TRACE(spec);
        XColor x{};
        EXPECT_EQ(XParseColor(display, colormap, spec, &x), 0) << "the X server accepts it";
        EXPECT_FALSE(Color::parseColor(std::string_view(spec)).has_value());
    }
    XCloseDisplay(display);
}

} // namespace
