#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// Pixels of the X display (see sessionSupported for a Wayland session): the root window per RandR
// monitor through shared memory (XShm), one window as if nothing covered it (XComposite, when a
// compositing manager runs), and the pointer image (XFixes). Every rectangle here is in root-window
// pixels, top-left origin. Failures return none (or a null image) with a one-line English reason.
// Main thread.
namespace ScreenCapture {

struct Monitor {
    std::uint32_t id = 0; // stable for the session: the monitor's name atom
    QString name;         // RandR's monitor name (QScreen::name() on the xcb platform)
    QRect bounds;         // root pixels
    bool primary = false;
};

struct Cursor {
    QImage image;    // premultiplied ARGB
    QPoint hotSpot;  // within the image
    QPoint position; // the pointer, root pixels
};

struct WindowImage {
    QImage image;
    // True when the pixels are the window's own rendering (a compositor keeps it); false when
    // they are what the screen shows where the window is, other windows on top included.
    bool uncovered = false;
};

// Whether this session's screen can be read. On a Wayland session (even with XWayland's DISPLAY
// set, whose root shows only X clients) every call here goes to the portal back end instead of the
// X server: monitors are Qt's screens, a grab is cut from one picture of the Screenshot portal,
// "root pixels" are that picture's pixels, the pointer is where it last crossed this program's
// windows, and a window's own pixels, the pointer image and the recording grabber are refused
// with their reason, since Wayland shows no client those.
bool sessionSupported();

// Monitors in RandR's order; the whole root as one monitor when RandR lists none.
std::optional<std::vector<Monitor>> monitors(std::string *error);

// The root's pixels in `rect` (RGB32). Parts outside the root are black. `reuse`, when given, is
// a picture whose memory the grab may fill instead of allocating (taken from it: it is null
// afterwards). `unsupported`, when given, is set when the session offers no way at all to read
// the screen (a Wayland desktop without a Screenshot portal), not just this time.
QImage grab(const QRect &rect, std::string *error, QImage *reuse = nullptr,
            bool *unsupported = nullptr);

// The window's pixels and its frame in root pixels.
std::optional<WindowImage> grabWindow(std::uint32_t window, std::string *error);

// Where every picture of the screen is a request to the desktop (a Wayland session's portal), a
// selection overlay cannot stay see-through and have the area under it read once it is gone:
// the overlay then shows one picture of the screen taken as it opens, and the area chosen over
// it is cut from that same picture.
bool overlayShowsFrozenPicture();

// Whether a compositing manager holds the screen's _NET_WM_CM_S selection.
bool compositorRunning();

std::optional<Cursor> cursor();
std::optional<QPoint> pointer();

// The root's pixels and the pointer image read again and again from one thread of its own (a
// recording's capture thread): its own connection and shared-memory segment, so it never waits
// for the main thread's. Use it only on the thread that opened it.
class RegionGrabber {
public:
    static std::unique_ptr<RegionGrabber> open(std::string *error);
    ~RegionGrabber();
    // `reuse`, when given, is a picture whose memory the grab may fill instead of allocating
    // (taken from it: it is null afterwards).
    QImage grab(const QRect &rect, std::string *error, QImage *reuse = nullptr);
    // The area and the pointer image together: both requests go out before either answer is
    // awaited, so a busy server is waited for once a frame, not once for each.
    QImage grab(const QRect &rect, std::string *error, std::optional<Cursor> *cursor,
                QImage *reuse = nullptr);
    std::optional<Cursor> cursor();

    // Grabs in flight, so that a server slow to answer holds up no later ask: `send` asks for
    // the area (and the pointer image) and returns at once; `receive` hands out the oldest ask's
    // picture, the asks in the order they were sent. Through XShm each ask has a segment of its
    // own and the picture lies in it without a copy: the segment comes back for a later ask when
    // the picture's last copy is gone, on any thread, even after the grabber.
    struct Shot {
        QImage image; // RGB32
        std::optional<Cursor> cursor;
    };
    enum class Answer {
        Ready,   // `shot` holds the oldest ask's picture
        Pending, // only when not waiting: its answer has not come yet
        Failed,  // `error` says why; the asks behind it are dropped
    };
    bool send(const QRect &rect, bool withCursor, std::string *error);
    Answer receive(bool wait, Shot *shot, std::string *error);
    std::size_t asksOut() const;

private:
    RegionGrabber();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ScreenCapture

} // namespace pictavo
