/*
 * Lets a script click, press key equivalents and take pictures of windows. Clicks and keys go to
 * widgets obtained from the editor, while windowShot looks a window up by title, tries the X
 * server's pixels first and falls back to letting Qt draw the widget. X grabs run through
 * boundedGrab on a separate thread, one at a time and with a time limit, so a stalled grab cannot
 * hold the caller for long. captureWindowPixels takes the same route for a window given by number
 * and adds scaling.
 */
#include "control/commands/UiDriverCommands.h"

#include "canvas/automation/OptionReaders.h"
#include "control/args/FailureReply.h"
#include "control/commands/EditorBody.h"
#include "control/commands/SyncAwait.h"
#include "document/payload/PngEncode.h"
#include "kit/hosting/WindowInput.h"
#include "platform/AtomicFile.h"
#include "platform/ScreenCapture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

namespace pictavo::UiDriverCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;

// Without a native handle the widget's own title is used, which may still contain Qt's "[*]"
// placeholder.
QString shownTitle(const QWidget *window) {
    // The native window's title has the edited mark placeholder resolved.
    return window->windowHandle() ? window->windowHandle()->title() : window->windowTitle();
}

json uiClick(CommandEditor &e, const json &r) {
    QWidget *window = e.debugWindow();
    if (!window)
        return failureReply("the editor has no window to click in");
    // Coordinates are cut towards zero, so 12.9 becomes 12, and a missing one is 0.
    const QPoint point(int(std::trunc(A::number(r, "x", 0))),
                       int(std::trunc(A::number(r, "y", 0))));
    QWidget *hit = WindowInput::hitAt(window, point);
    // With no widget at the point nothing is clicked, yet the reply is still "ok".
    if (hit)
        WindowInput::click(window, point);
    return {{"ok", true}, {"hit", WindowInput::className(hit).toStdString()}};
}

json keyEquiv(CommandEditor &e, const json &r) {
    QWidget *receiver = e.debugKeyReceiver();
    if (!receiver)
        return failureReply("the editor has no window to take the keys");
    const json *mods = A::find(r, "mods");
    const bool handled =
        WindowInput::keyEquivalent(receiver, QString::fromStdString(A::string(r, "chars", "")),
                                   mods ? modifiersFrom(*mods) : Qt::NoModifier);
    // Keys that nothing took are no failure: "ok" stays true and "handled" is false.
    return {{"ok", true}, {"handled", handled}};
}

json writePng(const std::string &path, const QImage &image) {
    // Encoding comes first, so an image that cannot be encoded never touches the file at the path.
    const std::optional<QByteArray> png = PngEncode::encode(image);
    if (!png)
        return failureReply("PNG encoding failed");
    std::string error;
    if (!writeFileAtomically(std::filesystem::path(path),
                             std::string_view(png->constData(), std::size_t(png->size())), &error))
        return failureReply("could not write " + path + ": " + error);
    return {{"ok", true}};
}

// "mode" tells how the picture was made: "screen" for pixels from the X server, "layer" for Qt's
// own drawing when those could not be had.
json windowShot(CommandContext &c) {
    const json *path = A::find(c.request, "path");
    if (!path || !path->is_string())
        return failureReply("no path");
    QWidget *window = windowTitled(QString::fromStdString(A::string(c.request, "title", "")));
    if (!window)
        return failureReply("window not found");
    const std::string title = shownTitle(window).toStdString();
    std::string mode = "screen";
    std::optional<QImage> image = screenPixels(window);
    if (!image) {
        mode = "layer";
        const QPixmap drawn = window->grab();
        if (drawn.isNull())
            return failureReply("could not render the canvas snapshot");
        image = drawn.toImage();
    }
    json reply = writePng(path->get<std::string>(), *image);
    // Title and mode are added only once the file is written; a failed write keeps its plain error
    // reply.
    if (reply["ok"] == true)
        reply.update({{"title", title}, {"mode", mode}});
    return reply;
}

} // namespace

// Names follow Qt's macOS convention, where Command is ControlModifier and Control is
// MetaModifier: ["cmd", "shift"] gives ControlModifier with ShiftModifier. Unknown names and
// entries that are no strings are skipped, and matching is case-sensitive.
Qt::KeyboardModifiers modifiersFrom(const json &mods) {
    Qt::KeyboardModifiers out;
    if (!mods.is_array())
        return out;
    for (const json &m : mods) {
        if (!m.is_string())
            continue;
        const std::string name = m.get<std::string>();
        if (name == "cmd")
            out |= Qt::ControlModifier;
        else if (name == "opt")
            out |= Qt::AltModifier;
        else if (name == "shift")
            out |= Qt::ShiftModifier;
        else if (name == "ctrl")
            out |= Qt::MetaModifier;
    }
    return out;
}

