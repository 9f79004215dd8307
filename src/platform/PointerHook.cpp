#include "platform/PointerHook.h"

#include "platform/DebugLog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <cstdlib>
#include <map>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace pictavo {

struct PointerHook::Impl {
    xcb_connection_t *conn = nullptr;
    xcb_window_t root = XCB_NONE;
    std::uint8_t xiOpcode = 0;
    std::unique_ptr<QSocketNotifier> notifier;
    std::map<int, Handler> handlers;
    int nextToken = 1;
    bool failed = false;

    ~Impl() {
        notifier.reset();
        if (conn)
            xcb_disconnect(conn);
    }

    bool connect() {
        if (conn)
            return true;
        if (failed || !std::getenv("DISPLAY"))
            return false;
        failed = true; // until everything below has worked
        int screenIndex = 0;
        xcb_connection_t *c = xcb_connect(nullptr, &screenIndex);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            DebugLog::log("pointer hook: cannot connect to the X display");
            return false;
        }
        const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_input_id);
        xcb_input_xi_query_version_reply_t *version =
            ext && ext->present
                ? xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr)
                : nullptr;
        if (!version || version->major_version < 2) {
            std::free(version);
            xcb_disconnect(c);
            DebugLog::log("pointer hook: the X server has no XInput 2");
            return false;
        }
        std::free(version);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenIndex && it.rem; ++i)
            xcb_screen_next(&it);
        root = it.data->root;
        xiOpcode = ext->major_opcode;

        struct {
            xcb_input_event_mask_t head;
            std::uint32_t mask;
        } select{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                 XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                     XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
        xcb_generic_error_t *error =
            xcb_request_check(c, xcb_input_xi_select_events_checked(c, root, 1, &select.head));
        if (error) {
            std::free(error);
            xcb_disconnect(c);
            DebugLog::log("pointer hook: selecting raw pointer events failed");
            return false;
        }
        conn = c;
        failed = false;
        notifier =
            std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { drain(); });
        return true;
    }

    static double scale() {
        auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        QScreen *screen = app ? QGuiApplication::primaryScreen() : nullptr;
        return screen && screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    }

    void drain() {
        while (xcb_generic_event_t *ev = xcb_poll_for_event(conn)) {
            if ((ev->response_type & 0x7f) == XCB_GE_GENERIC) {
                auto *ge = reinterpret_cast<xcb_ge_generic_event_t *>(ev);
                if (ge->extension == xiOpcode)
                    dispatch(ge->event_type,
                             reinterpret_cast<xcb_input_raw_button_press_event_t *>(ev)->detail);
            }
            std::free(ev);
        }
        if (xcb_connection_has_error(conn)) {
            DebugLog::log("pointer hook: the X connection was lost");
            notifier.reset();
            xcb_disconnect(conn);
            conn = nullptr;
        }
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
        xcb_query_pointer_reply_t *p =
            xcb_query_pointer_reply(conn, xcb_query_pointer(conn, root), nullptr);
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
    return d->conn != nullptr;
}

} // namespace pictavo
