#pragma once

// Key to pixels on an X server: a key pressed (or the pointer moved) through XTEST, timed until
// the server reports the first damage to one watched window; the damage that follows within a
// short time is gathered too, so a benchmark can say how much of the window one key made the
// program draw again, and when it drew the last of it.
// Needs xcb, xcb-damage and xcb-xtest.
#include "shared/XDamageSetup.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace pictavo::bench {

class XKeyProbe {
public:
    using Clock = std::chrono::steady_clock;

    // One key: milliseconds to the first damage (none on a timeout) and the box around every
    // damage the window reported within `gather` of the press, in window pixels.
    struct Key {
        std::optional<double> ms;
        // When the press was sent, and the first and the last damage seen within the gathering
        // (the latter two only with `ms`).
        Clock::time_point pressedAt, damagedAt, lastDamagedAt;
        int damagedLeft = 0, damagedTop = 0, damagedRight = 0, damagedBottom = 0;
        long long damagedArea() const {
            return ms ? (long long)(damagedRight - damagedLeft) * (damagedBottom - damagedTop) : 0;
        }
        // Milliseconds from the press to the last damage gathered.
        std::optional<double> lastMs() const {
            if (!ms)
                return std::nullopt;
            return std::chrono::duration<double, std::milli>(lastDamagedAt - pressedAt).count();
        }
    };

    XKeyProbe() : conn_(xcb_connect(nullptr, nullptr)) {}
    ~XKeyProbe() {
        if (damage_)
            xcb_damage_destroy(conn_, damage_);
        xcb_disconnect(conn_);
    }
    XKeyProbe(const XKeyProbe &) = delete;
    XKeyProbe &operator=(const XKeyProbe &) = delete;

    // The reason the probe cannot work: no display, no DAMAGE or XTEST, no key for `keysym`.
    std::optional<std::string> setUp(xcb_keysym_t keysym = 0x61 /* XK_a */) {
        if (auto why = requireDamageAndXTest(conn_, damageEvent_))
            return why;
        key_ = keycodeFor(keysym);
        if (!key_)
            return "no keycode for the key";
        return std::nullopt;
    }

