#pragma once

#include "capture/CaptureError.h"
#include "document/payload/CapturedImage.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QScreen;

namespace pictavo {

// One display of the X screen. Bounds are in display space (top-left origin, points); on the
// xcb platform they are the QScreen's geometry. `pixelBounds` is where its pixels are on the
// root window.
struct CaptureDisplay {
    std::uint32_t displayID = 0;
    QString name;
    QRectF bounds;
    QRect pixelBounds;
    double width() const { return bounds.width(); }
    double height() const { return bounds.height(); }
};

struct CaptureWindow {
    std::uint32_t windowID = 0;
    QRectF frame; // display space, points
    QString title;
    QString bundleIdentifier; // the X class of the application (WM_CLASS)
    std::int64_t processID = 0;
    bool isDesktop = false; // draws the desktop background
};

// What is on screen: displays in the server's order, windows frontmost first.
struct ShareableContent {
    std::vector<CaptureDisplay> displays;
    std::vector<CaptureWindow> windows;
};

// The pointer's picture and where it covers the screen (display space, points).
struct CursorOverlay {
    QImage image;
    QRectF rect;
};

// Turns a screen rectangle, a window, the display under the pointer or the desktop background
// into pixels. Operations are synchronous, for the main thread, and throw CaptureError.
namespace CaptureEngine {

// The content, fetched again when the cached one is 3 seconds old or older.
ShareableContent content();
// The on-screen window of that X window id; the content is fetched afresh when the cached one
// does not hold it (a window opened a moment ago). None when no such window is on screen.
std::optional<CaptureWindow> window(std::uint32_t windowID);
// The first display whose bounds hold the point (right and bottom edges outside); else the
// first display; none when there are none.
const CaptureDisplay *display(QPointF displayPoint, const ShareableContent &content);
// The QScreen showing the display (same name); none when no screen matches.
QScreen *screen(const CaptureDisplay &display);
// The display's capture scale: its screen's device pixel ratio, 2 when no screen matches.
double scale(const CaptureDisplay &display);

// A screen-space rectangle (bottom-left origin) within one display.
QImage captureRect(const QRectF &screenRect);
// Makes the memory of the next captureRect of this rectangle ready now: a picture of the size the
// grab will have, every page of it touched, so that the grab spends its time reading the screen
// rather than waiting for the system to hand out pages. For the idle time before a capture (the
// settle wait); the next captureRect uses it when the sizes agree, and drops it in any case.
void prepareRect(const QRectF &screenRect);
// The window alone as if nothing covered it when a compositing manager runs; otherwise what the
// screen shows where the window is, and `uncovered` (when given) is set false.
CapturedImage captureWindow(const CaptureWindow &window,
                            const std::optional<CursorOverlay> &cursorOverlay,
                            bool *uncovered = nullptr);
CapturedImage captureDisplayUnderMouse();
std::optional<std::pair<CapturedImage, QScreen *>> captureDisplayUnderMouseWithScreen();
std::optional<CursorOverlay> currentCursorOverlay();
// The pointer drawn onto an image that shows `baseRect` (display space); the image unchanged
// when there is no overlay, it lies outside, or the base rectangle is empty.
QImage compositeCursor(const std::optional<CursorOverlay> &overlay, const QImage &image,
                       const QRectF &baseRect);
QImage captureWallpaper();

// The source rectangle of a display-space rectangle: local to the display, top-left based.
QRectF sourceRect(const QRectF &displayRect, const CaptureDisplay &display);
// A screen-space rectangle (bottom-left origin) in root pixels, on the display that holds its
// centre: where a recording or a screen share reads it. Throws CaptureError (noDisplay) when no
// display holds the centre.
QRectF rootPixels(const QRectF &screenRect);

// Tests replace where content comes from (and so count fetches); an empty function restores
// the X display. Clears the cache.
void setContentSourceForTesting(std::function<ShareableContent()> source);

} // namespace CaptureEngine

} // namespace pictavo
