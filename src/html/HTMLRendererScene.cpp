/*
 * Turns an HTML page into a JSON scene through a chain of callbacks: admit, prepare, the freeze
 * script, then the scene script. Each step starts in the callback of the one before, and every
 * path through the callbacks here ends in one call of finish.
 */
#include "html/HTMLPageScripts.h"
#include "html/HTMLRenderSize.h"
#include "html/HTMLRenderer.h"
#include "platform/Dispatch.h"

namespace pictavo {

void HTMLRenderer::extractScene(const QString &html, double width, double scale,
                                Completion<nlohmann::json> done) {
    const auto size = admit(html, width, scale, 0, done);
    if (!size)
        return;
    using Scene = nlohmann::json;
    operation<Scene>(std::move(done), [this, html, size = *size](Completion<Scene> finish) {
        prepare(html, size.width, std::nullopt, size.scale, [=, this](Result<Prepared> prepared) {
            if (const Fail *fail = std::get_if<Fail>(&prepared)) {
                finish(*fail);
                return;
            }
            // The freeze script's result is ignored, so the scene script runs whatever it gave.
            runScript(HTMLPageScripts::body(QStringLiteral("freeze")), [=, this](auto) {
                runScript(HTMLPageScripts::body(QStringLiteral("scene")),
                          [=](std::optional<nlohmann::json> scene) {
                              if (!scene || !scene->is_object()) {
                                  finish(Fail(QString::fromUtf8(Fail::noSceneData)));
                                  return;
                              }
                              // An object can still be a refusal: a string under "fallback"
                              // becomes the failure's text, while a value of another type there
                              // goes out with the scene.
                              const auto reason = scene->find("fallback");
                              if (reason != scene->end() && reason->is_string()) {
                                  finish(Fail(QString::fromStdString(reason->get<std::string>())));
                                  return;
                              }
                              finish(std::move(*scene));
                          });
            });
        });
    });
}

} // namespace pictavo
