// svg_webengine_grab: renders SVG files with Chromium (Qt WebEngine, offscreen) and saves what it
// shows as PNG, so that tests can compare a browser's reading of our SVG with the canvas.
//
//   svg_webengine_grab [--size WxH] [--dpr R] [--timeout SECONDS] SVG PNG [SVG PNG ...]
//
// Every pair shares one browser process. The view is W x H points (default 800 x 600) at R pixels
// per point (default 1), so each PNG is W*R x H*R pixels. Exit codes: 0 every file saved; 1 some
// file failed (named on stderr, the rest are still tried); 2 bad arguments; 3 the engine cannot
// start here at all (the reason on stderr). "svg_webengine_grab: engine ready" on stdout tells
// that a first blank page rendered, so a later crash is no failure to start. A page that neither
// loads nor settles within the timeout (default 20 s) fails with a message naming it.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <unistd.h>

namespace {

constexpr int exitFileFailed = 1, exitUsage = 2, exitCannotStart = 3;

void usage(const char *why) {
    std::fprintf(stderr,
                 "svg_webengine_grab: %s\nusage: svg_webengine_grab [--size WxH] [--dpr R] "
                 "[--timeout SECONDS] SVG PNG [SVG PNG ...]\n",
                 why);
}

struct Options {
    int width = 800, height = 600;
    double dpr = 1;
    int timeoutMs = 20000;
    std::vector<std::pair<QString, QString>> files;
};

std::optional<Options> parse(int argc, char **argv) {
    Options o;
    std::vector<QString> rest;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        bool ok = true;
        if (arg == "--size" && hasValue) {
            const QStringList wh = QString::fromLocal8Bit(argv[++i]).split('x');
            bool okW = false, okH = false;
            if (wh.size() == 2) {
                o.width = wh[0].toInt(&okW);
                o.height = wh[1].toInt(&okH);
            }
            ok = okW && okH && o.width > 0 && o.height > 0 && o.width <= 8192 && o.height <= 8192;
        } else if (arg == "--dpr" && hasValue) {
            o.dpr = QString::fromLocal8Bit(argv[++i]).toDouble(&ok);
            ok = ok && o.dpr >= 0.5 && o.dpr <= 4;
        } else if (arg == "--timeout" && hasValue) {
            const double s = QString::fromLocal8Bit(argv[++i]).toDouble(&ok);
            ok = ok && s > 0 && s <= 600;
            o.timeoutMs = int(s * 1000);
        } else if (arg.startsWith("--")) {
            ok = false;
        } else {
            rest.push_back(arg);
        }
        if (!ok) {
            usage(qPrintable("bad option " + arg));
            return std::nullopt;
        }
    }
    if (rest.empty() || rest.size() % 2 != 0) {
        usage("expected pairs of SVG and PNG paths");
        return std::nullopt;
    }
    for (std::size_t i = 0; i < rest.size(); i += 2)
        o.files.emplace_back(rest[i], rest[i + 1]);
    return o;
}

// Chromium reads its flags and the sandbox switch from the environment, and the pixel ratio of
// the offscreen screen comes from Qt's scale factor: all must be set before the application.
void prepareEnvironment(const Options &o) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_SCALE_FACTOR", QByteArray::number(o.dpr).constData(), 1);
    // Chromium refuses to run its sandbox as root.
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu"))
        flags += " --disable-gpu";
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed().constData(), 1);
}

// Passes on the page's console lines: the page tells through one when it has painted.
class ConsolePage : public QWebEnginePage {
public:
    std::function<void(const QString &)> onMessage;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                  const QString &) override {
        if (onMessage)
            onMessage(message);
    }
};

class Grabber {
public:
    explicit Grabber(const Options &o) : options_(o) {
        page_.onMessage = [this](const QString &message) {
            if (message == paintedToken())
                painted_ = true;
            if (loop_)
                loop_->quit();
        };
        view_.setPage(&page_);
        view_.page()->setBackgroundColor(Qt::transparent);
        view_.setAttribute(Qt::WA_TranslucentBackground);
        view_.resize(o.width, o.height);
        view_.show();
        QObject::connect(
            view_.page(), &QWebEnginePage::renderProcessTerminated,
            [this](QWebEnginePage::RenderProcessTerminationStatus, int code) {
                crashed_ = QStringLiteral("the page's render process ended (code %1)").arg(code);
                if (loop_)
                    loop_->quit();
            });
    }

    // Renders the empty page that the view shows between files; the first call also learns
    // what it looks like. An error text, or empty.
    QString showBlank() {
        QElapsedTimer clock;
        clock.start();
        if (blank_.isNull()) {
            auto [error, image] = render(blankUrl(), clock);
            blank_ = image;
            return error;
        }
        // Emptying the page repaints it blank without the cost of a navigation; a page that
        // failed may have no renderer left to run the script, so it navigates.
        if (failed_) {
            if (const QString error = load(blankUrl(), clock); !error.isEmpty())
                return error;
        } else {
            page_.runJavaScript(QStringLiteral("document.documentElement?.remove()"));
        }
        while (grab() != blank_) {
            if (clock.elapsed() >= options_.timeoutMs)
                return timedOut("to show the blank page");
            wait(settleMs);
            if (!crashed_.isEmpty())
                return crashed_;
        }
        return {};
    }

