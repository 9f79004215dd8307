#pragma once

#include "platform/XEventSource.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pictavo {

// XInput 2 raw events of one kind (a mask of XCB_INPUT_XI_EVENT_MASK_*) selected on the root
// window of the application's X connection and read on the main thread: the part the key and
// the pointer hooks share. Connects on the first `connect`; a server without XInput 2 or one
// that refuses the selection is tried once and logged, and after a lost connection the next
// `connect` starts again.
class RawInputHook {
public:
    struct Callbacks {
        XEventSource::Listener onEvent;    // every event of the connection, raw ones among them
        std::function<void()> onConnected; // once the selection holds (a keymap to load)
        std::function<void()> onLost;      // the connection broke
    };

    RawInputHook(std::string name, std::uint32_t mask, Callbacks callbacks);
    ~RawInputHook();
    RawInputHook(const RawInputHook &) = delete;
    RawInputHook &operator=(const RawInputHook &) = delete;

    // True when listening (now or already).
    bool connect();
    bool isRunning() const { return listener_ != 0; }
    // The XInput extension's opcode, which raw events carry; 0 until connected.
    std::uint8_t xinputOpcode() const { return xiOpcode_; }
    // The XInput event type (XCB_INPUT_RAW_*) of `event`, none when it is not XInput's.
    std::optional<std::uint16_t> rawType(const xcb_generic_event_t &event) const;

private:
    std::string name_;
    std::uint32_t mask_;
    Callbacks callbacks_;
    std::uint8_t xiOpcode_ = 0;
    int listener_ = 0;
    bool failed_ = false;
};

} // namespace pictavo
