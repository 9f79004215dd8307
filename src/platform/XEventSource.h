#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <xcb/xcb.h>

class QSocketNotifier;

namespace pictavo {

// The application's own X connection for what the toolkit does not deliver: raw input selected
// on the root window (the key and pointer hooks) and passive key grabs (the hot keys). One
// connection and one reader on the main thread; every listener sees every event. XInput 2 keeps
// one event mask per client and window, so the raw events the hooks want are joined here: a
// second hook selecting on its own would have replaced the first one's mask.
class XEventSource {
public:
    using Listener = std::function<void(const xcb_generic_event_t &)>;

    static XEventSource &shared();

    // Connects on first use; false without an X display (tried once).
    bool connect();
    xcb_connection_t *connection() const { return conn_; }
    xcb_window_t root() const { return root_; }

    // The XInput extension's major opcode, 0 when the server has no XInput 2.
    std::uint8_t xinputOpcode();
    // Adds `mask` (XCB_INPUT_XI_EVENT_MASK_*) to the raw events selected on the root; false when
    // the server refuses it.
    bool selectRawEvents(std::uint32_t mask);

    // `onLost` runs when the connection breaks; the next `connect` makes a new one.
    int listen(Listener onEvent, std::function<void()> onLost = {});
    void unlisten(int token);

    ~XEventSource();

private:
    XEventSource();
    void drain();
    void disconnect();

    struct Subscriber {
        Listener onEvent;
        std::function<void()> onLost;
    };
    xcb_connection_t *conn_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<int, Subscriber> subscribers_;
    int nextToken_ = 1;
    bool unreachable_ = false;
    int xinput_ = -1; // not asked yet
    std::uint32_t rawMask_ = 0;
};

} // namespace pictavo
