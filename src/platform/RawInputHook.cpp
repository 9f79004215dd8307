/*
 * Selects XInput 2 raw events on the shared X connection and passes what arrives there to the
 * owner's callbacks. The members listener_ and failed_ hold the state that connect goes by:
 * listening, given up for good, or free to try again. With the opcode that connect stores, rawType
 * lets a callback tell XInput's events from the rest.
 */
#include "platform/RawInputHook.h"

#include "platform/DebugLog.h"

#include <xcb/xinput.h>

namespace pictavo {

RawInputHook::RawInputHook(std::string name, std::uint32_t mask, Callbacks callbacks)
    : name_(std::move(name)), mask_(mask), callbacks_(std::move(callbacks)) {}

RawInputHook::~RawInputHook() {
    if (listener_)
        XEventSource::shared().unlisten(listener_);
}

bool RawInputHook::connect() {
    if (listener_)
        return true;
    if (failed_)
        return false;
    XEventSource &x = XEventSource::shared();
    // No connection leaves failed_ unset, so a later call tries again.
    if (!x.connect())
        return false;
    failed_ = true; // until everything below has worked
    xiOpcode_ = x.xinputOpcode();
    if (!xiOpcode_) {
        DebugLog::log(name_ + ": the X server has no XInput 2");
        return false;
    }
    if (!x.selectRawEvents(mask_)) {
        DebugLog::log(name_ + ": selecting raw events failed");
        return false;
    }
    failed_ = false;
    // Runs before listen, so isRunning is still false inside this callback.
    if (callbacks_.onConnected)
        callbacks_.onConnected();
    listener_ = x.listen(
        [this](const xcb_generic_event_t &ev) {
            if (callbacks_.onEvent)
                callbacks_.onEvent(ev);
        },
        [this] {
            listener_ = 0; // the next connect listens again
            if (callbacks_.onLost)
                callbacks_.onLost();
        });
    return true;
}

std::optional<std::uint16_t> RawInputHook::rawType(const xcb_generic_event_t &event) const {
    // The top bit only marks events sent by another client, so it is masked off.
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC || !xiOpcode_)
        return std::nullopt;
    const auto &ge = reinterpret_cast<const xcb_ge_generic_event_t &>(event);
    if (ge.extension != xiOpcode_)
        return std::nullopt;
    return ge.event_type;
}

} // namespace pictavo
