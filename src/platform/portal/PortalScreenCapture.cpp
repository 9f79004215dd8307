/*
 * Answers the capture layer's questions on Wayland: which monitors there are, what a part of the
 * screen looks like and where the pointer is. Each function computes the desktop layout afresh
 * from the current outputs, so no state is kept between calls, and uses it to give results in the
 * pixels of the desktop picture.
 */
#include "platform/portal/PortalScreenCapture.h"

#include "platform/portal/DesktopPicture.h"
#include "platform/portal/ScreenshotPortal.h"

#include <QCursor>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QHash>
#include <cmath>

namespace pictavo::PortalScreenCapture {

const char *const kNoWindowPixels = "a Wayland session shows no client another program's window";
const char *const kNoRecordingGrabber =
    "a Wayland session lets no client read the screen frame by frame";

namespace {

std::uint32_t outputId(const QString &name) {
    // Stable for the session, like the X monitor's name atom; never 0.
    return std::uint32_t(qHash(name)) | 1u;
}

} // namespace

std::optional<std::vector<ScreenCapture::Monitor>> monitors(std::string *error) {
    const Portal::DesktopLayout layout = Portal::layoutOf(Portal::currentOutputs());
    if (layout.outputs.empty()) {
        if (error)
            *error = "the Wayland session shows no output";
        return std::nullopt;
    }
    std::vector<ScreenCapture::Monitor> out;
    for (const Portal::Output &o : layout.outputs)
        out.push_back({outputId(o.name), o.name, layout.pixelBounds(o), o.primary});
    return out;
}

QImage grab(const QRect &rect, std::string *error, bool *unsupported) {
    const Portal::DesktopLayout layout = Portal::layoutOf(Portal::currentOutputs());
    Portal::Screenshot shot = Portal::takeScreenshot(QDBusConnection::sessionBus(), false);
    if (shot.image.isNull()) {
        if (error)
            *error = shot.error;
        // Written on this failure path only; after a success it holds whatever the caller put
        // there.
        if (unsupported)
            *unsupported = shot.unavailable;
        return {};
    }
    return Portal::cut(shot.image, layout, rect, error);
}

std::optional<QPoint> pointer() {
    // QCursor needs a QGuiApplication; a program without one gets no position.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return std::nullopt;
    const Portal::DesktopLayout layout = Portal::layoutOf(Portal::currentOutputs());
    const QPoint p = QCursor::pos();
    // Qt gives the position in points. With 1.5 pixels per point, (100, 50) becomes (150, 75).
    return QPoint(int(std::lround(p.x() * layout.pixelsPerPoint)),
                  int(std::lround(p.y() * layout.pixelsPerPoint)));
}

} // namespace pictavo::PortalScreenCapture
