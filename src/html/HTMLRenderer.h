#pragma once

#include "canvas/automation/HTMLTextSpec.h"
#include "html/HTMLRenderFail.h"
#include "html/HTMLRenderPart.h"
#include "html/HTMLRenderSize.h"
#include "html/RenderGate.h"

#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace pictavo {

class WebRenderer;

// The one offscreen HTML engine of the application. It lays an HTML fragment (or a whole
// document) out in a hidden web page at a CSS width and zoom, waits for the page and its fonts,
// and gives a transparent PNG of it (`render`), its separately placeable pieces (`renderParts`)
// or its scene of plates and text blocks with the sampled CSS animation (`extractScene`).
//
// Every operation runs on the main thread and completes later, exactly once, on the main thread.
// One page exists at a time: operations hold the gate from before their page is loaded until
// after it is torn down, and wait for it first come, first served. A page is a new view each
// time, so nothing of one page survives into the next. Pages fetch nothing from the network.
class HTMLRenderer {
public:
    using Fail = HTMLRenderFail;
    using Part = HTMLRenderPart;
    using TextSpec = HTMLTextSpec;
    template <class T> using Result = std::variant<T, Fail>;
    template <class T> using Completion = std::function<void(Result<T>)>;

    // A render to PNG: the file (the caller's), the width asked for and the measured height, in
    // CSS pixels.
    struct Rendered {
        QUrl url;
        double width = 0;
        double height = 0;
    };
    // A prepared page and its CSS height.
    struct Prepared {
        WebRenderer *view = nullptr;
        double height = 0;
    };

    // How long a page may take to load, and each script or snapshot to settle, before the
    // operation fails with the time-out text.
    static constexpr int defaultTimeoutMs = 15000;
    // The margin around the fragment while its pieces are cut out, in CSS pixels.
    static constexpr double partsMargin = 32;
    static constexpr int maxParts = 16;

    static HTMLRenderer &shared();
    HTMLRenderer();
    ~HTMLRenderer();
    HTMLRenderer(const HTMLRenderer &) = delete;
    HTMLRenderer &operator=(const HTMLRenderer &) = delete;

    void render(const QString &html, double width, double scale, Completion<Rendered> done);
    // The same at a fixed CSS height (none: the measured content height).
    void render(const QString &html, double width, std::optional<double> height, double scale,
                Completion<Rendered> done);
    // At most 16 pieces in back-to-front order; the caller owns their PNG files.
    void renderParts(const QString &html, double width, double scale,
                     Completion<std::vector<Part>> done);
    // The scene dictionary, or a Fail carrying the reason the page cannot convert.
    void extractScene(const QString &html, double width, double scale,
                      Completion<nlohmann::json> done);

    // An animated fragment recorded into a ProRes 4444 movie with alpha: the movie (the
    // caller's, in the clip folder), the padded page size and the padding on each side, in CSS
    // pixels. Frame i shows the animations seeked to i / fps; the padding takes in whatever the
    // animation reaches outside the page. A failure leaves no movie behind.
    struct Animation {
        QUrl url;
        double cssW = 0;
        double cssH = 0;
        int padX = 0;
        int padY = 0;
        // Whether any of the page's animations repeats without end (the clip loops).
        bool endless = false;
    };
    void renderAnimation(const QString &html, double width, std::optional<double> height,
                         double duration, double fps, double scale, Completion<Animation> done);
    // The folder of the rendered movies (made when missing): <data>/Pictavo/HTMLClips.
    static std::filesystem::path animClipDirectory();
    // The page's animations seeked to `timeMS` and grabbed.
    void frameAt(double timeMS, Completion<QImage> done);

    // Building blocks of the operations above, only ever used while holding the gate.
    void prepare(const QString &html, double width, std::optional<double> height, double scale,
                 Completion<Prepared> done);
    void snapshot(Completion<QImage> done);
    // Runs a page script; `done` gets its value, or nothing when it failed. A script that does
    // not settle in time fails the operation.
    void runScript(const QString &body, std::function<void(std::optional<nlohmann::json>)> done);
    // Continues after `ms` milliseconds while the page is still the current one.
    void pause(int ms, std::function<void()> then);
    void teardown();

    // Releases the page and the spare view, and removes the page files still waiting. Pages
    // must go before the application object: the renderer does so when the application quits,
    // tests when they end.
    void shutdown();

