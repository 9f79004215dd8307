/*
 * Connects the shell's action slots to the shared CaptureCoordinator, so code that triggers a
 * capture needs only ShellActions. Each lambda looks the coordinator up when it runs, not when
 * install does.
 */
#include "app/shell/CaptureActions.h"

#include "app/shell/ShellActions.h"
#include "capture/flows/CaptureCoordinator.h"
#include "panels/HotKeyCenterActions.h"

namespace pictavo::CaptureActions {

void install() {
    ShellActions &a = ShellActions::shared();
    a.captureArea = [] { CaptureCoordinator::shared().captureArea(); };
    a.capturePreviousArea = [] { CaptureCoordinator::shared().capturePreviousArea(); };
    a.captureFullscreen = [] { CaptureCoordinator::shared().captureFullscreen(); };
    a.captureWindow = [] { CaptureCoordinator::shared().captureWindow(); };
    a.scrollCapture = [] { CaptureCoordinator::shared().scrollCapture(); };
    a.captureWithTimer = [] { CaptureCoordinator::shared().captureWithTimer(); };
    a.captureOCR = [] { CaptureCoordinator::shared().captureOCR(); };
    a.newBlankCanvas = [] { CaptureCoordinator::shared().newBlankCanvas(); };
    a.openFromClipboard = [] { CaptureCoordinator::shared().openFromClipboard(); };
    // Called without a path here; the openFile action below passes on the file it was given.
    a.openFilePanel = [] { CaptureCoordinator::shared().openFile(); };
    a.openFile = [](const std::filesystem::path &file) {
        CaptureCoordinator::shared().openFile(file);
    };
    a.openHistoryItem = [](const std::filesystem::path &file) {
        CaptureCoordinator::shared().openHistoryItem(file);
    };
    // The HUD stays closed while an area selection is open.
    HotKeyCenterActions::effects().hasSelectionSession = [] {
        // Asked afresh at every call: a non-null session means a selection is open, and null means
        // there is none to keep the HUD closed.
        return CaptureCoordinator::shared().session() != nullptr;
    };
}

} // namespace pictavo::CaptureActions