// The first visible window whose title contains the text wins, so the order decides between
// similar titles: the active window, then Qt's list of native windows. The search in `order` keeps
// the active one from being entered twice.
QWidget *windowTitled(const QString &title) {
    std::vector<QWidget *> order;
    if (QWidget *active = QApplication::activeWindow())
        order.push_back(active);
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWindow *handle : QGuiApplication::topLevelWindows())
        for (QWidget *w : tops)
            if (w->windowHandle() == handle &&
                std::find(order.begin(), order.end(), w) == order.end())
                order.push_back(w);
    for (QWidget *w : order)
        if (w->isVisible() && shownTitle(w).contains(title))
            return w;
    return nullptr;
}

namespace {

// A window's pixels from the X server, waiting at most `seconds` for them; a late grab finishes
// on its own thread and its result is dropped. Grabs take turns: the capture's shared-memory
// segment is one for the process.
std::optional<ScreenCapture::WindowImage> boundedGrab(std::uint32_t window, double seconds) {
    static std::mutex grabbing;
    AwaitOutcome<std::optional<ScreenCapture::WindowImage>> outcome = syncAwait(
        [window] {
            // Locked on the worker thread, so waiting for a turn counts towards the limit. Taken
            // by the caller instead, the lock could block it past the limit behind a late grab.
            std::lock_guard turn(grabbing);
            std::string error;
            return ScreenCapture::grabWindow(window, &error);
        },
        std::chrono::milliseconds(std::llround(seconds * 1000)));
    // Two layers of optional: the outer one is empty after a timeout or an exception, the inner
    // one when the grab itself gave no image. Callers see both as nullopt.
    return outcome.value ? std::move(*outcome.value) : std::nullopt;
}

} // namespace

std::optional<QImage> screenPixels(QWidget *window) {
    // winId() is an X window number only on the xcb platform. The handle is checked first because
    // winId() would otherwise create a native window just for the question.
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        !ScreenCapture::sessionSupported() || !window->windowHandle())
        return std::nullopt;
    std::optional<ScreenCapture::WindowImage> grabbed =
        boundedGrab(std::uint32_t(window->winId()), 2.0);
    if (!grabbed || grabbed->image.isNull())
        return std::nullopt;
    // Without a compositor the pixels are what the screen shows there: a window reaching past
    // its screen would come out cut, so it is drawn through its layer instead.
    const QScreen *screen = window->screen();
    if (!grabbed->uncovered && (!screen || !screen->geometry().contains(window->frameGeometry())))
        return std::nullopt;
    // The grab counts device pixels; with the ratio set, an image 1600 wide at ratio 2 is treated
    // as 800 logical units.
    grabbed->image.setDevicePixelRatio(window->devicePixelRatioF());
    return grabbed->image;
}

std::optional<QImage> captureWindowPixels(std::int64_t windowNumber, double scale) {
    // The range is checked before the cast, since 4294967296 would wrap to window 0. NaN needs
    // isfinite because it would pass the test against 0.
    if (windowNumber < 0 || windowNumber > std::int64_t(UINT32_MAX) || !std::isfinite(scale) ||
        scale <= 0 || !ScreenCapture::sessionSupported())
        return std::nullopt;
    std::optional<ScreenCapture::WindowImage> grabbed =
        boundedGrab(std::uint32_t(windowNumber), 2.0);
    if (!grabbed || grabbed->image.isNull())
        return std::nullopt;
    // Sizes round down: 801 pixels at scale 0.5 give 400. They stay doubles until the limit check
    // has passed, so a huge scale cannot overflow the int casts.
    const double w = std::floor(scale * grabbed->image.width());
    const double h = std::floor(scale * grabbed->image.height());
    // No size beyond what an image can hold.
    if (!(w >= 1 && h >= 1 && w <= 32767 && h <= 32767))
        return std::nullopt;
    // Skips resampling when rounding leaves the size as it was, as with scale 1 or with 1.0005 on
    // an 800 by 600 image.
    if (int(w) == grabbed->image.width() && int(h) == grabbed->image.height())
        return grabbed->image;
    // Both sides are already worked out, so the aspect ratio is ignored; keeping it would let Qt
    // fit the image again and change one of them.
    return grabbed->image.scaled(int(w), int(h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// windowShot is registered bare because it finds its window by title and needs no editor.
void add(CommandBodies &bodies) {
    bodies["uiClick"] = onEditor(uiClick);
    bodies["keyEquiv"] = onEditor(keyEquiv);
    bodies["windowShot"] = windowShot;
}

} // namespace pictavo::UiDriverCommands
