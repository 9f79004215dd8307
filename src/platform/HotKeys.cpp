/*
 * Registers global key combinations by one of two routes, chosen on each call by session type: the
 * GlobalShortcuts portal on Wayland, key grabs on the X root window otherwise. On X, add()
 * connects when first needed; key events then pass through handle(), which matches them against
 * the grabs map and queues the id for the main loop. Both routes end in the same handler field,
 * read at delivery, so setHandler() may come before or after add().
 */
#include "platform/HotKeys.h"

#include "platform/DebugLog.h"
#include "platform/Dispatch.h"
#include "platform/KeyNames.h"
#include "platform/Session.h"
#include "platform/XEventSource.h"
#include "platform/portal/PortalHotKeys.h"

#include <array>
#include <cstdlib>
#include <map>
#include <xcb/xcb.h>

namespace pictavo {

namespace {
constexpr std::uint32_t kHotKeysNumLockSym = 0xff7f; // XK_Num_Lock
}

struct HotKeys::Impl {
    struct Grab {
        std::uint8_t keycode;
        std::uint16_t mods;
    };

    xcb_connection_t *conn = nullptr;
    xcb_window_t root = XCB_NONE;
    std::uint16_t numLockMask = XCB_MOD_MASK_2;
    int listener = 0;
    std::map<std::uint32_t, Grab> grabs;
    Handler handler;
    // A Wayland session's hot keys: through the desktop's GlobalShortcuts portal.
    std::unique_ptr<PortalHotKeys> portal;

    // Made on first use by add(); remove() tests the pointer instead, so releasing an id never
    // creates a portal.
    PortalHotKeys &portalKeys() {
        if (!portal) {
            portal = std::make_unique<PortalHotKeys>(QDBusConnection::sessionBus());
            portal->setHandler([this](std::uint32_t id) {
                if (handler)
                    handler(id);
            });
        }
        return *portal;
    }
    // Set when a working connection is lost and never cleared, so add() keeps returning false on X
    // from then on. A connection that could not be made does not set it, and the next add() tries
    // again.
    bool failed = false;

    // The listener's callbacks capture this, so they must be gone before the members are.
    ~Impl() {
        if (listener)
            XEventSource::shared().unlisten(listener);
    }

    bool connect() {
        if (conn)
            return true;
        if (failed)
            return false;
        XEventSource &x = XEventSource::shared();
        if (!x.connect())
            return false;
        conn = x.connection();
        root = x.root();
        numLockMask = findNumLockMask();
        listener = x.listen([this](const xcb_generic_event_t &ev) { handle(ev); },
                            [this] {
                                DebugLog::log("hot keys: the X connection was lost");
                                conn = nullptr;
                                listener = 0;
                                // The server drops a client's grabs with its connection, so
                                // nothing is left to ungrab.
                                grabs.clear();
                                failed = true;
                            });
        return true;
    }

    // The modifier bit the server gives NumLock (Mod2 on nearly every layout, but not always).
    std::uint16_t findNumLockMask() {
        const xcb_setup_t *setup = xcb_get_setup(conn);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *km = xcb_get_keyboard_mapping_reply(
            conn, xcb_get_keyboard_mapping(conn, setup->min_keycode, count), nullptr);
        xcb_get_modifier_mapping_reply_t *mm =
            xcb_get_modifier_mapping_reply(conn, xcb_get_modifier_mapping(conn), nullptr);
        std::uint16_t mask = XCB_MOD_MASK_2;
        if (km && mm) {
            const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(km);
            const int per = km->keysyms_per_keycode;
            const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mm);
            const int perMod = mm->keycodes_per_modifier;
            for (int mod = 0; mod < 8; ++mod)
                for (int k = 0; k < perMod; ++k) {
                    // The reply is eight rows of perMod codes, one per modifier bit: with perMod
                    // 4, row 4 starts at index 16 and yields 1 << 4 = 0x10, Mod2. Unused slots
                    // hold 0, below min_keycode, and would index before syms.
                    const xcb_keycode_t code = codes[mod * perMod + k];
                    if (code < setup->min_keycode || code > setup->max_keycode)
                        continue;
                    for (int l = 0; l < per; ++l)
                        if (syms[(code - setup->min_keycode) * per + l] == kHotKeysNumLockSym)
                            mask = static_cast<std::uint16_t>(1u << mod);
                }
        }
        std::free(km);
        std::free(mm);
        return mask;
    }

