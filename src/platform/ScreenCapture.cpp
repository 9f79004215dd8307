/*
 * Reads pixels, monitors and the pointer from the screen, through the portal on Wayland and
 * straight from the X server otherwise. The free functions use the application's shared X display
 * and one shared memory segment, while a RegionGrabber opens its own connection and keeps its own
 * segments. Single grabs go through grabOn, which clips to the root, and readDrawable, which tries
 * shared memory before a plain request. For a steady run of frames, send queues requests and
 * receive hands the answers out in the same order, so several can be under way at once.
 */
#include "platform/ScreenCapture.h"

#include "platform/Session.h"
#include "platform/ShmFramePool.h"
#include "platform/X11Display.h"
#include "platform/portal/PortalScreenCapture.h"

#include <QPainter>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcbext.h>
#include <xcb/xfixes.h>

namespace pictavo::ScreenCapture {

namespace {

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
// Replies from xcb are allocated with malloc, so free is their deleter, and a null reply is fine
// to own.
template <class T> Reply<T> own(T *p) {
    return Reply<T>(p, &std::free);
}

// Larger grabs than this would not fit one request's reply; nobody has such a screen.
constexpr std::uint64_t kMaxPixels = 256ull * 1024 * 1024;

// Returns false so that a caller can report and fail in one statement, as send does; a null
// `error` drops the text.
bool setError(std::string *error, std::string text) {
    if (error)
        *error = std::move(text);
    return false;
}

} // namespace

using x11::ShmSegment;

namespace {

// For the functions that work on the shared display; a RegionGrabber passes its own segment, since
// a segment is attached to one connection.
ShmSegment &segment() {
    // Never destroyed: at exit the shared connection may already be gone.
    static ShmSegment &s = *new ShmSegment;
    return s;
}

bool hasShm(xcb_connection_t *c) {
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_shm_id);
    return ext && ext->present;
}

// The drawable's pixels at (x, y, w, h), through shared memory when the server offers it; into
// `reuse`'s memory when it has the size (see zPixmapInto).
QImage readDrawable(x11::Display *d, xcb_drawable_t drawable, int depth, int x, int y, int w, int h,
                    std::string *error, ShmSegment &shm = segment(), QImage *reuse = nullptr) {
    // Takes the image out of `reuse` by moving it, because a second QImage on the same memory
    // would make Qt copy it on the first write. The caller's image is null afterwards, even when
    // the conversion fails; it is untouched when no pixels arrive at all.
    const auto picture = [reuse](const std::uint8_t *data, std::size_t length, int pw, int ph,
                                 int pdepth) {
        if (!reuse)
            return x11::zPixmapImage(data, length, pw, ph, pdepth);
        QImage out = std::move(*reuse);
        *reuse = QImage();
        return x11::zPixmapInto(data, length, pw, ph, pdepth, out) ? out : QImage();
    };
    xcb_connection_t *c = d->conn;
    // Four bytes a pixel, as supportedDepth presumes: 1920 by 1080 takes 8294400 bytes. The cast
    // comes first so that the product is not computed in int.
    const std::size_t bytes = std::size_t(w) * h * 4;
    if (hasShm(c) && shm.ensure(c, bytes)) {
        xcb_generic_error_t *err = nullptr;
        auto r = own(xcb_shm_get_image_reply(
            c,
            xcb_shm_get_image(c, drawable, std::int16_t(x), std::int16_t(y), std::uint16_t(w),
                              std::uint16_t(h), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, shm.seg, 0),
            &err));
        // With shared memory the reply carries no pixels; it only says that the server has
        // finished writing them to the segment.
        if (r && !err)
            return picture(static_cast<const std::uint8_t *>(shm.addr), bytes, w, h, depth);
        // A refused shared memory read is not reported: the plain request below gets its turn, and
        // only its failure sets `error`.
        std::free(err);
    }
    xcb_generic_error_t *err = nullptr;
    auto r = own(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, std::int16_t(x),
                                          std::int16_t(y), std::uint16_t(w), std::uint16_t(h), ~0u),
                            &err));
    if (err || !r) {
        std::free(err);
        setError(error, "the X server refused to read the pixels");
        return {};
    }
    return picture(xcb_get_image_data(r.get()), std::size_t(xcb_get_image_data_length(r.get())), w,
                   h, depth);
}

