/*
 * Sets up widgets as floating panels through Qt flags, and handles desktop placement and focus on
 * X11. The two X11 functions return without effect on other platforms. Focus is joined at once if
 * the window is already exposed, otherwise by a one-shot event filter that waits for the first
 * exposure.
 */
#include "panels/QAPanelWindowFlags.h"
#include "foundation/OpaqueShape.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace pictavo::QAPanelWindowFlags {

namespace {

xcb_atom_t qaInternAtom(xcb_connection_t *c, const char *name) {
    // The 0 asks the server to create the atom if it does not exist yet. Fetching the reply blocks
    // for a round trip.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // The caller owns an xcb reply. Freeing null is harmless, so a failed request needs no branch
    // of its own.
    std::free(reply);
    return atom;
}

// Qt's focus is already on the window while its widgets have no active window: joins them.
void focusNow(QWidget *widget, QWindow *window) {
    // Acts when Qt already counts this window as focused, so it cannot take focus from another
    // window.
    if (QGuiApplication::focusWindow() == window && !widget->isActiveWindow())
        QApplication::setActiveWindow(widget);
}

// Waits for the window's first exposure after a show, joins the focus, then removes itself.
class FocusOnExpose : public QObject {
public:
    // The window is the parent, so a filter whose window is never exposed is destroyed with it.
    FocusOnExpose(QWidget *widget, QWindow *window)
        : QObject(window), widget_(widget), window_(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == window_ && event->type() == QEvent::Expose && window_ &&
            window_->isExposed()) {
            window_->removeEventFilter(this);
            // Deletion is deferred because this object is still inside its own event handler.
            deleteLater();
            if (widget_)
                focusNow(widget_, window_);
        }
        // The event is passed on, since the window still needs it for painting.
        return false;
    }

private:
    QPointer<QWidget> widget_;
    QPointer<QWindow> window_;
};

} // namespace

void becomeActiveWhenMapped(QWidget *window) {
    QWindow *handle = window ? window->windowHandle() : nullptr;
    if (!handle || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (handle->isExposed())
        focusNow(window, handle);
    else
        new FocusOnExpose(window, handle);
}

void makeFloatingPanel(QWidget *window) {
    // Replaces the previous flags. Qt hides a visible widget when its window flags change, so call
    // this before showing it.
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt shows tooltips only over the active window, and a panel never becomes one.
    window->setAttribute(Qt::WA_AlwaysShowToolTips);
    window->setAttribute(Qt::WA_TranslucentBackground);
    keepOpaqueShapeWithoutCompositor(window);
    window->setFocusPolicy(Qt::NoFocus);
}

void showOnAllDesktops(QWidget *window) {
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    // winId() creates the native window if there is none, which lets the property be set before
    // the first show.
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t desktop = qaInternAtom(c, "_NET_WM_DESKTOP");
    if (desktop == XCB_ATOM_NONE)
        return;
    const std::uint32_t all = 0xFFFFFFFFu;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &all);
    if (window->isVisible()) {
        // A mapped window moves between desktops only when the window manager is asked.
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = id;
        ev.type = desktop;
        ev.data.data32[0] = all;
        ev.data.data32[1] = 1; // from an application
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // The message goes to the root window with the substructure masks because that is where a
        // window manager listens for such requests.
        xcb_send_event(c, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&ev));
    }
    // xcb buffers requests; without the flush these could wait until something else is sent.
    xcb_flush(c);
}

} // namespace pictavo::QAPanelWindowFlags
