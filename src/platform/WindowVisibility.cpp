#include "platform/WindowVisibility.h"

#include "platform/ScreenCapture.h"
#include "platform/X11Display.h"

#include <QGuiApplication>
#include <QRect>
#include <cstdlib>
#include <optional>
#include <vector>

namespace pictavo::WindowVisibility {

namespace {

// The window's frame in root coordinates, when it is viewable.
std::optional<QRect> visibilityViewableRect(xcb_connection_t *c, xcb_window_t root,
                                            xcb_window_t w) {
    xcb_get_window_attributes_reply_t *a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    if (!viewable)
        return std::nullopt;
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (!g)
        return std::nullopt;
    const QRect size(0, 0, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    std::free(g);
    xcb_translate_coordinates_reply_t *t =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
    if (!t)
        return std::nullopt;
    const QRect r = size.translated(t->dst_x, t->dst_y);
    std::free(t);
    return r;
}

} // namespace

bool isCovered(std::uint32_t window) {
    if (!std::getenv("DISPLAY"))
        return false;
    x11::Display *d = x11::display(nullptr);
    if (!d)
        return false;
    xcb_connection_t *c = d->conn;
    const xcb_window_t root = d->root();
    // The window's top-level ancestor: the one the window manager stacks.
    xcb_window_t top = window;
    for (;;) {
        xcb_query_tree_reply_t *t = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
        if (!t)
            return false;
        const xcb_window_t parent = t->parent;
        std::free(t);
        if (parent == root || parent == XCB_NONE)
            break;
        top = parent;
    }
    const auto own = visibilityViewableRect(c, root, window);
    if (!own)
        return false;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return false;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    const std::vector<xcb_window_t> stack(children,
                                          children + xcb_query_tree_children_length(tree));
    std::free(tree);
    bool above = false; // children run bottom to top
    for (xcb_window_t w : stack) {
        if (w == top) {
            above = true;
            continue;
        }
        if (!above)
            continue;
        if (const auto r = visibilityViewableRect(c, root, w); r && r->contains(*own))
            return true;
    }
    return false;
}

bool raiseToTop(std::uint32_t window) {
    if (!std::getenv("DISPLAY"))
        return false;
    x11::Display *d = x11::display(nullptr);
    if (!d)
        return false;
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(d->conn, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(d->conn);
    return true;
}

bool transparentWindowsStayUnseen() {
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           ScreenCapture::compositorRunning();
}

} // namespace pictavo::WindowVisibility
