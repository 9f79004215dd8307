#include "app/CaptureWiring.h"

#include "app/shell/ShellActions.h"
#include "capture/CaptureFlowHooks.h"
#include "capture/flows/CaptureCoordinator.h"
#include "capture/flows/OwnWindows.h"
#include "capture/recording/Recorder.h"
#include "document/Color.h"
#include "editor/window/AnnotationEditor.h"
#include "foundation/ImproveReporter.h"
#include "foundation/Toast.h"
#include "media/CaptureSound.h"
#include "panels/QuickAccessOverlay.h"
#include "platform/DebugLog.h"
#include "platform/Workspace.h"

#include <QWidget>

namespace pictavo::CaptureWiring {

namespace {

// The windows a timed capture hid, shown again when it is taken.
OwnWindows::HiddenWhileCapturing &hiddenForCapture() {
    static OwnWindows::HiddenWhileCapturing windows;
    return windows;
}

// The usage reporter's properties: the event's flat JSON object as Qt values.
QVariantMap usageProperties(const nlohmann::json &properties) {
    QVariantMap map;
    for (const auto &[key, value] : properties.items()) {
        const QString k = QString::fromStdString(key);
        if (value.is_boolean())
            map.insert(k, value.get<bool>());
        else if (value.is_number_integer())
            map.insert(k, qint64(value.get<std::int64_t>()));
        else if (value.is_number())
            map.insert(k, value.get<double>());
        else if (value.is_string())
            map.insert(k, QString::fromStdString(value.get<std::string>()));
    }
    return map;
}

} // namespace

void installCaptureFlowHooks() {
    CaptureFlowHooks &hooks = CaptureFlowHooks::shared();
    hooks.presentEditor = [](const CapturedImage &capture) { AnnotationEditor::present(capture); };
    hooks.showQuickAccess = [](const CapturedImage &capture) { QuickAccessOverlay::show(capture); };
    hooks.playCaptureSound = [] { CaptureSound::shared().play(); };
    hooks.recordUsage = [](const std::string &name, const nlohmann::json &properties) {
        ImproveReporter::shared().record(name, usageProperties(properties));
    };
    hooks.revealInFileManager = [](const std::filesystem::path &file) {
        Workspace::revealOrOpenFolder(file);
        return true;
    };
    // A timed capture hides the application's windows so that they are not in the picture; the
    // countdown's toasts stay.
    hooks.hideApplication = [] { hiddenForCapture().hide(Toast::panels()); };
    hooks.unhideApplication = [] { hiddenForCapture().restore(); };
    // Screen recording: the recorder's state gates the selecting flows and drives the status
    // menu; its finished movies go to the coordinator. Movies (a recording opened after capture,
    // a file from the command line or the open panel) open in the video editor.
    hooks.presentVideo = [](const std::filesystem::path &movie) {
        AnnotationEditor::presentVideo(movie);
    };
    hooks.presentBlankVideo = [](QSize size, double seconds) {
        AnnotationEditor::presentBlankVideo(QSizeF(size), seconds, Color::rgba(0, 0, 0, 0), false);
    };
    hooks.isRecording = [] { return Recorder::shared().isRecording(); };
    Recorder::Hooks recorderHooks = Recorder::Hooks::live();
    recorderHooks.deliver = [](const std::filesystem::path &movie, bool gif) {
        CaptureCoordinator::shared().recordingFinished(movie, gif);
    };
    Recorder::shared().setHooks(std::move(recorderHooks));
    Recorder::shared().onStateChange = [] {
        if (const auto &changed = ShellActions::shared().recordingStateChanged)
            changed();
    };
    ShellActions::shared().toggleRecording = [](bool gif) {
        CaptureCoordinator::shared().toggleRecording(gif);
    };
    ShellActions::shared().isRecording = [] { return Recorder::shared().isRecording(); };
}

} // namespace pictavo::CaptureWiring
