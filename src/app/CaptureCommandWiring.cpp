/*
 * Builds the hooks through which the capture and new-canvas commands reach the shared capture
 * coordinator. Each hook chooses between the interactive flow, when the command named no target,
 * and the direct one. Capture results travel back through told(), which wraps the command's
 * callback so that the coordinator's landing is converted before the command sees it.
 */
#include "app/CaptureCommandWiring.h"

#include "capture/CaptureEngine.h"
#include "capture/flows/CaptureCoordinator.h"
#include "foundation/geometry/Geometry.h"
#include "platform/DebugLog.h"
#include "platform/ScreenSpace.h"

namespace pictavo::CaptureCommandWiring {

namespace {

using Landing = CaptureCoordinator::Landing;

// Copies the landing field by field, as the two types are separate. The switch has no default, so
// a compiler can warn when a new kind is not mapped. The file stays unset when the landing has
// none.
CaptureCommands::Landing converted(const Landing &l) {
    CaptureCommands::Landing out;
    switch (l.kind) {
    case Landing::Kind::saved:
        out.kind = CaptureCommands::Landing::Kind::saved;
        break;
    case Landing::Kind::unsaved:
        out.kind = CaptureCommands::Landing::Kind::unsaved;
        break;
    case Landing::Kind::cancelled:
        out.kind = CaptureCommands::Landing::Kind::cancelled;
        break;
    case Landing::Kind::failed:
        out.kind = CaptureCommands::Landing::Kind::failed;
        break;
    case Landing::Kind::refused:
        out.kind = CaptureCommands::Landing::Kind::refused;
        break;
    }
    if (l.file)
        out.file = l.file->string();
    out.pixelWidth = l.pixelSize.width();
    out.pixelHeight = l.pixelSize.height();
    return out;
}

// The returned closure owns the callback, since the landing may arrive after the hook has
// returned.
CaptureCoordinator::Landed told(CaptureCommands::Landed landed) {
    return [landed = std::move(landed)](const Landing &l) { landed(converted(l)); };
}

} // namespace

CaptureCommands::Hooks hooks() {
    CaptureCommands::Hooks h;
    h.captureArea = [](std::optional<CaptureCommands::Area> area, CaptureCommands::Landed landed) {
        CaptureCoordinator &coordinator = CaptureCoordinator::shared();
        // Without an area the interactive flow takes the callback. The return keeps the callback
        // from being moved a second time below.
        if (!area) {
            coordinator.captureArea(told(std::move(landed)));
            return;
        }
        // The command names the area as X does; the flows take screen space.
        const QRectF display(area->x, area->y, area->width, area->height);
        coordinator.snapRect(ScreenSpace::toScreen(display, Geometry::primaryScreenHeight()),
                             told(std::move(landed)));
    };
    // Returns whether a capture was handed to the coordinator. On false the callback is not
    // called, so the caller has to answer the command itself.
    h.captureWindow = [](std::optional<std::uint32_t> id, CaptureCommands::Landed landed) {
        CaptureCoordinator &coordinator = CaptureCoordinator::shared();
        if (!id) {
            coordinator.captureWindow(told(std::move(landed)));
            return true;
        }
        std::optional<CaptureWindow> window;
        try {
            window = CaptureEngine::window(*id);
        } catch (const std::exception &e) {
            // An unreadable window list is logged and then treated like an unknown id: `window`
            // stays empty and the hook returns false.
            DebugLog::log(std::string("capture: the window list could not be read — ") + e.what());
        }
        if (!window)
            return false;
        coordinator.captureWindowNow(*window, told(std::move(landed)));
        return true;
    };
    h.newBlankCanvas = [](std::optional<CaptureCommands::CanvasSize> size,
                          std::function<void(std::optional<CaptureCommands::CanvasSize>)> opened) {
        const auto asCommand = [](std::optional<QSize> s) {
            return s ? std::optional(CaptureCommands::CanvasSize{s->width(), s->height()})
                     : std::nullopt;
        };
        CaptureCoordinator &coordinator = CaptureCoordinator::shared();
        if (size) {
            // A sized canvas is answered before this hook returns, while the other branch answers
            // when the coordinator calls back. An empty size is passed on as empty in both.
            opened(asCommand(coordinator.newBlankCanvasSized(size->width, size->height)));
            return;
        }
        coordinator.newBlankCanvas(
            [opened, asCommand](std::optional<QSize> s) { opened(asCommand(s)); });
    };
    return h;
}

} // namespace pictavo::CaptureCommandWiring
