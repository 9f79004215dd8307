/*
 * Starts crash reporting, usage reporting and tester mode, each through its own function. The
 * usage part also connects the device renderer's hook to the shared reporter and records the first
 * event from the current settings.
 */
#include "app/AppServices.h"

#include "canvas/card/device3d/DeviceScene.h"
#include "foundation/CrashReporter.h"
#include "foundation/ImproveReporter.h"
#include "foundation/Settings.h"
#include "foundation/TesterMode.h"
#include "platform/CrashCatcher.h"

namespace pictavo::AppServices {

void startCrashReporter() {
    // Installed first, so that the handlers are already in place while older reports are being
    // sent.
    CrashCatcher::install();
    CrashReporter::sendPendingInBackground();
}

void startUsageReporter(Settings &settings) {
    ImproveReporter &usage = ImproveReporter::shared();
    usage.start();
    // The device mock-up renderer lives below the reporter's users; it reports through its hook.
    device3d::DeviceScene::usageHook = [](const std::string &name, const QVariantMap &properties) {
        ImproveReporter::shared().record(name, properties);
    };
    // The second argument of each lookup is the value reported when the setting is not stored:
    // gifFPS then goes out as 15.
    usage.record("app.env", {
                                {"fileFormat", QString::fromStdString(settings.fileFormat())},
                                {"autoUpload", settings.bool_("autoUploadToCloud", false)},
                                {"gifFPS", qint64(settings.int_("gifFPS", 15))},
                                {"gifMaxWidth", qint64(settings.int_("gifMaxWidth", 800))},
                                {"videoFPS", qint64(settings.int_("videoFPS", 30))},
                                {"copyAfterCapture", settings.bool_("copyAfterCapture", true)},
                                {"openEditor", settings.bool_("openEditorAfterCapture", false)},
                            });
}

void startTesterMode() {
    TesterMode::shared().start();
}

} // namespace pictavo::AppServices