    // The server matches a grab's modifiers exactly, so each lock state needs its own grab.
    // Control (0x04) with NumLock on 0x10 gives 0x04, 0x06, 0x14 and 0x16.
    std::array<std::uint16_t, 4> variants(std::uint16_t mods) const {
        return {mods, static_cast<std::uint16_t>(mods | XCB_MOD_MASK_LOCK),
                static_cast<std::uint16_t>(mods | numLockMask),
                static_cast<std::uint16_t>(mods | XCB_MOD_MASK_LOCK | numLockMask)};
    }

    void ungrab(const Grab &g) {
        for (std::uint16_t m : variants(g.mods))
            xcb_ungrab_key(conn, g.keycode, root, m);
        xcb_flush(conn);
    }

    void handle(const xcb_generic_event_t &ev) {
        // The top bit only marks events sent with SendEvent; the rest is the type.
        if ((ev.response_type & 0x7f) != XCB_KEY_PRESS)
            return;
        const auto &kp = reinterpret_cast<const xcb_key_press_event_t &>(ev);
        // Undoes variants() for the comparison: with NumLock on 0x10, state 0x16 becomes 0x04.
        // Pointer button bits are dropped too.
        const std::uint16_t mods =
            kp.state & ~(XCB_MOD_MASK_LOCK | numLockMask) &
            (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
        for (const auto &[id, g] : grabs)
            if (g.keycode == kp.detail && g.mods == mods) {
                // Copied because id refers into the map, whose entry may be erased before the
                // queued call runs.
                const std::uint32_t pressed = id;
                // Never inside the X read: the action may open windows and grab again.
                Dispatch::onMain([this, pressed] {
                    if (handler)
                        handler(pressed);
                });
            }
    }
};

HotKeys::HotKeys() : d(std::make_unique<Impl>()) {}
HotKeys::~HotKeys() = default;

HotKeys &HotKeys::shared() {
    static HotKeys keys;
    return keys;
}

void HotKeys::setHandler(Handler handler) {
    d->handler = std::move(handler);
}

bool HotKeys::add(std::uint32_t id, std::uint16_t keyCode, std::uint64_t modifiers,
                  const QString &description) {
    if (Session::isWayland())
        return d->portalKeys().add(id, keyCode, modifiers, description);
    // Lets an id be added again with the same combination, which the check below would otherwise
    // refuse. The old grab is gone even if the new one fails.
    remove(id);
    const auto keycode = KeyNames::xKeyCode(keyCode);
    if (!keycode || !d->connect())
        return false;
    const Impl::Grab g{*keycode, KeyNames::xModifiers(modifiers)};
    // The server reports no error when a client grabs its own combination twice.
    for (const auto &[other, held] : d->grabs) // one combination, one owner, as elsewhere
        if (held.keycode == g.keycode && held.mods == g.mods)
            return false;
    std::array<xcb_void_cookie_t, 4> cookies{};
    const auto mods = d->variants(g.mods);
    for (std::size_t i = 0; i < mods.size(); ++i)
        cookies[i] = xcb_grab_key_checked(d->conn, 1, d->root, mods[i], g.keycode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    bool refused = false;
    // No early exit: each cookie is checked so that its error is collected and freed.
    for (xcb_void_cookie_t c : cookies)
        if (xcb_generic_error_t *error = xcb_request_check(d->conn, c)) {
            refused = true;
            std::free(error);
        }
    if (refused) {
        d->ungrab(g); // the variants that did succeed; ungrabbing another's grab is a no-op
        return false;
    }
    d->grabs.emplace(id, g);
    return true;
}

void HotKeys::remove(std::uint32_t id) {
    if (Session::isWayland()) {
        if (d->portal)
            d->portal->remove(id);
        return;
    }
    auto it = d->grabs.find(id);
    if (it == d->grabs.end())
        return;
    // After a lost connection conn is null, and ungrab() needs a live one.
    if (d->conn)
        d->ungrab(it->second);
    d->grabs.erase(it);
}

} // namespace pictavo
