#include "platform/webengine/PreviewPage.h"

#include "platform/webengine/EngineProfile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace pictavo::webengine {

namespace {

// How long a load waits for an earlier one the page is still making to end.
constexpr int earlierLoadWaitMs = 5000;

} // namespace

PreviewPage::PreviewPage(const QString &scriptName, const QString &script)
    : page_(new QWebEnginePage(localProfile())) {
    QWebEngineScript editable;
    editable.setName(scriptName);
    editable.setInjectionPoint(QWebEngineScript::DocumentReady);
    editable.setWorldId(QWebEngineScript::MainWorld);
    editable.setRunsOnSubFrames(false);
    editable.setSourceCode(script);
    page_->scripts().insert(editable);
}

PreviewPage::~PreviewPage() {
    detachView();
    // After the application object (and with it the profile) a page cannot be deleted safely;
    // the process is ending anyway.
    if (QCoreApplication::instance())
        delete page_.data();
}

QWidget *PreviewPage::view() {
    if (!view_ && page_) {
        view_ = new QWebEngineView;
        view_->setPage(page_);
    }
    return view_;
}

void PreviewPage::detachView() {
    if (!view_)
        return;
    // The page leaves the view before the view goes.
    view_->setPage(nullptr);
    delete view_.data();
}

void PreviewPage::setZoom(double zoom) {
    if (page_)
        page_->setZoomFactor(zoom);
}

double PreviewPage::zoom() const {
    return page_ ? page_->zoomFactor() : 1.0;
}

void PreviewPage::load(const QUrl &url, QObject *context, std::function<void(bool ok)> done) {
    if (!page_)
        return;
    auto connection = std::make_shared<QMetaObject::Connection>();
    // Only this load counts, not an earlier one the page may still be making.
    *connection = QObject::connect(
        page_, &QWebEnginePage::loadingChanged, context,
        [url, connection, done = std::move(done)](const QWebEngineLoadingInfo &info) {
            if (info.url() != url || info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                return;
            QObject::disconnect(*connection);
            done(info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
        });
    if (!page_->isLoading()) {
        page_->load(url);
        return;
    }
    // Asked for while the earlier load is still under way (a kept page's blank document), a
    // load could be lost without a word when that one finished after it: it is asked for once
    // the earlier one has ended, or after a while should that never be said.
    auto started = std::make_shared<bool>(false);
    const QPointer<QWebEnginePage> page(page_);
    const auto start = [page, url, started] {
        if (*started || !page)
            return;
        *started = true;
        page->load(url);
    };
    auto earlier = std::make_shared<QMetaObject::Connection>();
    *earlier = QObject::connect(page_, &QWebEnginePage::loadingChanged, context,
                                [earlier, start](const QWebEngineLoadingInfo &info) {
                                    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                                        return;
                                    QObject::disconnect(*earlier);
                                    start();
                                });
    QTimer::singleShot(earlierLoadWaitMs, context, start);
}

void PreviewPage::load(const QUrl &url) {
    if (page_)
        page_->load(url);
}

void PreviewPage::run(const QString &script, QObject *context,
                      std::function<void(const QVariant &)> done) {
    if (!page_)
        return;
    QPointer<QObject> alive(context);
    page_->runJavaScript(script, [alive, done = std::move(done)](const QVariant &value) {
        if (alive)
            done(value);
    });
}

void PreviewPage::run(const QString &script) {
    if (page_)
        page_->runJavaScript(script);
}

} // namespace pictavo::webengine