// Both depths are read as four bytes a pixel, which the size computed in readDrawable relies on.
bool supportedDepth(int depth) {
    return depth == 24 || depth == 32;
}

} // namespace

bool sessionSupported() {
    // Both back ends read the screen: the X root directly, a Wayland desktop through its portal.
    return true;
}

// On X an empty optional means that there is no display; a server without usable monitor data
// still yields one entry, the whole root.
std::optional<std::vector<Monitor>> monitors(std::string *error) {
    if (Session::isWayland())
        return PortalScreenCapture::monitors(error);
    x11::Display *d = x11::display(error);
    if (!d)
        return std::nullopt;
    xcb_connection_t *c = d->conn;
    std::vector<Monitor> out;
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_randr_id);
    if (ext && ext->present) {
        auto version =
            own(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
        // The monitor list came with RandR 1.5: version 1.4 fails this test, 1.5 passes by its
        // minor number and 2.0 by its major one.
        if (version && (version->major_version > 1 || version->minor_version >= 5)) {
            // The 1 asks for active monitors only.
            auto r = own(
                xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, d->root(), 1), nullptr));
            if (r) {
                for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem;
                     xcb_randr_monitor_info_next(&it)) {
                    const xcb_randr_monitor_info_t *m = it.data;
                    Monitor mon;
                    mon.id = m->name;
                    mon.bounds = QRect(m->x, m->y, m->width, m->height);
                    mon.primary = m->primary;
                    // RandR gives the name as an atom, so its text costs one more round trip for
                    // each monitor. If that fails, the monitor is kept with an empty name.
                    auto name =
                        own(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, m->name), nullptr));
                    if (name)
                        mon.name = QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                                       xcb_get_atom_name_name_length(name.get()));
                    if (!mon.bounds.isEmpty())
                        out.push_back(mon);
                }
            }
        }
    }
    // Reached without RandR 1.5, when its request fails, or when it lists nothing but empty
    // rectangles. The root then stands for a single primary monitor with id 0.
    if (out.empty())
        out.push_back({0, QStringLiteral("root"),
                       QRect(0, 0, d->screen->width_in_pixels, d->screen->height_in_pixels), true});
    return out;
}

namespace {

// Returns an image of exactly the size of `rect`, or a null one with `error` set. `reuse` is taken
// up only when the area lies wholly on the root.
QImage grabOn(x11::Display *d, ShmSegment &shm, const QRect &rect, std::string *error,
              QImage *reuse = nullptr) {
    // 16384 by 16384 pixels is exactly the limit and passes. The 64-bit product keeps a huge
    // rectangle from wrapping round to a small number.
    if (rect.isEmpty() || std::uint64_t(rect.width()) * rect.height() > kMaxPixels) {
        setError(error, "no pixels to grab in that rectangle");
        return {};
    }
    if (!supportedDepth(d->screen->root_depth)) {
        setError(error, "root depth " + std::to_string(d->screen->root_depth) + " not supported");
        return {};
    }
    const QRect root(0, 0, d->screen->width_in_pixels, d->screen->height_in_pixels);
    // The server refuses a read that reaches outside the root, so only the overlap is requested.
    // On a 1920 by 1080 root, a rectangle at (-100, 0) of 300 by 200 leaves (0, 0) of 200 by 200.
    const QRect inside = rect & root;
    // Read as depth 24 even on a 32-bit root: the fourth byte of a screen pixel is no transparency
    // here.
    if (inside == rect)
        return readDrawable(d, d->root(), 24, rect.x(), rect.y(), rect.width(), rect.height(),
                            error, shm, reuse);
    // Whatever lies off the root stays black. A rectangle wholly outside it gives an all-black
    // image without asking the server, and that is no error.
    QImage out(rect.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    if (!inside.isEmpty()) {
        const QImage part = readDrawable(d, d->root(), 24, inside.x(), inside.y(), inside.width(),
                                         inside.height(), error, shm);
        if (part.isNull())
            return {};
        // Shifts the part to its place in the result: for the rectangle at (-100, 0), the overlap
        // is drawn at (100, 0).
        QPainter(&out).drawImage(inside.topLeft() - rect.topLeft(), part);
    }
    return out;
}

// Whether the connection has XFixes, announced to the server (its requests need the version
// handshake first).
bool xfixesReady(xcb_connection_t *c) {
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!ext || !ext->present)
        return false;
    // The version in the answer is not looked at; the exchange itself is what the server requires
    // before other XFixes requests.
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
    return true;
}

// Collects the answer to a request already sent, so a caller can send it, do other work and come
// here later. Each cookie may be redeemed once.
std::optional<Cursor> cursorFromReply(xcb_connection_t *c,
                                      xcb_xfixes_get_cursor_image_cookie_t cookie) {
    auto r = own(xcb_xfixes_get_cursor_image_reply(c, cookie, nullptr));
    if (!r || r->width == 0 || r->height == 0 ||
        xcb_xfixes_get_cursor_image_cursor_image_length(r.get()) < r->width * r->height)
        return std::nullopt;
    // Premultiplied ARGB words, as Qt's ARGB32_Premultiplied.
    const QImage view(
        reinterpret_cast<const uchar *>(xcb_xfixes_get_cursor_image_cursor_image(r.get())),
        r->width, r->height, r->width * 4, QImage::Format_ARGB32_Premultiplied);
    // The view points into the reply, which is freed on return, so the pixels have to be copied.
    return Cursor{view.copy(), QPoint(r->xhot, r->yhot), QPoint(r->x, r->y)};
}

std::optional<Cursor> cursorOn(xcb_connection_t *c) {
    if (!xfixesReady(c))
        return std::nullopt;
    return cursorFromReply(c, xcb_xfixes_get_cursor_image(c));
}

} // namespace

