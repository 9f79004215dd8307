#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

class QWebEngineProfile;
class QWebEngineView;

namespace pictavo {

class WebRendererPage;

// One offscreen web page (Chromium through Qt WebEngine): a view that is never shown on a
// screen, with a transparent background, laid out at a zoom factor. Every page shares one
// private, off-the-record profile that fetches nothing from the network: only file:, data: and
// blob: requests pass, so an untrusted page can read a local picture by absolute path but cannot
// send anything anywhere.
//
// All calls and all completions run on the main thread. Completions are called at most once; a
// render process that ends calls the pending ones with an error and `onProcessEnded`. Destroying
// the renderer drops the pending completions without calling them.
class WebRenderer : public QObject {
public:
    // The engine's zoom range.
    static constexpr double minZoom = 0.25, maxZoom = 5.0;

    WebRenderer();
    ~WebRenderer() override;
    WebRenderer(const WebRenderer &) = delete;
    WebRenderer &operator=(const WebRenderer &) = delete;

    // The picture's size in device-independent pixels; the page lays out at size / zoom CSS px.
    // (The view is a few pixels taller: snapshots read their paint token there.)
    void resize(QSize size);
    QSize size() const;
    void setZoom(double zoom);

    // Loads a local page. `done` gets no value when the load finished, else the engine's error.
    void load(const QUrl &url, std::function<void(std::optional<QString> error)> done);

    // Runs `body` as the body of an asynchronous function in the page's own world (it may
    // `await` and `return`). `done` gets the settled value as JSON (null for undefined), or no
    // value when the script threw, its value cannot be written as JSON, or the page ended.
    void run(const QString &body, std::function<void(std::optional<nlohmann::json>)> done);

    // Grabs the whole view (ARGB32 premultiplied) once it shows every change the page made
    // before the call. Nothing is called when the page ends before.
    void snapshot(std::function<void(QImage)> done);

    // The private profile every page of the renderer uses, for a page shown on screen that must
    // keep to the same rules (no network, no disk cache).
    static QWebEngineProfile *sharedProfile();

    // The pid of the page's render process (0 when none), for diagnostics and tests.
    qint64 renderProcessPid() const;

    // Called when the page's render process ended (crashed, killed or out of memory), after the
    // pending completions were failed.
    std::function<void(const QString &why)> onProcessEnded;

    // Sets what the engine reads from the environment (the sandbox switch when running as root,
    // software compositing). Runs once, before the first page; called by the constructor, and
    // early by the program so that it precedes the application object.
    static void prepareProcess();

private:
    // How often a snapshot grabs while waiting for its paint token, and how long at most.
    static constexpr int settleStepMs = 10, settleLimitMs = 3000;
    // Device pixels below the picture where a snapshot's paint token shows.
    static constexpr int tokenStripPx = 4;

    void failPending(const QString &why);
    QImage grabView() const;
    void settleStep();

    std::unique_ptr<WebRendererPage> page_;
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

} // namespace pictavo