    // Renders `url` after the blank page: a grab that still shows the blank page is the previous
    // frame unless it lasts. An error text, or the image.
    std::pair<QString, QImage> renderFile(const QUrl &url) {
        if (const QString error = showBlank(); !error.isEmpty())
            return {error, {}};
        QElapsedTimer clock;
        clock.start();
        auto result = render(url, clock);
        failed_ = !result.first.isEmpty();
        return result;
    }

private:
    static constexpr int settleMs = 50;
    // How long the blank page must last before it counts as the file's own rendering.
    static constexpr int blankLastsMs = 3000;

    static QUrl blankUrl() {
        return QUrl(QStringLiteral("data:image/svg+xml,<svg xmlns='http://www.w3.org/2000/svg'/>"));
    }

    QImage grab() { return view_.grab().toImage(); }

    // Names the current load, so that a late message of an earlier page cannot count.
    QString paintedToken() const {
        return QStringLiteral("svg_webengine_grab painted %1").arg(loads_);
    }

    QString timedOut(const char *what) const {
        return QStringLiteral("timed out after %1 s waiting %2")
            .arg(options_.timeoutMs / 1000.0)
            .arg(QLatin1String(what));
    }

    // Loads `url` and waits for the page to paint two animation frames. An error text, or empty.
    QString load(const QUrl &url, const QElapsedTimer &clock) {
        crashed_.clear();
        ++loads_;
        painted_ = false;
        std::optional<bool> loaded;
        const auto conn = QObject::connect(&view_, &QWebEngineView::loadFinished, [&](bool ok) {
            loaded = ok;
            if (loop_)
                loop_->quit();
        });
        view_.load(url);
        while (!loaded && crashed_.isEmpty() && clock.elapsed() < options_.timeoutMs)
            wait(options_.timeoutMs - int(clock.elapsed()));
        QObject::disconnect(conn);
        if (!crashed_.isEmpty())
            return crashed_;
        if (!loaded)
            return timedOut("for the page to load");
        if (!*loaded)
            return QStringLiteral("the page did not load");
        page_.runJavaScript(QStringLiteral("requestAnimationFrame(() => requestAnimationFrame(() "
                                           "=> console.log('%1')))")
                                .arg(paintedToken()));
        while (!painted_ && crashed_.isEmpty() && clock.elapsed() < options_.timeoutMs)
            wait(options_.timeoutMs - int(clock.elapsed()));
        if (!crashed_.isEmpty())
            return crashed_;
        if (!painted_)
            return timedOut("for the page to paint");
        return {};
    }

    // Loads `url`, then grabs until two grabs in a row agree, so that what the view shows has
    // settled, embedded images included. The frame reaches the view some time after the page
    // painted it, so the blank page (once known) counts only when it lasts.
    std::pair<QString, QImage> render(const QUrl &url, const QElapsedTimer &clock) {
        if (const QString error = load(url, clock); !error.isEmpty())
            return {error, {}};
        QImage last;
        QElapsedTimer blankFor;
        while (clock.elapsed() < options_.timeoutMs) {
            wait(settleMs);
            if (!crashed_.isEmpty())
                return {crashed_, {}};
            const QImage now = grab();
            if (now.isNull())
                continue;
            if (!blank_.isNull() && now == blank_) {
                if (!blankFor.isValid())
                    blankFor.start();
                if (blankFor.elapsed() < blankLastsMs)
                    continue;
            } else {
                blankFor.invalidate();
            }
            if (now == last)
                return {{}, now};
            last = now;
        }
        return {timedOut("for the page to settle"), {}};
    }

    void wait(int ms) {
        QEventLoop loop;
        loop_ = &loop;
        QTimer::singleShot(std::max(1, ms), &loop, &QEventLoop::quit);
        loop.exec();
        loop_ = nullptr;
    }

    const Options &options_;
    ConsolePage page_;
    QWebEngineView view_;
    QImage blank_;
    int loads_ = 0;
    bool painted_ = false;
    bool failed_ = false;
    QEventLoop *loop_ = nullptr;
    QString crashed_;
};

} // namespace

int main(int argc, char **argv) {
    const std::optional<Options> options = parse(argc, argv);
    if (!options)
        return exitUsage;
    prepareEnvironment(*options);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    Grabber grabber(*options);
    // The blank page first: if even that fails the engine cannot run in this environment, which
    // callers tell apart from a file that fails.
    if (const QString error = grabber.showBlank(); !error.isEmpty()) {
        std::fprintf(stderr, "svg_webengine_grab: WebEngine cannot start: %s\n", qPrintable(error));
        return exitCannotStart;
    }
    std::printf("svg_webengine_grab: engine ready\n");
    std::fflush(stdout);

    int rc = 0;
    for (const auto &[svg, png] : options->files) {
        if (!QFileInfo(svg).isFile()) {
            std::fprintf(stderr, "svg_webengine_grab: %s: no such file\n", qPrintable(svg));
            rc = exitFileFailed;
            continue;
        }
        const auto [error, image] =
            grabber.renderFile(QUrl::fromLocalFile(QFileInfo(svg).absoluteFilePath()));
        if (!error.isEmpty()) {
            std::fprintf(stderr, "svg_webengine_grab: %s: %s\n", qPrintable(svg),
                         qPrintable(error));
            rc = exitFileFailed;
            continue;
        }
        QSaveFile out(png);
        if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || !out.commit()) {
            std::fprintf(stderr, "svg_webengine_grab: %s: cannot write %s\n", qPrintable(svg),
                         qPrintable(png));
            rc = exitFileFailed;
        }
    }
    return rc;
}
