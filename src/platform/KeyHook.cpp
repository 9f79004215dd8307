#include "platform/KeyHook.h"

#include "platform/HookHandlers.h"
#include "platform/RawInputHook.h"

#include <cstdlib>
#include <set>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace pictavo {

std::uint64_t KeyHook::flagsOfKeysym(std::uint32_t sym) {
    switch (sym) {
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R:
        return 0x20000;
    case XKB_KEY_Super_L:
    case XKB_KEY_Super_R:
        return 0x40000;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
    case XKB_KEY_Meta_L:
    case XKB_KEY_Meta_R:
    case XKB_KEY_ISO_Level3_Shift:
        return 0x80000;
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R:
        return 0x100000;
    default:
        return 0;
    }
}

bool KeyHook::isModifierKeysym(std::uint32_t sym) {
    return flagsOfKeysym(sym) != 0 || sym == XKB_KEY_Caps_Lock || sym == XKB_KEY_Num_Lock ||
           sym == XKB_KEY_Shift_Lock;
}

struct KeyHook::Impl {
    HookHandlers<Event> handlers;
    std::uint8_t minKeycode = 8;
    int perKeycode = 0;
    std::vector<xcb_keysym_t> keysyms;
    std::set<std::uint32_t> held; // keycodes of modifier keys held now
    // Last, so that it stops listening before the state its callbacks use goes.
    RawInputHook input{"key hook",
                       XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS |
                           XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE,
                       {[this](const xcb_generic_event_t &ev) { handle(ev); },
                        [this] { loadKeymap(); }, [this] { held.clear(); }}};

    void loadKeymap() {
        xcb_connection_t *conn = XEventSource::shared().connection();
        if (!conn)
            return;
        const xcb_setup_t *setup = xcb_get_setup(conn);
        minKeycode = setup->min_keycode;
        xcb_get_keyboard_mapping_reply_t *km = xcb_get_keyboard_mapping_reply(
            conn,
            xcb_get_keyboard_mapping(conn, setup->min_keycode,
                                     setup->max_keycode - setup->min_keycode + 1),
            nullptr);
        if (!km)
            return;
        perKeycode = km->keysyms_per_keycode;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(km);
        keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(km));
        std::free(km);
    }

    std::uint32_t keysymOf(std::uint32_t keycode) const {
        const std::size_t i = static_cast<std::size_t>(keycode - minKeycode) * perKeycode;
        return keycode >= minKeycode && perKeycode > 0 && i < keysyms.size() ? keysyms[i] : 0;
    }

    std::uint64_t heldFlags() const {
        std::uint64_t f = 0;
        for (std::uint32_t code : held)
            f |= flagsOfKeysym(keysymOf(code));
        return f;
    }

    void handle(const xcb_generic_event_t &ev) {
        const auto type = input.rawType(ev);
        if (type == XCB_INPUT_RAW_KEY_PRESS || type == XCB_INPUT_RAW_KEY_RELEASE)
            dispatch(type == XCB_INPUT_RAW_KEY_PRESS,
                     reinterpret_cast<const xcb_input_raw_key_press_event_t &>(ev).detail);
        else if ((ev.response_type & 0x7f) == XCB_MAPPING_NOTIFY)
            loadKeymap();
    }

    void dispatch(bool press, std::uint32_t keycode) {
        Event e;
        e.press = press;
        e.keysym = keysymOf(keycode);
        e.modifierKey = isModifierKeysym(e.keysym);
        if (flagsOfKeysym(e.keysym)) {
            if (press)
                held.insert(keycode);
            else
                held.erase(keycode);
        }
        if (!e.modifierKey && !press)
            return; // releases of ordinary keys tell nobody anything
        e.flags = heldFlags();
        handlers.notify(e);
    }
};

KeyHook::KeyHook() : d(std::make_unique<Impl>()) {}
KeyHook::~KeyHook() = default;

KeyHook &KeyHook::shared() {
    static KeyHook hook;
    return hook;
}

int KeyHook::subscribe(Handler handler) {
    return d->input.connect() ? d->handlers.add(std::move(handler)) : 0;
}

void KeyHook::unsubscribe(int token) {
    d->handlers.remove(token);
}

} // namespace pictavo
