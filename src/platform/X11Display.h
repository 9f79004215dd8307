#pragma once

// The capture layer's own X connection (internal to src/platform: only .cpp files include it,
// so xcb's headers stay out of everyone else's build). Main thread.

#include <QImage>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <xcb/xcb.h>

namespace pictavo::x11 {

struct Display {
    xcb_connection_t *conn = nullptr;
    xcb_screen_t *screen = nullptr;
    int screenIndex = 0;
    xcb_window_t root() const { return screen->root; }
};

// The shared connection, opened on first use; null with `error` set when there is no X display.
Display *display(std::string *error);

xcb_atom_t atom(xcb_connection_t *c, std::string_view name);

// A property's raw value, empty when it is missing or of another type (XCB_ATOM_ANY takes any).
std::string property(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type,
                     std::uint32_t maxWords = 1u << 16);

// The pixels of a Z pixmap of depth 24 or 32 (32 bits a pixel: 0xAARRGGBB words on the
// little-endian servers we meet), `w` x `h` of them, as an image that keeps its format's promise.
// At depth 24 the fourth byte is padding that the server fills as it likes (mostly with 0): it
// becomes opaque, since RGB32 promises 0xFF there and painters copy the byte as it is. At depth 32
// the words are premultiplied ARGB, and a colour above its alpha (from a client that ignores
// alpha) is brought down to it. Null when `length` holds fewer pixels.
QImage zPixmapImage(const std::uint8_t *data, std::size_t length, int w, int h, int depth);
// The same pixels into `out`, reusing its memory when it already is a picture of that size and
// format that shares its data with no other image (a recording's frames are refilled so: a fresh
// 8 MB picture a frame costs page faults). False, and `out` untouched, when `length` holds fewer.
bool zPixmapInto(const std::uint8_t *data, std::size_t length, int w, int h, int depth,
                 QImage &out);

// Depth-24 words made opaque where they lie (a picture read into shared memory and handed on
// without a copy): the padding byte of each of the `pixels` words becomes 0xFF.
void makeOpaqueInPlace(std::uint8_t *data, std::size_t pixels);

// A client message about window `w` sent to the root window, the way the window manager takes
// its requests (EWMH: substructure redirect and notify), with up to five 32-bit words; not flushed.
void rootClientMessage(const Display &d, xcb_window_t w, xcb_atom_t type,
                       std::initializer_list<std::uint32_t> data);

// A window's title: _NET_WM_NAME (UTF-8) or else WM_NAME.
QString title(xcb_connection_t *c, xcb_window_t w);

} // namespace pictavo::x11
