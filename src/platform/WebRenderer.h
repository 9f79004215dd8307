#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace pictavo {

class WebEnginePage;

// One offscreen web page (Chromium through Qt WebEngine): a view that is never shown on a
// screen, with a transparent background, laid out at a zoom factor. Every page shares one
// private, off-the-record profile that fetches nothing from the network: only file:, data: and
// blob: requests pass, so an untrusted page can read a local picture by absolute path but cannot
// send anything anywhere.
//
// All calls and all completions run on the main thread. Completions are called at most once; a
// render process that ends calls the pending ones with an error and `onProcessEnded`. Destroying
// the renderer drops the pending completions without calling them.
//
// The engine is in a module opened with the first renderer (WebEngineModule). When it cannot be
// opened, every load fails with `webEngineMissing` and scripts and snapshots get no value.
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

    // The pid of the page's render process (0 when none), for diagnostics and tests.
    qint64 renderProcessPid() const;

    // Called when the page's render process ended (crashed, killed or out of memory), after the
    // pending completions were failed.
    std::function<void(const QString &why)> onProcessEnded;

private:
    std::unique_ptr<WebEnginePage> engine_;
};

} // namespace pictavo
