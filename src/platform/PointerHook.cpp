/*
 * Turns raw X input events into pointer events for the subscribed handlers. A subscription first
 * makes the raw input hook connect; from then on the connection's events pass through handle,
 * which picks out XInput's own, and dispatch, which sorts them by type and button. The raw event
 * only says what happened: the position and the held buttons come from a separate pointer query to
 * the server, made before the handlers are notified.
 */
#include "platform/PointerHook.h"

#include "platform/HookHandlers.h"
#include "platform/RawInputHook.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace pictavo {

struct PointerHook::Impl {
    // Declared before input and so destroyed after it: input stops listening while the handlers it
    // feeds still exist.
    HookHandlers<Event> handlers;
    RawInputHook input{"pointer hook",
                       XCB_INPUT_XI_EVENT_MASK_RAW_MOTION |
                           XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                           XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE,
                       {[this](const xcb_generic_event_t &ev) { handle(ev); }, {}, {}}};

    static double scale() {
        auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        QScreen *screen = app ? QGuiApplication::primaryScreen() : nullptr;
        return screen && screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    }

    void handle(const xcb_generic_event_t &ev) {
        if (const auto type = input.rawType(ev))
            dispatch(*type,
                     reinterpret_cast<const xcb_input_raw_button_press_event_t &>(ev).detail);
    }

    void dispatch(std::uint16_t type, std::uint32_t detail) {
        Event e;
        switch (type) {
        case XCB_INPUT_RAW_MOTION:
            e.kind = Event::Kind::motion;
            break;
        case XCB_INPUT_RAW_BUTTON_PRESS:
        case XCB_INPUT_RAW_BUTTON_RELEASE:
            if (detail >= 4 && detail <= 7) { // a wheel notch: one press, its release says nothing
                if (type != XCB_INPUT_RAW_BUTTON_PRESS)
                    return;
                e.kind = Event::Kind::scroll;
                e.button = static_cast<int>(detail);
                break;
            }
            if (detail < 1 || detail > 3) // side buttons are no presses here
                return;
            e.kind = type == XCB_INPUT_RAW_BUTTON_PRESS ? Event::Kind::press : Event::Kind::release;
            e.button = static_cast<int>(detail);
            break;
        default:
            return;
        }
        XEventSource &x = XEventSource::shared();
        xcb_connection_t *conn = x.connection();
        if (!conn)
            return;
        // Waits for the server's answer, so the position is that of the query and may be a little
        // past the event's.
        xcb_query_pointer_reply_t *p =
            xcb_query_pointer_reply(conn, xcb_query_pointer(conn, x.root()), nullptr);
        if (!p)
            return;
        const double s = scale();
        // Root pixels become points: with a ratio of 2, root_x 300 gives 150.
        e.position = QPointF(p->root_x / s, p->root_y / s);
        // A press counts as held even when the button is already up again by the time of the
        // query.
        e.buttonsDown =
            (p->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3)) != 0 ||
            e.kind == Event::Kind::press;
        std::free(p);
        handlers.notify(e);
    }
};

PointerHook::PointerHook() : d(std::make_unique<Impl>()) {}
PointerHook::~PointerHook() = default;

PointerHook &PointerHook::shared() {
    static PointerHook hook;
    return hook;
}

int PointerHook::subscribe(Handler handler) {
    // Connecting comes first, so no handler is stored when the hook cannot listen.
    return d->input.connect() ? d->handlers.add(std::move(handler)) : 0;
}

void PointerHook::unsubscribe(int token) {
    d->handlers.remove(token);
}

bool PointerHook::isRunning() const {
    return d->input.isRunning();
}

} // namespace pictavo