// Only the portal gets `unsupported` and only the X path gets `reuse`; the other path leaves each
// as the caller passed it.
QImage grab(const QRect &rect, std::string *error, QImage *reuse, bool *unsupported) {
    if (Session::isWayland())
        return PortalScreenCapture::grab(rect, error, unsupported);
    x11::Display *d = x11::display(error);
    if (!d)
        return {};
    return grabOn(d, segment(), rect, error, reuse);
}

// One area asked for by `send` and not yet received.
struct GrabberAsk {
    QRect rect;
    // Empty when no pointer was wanted or the server has no XFixes.
    std::optional<xcb_xfixes_get_cursor_image_cookie_t> cursor;
    // Through shared memory: the segment the server writes into and the request's cookie. Without
    // one (no XShm, or the area reaches past the root) the area is read when it is received.
    std::unique_ptr<ShmSegment> segment;
    xcb_shm_get_image_cookie_t image{};
};

struct RegionGrabber::Impl {
    // A connection of the grabber's own, closed in the destructor, unlike the shared one from
    // x11::display.
    x11::Display display;
    // For areas read on the spot; areas requested ahead by `send` get their segments from the
    // pool.
    ShmSegment shm;
    std::optional<bool> xfixes; // asked once
    std::shared_ptr<x11::ShmFramePool> pool;
    std::deque<GrabberAsk> asks;
    ~Impl() {
        // The order matters: waiting for the open answers needs both the connection and the pool,
        // closing the pool and releasing the segment come next, and the connection goes last.
        forgetAsks();
        if (pool)
            pool->close();
        shm.release();
        if (display.conn)
            xcb_disconnect(display.conn);
    }

    bool cursorWanted() {
        if (!xfixes)
            xfixes = xfixesReady(display.conn);
        return *xfixes;
    }

    // Every ask still out is answered and thrown away: the server writes into no segment once it
    // is back in the pool.
    void forgetAsks() {
        xcb_connection_t *c = display.conn;
        for (GrabberAsk &ask : asks) {
            // A pointer answer touches no shared memory, so xcb can drop it whenever it arrives,
            // without a wait.
            if (ask.cursor)
                xcb_discard_reply(c, ask.cursor->sequence);
            if (ask.segment) {
                // Waits for the answer instead of discarding it, as only the answer shows that the
                // server has finished with the segment.
                std::free(xcb_shm_get_image_reply(c, ask.image, nullptr));
                pool->giveBack(std::move(ask.segment));
            }
        }
        asks.clear();
    }
};

RegionGrabber::RegionGrabber() : d(std::make_unique<Impl>()) {}
RegionGrabber::~RegionGrabber() = default;

