// What the HTML benches add to the shared bench main: a widget application on the offscreen
// platform unless one is named, and the renderer's pages released before the application goes.
#include "html/HTMLRenderer.h"
#include "shared/BenchMain.h"

const pictavo::bench::BenchMain::Install benchMain({
    .beforeApplication =
        [] {
            if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
        },
    .afterRun = [] { pictavo::HTMLRenderer::shared().shutdown(); },
});
