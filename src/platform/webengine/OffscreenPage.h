#pragma once

#include "platform/WebEngineModule.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWebEngineView;

namespace pictavo::webengine {

class OffscreenWebPage;

// One offscreen web page: a view that is never shown on a screen, with a transparent
// background, laid out at a zoom factor, on the module's private profile. All calls and all
// completions run on the main thread; completions are called at most once, and destroying the
// page drops the pending ones without calling them.
class OffscreenPage : public QObject, public WebEnginePage {
public:
    OffscreenPage();
    ~OffscreenPage() override;

    void resize(QSize size) override;
    QSize size() const override;
    void setZoom(double zoom) override;
    void load(const QUrl &url, std::function<void(std::optional<QString>)> done) override;
    void run(const QString &body, std::function<void(std::optional<nlohmann::json>)> done) override;
    void snapshot(std::function<void(QImage)> done) override;
    qint64 renderProcessPid() const override;
    void setProcessEnded(std::function<void(const QString &why)> ended) override {
        onProcessEnded = std::move(ended);
    }

private:
    // How often a snapshot grabs while waiting for its paint token, and how long at most.
    static constexpr int settleStepMs = 10, settleLimitMs = 3000;
    // Device pixels below the picture where a snapshot's paint token shows.
    static constexpr int tokenStripPx = 4;

    void failPending(const QString &why);
    QImage grabView() const;
    void settleStep();

    std::function<void(const QString &why)> onProcessEnded;
    std::unique_ptr<OffscreenWebPage> page_;
    std::unique_ptr<QWebEngineView> view_;
    std::function<void(std::optional<QString>)> loadDone_;
    bool processEnded_ = false;
    // The snapshot waiting for the view to settle.
    std::function<void(QImage)> settleDone_;
    QRgb settleToken_ = 0;
    quint32 snapshots_ = 0;
    QElapsedTimer settleClock_;
    QTimer settleTimer_;
};

} // namespace pictavo::webengine
