#include "app/CaptureWiring.h"

#include "capture/flows/CaptureFlowHooks.h"
#include "panels/QuickAccessOverlay.h"
#include "platform/DebugLog.h"
#include "platform/Workspace.h"

namespace pictavo::CaptureWiring {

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
}

} // namespace pictavo::CaptureWiring
