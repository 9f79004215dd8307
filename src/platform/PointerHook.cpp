#include "platform/PointerHook.h"

#include "platform/DebugLog.h"
#include "platform/XEventSource.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <map>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace pictavo {

struct PointerHook::Impl {
    std::uint8_t xiOpcode = 0;
    int listener = 0;
    std::map<int, Handler> handlers;
    int nextToken = 1;
    bool failed = false;

    ~Impl() {
        if (listener)
            XEventSource::shared().unlisten(listener);
    }

    bool connect() {
        if (listener)
            return true;
        if (failed)
            return false;
        XEventSource &x = XEventSource::shared();
        if (!x.connect())
            return false;
        failed = true; // until everything below has worked
        xiOpcode = x.xinputOpcode();
        if (!xiOpcode) {
            DebugLog::log("pointer hook: the X server has no XInput 2");
            return false;
        }
        if (!x.selectRawEvents(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION |
                               XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                               XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE)) {
            DebugLog::log("pointer hook: selecting raw pointer events failed");
            return false;
        }
        failed = false;
        listener = x.listen([this](const xcb_generic_event_t &ev) { handle(ev); },
                            [this] { listener = 0; }); // the next subscription connects again
        return true;
    }

    static double scale() {
        auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        QScreen *screen = app ? QGuiApplication::primaryScreen() : nullptr;
        return screen && screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    }

    void handle(const xcb_generic_event_t &ev) {
        if ((ev.response_type & 0x7f) != XCB_GE_GENERIC)
            return;
        const auto &ge = reinterpret_cast<const xcb_ge_generic_event_t &>(ev);
        if (ge.extension == xiOpcode)
            dispatch(ge.event_type,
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
        xcb_query_pointer_reply_t *p =
            xcb_query_pointer_reply(conn, xcb_query_pointer(conn, x.root()), nullptr);
        if (!p)
            return;
        const double s = scale();
        e.position = QPointF(p->root_x / s, p->root_y / s);
        e.buttonsDown =
            (p->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3)) != 0 ||
            e.kind == Event::Kind::press;
        std::free(p);
        // A handler may unsubscribe itself (or another) while running: walk a copy.
        const auto current = handlers;
        for (const auto &[token, handler] : current)
            if (handlers.count(token))
                handler(e);
    }
};

PointerHook::PointerHook() : d(std::make_unique<Impl>()) {}
PointerHook::~PointerHook() = default;

PointerHook &PointerHook::shared() {
    static PointerHook hook;
    return hook;
}

int PointerHook::subscribe(Handler handler) {
    if (!d->connect())
        return 0;
    const int token = d->nextToken++;
    d->handlers.emplace(token, std::move(handler));
    return token;
}

void PointerHook::unsubscribe(int token) {
    d->handlers.erase(token);
}

bool PointerHook::isRunning() const {
    return d->listener != 0;
}

} // namespace pictavo
