#include "platform/XEventSource.h"

#include "platform/DebugLog.h"

#include <QSocketNotifier>
#include <cstdlib>
#include <xcb/xinput.h>

namespace pictavo {

XEventSource::XEventSource() = default;

XEventSource::~XEventSource() {
    notifier_.reset();
    if (conn_)
        xcb_disconnect(conn_);
}

XEventSource &XEventSource::shared() {
    // Never destroyed: the hooks that listen are themselves process-wide and unlisten as they go,
    // in whatever order the statics end.
    static auto *source = new XEventSource;
    return *source;
}

bool XEventSource::connect() {
    if (conn_)
        return true;
    if (unreachable_ || !std::getenv("DISPLAY"))
        return false;
    int screenIndex = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenIndex);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        unreachable_ = true;
        DebugLog::log("X events: cannot connect to the X display");
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenIndex && it.rem; ++i)
        xcb_screen_next(&it);
    root_ = it.data->root;
    conn_ = c;
    xinput_ = -1;
    rawMask_ = 0;
    notifier_ =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { drain(); });
    return true;
}

std::uint8_t XEventSource::xinputOpcode() {
    if (!connect())
        return 0;
    if (xinput_ >= 0)
        return std::uint8_t(xinput_);
    xinput_ = 0;
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(conn_, &xcb_input_id);
    if (!ext || !ext->present)
        return 0;
    xcb_input_xi_query_version_reply_t *version =
        xcb_input_xi_query_version_reply(conn_, xcb_input_xi_query_version(conn_, 2, 2), nullptr);
    if (version && version->major_version >= 2)
        xinput_ = ext->major_opcode;
    std::free(version);
    return std::uint8_t(xinput_);
}

bool XEventSource::selectRawEvents(std::uint32_t mask) {
    if (!xinputOpcode())
        return false;
    if ((rawMask_ & mask) == mask)
        return true;
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } select{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, rawMask_ | mask};
    xcb_generic_error_t *error =
        xcb_request_check(conn_, xcb_input_xi_select_events_checked(conn_, root_, 1, &select.head));
    if (error) {
        std::free(error);
        return false;
    }
    rawMask_ |= mask;
    return true;
}

int XEventSource::listen(Listener onEvent, std::function<void()> onLost) {
    const int token = nextToken_++;
    subscribers_.emplace(token, Subscriber{std::move(onEvent), std::move(onLost)});
    return token;
}

void XEventSource::unlisten(int token) {
    subscribers_.erase(token);
}

void XEventSource::drain() {
    while (conn_) {
        xcb_generic_event_t *ev = xcb_poll_for_event(conn_);
        if (!ev)
            break;
        // A listener may stop listening (its own token or another's) while it runs.
        const auto current = subscribers_;
        for (const auto &[token, s] : current)
            if (subscribers_.count(token) && s.onEvent)
                s.onEvent(*ev);
        std::free(ev);
    }
    if (conn_ && xcb_connection_has_error(conn_)) {
        DebugLog::log("X events: the X connection was lost");
        disconnect();
    }
}

void XEventSource::disconnect() {
    notifier_.reset();
    xcb_disconnect(conn_);
    conn_ = nullptr;
    root_ = XCB_NONE;
    xinput_ = -1;
    rawMask_ = 0;
    const auto current = subscribers_;
    for (const auto &[token, s] : current)
        if (s.onLost)
            s.onLost();
}

} // namespace pictavo
