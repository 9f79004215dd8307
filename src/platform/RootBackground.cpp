/*
 * Reads the desktop background pixmap from the X server into a QImage. A capture opens a
 * connection of its own, finds the root window of the display's chosen screen, asks rootPixmap for
 * the published pixmap id, checks size and depth and then fetches the pixels in one request. A
 * step that fails ends in an empty result, and the smart pointers release the connection and the
 * replies on every path.
 */
#include "platform/RootBackground.h"

#include "platform/DebugLog.h"
#include "platform/X11Display.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace pictavo::RootBackground {

namespace {

// Images larger than this are not ours to read in one request (xcb's request size).
constexpr std::uint64_t kMaxPixels = 64ull * 1024 * 1024;

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

std::optional<xcb_pixmap_t> rootPixmap(xcb_connection_t *c, xcb_window_t root) {
    for (const char *name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        // The 1 asks for an existing atom only: a name nobody has used yields none and is not
        // created on the server.
        Reply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::strlen(name), name), nullptr),
            &std::free);
        if (!atom || atom->atom == XCB_ATOM_NONE)
            continue;
        Reply<xcb_get_property_reply_t> prop(
            xcb_get_property_reply(
                c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_PIXMAP, 0, 1), nullptr),
            &std::free);
        // Type, format and length are checked first because any client can write this property;
        // the id is then copied out as four bytes.
        if (prop && prop->type == XCB_ATOM_PIXMAP && prop->format == 32 &&
            xcb_get_property_value_length(prop.get()) >= 4) {
            xcb_pixmap_t id;
            std::memcpy(&id, xcb_get_property_value(prop.get()), sizeof id);
            if (id != XCB_NONE)
                return id;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QImage> capture() {
    if (!std::getenv("DISPLAY"))
        return std::nullopt;
    int screenIndex = 0;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> conn(
        xcb_connect(nullptr, &screenIndex), &xcb_disconnect);
    xcb_connection_t *c = conn.get();
    // xcb_connect does not return null; a failure shows only in the connection's error state.
    if (xcb_connection_has_error(c))
        return std::nullopt;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenIndex && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return std::nullopt;
    const xcb_screen_t *screen = it.data;

    const auto pixmap = rootPixmap(c, screen->root);
    if (!pixmap)
        return std::nullopt;
    Reply<xcb_get_geometry_reply_t> geo(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, *pixmap), nullptr), &std::free);
    if (!geo || geo->width == 0 || geo->height == 0 || (geo->depth != 24 && geo->depth != 32))
        return std::nullopt;
    // 8192 by 8192 pixels is exactly the limit and still passes; the product is taken in 64 bits.
    if (std::uint64_t(geo->width) * geo->height > kMaxPixels) {
        DebugLog::log("wallpaper: root background too large to read");
        return std::nullopt;
    }
    xcb_generic_error_t *error = nullptr;
    Reply<xcb_get_image_reply_t> img(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, *pixmap, 0, 0, geo->width,
                                          geo->height, ~0u),
                            &error),
        &std::free);
    if (error) {
        std::free(error);
        DebugLog::log("wallpaper: root background pixmap could not be read");
        return std::nullopt;
    }
    // Four bytes a pixel for both accepted depths: 1920 by 1080 needs 8294400 bytes, and a shorter
    // reply is refused.
    const std::size_t expected = std::size_t(geo->width) * geo->height * 4;
    if (!img || std::size_t(xcb_get_image_data_length(img.get())) < expected)
        return std::nullopt;
    // A wallpaper is opaque, whatever the pixmap's fourth byte holds.
    return x11::zPixmapImage(xcb_get_image_data(img.get()), expected, geo->width, geo->height, 24);
}

} // namespace pictavo::RootBackground
