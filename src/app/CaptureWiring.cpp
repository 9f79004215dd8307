#include "app/CaptureWiring.h"

#include "capture/flows/CaptureFlowHooks.h"
#include "foundation/Toast.h"
#include "panels/QuickAccessOverlay.h"
#include "platform/DebugLog.h"
#include "platform/Workspace.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace pictavo::CaptureWiring {

namespace {

// The windows a timed capture hid, shown again when it is taken.
std::vector<QPointer<QWidget>> &hiddenForCapture() {
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

} // namespace

void installCaptureFlowHooks() {
    CaptureFlowHooks &hooks = CaptureFlowHooks::shared();
    hooks.showQuickAccess = [](const CapturedImage &capture) { QuickAccessOverlay::show(capture); };
    hooks.revealInFileManager = [](const std::filesystem::path &file) {
        std::string error;
        if (Workspace::revealInFileManager(file, &error))
            return true;
        DebugLog::log("capture: cannot show " + file.string() + " in the file manager: " + error);
        return false;
    };
    // A timed capture hides the application's windows so that they are not in the picture.
    hooks.hideApplication = [] {
        const std::vector<QWidget *> &toasts = Toast::panels();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && std::find(toasts.begin(), toasts.end(), w) == toasts.end()) {
                hiddenForCapture().emplace_back(w);
                w->hide();
            }
    };
    hooks.unhideApplication = [] {
        for (const QPointer<QWidget> &w : hiddenForCapture())
            if (w)
                w->show();
        hiddenForCapture().clear();
    };
}

} // namespace pictavo::CaptureWiring
