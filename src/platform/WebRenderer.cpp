#include "platform/WebRenderer.h"

#include "platform/DebugLog.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <cstdlib>
#include <map>
#include <unistd.h>

namespace pictavo {

namespace {

// Lets through only what a page needs to show local content: its own file, local pictures by
// absolute path, and inline data. Everything else (http, https, ws, ftp, ...) is refused before
// a connection is made.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override {
        const QString scheme = info.requestUrl().scheme();
        if (scheme == QLatin1String("file") || scheme == QLatin1String("data") ||
            scheme == QLatin1String("blob"))
            return;
        info.block(true);
        DebugLog::log("web: blocked a request for a " + scheme.toStdString() + " address");
    }
};

// The profile every offscreen page shares: in memory only, no cache, no cookies kept, no
// network. Made on first use and owned by the application object.
QWebEngineProfile *localProfile() {
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::NoCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->setSpellCheckEnabled(false);
        auto *interceptor = new LocalOnlyInterceptor;
        interceptor->setParent(profile);
        profile->setUrlRequestInterceptor(interceptor);
        QWebEngineSettings *s = profile->settings();
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
        s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
        s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    }
    return profile;
}

// The settled value of a script comes back as a console line that starts with a token only this
// renderer knows, so that the page's own console lines are never taken for a result.
QString makeTokenPrefix() {
    return QStringLiteral("pv-result-%1-")
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// Until the engine is up this process may still set what Chromium reads from its environment
// and the context-sharing attribute Qt WebEngine needs before the application object exists.
[[maybe_unused]] const bool preparedEarly = (WebRenderer::prepareProcess(), true);

} // namespace

// The page: hands console lines that carry a result to the renderer.
class WebRendererPage : public QWebEnginePage {
public:
    explicit WebRendererPage(QObject *parent) : QWebEnginePage(localProfile(), parent) {}

    QString prefix = makeTokenPrefix();
    std::map<quint64, std::function<void(std::optional<nlohmann::json>)>> pending;
    quint64 nextToken = 1;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                  const QString &) override {
        if (!message.startsWith(prefix))
            return;
        const qsizetype colon = message.indexOf(QLatin1Char(':'), prefix.size());
        if (colon < 0)
            return;
        bool ok = false;
        const quint64 token = message.mid(prefix.size(), colon - prefix.size()).toULongLong(&ok);
        const auto it = ok ? pending.find(token) : pending.end();
        if (it == pending.end())
            return;
        auto done = std::move(it->second);
        pending.erase(it);
        std::optional<nlohmann::json> value;
        const QByteArray text = message.mid(colon + 1).toUtf8();
        const nlohmann::json reply = nlohmann::json::parse(text.begin(), text.end(), nullptr,
                                                           /*allow_exceptions=*/false);
        if (reply.is_object() && reply.contains("v"))
            value = reply["v"];
        // Never inside the engine's own call: the completion may well delete this page.
        QMetaObject::invokeMethod(
            this, [done = std::move(done), value = std::move(value)]() mutable { done(value); },
            Qt::QueuedConnection);
    }
};

void WebRenderer::prepareProcess() {
    static bool done = false;
    if (done)
        return;
    done = true;
    // Qt WebEngine shares OpenGL contexts with the widgets; the attribute must precede the
    // application object (it is ignored, with a warning, when set later).
    if (!QCoreApplication::instance())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Chromium refuses to start its sandbox as root; the pages are loaded with no network and
    // the scripts are our own, the sandbox's absence is the engine's usual answer here.
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    // Pages are drawn in software: the offscreen view is read back anyway, and on a display
    // without GPU (Xvfb, the offscreen platform) the GPU process only fails and retries.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu"))
        flags += " --disable-gpu";
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed().constData(), 1);
}

QWebEngineProfile *WebRenderer::sharedProfile() {
    prepareProcess();
    return localProfile();
}

WebRenderer::WebRenderer() {
    prepareProcess();
    page_ = std::make_unique<WebRendererPage>(nullptr);
    page_->setBackgroundColor(Qt::transparent);
    view_ = std::make_unique<QWebEngineView>();
    view_->setAttribute(Qt::WA_DontShowOnScreen);
    view_->setAttribute(Qt::WA_TranslucentBackground);
    view_->setPage(page_.get());
    view_->move(-20000, -20000);
    resize(QSize(200, 200));
    view_->show();

    settleTimer_.setInterval(settleStepMs);
    connect(&settleTimer_, &QTimer::timeout, this, [this] { settleStep(); });

    connect(page_.get(), &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo &info) {
                if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus || !loadDone_)
                    return;
                auto done = std::move(loadDone_);
                loadDone_ = nullptr;
                std::optional<QString> error;
                if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus)
                    error = info.errorString().isEmpty()
                                ? QStringLiteral("the page did not load (%1)").arg(info.errorCode())
                                : info.errorString();
                QMetaObject::invokeMethod(
                    this, [done = std::move(done), error] { done(error); }, Qt::QueuedConnection);
            });
    connect(page_.get(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                processEnded_ = true;
                const QString why = QStringLiteral("render process ended (status %1, code %2)")
                                        .arg(int(status))
                                        .arg(code);
                DebugLog::log("web: " + why.toStdString());
                QMetaObject::invokeMethod(
                    this, [this, why] { failPending(why); }, Qt::QueuedConnection);
            });
}

