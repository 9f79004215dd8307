// The module's entry: the program opens libpictavo_webengine.so and calls this, once.
#include "platform/webengine/EngineProfile.h"
#include "platform/webengine/OffscreenPage.h"
#include "platform/webengine/PreviewPage.h"

namespace pictavo::webengine {

namespace {

class Module : public WebEngineModule {
public:
    std::unique_ptr<WebEnginePage> newPage() override { return std::make_unique<OffscreenPage>(); }
    std::unique_ptr<WebEnginePreview> newPreview(const QString &scriptName,
                                                 const QString &script) override {
        return std::make_unique<PreviewPage>(scriptName, script);
    }
};

} // namespace

} // namespace pictavo::webengine

extern "C" __attribute__((visibility("default"))) pictavo::WebEngineModule *
pictavo_web_engine_module(const pictavo::WebEngineHost &host) {
    // The object is static, so the pointer handed out is borrowed: the caller must not delete it,
    // and a repeated call returns the same one.
    static pictavo::webengine::Module module;
    // The log is set first, because prepareProcess can already write a line when no OpenGL context
    // could be made.
    pictavo::webengine::setLog(host.log);
    pictavo::webengine::prepareProcess();
    return &module;
}
