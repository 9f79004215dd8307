#pragma once

// What every X probe of the benchmarks does first: checks that the server has DAMAGE (to see
// drawings) and XTEST (to send input), and learns the DamageNotify event code; and how they wait
// on the connection until a deadline.
// Needs xcb, xcb-damage and xcb-xtest.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <string>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace pictavo::bench {

// Why a probe on `conn` cannot work, or nothing; then `damageEvent` is the DamageNotify code.
inline std::optional<std::string> requireDamageAndXTest(xcb_connection_t *conn,
                                                        std::uint8_t &damageEvent) {
    if (xcb_connection_has_error(conn))
        return "no X display (run it under xvfb-run)";
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(conn, &xcb_damage_id);
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(conn, &xcb_test_id);
    if (!damage || !damage->present || !xtest || !xtest->present)
        return "the X server lacks DAMAGE or XTEST";
    damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
    // DAMAGE wants its version asked before any other of its requests.
    free(xcb_damage_query_version_reply(
        conn, xcb_damage_query_version(conn, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    return std::nullopt;
}

// Waits until the server has handled every request sent so far on `conn`.
inline void roundTrip(xcb_connection_t *conn) {
    free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
}

// Waits for the next events on `conn` until `deadline`, never longer than `cap` at once (so that
// a caller with its own clock to watch looks again in time); false once the deadline has passed.
inline bool waitForEvents(xcb_connection_t *conn, std::chrono::steady_clock::time_point deadline,
                          std::chrono::milliseconds cap = std::chrono::milliseconds::max()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return false;
    pollfd fd{xcb_get_file_descriptor(conn), POLLIN, 0};
    poll(&fd, 1, int(std::min(left, cap).count()));
    return true;
}

} // namespace pictavo::bench
