#include "platform/webengine/OffscreenPage.h"

#include "platform/webengine/EngineProfile.h"

#include <QColor>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <map>

namespace pictavo::webengine {

namespace {

// The settled value of a script comes back as a console line that starts with a token only this
// renderer knows, so that the page's own console lines are never taken for a result.
QString makeTokenPrefix() {
    return QStringLiteral("pv-result-%1-")
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

} // namespace

// The page: hands console lines that carry a result to the renderer.
class OffscreenWebPage : public QWebEnginePage {
public:
    explicit OffscreenWebPage(QObject *parent) : QWebEnginePage(localProfile(), parent) {}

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

OffscreenPage::OffscreenPage() {
    page_ = std::make_unique<OffscreenWebPage>(nullptr);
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
                note("web: " + why.toStdString());
                QMetaObject::invokeMethod(
                    this, [this, why] { failPending(why); }, Qt::QueuedConnection);
            });
}

OffscreenPage::~OffscreenPage() {
    // Pending completions belong to whoever made this renderer: drop them uncalled.
    loadDone_ = nullptr;
    page_->pending.clear();
    settleTimer_.stop();
    settleDone_ = nullptr;
    // The view first: it must not outlive the page it shows, nor the page its profile.
    view_.reset();
    page_.reset();
}

void OffscreenPage::failPending(const QString &why) {
    loadDone_ = nullptr;
    page_->pending.clear();
    settleTimer_.stop();
    settleDone_ = nullptr;
    if (onProcessEnded)
        onProcessEnded(why);
}

void OffscreenPage::resize(QSize size) {
    view_->resize(size + QSize(0, tokenStripPx));
}

QSize OffscreenPage::size() const {
    return view_->size() - QSize(0, tokenStripPx);
}

void OffscreenPage::setZoom(double zoom) {
    page_->setZoomFactor(zoom);
}

void OffscreenPage::load(const QUrl &url, std::function<void(std::optional<QString>)> done) {
    // A navigation starts a render process afresh, also after one ended.
    processEnded_ = false;
    loadDone_ = std::move(done);
    page_->load(url);
}

void OffscreenPage::run(const QString &body,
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

void OffscreenPage::snapshot(std::function<void(QImage)> done) {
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

QImage OffscreenPage::grabView() const {
    return view_->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void OffscreenPage::settleStep() {
    if (!settleDone_)
        return;
    const QImage now = grabView();
    const QPoint probe(0, now.height() - tokenStripPx / 2);
    const bool shown = now.rect().contains(probe) && now.pixel(probe) == settleToken_;
    if (!shown && settleClock_.elapsed() <= settleLimitMs)
        return;
    if (!shown)
        note("web: the snapshot's paint token never showed; grabbed as it is");
    settleTimer_.stop();
    auto finish = std::move(settleDone_);
    settleDone_ = nullptr;
    // The picture without the token strip.
    QImage picture = now.copy(0, 0, now.width(), std::max(0, now.height() - tokenStripPx));
    QMetaObject::invokeMethod(
        this, [finish = std::move(finish), picture = std::move(picture)] { finish(picture); },
        Qt::QueuedConnection);
}

qint64 OffscreenPage::renderProcessPid() const {
    return page_->renderProcessPid();
}

} // namespace pictavo::webengine