WebRenderer::~WebRenderer() {
    // Pending completions belong to whoever made this renderer: drop them uncalled.
    loadDone_ = nullptr;
    page_->pending.clear();
    settleTimer_.stop();
    settleDone_ = nullptr;
    // The view first: it must not outlive the page it shows, nor the page its profile.
    view_.reset();
    page_.reset();
}

void WebRenderer::failPending(const QString &why) {
    loadDone_ = nullptr;
    page_->pending.clear();
    settleTimer_.stop();
    settleDone_ = nullptr;
    if (onProcessEnded)
        onProcessEnded(why);
}

void WebRenderer::resize(QSize size) {
    view_->resize(size + QSize(0, tokenStripPx));
}

QSize WebRenderer::size() const {
    return view_->size() - QSize(0, tokenStripPx);
}

void WebRenderer::setZoom(double zoom) {
    page_->setZoomFactor(std::clamp(zoom, minZoom, maxZoom));
}

void WebRenderer::load(const QUrl &url, std::function<void(std::optional<QString>)> done) {
    // A navigation starts a render process afresh, also after one ended.
    processEnded_ = false;
    loadDone_ = std::move(done);
    page_->load(url);
}

void WebRenderer::run(const QString &body,
                      std::function<void(std::optional<nlohmann::json>)> done) {
    if (processEnded_)
        return;
    const quint64 token = page_->nextToken++;
    page_->pending.emplace(token, std::move(done));
    const QString tag = page_->prefix + QString::number(token) + QLatin1Char(':');
    // The value is written out in the page; `undefined` reads as null, a value JSON cannot write
    // (a cycle, a BigInt) and a thrown error as no value.
    const QString script =
        QStringLiteral("(async () => {\n%1\n})().then(v => { let s; try { s = JSON.stringify({v: "
                       "v === undefined ? null : v}); } catch (e) { s = '{}'; } console.log(%2 + "
                       "s); }, () => console.log(%2 + '{}'));")
            .arg(body, QStringLiteral("'%1'").arg(tag));
    page_->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

void WebRenderer::snapshot(std::function<void(QImage)> done) {
    // A frame the page painted reaches the view some time after the page's own frame callbacks,
    // and under load a grab can show an older frame for a long while. So the page paints a
    // token colour, new for every snapshot, into the strip below the picture, and the view is
    // grabbed until the strip shows it: every change the page made before is then shown too.
    const quint32 token = ++snapshots_;
    settleToken_ = qRgb(int(token & 0xff), int((token >> 8) & 0xff), 0x5a);
    const QString script =
        QStringLiteral(
            "let s = document.getElementById('__pvtoken');"
            "if (!s) { s = document.createElement('pv-token'); s.id = '__pvtoken';"
            "document.documentElement.appendChild(s); }"
            "s.setAttribute('style', 'all:initial !important; display:block !important;"
            "position:fixed !important; left:0 !important; bottom:0 !important;"
            "width:' + (%1 / devicePixelRatio) + 'px !important; height:' + (%1 / "
            "devicePixelRatio) + 'px !important; z-index:2147483647 !important;"
            "visibility:visible !important; opacity:1 !important; background:%2 !important');"
            "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"
            "return true;")
            .arg(tokenStripPx)
            .arg(QColor(settleToken_).name());
    run(script, [this, done = std::move(done)](std::optional<nlohmann::json>) mutable {
        settleDone_ = std::move(done);
        settleClock_.start();
        settleTimer_.start();
        settleStep();
    });
}

QImage WebRenderer::grabView() const {
    return view_->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void WebRenderer::settleStep() {
    if (!settleDone_)
        return;
    const QImage now = grabView();
    const QPoint probe(0, now.height() - tokenStripPx / 2);
    const bool shown = now.rect().contains(probe) && now.pixel(probe) == settleToken_;
    if (!shown && settleClock_.elapsed() <= settleLimitMs)
        return;
    if (!shown)
        DebugLog::log("web: the snapshot's paint token never showed; grabbed as it is");
    settleTimer_.stop();
    auto finish = std::move(settleDone_);
    settleDone_ = nullptr;
    // The picture without the token strip.
    QImage picture = now.copy(0, 0, now.width(), std::max(0, now.height() - tokenStripPx));
    QMetaObject::invokeMethod(
        this, [finish = std::move(finish), picture = std::move(picture)] { finish(picture); },
        Qt::QueuedConnection);
}

qint64 WebRenderer::renderProcessPid() const {
    return page_->renderProcessPid();
}

} // namespace pictavo
