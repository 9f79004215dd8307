/*
 * Sends pointer moves and wheel turns over the application's X connection. Each public function
 * gets the connection through syntheticDisplay and returns false without one; warpPointer and
 * scrollDown queue their requests in xcb and end with the flush that sends them.
 */
#include "platform/SyntheticInput.h"

#include "platform/DebugLog.h"
#include "platform/X11Display.h"

#include <xcb/xtest.h>

namespace pictavo::SyntheticInput {

namespace {

x11::Display *syntheticDisplay() {
    std::string error;
    x11::Display *d = x11::display(&error);
    if (!d)
        DebugLog::log("input: " + error);
    return d;
}

} // namespace

bool trusted() {
    x11::Display *d = syntheticDisplay();
    if (!d)
        return false;
    // xcb caches this reply and keeps owning it, so it must not be freed.
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(d->conn, &xcb_test_id);
    return ext && ext->present;
}

bool warpPointer(QPoint p) {
    x11::Display *d = syntheticDisplay();
    if (!d)
        return false;
    // With the root as destination and no source window, the position is absolute.
    xcb_warp_pointer(d->conn, XCB_NONE, d->root(), 0, 0, 0, 0, std::int16_t(p.x()),
                     std::int16_t(p.y()));
    return xcb_flush(d->conn) > 0;
}

bool scrollDown(int notches) {
    x11::Display *d = syntheticDisplay();
    if (!d || !trusted())
        return false;
    // Button 5 is the wheel turned towards the user: the content scrolls up.
    constexpr std::uint8_t wheelDown = 5;
    // One notch is a press and a release; zero or fewer post nothing.
    for (int i = 0; i < notches; ++i) {
        xcb_test_fake_input(d->conn, XCB_BUTTON_PRESS, wheelDown, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
        xcb_test_fake_input(d->conn, XCB_BUTTON_RELEASE, wheelDown, XCB_CURRENT_TIME, XCB_NONE, 0,
                            0, 0);
    }
    return xcb_flush(d->conn) > 0;
}

} // namespace pictavo::SyntheticInput
