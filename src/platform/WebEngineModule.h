#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

class QObject;
class QWidget;

namespace pictavo {

// Chromium (Qt WebEngine) lives in a module of its own, libpictavo_webengine.so, opened on the
// first page rather than linked: loading the engine, and the OpenGL context its start-up
// routine makes for sharing before the application object, cost every start of the program
// hundreds of milliseconds, for pages most sessions never show. These interfaces are what the
// rest of the program sees of it; nothing outside the module includes a WebEngine header.

// One offscreen page (what WebRenderer forwards to; see there for the calls' meaning).
class WebEnginePage {
public:
    virtual ~WebEnginePage() = default;
    virtual void resize(QSize size) = 0;
    virtual QSize size() const = 0;
    virtual void setZoom(double zoom) = 0;
    virtual void load(const QUrl &url, std::function<void(std::optional<QString>)> done) = 0;
    virtual void run(const QString &body,
                     std::function<void(std::optional<nlohmann::json>)> done) = 0;
    virtual void snapshot(std::function<void(QImage)> done) = 0;
    virtual qint64 renderProcessPid() const = 0;
    // Called when the page's render process ended, after the pending completions were failed.
    virtual void setProcessEnded(std::function<void(const QString &why)> ended) = 0;
};

// A page shown on screen in a view (the HTML edit sheet's preview), on the same private profile
// as the offscreen pages, with a script of the caller's run in every document it loads.
class WebEnginePreview {
public:
    virtual ~WebEnginePreview() = default;
    // The view showing the page, made on the first call; the caller places it in a layout and
    // gives it back with `detachView` before the view goes.
    virtual QWidget *view() = 0;
    // Takes the page out of its view, which is then deleted (the page stays).
    virtual void detachView() = 0;
    virtual void setZoom(double zoom) = 0;
    virtual double zoom() const = 0;
    // Loads `url`. `done` (at most once, while `context` lives) gets whether that page loaded;
    // an earlier load still under way does not count.
    virtual void load(const QUrl &url, QObject *context, std::function<void(bool ok)> done) = 0;
    // Loads without waiting for the result.
    virtual void load(const QUrl &url) = 0;
    // Runs `script` in the page's main world; `done` gets its value (while `context` lives).
    virtual void run(const QString &script, QObject *context,
                     std::function<void(const QVariant &)> done) = 0;
    virtual void run(const QString &script) = 0;
};

class WebEngineModule {
public:
    virtual ~WebEngineModule() = default;
    virtual std::unique_ptr<WebEnginePage> newPage() = 0;
    // `scriptName`/`script`: run in every document when it is ready, in the page's main world.
    virtual std::unique_ptr<WebEnginePreview> newPreview(const QString &scriptName,
                                                         const QString &script) = 0;

    // The module, opened on the first call (needs the application object); null when it cannot
    // be opened, with a localised reason in `error` (which the diagnostic log also gets).
    static WebEngineModule *get(QString *error = nullptr);
    // The folders searched, in order: the program's own install tree (../lib/pictavo beside
    // its bin folder), then the build tree the program was built in.
    static QStringList searchPaths();
};

// What the module needs of the program: it links none of the program's libraries (their
// singletons would be second copies), so the program hands it these.
struct WebEngineHost {
    std::function<void(const std::string &line)> log;
};

// What a page's load, or the HTML edit sheet, says when the module cannot be opened (a source
// text the translation tables know; the reason goes to the diagnostic log).
inline constexpr const char *webEngineMissing = "HTML の描画エンジンを開けません";

// The module's one exported function, looked up by this name.
using WebEngineModuleEntry = WebEngineModule *(*)(const WebEngineHost &host);
inline constexpr const char *webEngineModuleEntryName = "pictavo_web_engine_module";
inline constexpr const char *webEngineModuleFileName = "libpictavo_webengine.so";

} // namespace pictavo
