#include "app/AppServices.h"

#include "foundation/CrashReporter.h"
#include "foundation/ImproveReporter.h"
#include "foundation/Settings.h"
#include "foundation/TesterMode.h"
#include "platform/CrashCatcher.h"

namespace pictavo::AppServices {

void start(Settings &settings) {
    CrashCatcher::install();
    CrashReporter::sendPendingInBackground();

    ImproveReporter &usage = ImproveReporter::shared();
    usage.start();
    usage.record("app.env", {
                                {"fileFormat", QString::fromStdString(settings.fileFormat())},
                                {"autoUpload", settings.bool_("autoUploadToCloud", false)},
                                {"gifFPS", qint64(settings.int_("gifFPS", 15))},
                                {"gifMaxWidth", qint64(settings.int_("gifMaxWidth", 800))},
                                {"videoFPS", qint64(settings.int_("videoFPS", 30))},
                                {"copyAfterCapture", settings.bool_("copyAfterCapture", true)},
                                {"openEditor", settings.bool_("openEditorAfterCapture", false)},
                            });

    TesterMode::shared().start();
}

} // namespace pictavo::AppServices