std::unique_ptr<RegionGrabber> RegionGrabber::open(std::string *error) {
    if (Session::isWayland()) {
        setError(error, PortalScreenCapture::kNoRecordingGrabber);
        return nullptr;
    }
    std::unique_ptr<RegionGrabber> g(new RegionGrabber);
    int index = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &index);
    // Even a failed connection is an object that xcb_disconnect has to free.
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        setError(error, "cannot open the X display");
        return nullptr;
    }
    // From here the grabber owns the connection, so the error returns below close it through the
    // destructor of Impl.
    g->d->display.conn = c;
    g->d->display.screenIndex = index;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The index picks the screen named by the display: for screen 1 the iterator steps once.
    // Running out of screens is caught below.
    for (int i = 0; i < index && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        setError(error, "the X display has no screen");
        return nullptr;
    }
    g->d->display.screen = it.data;
    if (!supportedDepth(it.data->root_depth)) {
        setError(error, "root depth " + std::to_string(it.data->root_depth) + " not supported");
        return nullptr;
    }
    return g;
}

QImage RegionGrabber::grab(const QRect &rect, std::string *error, QImage *reuse) {
    // An xcb connection does not recover from an error, so from then on every grab fails and a new
    // grabber has to be opened.
    if (xcb_connection_has_error(d->display.conn)) {
        setError(error, "the connection to the X server broke");
        return {};
    }
    return grabOn(&d->display, d->shm, rect, error, reuse);
}

// `cursor` must not be null. It is left alone when the connection is broken; otherwise it is
// overwritten, even if the image comes back null.
QImage RegionGrabber::grab(const QRect &rect, std::string *error, std::optional<Cursor> *cursor,
                           QImage *reuse) {
    xcb_connection_t *c = d->display.conn;
    if (xcb_connection_has_error(c)) {
        setError(error, "the connection to the X server broke");
        return {};
    }
    if (!d->xfixes)
        d->xfixes = xfixesReady(c);
    std::optional<xcb_xfixes_get_cursor_image_cookie_t> pointer;
    // Sent ahead of the pixels and collected after them, so the pointer belongs to nearly the same
    // moment and costs no wait of its own.
    if (*d->xfixes)
        pointer = xcb_xfixes_get_cursor_image(c);
    // A failed grab does not return early: the pointer's answer is still due and is fetched below.
    QImage image = grabOn(&d->display, d->shm, rect, error, reuse);
    *cursor = pointer ? cursorFromReply(c, *pointer) : std::nullopt;
    return image;
}

// Queues one area for `receive` without waiting for its pixels. When it returns false nothing was
// queued, so the number of asks out still matches the successful calls.
bool RegionGrabber::send(const QRect &rect, bool withCursor, std::string *error) {
    xcb_connection_t *c = d->display.conn;
    if (xcb_connection_has_error(c))
        return setError(error, "the connection to the X server broke");
    if (rect.isEmpty() || std::uint64_t(rect.width()) * rect.height() > kMaxPixels)
        return setError(error, "no pixels to grab in that rectangle");
    GrabberAsk ask;
    ask.rect = rect;
    // The pointer is asked first: its answer is there by the time the area's is.
    if (withCursor && d->cursorWanted())
        ask.cursor = xcb_xfixes_get_cursor_image(c);
    const x11::Display &dp = d->display;
    const QRect root(0, 0, dp.screen->width_in_pixels, dp.screen->height_in_pixels);
    // An area that reaches past the root, or a server without shared memory, leaves the ask
    // without a segment. Its pixels are then those on screen when `receive` runs, not those of
    // this moment.
    if (hasShm(c) && root.contains(rect)) {
        if (!d->pool)
            d->pool = std::make_shared<x11::ShmFramePool>(c);
        // Each ask needs a segment of its own, because several can be out at once and the server
        // may be writing to one while another is read. Without one, the area is read in `receive`.
        ask.segment = d->pool->take(std::size_t(rect.width()) * rect.height() * 4);
        if (ask.segment)
            ask.image = xcb_shm_get_image(c, dp.root(), std::int16_t(rect.x()),
                                          std::int16_t(rect.y()), std::uint16_t(rect.width()),
                                          std::uint16_t(rect.height()), ~0u,
                                          XCB_IMAGE_FORMAT_Z_PIXMAP, ask.segment->seg, 0);
    }
    // xcb keeps requests in a buffer; without the flush the server might not see this one until
    // `receive` asks for the answer.
    xcb_flush(c);
    d->asks.push_back(std::move(ask));
    return true;
}

