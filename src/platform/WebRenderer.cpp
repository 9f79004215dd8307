/*
 * Forwards each call to an engine page obtained once, in the constructor, and stands in for that
 * page when the engine module cannot be opened. In that case setters do nothing, queries return
 * empty values, and loads, scripts and snapshots complete from the event loop rather than inside
 * the call.
 */
#include "platform/WebRenderer.h"

#include "platform/WebEngineModule.h"

#include <QMetaObject>
#include <algorithm>

namespace pictavo {

WebRenderer::WebRenderer() {
    if (WebEngineModule *module = WebEngineModule::get()) {
        engine_ = module->newPage();
        // Reads `onProcessEnded` when the page ends, so the handler may be set or replaced after
        // construction.
        engine_->setProcessEnded([this](const QString &why) {
            if (onProcessEnded)
                onProcessEnded(why);
        });
    }
}

// Defined here because deleting the page through the unique_ptr needs the complete WebEnginePage
// type.
WebRenderer::~WebRenderer() = default;

void WebRenderer::resize(QSize size) {
    if (engine_)
        engine_->resize(size);
}

QSize WebRenderer::size() const {
    return engine_ ? engine_->size() : QSize();
}

void WebRenderer::setZoom(double zoom) {
    // A zoom of 0.1 becomes 0.25, and 10 becomes 5.
    if (engine_)
        engine_->setZoom(std::clamp(zoom, minZoom, maxZoom));
}

void WebRenderer::load(const QUrl &url, std::function<void(std::optional<QString>)> done) {
    if (engine_) {
        engine_->load(url, std::move(done));
        return;
    }
    // Queued on this object, so destroying the renderer first discards the completion.
    QMetaObject::invokeMethod(
        this, [done = std::move(done)] { done(QString::fromUtf8(webEngineMissing)); },
        Qt::QueuedConnection);
}

void WebRenderer::run(const QString &body,
                      std::function<void(std::optional<nlohmann::json>)> done) {
    if (engine_) {
        engine_->run(body, std::move(done));
        return;
    }
    QMetaObject::invokeMethod(
        this, [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
}

void WebRenderer::snapshot(std::function<void(QImage)> done) {
    if (engine_) {
        engine_->snapshot(std::move(done));
        return;
    }
    QMetaObject::invokeMethod(
        this, [done = std::move(done)] { done(QImage()); }, Qt::QueuedConnection);
}

qint64 WebRenderer::renderProcessPid() const {
    return engine_ ? engine_->renderProcessPid() : 0;
}

} // namespace pictavo
