/*
 * Turns rectangles, windows and displays given in points into pictures read from the X screen. The
 * capture calls move to the main thread, check the session, find the display in the content,
 * convert points to root pixels, grab, and scale the result to device pixels. Except for the
 * wallpaper, they then draw the pointer on top when the setting asks for it. Two things last
 * between calls: the content cache with its replaceable source, and one picture that prepareRect
 * leaves for the next captureRect. Most failures reach the caller as CaptureError.
 */
#include "capture/CaptureEngine.h"

#include "foundation/Settings.h"
#include "foundation/geometry/Geometry.h"
#include "platform/DebugLog.h"
#include "platform/Dispatch.h"
#include "platform/RootBackground.h"
#include "platform/ScreenCapture.h"
#include "platform/ScreenSpace.h"
#include "platform/WindowList.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cmath>
#include <utility>

namespace pictavo::CaptureEngine {

namespace {

using Clock = std::chrono::steady_clock;
// Measured on the steady clock, so setting the system time neither ages nor revives the cache.
// Content stamped at 10.0 s is served until just before 13.0 s.
constexpr auto kContentLifetime = std::chrono::seconds(3);

struct Cache {
    // The time is taken before the fetch starts, so a slow fetch uses up part of the lifetime.
    // Empty means the next lookup must fetch.
    std::optional<std::pair<ShareableContent, Clock::time_point>> content;
    // Empty in normal use, in which case content() reads the X display.
    std::function<ShareableContent()> source;
};

Cache &cache() {
    static Cache c;
    return c;
}

void requireSession() {
    if (!ScreenCapture::sessionSupported())
        throw CaptureError(CaptureError::Kind::notSupported, "Wayland session");
}

// The engine's state (the content cache, the X connection's replies, QScreen) belongs to the
// main thread; a call from elsewhere runs there and waits for its answer.
bool offMainThread() {
    // Without an application object there is no main loop to hand work to, so such a call counts
    // as being on the right thread and runs in place.
    return QCoreApplication::instance() && !Dispatch::isMainThread();
}

// The picture prepareRect made ready for the next captureRect; null when none.
QImage &preparedPicture() {
    static QImage picture;
    return picture;
}

bool showCursor() {
    return Settings::shared().bool_(SettingsKeys::showCursorInScreenshots);
}

QScreen *screenNamed(const QString &name) {
    // The cast also gives null when there is no application at all; QGuiApplication::screens() is
    // asked only when a GUI application exists. An empty name never matches, even if a screen has
    // no name.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || name.isEmpty())
        return nullptr;
    for (QScreen *s : QGuiApplication::screens())
        if (s->name() == name)
            return s;
    return nullptr;
}

// The displays of the X screen, in RandR's order.
std::vector<CaptureDisplay> xDisplays() {
    std::string error;
    auto monitors = ScreenCapture::monitors(&error);
    if (!monitors)
        throw CaptureError(CaptureError::Kind::screenUnreadable, error);
    std::vector<CaptureDisplay> out;
    for (const auto &m : *monitors) {
        CaptureDisplay d;
        d.displayID = m.id;
        d.name = m.name;
        d.pixelBounds = m.bounds;
        QScreen *s = screenNamed(m.name);
        // With no matching screen, points equal root pixels and pointsPerPixel gives 1.
        d.bounds = s ? QRectF(s->geometry()) : QRectF(m.bounds);
        out.push_back(d);
    }
    return out;
}

// Points per root pixel on the display.
double pointsPerPixel(const CaptureDisplay &d) {
    // A display 3840 pixels wide that Qt reports as 1920 points gives 0.5. The ratio of the widths
    // serves both directions. The guard avoids dividing by zero.
    return d.pixelBounds.width() > 0 ? d.bounds.width() / d.pixelBounds.width() : 1.0;
}

// The result points into `displays`, so that vector must outlive it and stay unchanged. A pixel
// outside every display falls back to the first one.
const CaptureDisplay *displayAtPixel(QPoint p, const std::vector<CaptureDisplay> &displays) {
    for (const auto &d : displays)
        if (d.pixelBounds.contains(p))
            return &d;
    return displays.empty() ? nullptr : &displays.front();
}

QPointF pixelToPoint(QPointF p, const CaptureDisplay &d) {
    const double k = pointsPerPixel(d);
    // The offset is scaled from the display's own corner, since each display may have its own
    // ratio. With pixels starting at (3840, 0), points at (1920, 0) and a ratio of 0.5, pixel
    // (4000, 100) becomes point (2000, 50).
    return d.bounds.topLeft() + (p - QPointF(d.pixelBounds.topLeft())) * k;
}

QRectF pixelRectToPoints(const QRect &r, const std::vector<CaptureDisplay> &displays) {
    // The display under the top-left corner sets the ratio for the whole rectangle, even when it
    // reaches onto another display. Without displays the pixels are passed on as points.
    const CaptureDisplay *d = displayAtPixel(r.topLeft(), displays);
    if (!d)
        return QRectF(r);
    const double k = pointsPerPixel(*d);
    return QRectF(pixelToPoint(r.topLeft(), *d), QSizeF(r.width() * k, r.height() * k));
}

ShareableContent xContent() {
    ShareableContent content;
    // Displays come first because the window frames are converted with them. If either list cannot
    // be read this throws, so half-filled content never reaches the cache.
    content.displays = xDisplays();
    std::string error;
    auto windows = WindowList::onScreen(&error);
    if (!windows)
        throw CaptureError(CaptureError::Kind::screenUnreadable, error);
    for (const auto &w : *windows) {
        CaptureWindow cw;
        cw.windowID = w.id;
        cw.frame = pixelRectToPoints(w.frame, content.displays);
        cw.title = w.title;
        cw.bundleIdentifier = w.appClass;
        cw.processID = w.pid;
        cw.isDesktop = w.isDesktop;
        content.windows.push_back(std::move(cw));
    }
    return content;
}

// The pointer in display space (points) and the display it is on.
std::optional<QPointF> pointerLocation(const std::vector<CaptureDisplay> &displays) {
    auto p = ScreenCapture::pointer();
    if (!p)
        return std::nullopt;
    const CaptureDisplay *d = displayAtPixel(*p, displays);
    return d ? pixelToPoint(*p, *d) : QPointF(*p);
}

int truncated(double v) {
    // Drops the fraction, so 150.75 gives 150. Zero, negative, infinite and NaN values give 0,
    // which makes the size empty, and grabDisplay refuses that.
    return v > 0 && std::isfinite(v) ? int(v) : 0;
}

// The pixels of `source` (display-local points) at `out` pixels.
// The root's pixels under a display-local rectangle (fractional where the scale is not whole).
QRectF pixelRect(const CaptureDisplay &d, const QRectF &source) {
    // The inverse ratio: pixels per point. At 2, a source at (10, 20) of 100x50 on a display whose
    // pixels start at (3840, 0) becomes (3860, 40) of 200x100.
    const double k = 1 / pointsPerPixel(d);
    return {d.pixelBounds.topLeft() + source.topLeft() * k, source.size() * k};
}

// `reuse`: memory the grab may fill (see ScreenCapture::grab).
QImage grabDisplay(const CaptureDisplay &d, const QRectF &source, QSize out,
                   QImage *reuse = nullptr) {
    if (out.isEmpty())
        throw CaptureError(CaptureError::Kind::noImage, "empty rectangle");
    const QRectF px = pixelRect(d, source);
    // Rounded outwards, so pixels that are only partly covered are read too.
    const QRect aligned = px.toAlignedRect();
    std::string error;
    bool unsupported = false;
    QImage image = ScreenCapture::grab(aligned, &error, reuse, &unsupported);
    if (image.isNull())
        throw CaptureError(unsupported ? CaptureError::Kind::notSupported
                                       : CaptureError::Kind::screenUnreadable,
                           error);
    // Cuts the outward rounding off again. A left edge of 10.25 with width 20 is grabbed as 21
    // columns from 10, then cropped to 20 columns from the first.
    if (QRectF(aligned) != px)
        image = image.copy(QRectF(px.topLeft() - QPointF(aligned.topLeft()), px.size()).toRect());
    // The grab is in root pixels while `out` follows the device pixel ratio, so the two can differ
    // by rounding or by a whole factor.
    if (image.size() != out)
        image = image.scaled(out, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QSize scaledSize(QSizeF points, double scale) {
    // Truncates, where captureWindow rounds: 100.5 points at 1.5 gives 150 here and 151 there.
    return {truncated(scale * points.width()), truncated(scale * points.height())};
}

CapturedImage fresh(QImage image, QSizeF points) {
    return CapturedImage(std::move(image), points, std::nullopt, std::nullopt, false);
}

CapturedImage wholeDisplay(const CaptureDisplay &d) {
    const QRectF whole(QPointF(0, 0), d.bounds.size());
    QImage image = grabDisplay(d, whole, scaledSize(d.bounds.size(), scale(d)));
    // The grab takes a display-local rectangle, but the overlay lies in display space, so the base
    // here is the full bounds and not `whole`.
    if (showCursor())
        image = compositeCursor(currentCursorOverlay(), image, d.bounds);
    return fresh(std::move(image), d.bounds.size());
}

} // namespace

// Returns a copy, so pointers a caller takes into it stay valid when the cache is refreshed or
// cleared.
ShareableContent content() {
    if (offMainThread())
        return Dispatch::onMainResult([] { return content(); });
    Cache &c = cache();
    const auto now = Clock::now();
    if (c.content && now - c.content->second < kContentLifetime)
        return c.content->first;
    // If the fetch throws, the cache is left as it was, and the next call tries again.
    ShareableContent fetched = c.source ? c.source() : xContent();
    c.content.emplace(fetched, now);
    return fetched;
}

std::optional<CaptureWindow> window(std::uint32_t windowID) {
    const auto find = [windowID](const ShareableContent &c) -> std::optional<CaptureWindow> {
        for (const CaptureWindow &w : c.windows)
            if (w.windowID == windowID)
                return w;
        return std::nullopt;
    };
    if (auto found = find(content()))
        return found;
    // The first lookup needs no move of its own, since content() makes it. Clearing the cache
    // does, so after a miss the whole search is repeated on the main thread.
    if (offMainThread())
        return Dispatch::onMainResult([windowID] { return window(windowID); });
    // Without this, content() could hand back the same list that just missed. An id that is not on
    // screen therefore costs a new fetch on every call.
    cache().content.reset();
    return find(content());
}

void setContentSourceForTesting(std::function<ShareableContent()> source) {
    cache().source = std::move(source);
    cache().content.reset();
}

// The result points into `content`, so callers keep their copy in a local for as long as they use
// the display.
const CaptureDisplay *display(QPointF p, const ShareableContent &content) {
    for (const auto &d : content.displays) {
        const QRectF &b = d.bounds;
        // Left and top edges are inside, right and bottom outside, so neighbours never both claim
        // a point: with displays at 0 to 1920 and 1920 to 3840, x = 1920 belongs to the second.
        if (p.x() >= b.left() && p.x() < b.left() + b.width() && p.y() >= b.top() &&
            p.y() < b.top() + b.height())
            return &d;
    }
    return content.displays.empty() ? nullptr : &content.displays.front();
}

QScreen *screen(const CaptureDisplay &display) {
    return screenNamed(display.name);
}

double scale(const CaptureDisplay &display) {
    QScreen *s = screen(display);
    // This sets the size of the result only; where pixels are read follows from pointsPerPixel.
    // With no matching screen that ratio is 1, so a 100-pixel grab is enlarged to 200.
    return s ? s->devicePixelRatio() : 2.0;
}

QRectF sourceRect(const QRectF &r, const CaptureDisplay &d) {
    // A rectangle at (2000, 50) on a display at (1920, 0) becomes (80, 50). Parts left of or above
    // the display come out negative.
    return r.translated(-d.bounds.topLeft());
}

void prepareRect(const QRectF &screenRect) {
    QImage &prepared = preparedPicture();
    prepared = QImage();
    if (offMainThread() || !ScreenCapture::sessionSupported())
        return;
    // The steps down to `pixels` mirror those of captureRect and grabDisplay. Keep them alike, or
    // the sizes will differ and the prepared memory will go unused.
    const QRectF r = ScreenSpace::toDisplay(screenRect, Geometry::primaryScreenHeight());
    const ShareableContent c = content();
    const CaptureDisplay *d = display(r.center(), c);
    if (!d)
        return;
    // Only an area inside the display's pixels is grabbed straight into one picture; its size
    // is then bounded by the display, whatever rectangle was asked for.
    const QRect pixels = pixelRect(*d, sourceRect(r, *d)).toAlignedRect();
    if (pixels.isEmpty() || !d->pixelBounds.contains(pixels))
        return;
    QImage picture(pixels.size(), QImage::Format_RGB32);
    // A failed allocation gives a null picture; the capture then simply has nothing prepared.
    if (picture.isNull())
        return;
    picture.fill(Qt::black); // every page touched now
    prepared = std::move(picture);
}

QImage captureRect(const QRectF &screenRect) {
    // The lambda can hold references because the calling thread waits for the answer.
    if (offMainThread())
        return Dispatch::onMainResult([&] { return captureRect(screenRect); });
    // Used once, whatever happens to this capture.
    QImage prepared = std::exchange(preparedPicture(), QImage());
    requireSession();
    const QRectF r = ScreenSpace::toDisplay(screenRect, Geometry::primaryScreenHeight());
    const ShareableContent c = content();
    // The display must really hold the rectangle's centre: a remembered rectangle on a display
    // unplugged since must not be taken from whichever display is first.
    const CaptureDisplay *d = display(r.center(), c);
    // display() falls back to the first display, hence this second test. QRectF::contains accepts
    // the right and bottom edges, so the extra comparisons restore the half-open rule: on bounds
    // from 0 to 1920, a centre at 1920 is refused.
    if (!d || !(d->bounds.contains(r.center()) && r.center().x() < d->bounds.right() &&
                r.center().y() < d->bounds.bottom()))
        throw CaptureError(CaptureError::Kind::noDisplay);
    // The display holding the centre sets the scale for the whole rectangle: 300x200 points at
    // scale 2 give 600x400 pixels.
    QImage image = grabDisplay(*d, sourceRect(r, *d), scaledSize(r.size(), scale(*d)), &prepared);
    if (showCursor())
        image = compositeCursor(currentCursorOverlay(), image, r);
    return image;
}

QRectF rootPixels(const QRectF &screenRect) {
    const QRectF area = ScreenSpace::toDisplay(screenRect, Geometry::primaryScreenHeight());
    const QPointF centre = area.center();
    const ShareableContent c = content();
    const CaptureDisplay *d = display(centre, c);
    if (!d || !(d->bounds.contains(centre) && centre.x() < d->bounds.right() &&
                centre.y() < d->bounds.bottom()))
        throw CaptureError(CaptureError::Kind::noDisplay);
    const QRectF source = sourceRect(area, *d);
    // Points to root pixels: the display's pixels over its points (1 unless Qt scales).
    const double k = d->bounds.width() > 0 ? d->pixelBounds.width() / d->bounds.width() : 1.0;
    // The result may be fractional, as nothing is rounded here. On a display at the origin with 2
    // pixels per point, (100, 50) of 300x200 becomes (200, 100) of 600x400.
    return QRectF(QPointF(d->pixelBounds.topLeft()) + source.topLeft() * k, source.size() * k);
}

CapturedImage captureWindow(const CaptureWindow &window,
                            const std::optional<CursorOverlay> &cursorOverlay, bool *uncovered) {
    if (offMainThread())
        return Dispatch::onMainResult(
            [&] { return captureWindow(window, cursorOverlay, uncovered); });
    requireSession();
    std::string error;
    auto grabbed = ScreenCapture::grabWindow(window.windowID, &error);
    if (!grabbed)
        throw CaptureError(CaptureError::Kind::screenUnreadable, error);
    if (!grabbed->uncovered)
        DebugLog::log("capture: no compositor, window captured as the screen shows it");
    // Written only after a successful grab; when the grab throws, the caller's value is unchanged.
    if (uncovered)
        *uncovered = grabbed->uncovered;
    const ShareableContent c = content();
    const CaptureDisplay *d = display(window.frame.center(), c);
    const double s = d ? scale(*d) : 2.0;
    // Size and position come from the frame the caller passed, not from the content looked up
    // above, which serves only to find the scale.
    const QSizeF points = window.frame.size();
    const QSize out(int(std::lround(points.width() * s)), int(std::lround(points.height() * s)));
    QImage image = grabbed->image;
    if (out.isEmpty() || image.isNull())
        throw CaptureError(CaptureError::Kind::noImage);
    if (image.size() != out)
        image = image.scaled(out, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The pointer is the one the caller supplied, so it can date from an earlier moment than the
    // grab.
    if (showCursor())
        image = compositeCursor(cursorOverlay, image, QRectF(window.frame.topLeft(), points));
    return fresh(std::move(image), points);
}

CapturedImage captureDisplayUnderMouse() {
    if (offMainThread())
        return Dispatch::onMainResult([] { return captureDisplayUnderMouse(); });
    requireSession();
    const ShareableContent c = content();
    const auto p = pointerLocation(c.displays);
    // Null when the pointer cannot be read or there are no displays.
    const CaptureDisplay *d = p ? display(*p, c) : nullptr;
    if (!d)
        throw CaptureError(CaptureError::Kind::noDisplay);
    return wholeDisplay(*d);
}

std::optional<std::pair<CapturedImage, QScreen *>> captureDisplayUnderMouseWithScreen() {
    if (offMainThread())
        return Dispatch::onMainResult([] { return captureDisplayUnderMouseWithScreen(); });
    requireSession();
    // Straight to the display under the pointer, without listing windows.
    try {
        // Asks X directly, past both the cache and any source set for tests.
        const std::vector<CaptureDisplay> displays = xDisplays();
        if (auto p = pointerLocation(displays)) {
            // Wraps the list so that display() can search it; `d` points into this local.
            const ShareableContent onlyDisplays{displays, {}};
            const CaptureDisplay *d = display(*p, onlyDisplays);
            if (QScreen *s = d ? screen(*d) : nullptr) {
                CapturedImage image = wholeDisplay(*d);
                DebugLog::log("capture: freeze fullscreen " +
                              std::to_string(image.cgImage.width()) + "x" +
                              std::to_string(image.cgImage.height()) + "px (fast path, no-enum)");
                image.pointSize = s->geometry().size();
                return std::make_pair(std::move(image), s);
            }
        }
    } catch (const CaptureError &) {
        // fall through to the content lookup
    }
    // Reached when the pointer or a matching screen was missing, or when listing or grabbing
    // threw. Errors from here on go to the caller.
    const ShareableContent c = content();
    const auto p = pointerLocation(c.displays);
    const CaptureDisplay *d = p ? display(*p, c) : nullptr;
    QScreen *s = d ? screen(*d) : nullptr;
    // Gives none where captureDisplayUnderMouse would throw, and also when no QScreen matches,
    // since the caller is promised one.
    if (!d || !s)
        return std::nullopt;
    DebugLog::log("capture: freeze fullscreen falling back to filtered path");
    return std::make_pair(wholeDisplay(*d), s);
}

std::optional<CursorOverlay> currentCursorOverlay() {
    if (offMainThread())
        return Dispatch::onMainResult([] { return currentCursorOverlay(); });
    // Each failure here gives none rather than an error, so a capture goes on without the pointer.
    if (!ScreenCapture::sessionSupported())
        return std::nullopt;
    auto cursor = ScreenCapture::cursor();
    if (!cursor || cursor->image.isNull())
        return std::nullopt;
    std::vector<CaptureDisplay> displays;
    try {
        displays = xDisplays();
    } catch (const CaptureError &) {
        return std::nullopt;
    }
    const CaptureDisplay *d = displayAtPixel(cursor->position, displays);
    // The picture and hot spot are in pixels and are shrunk by this ratio. With the pointer at
    // point (500, 300), a ratio of 0.5, a hot spot of (8, 8) and a 48x48 picture, the overlay is
    // 24x24 at (496, 296).
    const double k = d ? pointsPerPixel(*d) : 1.0;
    const QPointF at = d ? pixelToPoint(cursor->position, *d) : QPointF(cursor->position);
    // XFixes hands out the pointer at the size the user chose, so it is drawn as it comes.
    const QRectF rect(at.x() - k * cursor->hotSpot.x(), at.y() - k * cursor->hotSpot.y(),
                      k * cursor->image.width(), k * cursor->image.height());
    return CursorOverlay{cursor->image, rect};
}

QImage compositeCursor(const std::optional<CursorOverlay> &overlay, const QImage &image,
                       const QRectF &base) {
    // The empty-base test also protects the divisions below from zero.
    if (!overlay || overlay->image.isNull() || image.isNull() || base.isEmpty() ||
        !overlay->rect.intersects(base))
        return image;
    // Image pixels per point of the base. A 600x400 image of a 300x200 base gives 2, so a pointer
    // 10 points from the left edge is drawn at pixel 20.
    const double sx = image.width() / base.width(), sy = image.height() / base.height();
    // Converts to a format QPainter can draw on, keeping alpha if there is any. Painting changes
    // this copy only, and whatever sticks out past the image is clipped.
    QImage out = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                               : QImage::Format_RGB32);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF &c = overlay->rect;
    painter.drawImage(QRectF(sx * (c.left() - base.left()), sy * (c.top() - base.top()),
                             sx * c.width(), sy * c.height()),
                      overlay->image);
    return out;
}

QImage captureWallpaper() {
    if (offMainThread())
        return Dispatch::onMainResult([] { return captureWallpaper(); });
    requireSession();
    const ShareableContent c = content();
    const auto p = pointerLocation(c.displays);
    // An unreadable pointer counts as (0, 0), so the wallpaper can still be taken from the display
    // there, or else from the first.
    const CaptureDisplay *d = display(p.value_or(QPointF()), c);
    if (!d)
        throw CaptureError(CaptureError::Kind::noDisplay);
    const CaptureWindow *best = nullptr;
    for (const auto &w : c.windows) {
        if (!(w.isDesktop || w.title.startsWith(QLatin1String("Wallpaper"))) ||
            !w.frame.intersects(d->bounds))
            continue;
        const double area = w.frame.width() * w.frame.height();
        // The largest match wins, and on equal areas the one listed first stays. `best` points
        // into `c`.
        if (!best || area > best->frame.width() * best->frame.height())
            best = &w;
    }
    const double s = scale(*d);
    if (best) {
        std::string error;
        auto grabbed = ScreenCapture::grabWindow(best->windowID, &error);
        if (!grabbed || grabbed->image.isNull())
            throw CaptureError(CaptureError::Kind::screenUnreadable, error);
        // The size is that of the whole window, so a desktop window spanning two displays yields
        // both.
        const QSize out = scaledSize(best->frame.size(), s);
        if (out.isEmpty())
            throw CaptureError(CaptureError::Kind::noImage);
        return grabbed->image.size() == out
                   ? grabbed->image
                   : grabbed->image.scaled(out, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // No desktop window: the background the wallpaper setter published on the root, where it
    // lies under this display.
    if (auto root = RootBackground::capture()) {
        // The root picture starts at (0, 0) in root pixels, the same space as pixelBounds.
        // Intersecting keeps the copy inside it, as QImage::copy fills anything beyond with blank
        // pixels.
        const QRect part = d->pixelBounds & root->rect();
        if (!part.isEmpty()) {
            const QSize out = scaledSize(d->bounds.size(), s);
            const QImage piece = root->copy(part);
            return piece.size() == out
                       ? piece
                       : piece.scaled(out, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    throw CaptureError(CaptureError::Kind::noWallpaperWindow);
}

} // namespace pictavo::CaptureEngine