// Answers the oldest ask. Pending leaves it queued, Ready removes it and fills `shot`, and Failed
// empties the whole queue. With `wait` false the call can still block, since an ask without a
// segment is read here and a pointer's answer is waited for.
RegionGrabber::Answer RegionGrabber::receive(bool wait, Shot *shot, std::string *error) {
    xcb_connection_t *c = d->display.conn;
    if (d->asks.empty()) {
        setError(error, "no area was asked for");
        return Answer::Failed;
    }
    GrabberAsk &ask = d->asks.front();
    QImage image;
    if (ask.segment) {
        void *reply = nullptr;
        xcb_generic_error_t *err = nullptr;
        if (wait) {
            reply = xcb_shm_get_image_reply(c, ask.image, &err);
        } else if (!xcb_poll_for_reply(c, ask.image.sequence, &reply, &err)) {
            // No answer yet on a working connection means Pending. On a broken one the reply stays
            // null and the block below reports the failure.
            if (!xcb_connection_has_error(c))
                return Answer::Pending;
        }
        // The pixels are in the segment, so the reply holds nothing to keep.
        std::free(reply);
        if (!reply || err) {
            std::free(err);
            setError(error, xcb_connection_has_error(c)
                                ? "the connection to the X server broke"
                                : "the X server refused to read the pixels");
            // The asks behind this one are not handed out: a recording stops at its first
            // failure, and their segments go back once the server is done with them.
            d->pool->giveBack(std::move(ask.segment));
            if (ask.cursor)
                xcb_discard_reply(c, ask.cursor->sequence);
            // Removed before forgetAsks, which would otherwise go through this ask a second time.
            d->asks.pop_front();
            d->forgetAsks();
            return Answer::Failed;
        }
        const int w = ask.rect.width(), h = ask.rect.height();
        // Works on the segment itself, so the frame is not copied, and has to come before wrap,
        // which takes the segment over.
        x11::makeOpaqueInPlace(static_cast<std::uint8_t *>(ask.segment->addr),
                               std::size_t(w) * std::size_t(h));
        image = d->pool->wrap(std::move(ask.segment), w, h, QImage::Format_RGB32);
    } else {
        image = grabOn(&d->display, d->shm, ask.rect, error);
    }
    if (image.isNull()) {
        // Keeps the more exact text that grabOn may have set; this one only fills an empty string.
        if (error && error->empty())
            *error = "the X server refused to read the pixels";
        // The failed ask is still at the front, so its pointer request is dropped along with those
        // behind it.
        d->forgetAsks();
        return Answer::Failed;
    }
    shot->image = std::move(image);
    shot->cursor = ask.cursor ? cursorFromReply(c, *ask.cursor) : std::nullopt;
    // Removed last, because `ask` refers to the queue's front element and its pointer cookie is
    // read just above.
    d->asks.pop_front();
    return Answer::Ready;
}

std::size_t RegionGrabber::asksOut() const {
    return d->asks.size();
}

std::optional<Cursor> RegionGrabber::cursor() {
    if (xcb_connection_has_error(d->display.conn))
        return std::nullopt;
    return cursorOn(d->display.conn);
}

bool overlayShowsFrozenPicture() {
    return Session::isWayland();
}

bool compositorRunning() {
    if (Session::isWayland())
        return true; // a Wayland compositor always composes its clients' surfaces
    x11::Display *d = x11::display(nullptr);
    if (!d)
        return false;
    // A compositing manager owns one selection for each screen, with the screen's number at the
    // end: for screen 0 it is "_NET_WM_CM_S0".
    const xcb_atom_t sel = x11::atom(d->conn, "_NET_WM_CM_S" + std::to_string(d->screenIndex));
    auto r =
        own(xcb_get_selection_owner_reply(d->conn, xcb_get_selection_owner(d->conn, sel), nullptr));
    return r && r->owner != XCB_NONE;
}

