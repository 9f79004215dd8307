#include "platform/X11Display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pictavo::x11 {

Display *display(std::string *error) {
    static Display d;
    if (d.conn && !xcb_connection_has_error(d.conn))
        return &d;
    if (d.conn) { // the server went away: try once more with a fresh connection
        xcb_disconnect(d.conn);
        d = Display{};
    }
    if (!std::getenv("DISPLAY")) {
        if (error)
            *error = "no X display";
        return nullptr;
    }
    int index = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &index);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        if (error)
            *error = "cannot connect to the X display";
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < index && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        if (error)
            *error = "the X display has no such screen";
        return nullptr;
    }
    d.conn = c;
    d.screen = it.data;
    d.screenIndex = index;
    return &d;
}

xcb_atom_t atom(xcb_connection_t *c, std::string_view name) {
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

std::string property(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type,
                     std::uint32_t maxWords) {
    if (name == XCB_ATOM_NONE)
        return {};
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, maxWords), nullptr),
        &std::free);
    if (!r || r->type == XCB_ATOM_NONE || (type != XCB_ATOM_ANY && r->type != type))
        return {};
    const int bytes = xcb_get_property_value_length(r.get());
    return std::string(static_cast<const char *>(xcb_get_property_value(r.get())),
                       bytes > 0 ? std::size_t(bytes) : 0);
}

void rootClientMessage(const Display &d, xcb_window_t w, xcb_atom_t type,
                       std::initializer_list<std::uint32_t> data) {
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = type;
    int i = 0;
    for (std::uint32_t v : data)
        if (i < 5)
            ev.data.data32[i++] = v;
    xcb_send_event(d.conn, 0, d.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&ev));
}

namespace {

// One row of depth-24 pixels with the padding byte made opaque. Four pixels a step where SSE2 is
// there (every x86-64): a recording converts a 1080p screen 30 times a second, and the compiler's
// own loop took as long as the movie's colour conversion.
void x11OpaqueRow(const std::uint8_t *src, QRgb *dst, int w) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    for (; x + 4 <= w; x += 4) {
        const __m128i four =
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + std::size_t(x) * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + x), _mm_or_si128(four, opaque));
    }
#endif
    for (; x < w; ++x) {
        std::uint32_t word;
        std::memcpy(&word, src + std::size_t(x) * 4, 4);
        dst[x] = word | 0xff000000u;
    }
}

} // namespace

QImage zPixmapImage(const std::uint8_t *data, std::size_t length, int w, int h, int depth) {
    QImage out;
    if (!zPixmapInto(data, length, w, h, depth, out))
        return {};
    return out;
}

bool zPixmapInto(const std::uint8_t *data, std::size_t length, int w, int h, int depth,
                 QImage &out) {
    if (w <= 0 || h <= 0 || length / 4 / std::size_t(w) < std::size_t(h))
        return false;
    const bool alpha = depth == 32;
    const QImage::Format format =
        alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (out.size() != QSize(w, h) || out.format() != format || !out.isDetached())
        out = QImage(w, h, format);
    if (out.isNull())
        return false;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t *src = data + std::size_t(y) * std::size_t(w) * 4;
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        if (!alpha) {
            x11OpaqueRow(src, dst, w);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            std::uint32_t word;
            std::memcpy(&word, src + std::size_t(x) * 4, 4);
            const int a = int(word >> 24);
            dst[x] = qRgba(std::min(qRed(word), a), std::min(qGreen(word), a),
                           std::min(qBlue(word), a), a);
        }
    }
    return true;
}

void makeOpaqueInPlace(std::uint8_t *data, std::size_t pixels) {
    // Row by row in pieces an int can count; reading and writing the same word is fine for the
    // row copy, which loads each group of pixels before it stores it.
    constexpr std::size_t piece = 1u << 20;
    for (std::size_t done = 0; done < pixels; done += piece) {
        const int n = int(std::min(piece, pixels - done));
        x11OpaqueRow(data + done * 4, reinterpret_cast<QRgb *>(data + done * 4), n);
    }
}

QString title(xcb_connection_t *c, xcb_window_t w) {
    const std::string utf8 = property(c, w, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), 1024);
    if (!utf8.empty())
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    const std::string latin = property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 1024);
    return QString::fromLatin1(latin.data(), qsizetype(latin.size()));
}

} // namespace pictavo::x11
