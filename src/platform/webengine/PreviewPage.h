#pragma once

#include "platform/WebEngineModule.h"

#include <QPointer>

class QWebEnginePage;
class QWebEngineView;

namespace pictavo::webengine {

// A page meant for the screen: the view is made when first asked for, and the page outlives it
// (so that it can be kept, its render process running, for the next view).
class PreviewPage : public WebEnginePreview {
public:
    PreviewPage(const QString &scriptName, const QString &script);
    ~PreviewPage() override;

    QWidget *view() override;
    void detachView() override;
    void setZoom(double zoom) override;
    double zoom() const override;
    void load(const QUrl &url, QObject *context, std::function<void(bool ok)> done) override;
    void load(const QUrl &url) override;
    void run(const QString &script, QObject *context,
             std::function<void(const QVariant &)> done) override;
    void run(const QString &script) override;

private:
    QPointer<QWebEnginePage> page_;
    QPointer<QWebEngineView> view_;
};

} // namespace pictavo::webengine