namespace {

// The window's ancestor that is a child of the root: the one a compositor redirects.
xcb_window_t topLevel(xcb_connection_t *c, xcb_window_t w, xcb_window_t root) {
    // With a client inside a frame on the root, the first round moves from client to frame, and
    // the second finds the root as parent and returns the frame. The bound ends the walk even if
    // the tree changes meanwhile; a failed query returns the window reached so far.
    for (int depth = 0; depth < 64; ++depth) {
        auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!tree || tree->parent == root || tree->parent == XCB_NONE)
            return w;
        w = tree->parent;
    }
    return w;
}

// Reads the window from its off-screen pixmap, so windows lying over it do not show. An empty
// result is no error for the caller, which then falls back to the visible screen.
std::optional<WindowImage> uncoveredPixels(x11::Display *d, xcb_window_t w, int width, int height,
                                           int depth) {
    xcb_connection_t *c = d->conn;
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_composite_id);
    if (!ext || !ext->present || !supportedDepth(depth))
        return std::nullopt;
    // Composite too wants its version exchange before other requests; the answer itself is not
    // used.
    std::free(xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
    const xcb_window_t top = topLevel(c, w, d->root());
    // Gives the window's origin inside its top-level window, since the pixmap belongs to the
    // latter.
    auto offset = own(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, top, 0, 0), nullptr));
    auto topGeo = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr));
    if (!offset || !topGeo)
        return std::nullopt;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    // The checked form waits for the server's verdict, so a refusal is known before the pixmap id
    // is used.
    xcb_generic_error_t *err =
        xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, top, pixmap));
    if (err) { // not redirected after all (an unredirected full-screen window, say)
        std::free(err);
        return std::nullopt;
    }
    // The pixmap holds the top-level window with its border; the window sits inside it.
    const int x = offset->dst_x + topGeo->border_width, y = offset->dst_y + topGeo->border_width;
    // With the window at (5, 30) in its frame and a border of 1, reading starts at (6, 31). The
    // depth is the top-level window's, as the pixmap is its own.
    QImage image = readDrawable(d, pixmap, topGeo->depth, x, y, width, height, nullptr);
    // Comes before the null test, so the pixmap is given up whether or not the read worked.
    xcb_free_pixmap(c, pixmap);
    if (image.isNull())
        return std::nullopt;
    // Only a 32-bit window has transparency to hand on; a 24-bit one stays as it was read.
    if (topGeo->depth == 32)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return WindowImage{std::move(image), true};
}

} // namespace

std::optional<WindowImage> grabWindow(std::uint32_t window, std::string *error) {
    if (Session::isWayland()) {
        setError(error, PortalScreenCapture::kNoWindowPixels);
        return std::nullopt;
    }
    x11::Display *d = x11::display(error);
    if (!d)
        return std::nullopt;
    xcb_connection_t *c = d->conn;
    auto geo = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    auto pos = own(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, d->root(), 0, 0), nullptr));
    // The window belongs to another client and can close at any time, so a missing answer is an
    // ordinary outcome.
    if (!geo || !pos || geo->width == 0 || geo->height == 0) {
        setError(error, "the window is gone");
        return std::nullopt;
    }
    if (compositorRunning()) {
        // Inside this block the variable hides the helper function `own`.
        if (auto own = uncoveredPixels(d, window, geo->width, geo->height, geo->depth))
            return own;
    }
    // The fallback copies the screen where the window lies, so anything covering it is in the
    // picture, and parts beyond the root are black. The false below tells the caller so.
    QImage visible = grab(QRect(pos->dst_x, pos->dst_y, geo->width, geo->height), error);
    if (visible.isNull())
        return std::nullopt;
    return WindowImage{std::move(visible), false};
}

std::optional<Cursor> cursor() {
    if (Session::isWayland())
        return std::nullopt; // the compositor draws the pointer and shows no client its image
    x11::Display *d = x11::display(nullptr);
    if (!d)
        return std::nullopt;
    return cursorOn(d->conn);
}

std::optional<QPoint> pointer() {
    if (Session::isWayland())
        return PortalScreenCapture::pointer();
    x11::Display *d = x11::display(nullptr);
    if (!d)
        return std::nullopt;
    auto r = own(xcb_query_pointer_reply(d->conn, xcb_query_pointer(d->conn, d->root()), nullptr));
    // With the pointer on another X screen the coordinates would refer to that screen's root, so
    // no position is given.
    if (!r || !r->same_screen)
        return std::nullopt;
    return QPoint(r->root_x, r->root_y);
}

} // namespace pictavo::ScreenCapture