    RenderGate &gate() { return gate_; }
    WebRenderer *view() const { return webView_.get(); }
    void setTimeout(int ms) { timeoutMs_ = ms; }
    // Told "prepare" and "teardown" as pages come and go (diagnostics and tests).
    std::function<void(std::string_view)> onTrace;

private:
    // Runs `body` holding the gate; the `finish` it is given completes the operation once: it
    // tears the page down, passes the gate on, then calls `done`. A time-out or an ended render
    // process finishes the current operation with its Fail.
    template <class T>
    void operation(Completion<T> done, std::function<void(Completion<T> finish)> body);
    // The size to render at, or nothing after posting the Fail for a bad size or an HTML text
    // that is too long to `done`.
    template <class T>
    static std::optional<HTMLRenderSize> admit(const QString &html, double width, double scale,
                                               double extraWidth, Completion<T> &done);
    // Grabs frame `index` of an animation render and writes it to its movie, then the next; the
    // last one finishes the movie.
    void recordFrame(std::shared_ptr<void> job, int index, Completion<Animation> finish);
    // Fails the operation in progress, if any.
    void abortCurrent(const Fail &fail);
    // A step of the current page that the engine completes: its completion is called only while
    // the page is current and the step has not timed out.
    std::function<bool()> guardStep();
    void removeLater(const QString &path);
    // Calls `done` with `fail` on a later turn of the main loop.
    static void failLater(const Fail &fail, std::function<void(const Fail &)> done);

    // Settling pauses before a snapshot: after the fonts, after a resize, after a piece is shown
    // alone.
    static constexpr int fontSettleMs = 80, resizeSettleMs = 60, isolateSettleMs = 40;

    // One record of the parts script that can make a piece.
    struct PartRecord {
        QString html;
        double x = 0, y = 0, w = 0, h = 0;
        nlohmann::json text;
    };
    // The records of the parts script that can make a piece (HTML and a box more than a pixel
    // wide and high), each with its index in the script's list.
    static std::vector<std::pair<int, PartRecord>> partRecords(const nlohmann::json &list);
    // Makes the pieces of `records` from `next` on, one snapshot per picture piece; the file of
    // each picture goes into `cut`.
    void cutParts(std::vector<std::pair<int, PartRecord>> records, std::size_t next, double width,
                  std::vector<Part> parts, std::shared_ptr<std::vector<QString>> cut,
                  Completion<std::vector<Part>> finish);

    // The PNG of an image, empty when it cannot be encoded.
    static QByteArray encodePng(const QImage &image);
    // Writes a new temporary file atomically (HTMLTempFiles): its address, or the reason.
    static Result<QUrl> writeTemp(const QString &prefix, const QString &suffix,
                                  const QByteArray &bytes);

    std::unique_ptr<WebRenderer> webView_;
    // The view of the next page, made while the current one is in use: a new view's render
    // process takes a few hundred milliseconds to start.
    std::unique_ptr<WebRenderer> spare_;
    // Counts pages and steps: a completion or time-out of an earlier one finds it changed.
    quint64 loadGeneration_ = 0;
    quint64 pageGeneration_ = 0;
    std::function<void(const Fail &)> abort_;
    RenderGate gate_;
    // Page files waiting for their removal.
    QSet<QString> pageFiles_;
    int timeoutMs_ = defaultTimeoutMs;
    QObject timers_; // owns the pending time-outs and pauses
};

template <class T>
std::optional<HTMLRenderSize> HTMLRenderer::admit(const QString &html, double width, double scale,
                                                  double extraWidth, Completion<T> &done) {
    const auto size = HTMLRenderSize::check(width, scale, extraWidth);
    if (size && html.size() <= HTMLRenderSize::maxHTMLLength)
        return size;
    failLater(Fail(QString::fromUtf8(size ? Fail::tooLarge : Fail::badSize)),
              [done = std::move(done)](const Fail &fail) { done(fail); });
    return std::nullopt;
}

template <class T>
void HTMLRenderer::operation(Completion<T> done, std::function<void(Completion<T>)> body) {
    gate_.wait([this, done = std::move(done), body = std::move(body)]() mutable {
        auto finished = std::make_shared<bool>(false);
        Completion<T> finish = [this, finished, done = std::move(done)](Result<T> result) {
            if (*finished)
                return;
            *finished = true;
            abort_ = nullptr;
            teardown();
            gate_.signal();
            done(std::move(result));
        };
        abort_ = [finish](const Fail &fail) { finish(Result<T>(std::in_place_index<1>, fail)); };
        body(std::move(finish));
    });
}

} // namespace pictavo
