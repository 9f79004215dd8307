/*
 * Lists the viewable windows of an X11 screen, topmost first where the stacking order is known,
 * with the details needed to pick one. The ids come from the window manager's lists on the root
 * window, or from the root's own children when those give nothing. Each window is then queried in
 * turn, and one that has vanished or is not viewable is skipped. No value is returned only when
 * the display cannot be opened; an empty list is a valid answer.
 */
#include "platform/WindowList.h"

#include "platform/Session.h"
#include "platform/X11Display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace pictavo::WindowList {

namespace {

// XCB allocates replies with malloc, so they are released with free. A null reply is fine, since
// unique_ptr does not call its deleter for null.
template <class T> std::unique_ptr<T, decltype(&std::free)> own(T *p) {
    return {p, &std::free};
}

// Reads packed 32-bit ids in host byte order and drops an incomplete last one: 10 bytes give 2
// ids.
std::vector<xcb_window_t> windowIds(const std::string &value) {
    std::vector<xcb_window_t> ids(value.size() / 4);
    std::memcpy(ids.data(), value.data(), ids.size() * 4);
    return ids;
}

// The EWMH client lists are the window manager's, and it leaves them on the root when it exits:
// they are trusted only while a manager runs, which EWMH shows by a check window on the root
// that names itself.
bool windowManagerRuns(xcb_connection_t *c, xcb_window_t root) {
    const xcb_atom_t check = x11::atom(c, "_NET_SUPPORTING_WM_CHECK");
    const auto onRoot = windowIds(x11::property(c, root, check, XCB_ATOM_WINDOW));
    if (onRoot.empty())
        return false;
    // The id on the root may be left over from a manager that has exited, so it counts only if
    // that window carries the same id on itself.
    const auto onItself = windowIds(x11::property(c, onRoot.front(), check, XCB_ATOM_WINDOW));
    return !onItself.empty() && onItself.front() == onRoot.front();
}

} // namespace

std::optional<std::vector<Window>> onScreen(std::string *error) {
    // Wayland lists no client the others' windows: the window picks go to the desktop's chooser.
    if (Session::isWayland())
        return std::vector<Window>{};
    x11::Display *d = x11::display(error);
    if (!d)
        return std::nullopt;
    xcb_connection_t *c = d->conn;
    const xcb_window_t root = d->root();

    // Bottom to top.
    std::vector<xcb_window_t> stack;
    // The stacking list is preferred. The plain client list is in order of first mapping, so with
    // it the result runs from newest to oldest rather than by stacking.
    for (const char *name : {"_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST"}) {
        if (!windowManagerRuns(c, root))
            break;
        stack = windowIds(x11::property(c, root, x11::atom(c, name), XCB_ATOM_WINDOW));
        if (!stack.empty())
            break;
    }
    if (stack.empty()) {
        // The children come bottom to top, the same order as the stacking list. Override-redirect
        // windows, such as menus and tooltips, and input-only windows are left out.
        auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
        if (tree) {
            const xcb_window_t *children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
                auto attr = own(xcb_get_window_attributes_reply(
                    c, xcb_get_window_attributes(c, children[i]), nullptr));
                if (attr && !attr->override_redirect &&
                    attr->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
                    stack.push_back(children[i]);
            }
        }
    }

    const xcb_atom_t pidAtom = x11::atom(c, "_NET_WM_PID");
    const xcb_atom_t typeAtom = x11::atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktopType = x11::atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
    std::vector<Window> out;
    // Walked backwards to put the top window first: a stack of 1, 2, 3 gives 3, 2, 1.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const xcb_window_t w = *it;
        auto attr =
            own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
        if (!attr || attr->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        // The geometry's own position is relative to the parent, which may be a frame of the
        // window manager, so the window's origin is translated to root coordinates instead. Either
        // reply is null if the window has gone since the last request.
        auto geo = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
        auto pos = own(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr));
        if (!geo || !pos)
            continue;
        Window win;
        win.id = w;
        win.frame = QRect(pos->dst_x, pos->dst_y, geo->width, geo->height);
        win.title = x11::title(c, w);
        const std::string cls = x11::property(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256);
        // WM_CLASS is "instance\0class\0".
        const std::size_t split = cls.find('\0');
        // For "app\0App\0" the split is at 3 and the rest is "App\0", which c_str() ends at the
        // NUL. Without a NUL the class keeps its default.
        if (split != std::string::npos) {
            const std::string klass = cls.substr(split + 1);
            win.appClass = QString::fromLatin1(klass.c_str());
        }
        const std::string pid = x11::property(c, w, pidAtom, XCB_ATOM_CARDINAL, 1);
        // Clients set this property themselves and may omit it; the pid then keeps its default.
        if (pid.size() >= 4) {
            std::uint32_t value;
            std::memcpy(&value, pid.data(), 4);
            win.pid = value;
        }
        // Atoms are 32-bit values like window ids, so the same reader serves. A window may list
        // several types, and the desktop type counts at any position.
        const std::vector<xcb_window_t> types =
            windowIds(x11::property(c, w, typeAtom, XCB_ATOM_ATOM, 64));
        win.isDesktop = std::find(types.begin(), types.end(), desktopType) != types.end();
        out.push_back(std::move(win));
    }
    return out;
}

} // namespace pictavo::WindowList
