/*
 * Lays HTML out in an offscreen web view and turns it into a PNG file, and holds the guards and
 * clean-up that other operations build on. A render checks its size, waits for the gate, then goes
 * through prepare and snapshot before the image is encoded. Two counters decide what may still
 * run: a guarded step completes while both hold its starting values, a pause while the page
 * counter does. Guarded steps must therefore run one after another, as starting one makes the one
 * before stale.
 */
#include "html/HTMLRenderer.h"

#include "html/HTMLPageDocument.h"
#include "html/HTMLPageScripts.h"
#include "html/HTMLRenderSize.h"
#include "html/HTMLTempFiles.h"
#include "platform/DebugLog.h"
#include "platform/Dispatch.h"
#include "platform/WebRenderer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTimer>
#include <cmath>

namespace pictavo {

namespace {

// Page files outlive their page by a minute: long enough for anything the engine still reads.
constexpr double pageFileLifeSeconds = 60;
constexpr double defaultHeight = 200;

// Rounds up so that a fraction of a pixel at the right or bottom edge is kept: 100.3 by 50 CSS
// pixels at scale 2 give 201 by 100.
QSize viewSize(double widthCSS, double heightCSS, double scale) {
    return QSize(int(std::ceil(widthCSS * scale)), int(std::ceil(heightCSS * scale)));
}

} // namespace

QByteArray HTMLRenderer::encodePng(const QImage &image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return {};
    return png;
}

HTMLRenderer::Result<QUrl> HTMLRenderer::writeTemp(const QString &prefix, const QString &suffix,
                                                   const QByteArray &bytes) {
    QString error;
    const std::optional<QString> path = HTMLTempFiles::write(prefix, suffix, bytes, &error);
    if (!path)
        return Fail(error);
    return QUrl::fromLocalFile(*path);
}

HTMLRenderer &HTMLRenderer::shared() {
    // Destroyed at process exit, possibly after the application object; the destructor handles
    // that case.
    static HTMLRenderer renderer;
    return renderer;
}

HTMLRenderer::HTMLRenderer() {
    // With no application yet, nothing is connected and shutdown has to be called explicitly.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, &timers_, [this] { shutdown(); });
}

HTMLRenderer::~HTMLRenderer() {
    // After the application object a view cannot be destroyed safely; the process is ending.
    if (!QCoreApplication::instance()) {
        (void)webView_.release();
        (void)spare_.release();
    }
}

void HTMLRenderer::shutdown() {
    teardown();
    spare_.reset();
    // No page is left to read them.
    for (const QString &path : std::as_const(pageFiles_))
        HTMLTempFiles::remove(path);
    pageFiles_.clear();
}

void HTMLRenderer::abortCurrent(const Fail &fail) {
    if (!abort_)
        return;
    // Taken out before the call, because the finish it leads to clears abort_ and passes the gate
    // on, after which another operation may install its own. Calling through the member would
    // destroy the function while it runs.
    auto abort = std::move(abort_);
    abort_ = nullptr;
    DebugLog::log("html: " + fail.m.toStdString());
    abort(fail);
}

// The timer and the returned check both move loadGeneration_ on when they win, so whichever comes
// first silences the other. If a step takes number 7 and completes in time, the counter goes to 8
// and the timer later finds 8 instead of 7; after a time-out the late completion is dropped in the
// same way.
std::function<bool()> HTMLRenderer::guardStep() {
    const quint64 step = ++loadGeneration_;
    const quint64 page = pageGeneration_;
    QTimer::singleShot(timeoutMs_, &timers_, [this, step, page] {
        if (step != loadGeneration_ || page != pageGeneration_)
            return;
        ++loadGeneration_;
        abortCurrent(Fail(QString::fromUtf8(Fail::loadTimedOut)));
    });
    // True once, for the completion of this very step of this very page.
    return [this, step, page] {
        if (step != loadGeneration_ || page != pageGeneration_)
            return false;
        ++loadGeneration_;
        return true;
    };
}

void HTMLRenderer::failLater(const Fail &fail, std::function<void(const Fail &)> done) {
    Dispatch::onMain([fail, done = std::move(done)] { done(fail); });
}

void HTMLRenderer::removeLater(const QString &path) {
    pageFiles_.insert(path);
    QTimer::singleShot(int(pageFileLifeSeconds * 1000), &timers_, [this, path] {
        // A path no longer in the set was already removed by shutdown, so the timer leaves it
        // alone.
        if (pageFiles_.remove(path))
            Dispatch::background([path] { HTMLTempFiles::remove(path); });
    });
}

void HTMLRenderer::teardown() {
    // Counted up even without a view, so that pauses still pending for the earlier page do
    // nothing.
    ++pageGeneration_;
    if (!webView_)
        return;
    webView_.reset();
    if (onTrace)
        onTrace("teardown");
}

void HTMLRenderer::pause(int ms, std::function<void()> then) {
    const quint64 page = pageGeneration_;
    QTimer::singleShot(ms, &timers_, [this, page, then = std::move(then)] {
        if (page == pageGeneration_)
            then();
    });
}

void HTMLRenderer::runScript(const QString &body,
                             std::function<void(std::optional<nlohmann::json>)> done) {
    // Without a page, done is not called at all.
    if (!webView_)
        return;
    auto current = guardStep();
    webView_->run(body, [current, done = std::move(done)](std::optional<nlohmann::json> value) {
        if (current())
            done(std::move(value));
    });
}

void HTMLRenderer::snapshot(Completion<QImage> done) {
    if (!webView_)
        return;
    auto current = guardStep();
    webView_->snapshot([current, done = std::move(done)](QImage image) {
        if (!current())
            return;
        // A null image is reported through done, whereas a time-out reaches the operation through
        // abort_.
        if (image.isNull())
            done(Fail(QStringLiteral("HTML snapshot failed")));
        else
            done(std::move(image));
    });
}

void HTMLRenderer::prepare(const QString &html, double width, std::optional<double> height,
                           double scale, Completion<Prepared> done) {
    teardown();
    if (onTrace)
        onTrace("prepare");
    // Identifies this page, so that a process-ended notice from an older view cannot fail a newer
    // operation.
    const quint64 generation = ++pageGeneration_;
    webView_ = spare_ ? std::move(spare_) : std::make_unique<WebRenderer>();
    spare_ = std::make_unique<WebRenderer>();
    spare_->load(QUrl(QStringLiteral("about:blank")), [](std::optional<QString>) {});
    webView_->onProcessEnded = [this, generation](const QString &) {
        if (generation == pageGeneration_)
            abortCurrent(Fail(QString::fromUtf8(Fail::processEnded)));
    };
    // The view is sized in zoomed pixels: a CSS width of 400 at scale 2 needs a view 800 wide.
    // Without a given height, defaultHeight serves until the content is measured.
    webView_->resize(viewSize(width, height.value_or(defaultHeight), scale));
    webView_->setZoom(scale);

    const Result<QUrl> page = writeTemp(QStringLiteral("pv-html-"), QStringLiteral(".html"),
                                        HTMLPageDocument::make(html).toUtf8());
    if (const Fail *fail = std::get_if<Fail>(&page)) {
        done(*fail);
        return;
    }
    const QString path = std::get<QUrl>(page).toLocalFile();
    // However the preparation ends, its page file goes a minute later.
    auto end = [this, path, done = std::move(done)](Result<Prepared> result) {
        removeLater(path);
        done(std::move(result));
    };
    auto current = guardStep();
    webView_->load(std::get<QUrl>(page), [=, this](std::optional<QString> loadError) {
        if (!current())
            return;
        if (loadError) {
            end(Fail(*loadError));
            return;
        }
        // The engine may reset the zoom when a page is loaded.
        webView_->setZoom(scale);
        runScript(HTMLPageScripts::body(QStringLiteral("font")), [=, this](auto) {
            pause(fontSettleMs, [=, this] {
                // A fixed height needs no measuring or second layout, as the view already has its
                // final size.
                if (height) {
                    end(Prepared{webView_.get(), *height});
                    return;
                }
                runScript(HTMLPageScripts::withArgument(QStringLiteral("height"),
                                                        height.value_or(defaultHeight)),
                          [=, this](auto value) {
                              const double measured =
                                  HTMLRenderSize::measuredHeight(value, defaultHeight);
                              // The limits are built again from width and scale to test the
                              // measured height. This comes before the resize, so a page that is
                              // too tall never gets a view of that size.
                              const auto size = HTMLRenderSize::check(width, scale);
                              if (!size || !size->fits(measured)) {
                                  end(Fail(QString::fromUtf8(Fail::tooLarge)));
                                  return;
                              }
                              webView_->resize(viewSize(width, measured, scale));
                              // The new view height can change the layout, so the page gets
                              // another layout and pause before it counts as ready.
                              runScript(HTMLPageScripts::body(QStringLiteral("layout")),
                                        [=, this](auto) {
                                            pause(resizeSettleMs, [=, this] {
                                                end(Prepared{webView_.get(), measured});
                                            });
                                        });
                          });
            });
        });
    });
}

void HTMLRenderer::render(const QString &html, double width, double scale,
                          Completion<Rendered> done) {
    render(html, width, std::nullopt, scale, std::move(done));
}

void HTMLRenderer::render(const QString &html, double width, std::optional<double> height,
                          double scale, Completion<Rendered> done) {
    // On failure admit has already taken done and scheduled the Fail, so returning is enough.
    const auto size = admit(html, width, scale, 0, done);
    if (!size)
        return;
    // A height of 0.5, infinity or NaN is a bad size; a finite one of at least 1 that does not fit
    // is too large.
    if (height && (!std::isfinite(*height) || *height < 1 || !size->fits(*height))) {
        failLater(Fail(QString::fromUtf8(std::isfinite(*height) && *height >= 1 ? Fail::tooLarge
                                                                                : Fail::badSize)),
                  [done = std::move(done)](const Fail &fail) { done(fail); });
        return;
    }
    operation<Rendered>(std::move(done), [this, html, height,
                                          size = *size](Completion<Rendered> finish) {
        prepare(html, size.width, height, size.scale, [=, this](Result<Prepared> prepared) {
            if (const Fail *fail = std::get_if<Fail>(&prepared)) {
                finish(*fail);
                return;
            }
            // Hides the requested height: the same number if one was given, otherwise the measured
            // one.
            const double height = std::get<Prepared>(prepared).height;
            snapshot([=, this](Result<QImage> image) {
                if (const Fail *fail = std::get_if<Fail>(&image)) {
                    finish(*fail);
                    return;
                }
                // The image is all that is needed from here, so the view goes before the encoding
                // and writing. The teardown in finish then finds no view and merely counts up.
                teardown();
                const QByteArray png = encodePng(std::get<QImage>(image));
                if (png.isEmpty()) {
                    finish(Fail(QString::fromUtf8(Fail::pngFailed)));
                    return;
                }
                const Result<QUrl> url =
                    writeTemp(QStringLiteral("pv-html-"), QStringLiteral(".png"), png);
                if (const Fail *fail = std::get_if<Fail>(&url)) {
                    finish(*fail);
                    return;
                }
                finish(Rendered{std::get<QUrl>(url), size.width, height});
            });
        });
    });
}

} // namespace pictavo
