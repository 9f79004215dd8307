#pragma once

// Windows arriving on screen as a user sees them: the X server's MapNotify for each window mapped
// on the root (no window manager: the programs' own windows are the root's children), told apart
// by their title or class. Shared by the benchmarks that time a wait up to a window.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/select.h>
#include <xcb/xcb.h>

namespace pictavo::bench {

class MapWatch {
public:
    // Which windows count: a WM_NAME or _NET_WM_NAME holding `title`, else a WM_CLASS
    // `windowClass`.
    struct Window {
        QString title;
        QString windowClass;
    };

    MapWatch() : c_(xcb_connect(nullptr, nullptr)) {
        if (!ok())
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
        netName_ = atom("_NET_WM_NAME");
    }
    ~MapWatch() { xcb_disconnect(c_); }
    MapWatch(const MapWatch &) = delete;
    MapWatch &operator=(const MapWatch &) = delete;

    bool ok() const { return !xcb_connection_has_error(c_); }

    // Forgets the windows mapped so far.
    void drain() {
        while (xcb_generic_event_t *stale = xcb_poll_for_event(c_))
            std::free(stale);
    }

    // The milliseconds on `clock` when a window `who` accepts mapped, or nothing when none did
    // before `clock` passed `limitMs`.
    std::optional<double> waitFor(const Window &who, const QElapsedTimer &clock, qint64 limitMs) {
        const int fd = xcb_get_file_descriptor(c_);
        while (clock.elapsed() < limitMs) {
            xcb_generic_event_t *event = xcb_poll_for_event(c_);
            if (!event) {
                fd_set set;
                FD_ZERO(&set);
                FD_SET(fd, &set);
                timeval wait{0, 20000};
                select(fd + 1, &set, nullptr, nullptr, &wait);
                continue;
            }
            std::optional<double> mapped;
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const double ms = double(clock.nsecsElapsed()) / 1e6;
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (matches(map->window, who))
                    mapped = ms;
            }
            std::free(event);
            if (mapped)
                return mapped;
        }
        return std::nullopt;
    }

private:
    QString property(xcb_window_t w, xcb_atom_t name) {
        auto cookie = xcb_get_property(c_, 0, w, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(c_, cookie, nullptr), &std::free);
        if (!reply)
            return {};
        const int length = xcb_get_property_value_length(reply.get());
        QByteArray bytes(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
        bytes.replace('\0', '\n');
        return QString::fromUtf8(bytes);
    }

    xcb_atom_t atom(const char *name) {
        auto cookie = xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(c_, cookie, nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    bool matches(xcb_window_t w, const Window &who) {
        if (!who.title.isEmpty())
            return property(w, netName_).contains(who.title) ||
                   property(w, XCB_ATOM_WM_NAME).contains(who.title);
        return property(w, XCB_ATOM_WM_CLASS).split('\n').contains(who.windowClass);
    }

    xcb_connection_t *c_;
    xcb_atom_t netName_ = XCB_ATOM_NONE;
};

} // namespace pictavo::bench