    // Watches `window` (every drawing into it is reported as a rectangle) and gives it the
    // keyboard focus.
    void target(xcb_window_t window) {
        if (damage_)
            xcb_damage_destroy(conn_, damage_);
        window_ = window;
        damage_ = xcb_generate_id(conn_);
        xcb_damage_create(conn_, damage_, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        sync();
    }

    // The watched window's size in pixels (0 when unknown).
    long long windowArea() {
        auto *geometry = xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, window_), nullptr);
        const long long area = geometry ? (long long)geometry->width * geometry->height : 0;
        free(geometry);
        return area;
    }

    // Waits `settle` for the window to finish drawing, forgets what it drew, then presses and
    // releases the key and watches for `gather` (at least until the first damage, at most
    // `timeout`). With `quietFor`, the watching goes on past `gather` until the window has
    // drawn nothing for that long (but not past `timeout`): a frame that reaches the window in
    // several drawings is then gathered whole.
    Key press(std::chrono::milliseconds settle, std::chrono::milliseconds gather,
              std::chrono::milliseconds timeout = std::chrono::milliseconds(2000),
              std::chrono::milliseconds quietFor = std::chrono::milliseconds(0)) {
        return press(key_, settle, gather, timeout, quietFor);
    }
    // The same for another key (see `keycodeFor`).
    Key press(xcb_keycode_t keycode, std::chrono::milliseconds settle,
              std::chrono::milliseconds gather,
              std::chrono::milliseconds timeout = std::chrono::milliseconds(2000),
              std::chrono::milliseconds quietFor = std::chrono::milliseconds(0)) {
        return pressHolding({}, keycode, settle, gather, timeout, quietFor);
    }
    // The same with the keys `held` (modifiers: see `keycodeFor`) pressed before `keycode` and
    // released after it, in the reverse order.
    Key pressHolding(const std::vector<xcb_keycode_t> &held, xcb_keycode_t keycode,
                     std::chrono::milliseconds settle, std::chrono::milliseconds gather,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(2000),
                     std::chrono::milliseconds quietFor = std::chrono::milliseconds(0)) {
        return act(
            [&] {
                auto fake = [&](std::uint8_t type, xcb_keycode_t k) {
                    xcb_test_fake_input(conn_, type, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
                };
                for (xcb_keycode_t k : held)
                    fake(XCB_KEY_PRESS, k);
                fake(XCB_KEY_PRESS, keycode);
                fake(XCB_KEY_RELEASE, keycode);
                for (auto k = held.rbegin(); k != held.rend(); ++k)
                    fake(XCB_KEY_RELEASE, *k);
            },
            settle, gather, timeout, quietFor);
    }

    // The pointer moved to (`x`, `y`) on the root (with the buttons held as they are), timed as
    // a key is.
    Key movePointer(int x, int y, std::chrono::milliseconds settle,
                    std::chrono::milliseconds gather,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(2000),
                    std::chrono::milliseconds quietFor = std::chrono::milliseconds(0)) {
        return act([&] { fakePointer(XCB_MOTION_NOTIFY, 0, x, y); }, settle, gather, timeout,
                   quietFor);
    }

    // Untimed input through XTEST: the pointer to (`x`, `y`) on the root, a button pressed or
    // released where the pointer is.
    void pointerTo(int x, int y) {
        fakePointer(XCB_MOTION_NOTIFY, 0, x, y);
        sync();
    }
    void button(bool press, std::uint8_t which = 1) {
        fakePointer(press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, which, 0, 0);
        sync();
    }

    // Any input `fakeInput` sends through XTEST on the probe's connection, timed as a key is.
    template <typename FakeInput>
    Key act(FakeInput &&fakeInput, std::chrono::milliseconds settle,
            std::chrono::milliseconds gather,
            std::chrono::milliseconds timeout = std::chrono::milliseconds(2000),
            std::chrono::milliseconds quietFor = std::chrono::milliseconds(0)) {
        quiet(settle);
        Key key;
        const auto start = Clock::now();
        key.pressedAt = start;
        fakeInput();
        xcb_flush(conn_);
        auto deadline = start + timeout;
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(conn_)) {
                if (const auto *notify = damageOf(event)) {
                    key.lastDamagedAt = Clock::now();
                    if (!key.ms) {
                        key.damagedAt = key.lastDamagedAt;
                        key.ms = std::chrono::duration<double, std::milli>(key.damagedAt - start)
                                     .count();
                        key.damagedLeft = notify->area.x;
                        key.damagedTop = notify->area.y;
                        key.damagedRight = notify->area.x + notify->area.width;
                        key.damagedBottom = notify->area.y + notify->area.height;
                        deadline = std::max(start + gather, Clock::now());
                    } else {
                        key.damagedLeft = std::min<int>(key.damagedLeft, notify->area.x);
                        key.damagedTop = std::min<int>(key.damagedTop, notify->area.y);
                        key.damagedRight =
                            std::max<int>(key.damagedRight, notify->area.x + notify->area.width);
                        key.damagedBottom =
                            std::max<int>(key.damagedBottom, notify->area.y + notify->area.height);
                    }
                    if (quietFor.count() > 0)
                        deadline = std::max(
                            deadline, std::min(key.lastDamagedAt + quietFor, start + timeout));
                }
                free(event);
            }
            if (!waitForEvents(conn_, deadline))
                break;
        }
        return key;
    }

    // The key that types `keysym` without a modifier; 0 when the keyboard has none.
    xcb_keycode_t keycodeFor(xcb_keysym_t keysym) {
        const xcb_setup_t *setup = xcb_get_setup(conn_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto *reply = xcb_get_keyboard_mapping_reply(
            conn_, xcb_get_keyboard_mapping(conn_, setup->min_keycode, count), nullptr);
        if (!reply)
            return 0;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
        xcb_keycode_t found = 0;
        for (int k = 0; k < count && !found; ++k)
            if (syms[k * reply->keysyms_per_keycode] == keysym)
                found = xcb_keycode_t(setup->min_keycode + k);
        free(reply);
        return found;
    }

private:
    void fakePointer(std::uint8_t type, std::uint8_t detail, int x, int y) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        xcb_test_fake_input(conn_, type, detail, XCB_CURRENT_TIME,
                            type == XCB_MOTION_NOTIFY ? root : XCB_NONE, std::int16_t(x),
                            std::int16_t(y), 0);
    }

    const xcb_damage_notify_event_t *damageOf(const xcb_generic_event_t *event) const {
        if ((event->response_type & 0x7f) != damageEvent_)
            return nullptr;
        const auto *notify = reinterpret_cast<const xcb_damage_notify_event_t *>(event);
        return notify->drawable == window_ ? notify : nullptr;
    }

    // Lets the window finish drawing, then forgets what it drew and the reports of it.
    void quiet(std::chrono::milliseconds wait) {
        std::this_thread::sleep_for(wait);
        xcb_damage_subtract(conn_, damage_, XCB_NONE, XCB_NONE);
        sync();
        while (xcb_generic_event_t *event = xcb_poll_for_event(conn_))
            free(event);
    }

    void sync() { roundTrip(conn_); }

    xcb_connection_t *conn_;
    xcb_window_t window_ = XCB_NONE;
    xcb_damage_damage_t damage_ = 0;
    std::uint8_t damageEvent_ = 0;
    xcb_keycode_t key_ = 0;
};

} // namespace pictavo::bench
