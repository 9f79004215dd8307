// Key to pixels while typing: "a" pressed through XTEST into the in-canvas text editor of an
// editor window, a 2,000-character wrapped text among the 200 annotations of the mixed document
// (the caret in its middle, as a correction would be), timed until the X server reports the
// first damage to the window. Beside it, in the same run and on the same X server, xterm echoing
// the same key through `cat`: a floor (a terminal draws one cell; the editor lays out and draws
// the text), not the same work; and Qt's own floor, a bare widget of the editor window's size
// that draws the typed letters as one glyph run and repaints only the new glyph and the caret:
// what any Qt widget pays from the key's arrival to the flush of its backing store. And Qt's event
// floor: the same glyph run, each key's new glyph put straight onto the window from Qt's native
// event filter, before Qt turns the press into a key event and with no paint or backing store:
// what is left of a Qt program's key-to-pixels once every step a program may skip is gone (the
// event still crosses from Qt's X reader thread to the main thread); and the same with a solid
// block put in the glyph's place, nothing drawn. Reported for each: p50 and p95 in ms, keys timed
// out, and the box around everything the window drew within 150 ms of a key (median and largest,
// as a share of the window, and the keys after which it drew half the window or more): a key that
// made the editor draw the whole canvas, the inspector or the title shows there. And beside the
// program a user would type such a text into instead: Flameshot's text tool on its overlay, the
// same text typed into it, ours and Flameshot turn about in the same run
// (`BM_EditorBesideFlameshot`, see TypingFlameshotPeer.h).
//
//   xvfb-run -a -s "-screen 0 1920x1200x24" ./bench_editor_typing
//
// The editor and the bare widgets run in child processes (this program with --editor,
// --qt-floor, --qt-event-floor or --qt-event-floor-block), in a fresh HOME. With
// PICTAVO_TYPING_STAGES=1 the editor's process also times each key's stages on its own clock and
// prints their p50 and p95 on stderr every 50 keys: the
// key's handling (shortcut check and key press), the canvas's paint, and the window's update
// (every paint of the key's first pass and the flush to the X server), each from the moment the
// key reached the application.
#include "MixedDocument.h"
#include "TypingFlameshotPeer.h"
#include "canvas/CanvasView.h"
#include "canvas/interaction/text/DecoTextView.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/interaction/text/TextEditingSession.h"
#include "editor/window/AnnotationEditor.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "shared/ChildProgram.h"
#include "shared/OutsideProbe.h"
#include "shared/Percentile.h"
#include "shared/XKeyProbe.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

using namespace pictavo;

namespace {

using pictavo::bench::spawnChild;
using pictavo::bench::stopChild;
using pictavo::bench::waitForLine;

constexpr int timedKeys = 200;
constexpr int warmUpKeys = 10;
constexpr auto settle = std::chrono::milliseconds(40);
// What a key makes the window draw, gathered this long after the press: the typed glyphs and
// anything a key sets off later (the inspector's sync, the edited mark).
constexpr auto gather = std::chrono::milliseconds(150);
constexpr std::size_t longTextIndex = 100;

QString longText() {
    const QString words = QStringLiteral(
        "The quick brown fox jumps over the lazy dog while the editor keeps its caret on the "
        "glyphs the canvas draws. ");
    QString text;
    while (text.size() < 2000)
        text += words;
    return text.left(2000);
}

// The editor's application, timing each key's stages when asked to.
class StagedApplication : public QApplication {
public:
    using QApplication::QApplication;
    QWidget *canvas = nullptr;

protected:
    bool notify(QObject *receiver, QEvent *event) override {
        if (!timing)
            return QApplication::notify(receiver, event);
        const QEvent::Type type = event->type();
        const auto start = Clock::now();
        const bool outer = depth_ == 0;
        // The key reaches the window as a shortcut check first, then as the press.
        if (outer && type == QEvent::ShortcutOverride)
            beginKey(start);
        const bool canvasPaint = type == QEvent::Paint && receiver == canvas;
        ++depth_;
        const bool result = QApplication::notify(receiver, event);
        --depth_;
        const double took = ms(Clock::now() - start);
        if (!open_)
            return result;
        if (outer && (type == QEvent::ShortcutOverride || type == QEvent::KeyPress))
            key_.handled += took;
        else if (canvasPaint && key_.canvasPaint < 0)
            key_.canvasPaint = took;
        else if (outer && type == QEvent::UpdateRequest && key_.update < 0) {
            key_.update = took;
            key_.toFlushed = ms(Clock::now() - keyAt_);
        }
        return result;
    }

private:
    using Clock = std::chrono::steady_clock;
    struct KeyStages {
        double handled = 0, canvasPaint = -1, update = -1, toFlushed = -1;
    };
    static double ms(Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    }

    void beginKey(Clock::time_point at) {
        if (open_ && key_.update >= 0)
            done_.push_back(key_);
        open_ = true;
        key_ = {};
        keyAt_ = at;
        if (done_.size() < 50)
            return;
        const auto row = [this](const char *name, double KeyStages::*stage) {
            std::vector<double> v;
            for (const KeyStages &k : done_)
                if (k.*stage >= 0)
                    v.push_back(k.*stage);
            if (!v.empty())
                std::fprintf(stderr, " %s p50 %.3f p95 %.3f", name, bench::percentile(v, 0.5),
                             bench::percentile(v, 0.95));
        };
        std::fprintf(stderr, "stages of %zu keys, ms:", done_.size());
        row("key", &KeyStages::handled);
        row("canvas paint", &KeyStages::canvasPaint);
        row("update", &KeyStages::update);
        row("key to flushed", &KeyStages::toFlushed);
        std::fprintf(stderr, "\n");
        done_.clear();
    }

    const bool timing = qEnvironmentVariableIntValue("PICTAVO_TYPING_STAGES") == 1;
    int depth_ = 0;
    bool open_ = false;
    KeyStages key_;
    Clock::time_point keyAt_;
    std::vector<KeyStages> done_;
};

// Child: the editor window on the mixed document with the long text, that text open for typing
// with the caret in its middle. Prints "<window id> <window width> <window height> <canvas
// width> <canvas height>" once on screen, then runs until killed.
int runEditor(int argc, char **argv) {
    StagedApplication app(argc, argv);
    const CanvasDocument mixed = bench::mixedDocument();
    AnnotationEditor *editor = AnnotationEditor::makeEditorRestoring(mixed.image(), std::nullopt);
    CanvasView *canvas = editor->canvas();
    app.canvas = canvas;
    canvas->document().framing = mixed.framing;
    std::vector<Annotation> list = mixed.annotations();
    Annotation text(Tool::text, {80, 60}, {80, 60}, Color::rgba(0.1, 0.1, 0.1));
    text.text = longText();
    text.fontFamily = QStringLiteral("DejaVu Sans");
    text.fontWeight = 0;
    text.fontSize = 22;
    text.textWrapWidth = 640;
    list.insert(list.begin() + longTextIndex, text);
    canvas->document().setAnnotations(list);
    editor->window()->setGeometry(0, 0, 1600, 1000);
    editor->bringToFront();
    canvas->refresh();
    // Once the window is on screen and drawn: the text opens, the caret goes to its middle.
    auto *poll = new QTimer(&app);
    poll->start(50);
    QObject::connect(poll, &QTimer::timeout, [editor, canvas, poll] {
        QWindow *handle = editor->window()->windowHandle();
        if (!handle || !handle->isExposed() || canvas->annotationsDrawn() == 0)
            return;
        poll->stop();
        if (!canvas->textEditor().session().beginTextEditing(longTextIndex)) {
            std::printf("0 0 0 0 0\n");
            std::fflush(stdout);
            return;
        }
        DecoTextView *deco = canvas->textEditor().textView();
        deco->setSelection(1000, 1000);
        deco->setFocus();
        // Another program's window taking the focus (a peer's, in the turn-about rounds)
        // commits the text; it opens again, the caret in its middle, when the focus is back.
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, canvas,
                         [editor, canvas](QWindow *focused) {
                             if (!focused || focused != editor->window()->windowHandle() ||
                                 canvas->textEditor().session().mainOpen() ||
                                 !canvas->textEditor().session().beginTextEditing(longTextIndex))
                                 return;
                             DecoTextView *again = canvas->textEditor().textView();
                             again->setSelection(1000, 1000);
                             again->setFocus();
                         });
        std::printf("%lu %d %d %d %d\n", static_cast<unsigned long>(editor->window()->winId()),
                    editor->window()->width(), editor->window()->height(), canvas->width(),
                    canvas->height());
        std::fflush(stdout);
    });
    return app.exec();
}

// The floor of a Qt widget: the typed letters drawn as one glyph run in the editor's text font,
// a key repainting only the glyph it added and the caret.
class GlyphRunWidget : public QWidget {
public:
    GlyphRunWidget() {
        font_.setFamily(QStringLiteral("DejaVu Sans"));
        font_.setPixelSize(22);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
    }

    // Adds `typed` to the run; the window pixels that now differ: the new glyph and the caret,
    // or the whole line when the run wrapped back to the line's start before it ran out of the
    // window.
    QRect type(const QString &typed) {
        const QFontMetricsF metrics(font_);
        const double before = metrics.horizontalAdvance(text_);
        text_ += typed;
        if (metrics.horizontalAdvance(text_) > width() - 2 * margin) {
            text_ = typed;
            return QRectF(0, margin, width(), metrics.height()).toAlignedRect();
        }
        const double after = metrics.horizontalAdvance(text_);
        return QRectF(margin + before - 2, margin, after - before + 6, metrics.height())
            .toAlignedRect();
    }
    // Draws the window's pixels in `rect` through `p`.
    void draw(QPainter &p, const QRect &rect) const {
        p.fillRect(rect, Qt::white);
        p.setFont(font_);
        p.setPen(QColor(26, 26, 26));
        const QFontMetricsF metrics(font_);
        p.drawText(QPointF(margin, margin + metrics.ascent()), text_);
        const double caret = margin + metrics.horizontalAdvance(text_);
        p.fillRect(QRectF(caret, margin, 1.5, metrics.height()), Qt::black);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override {
        if (!event->text().isEmpty())
            update(type(event->text()));
    }
    void paintEvent(QPaintEvent *event) override {
        QPainter p(this);
        draw(p, event->rect());
    }

private:
    static constexpr double margin = 80;
    QFont font_;
    QString text_;
};

// Qt's event floor: each key press for the widget's window, as Qt's native event filter sees it,
// answered by the pixels of the glyph it adds, drawn into an image and put straight onto the
// window over the program's own X connection; without `drawGlyph`, a solid block of the glyph's
// size is put in its place, so that only Qt's way from the X server to the program is left. The
// widget takes no key event and paints only when exposed. The probe types "a", so that is the
// glyph added.
class DirectGlyphPut : public QAbstractNativeEventFilter {
public:
    DirectGlyphPut(GlyphRunWidget &widget, bool drawGlyph)
        : widget_(widget), drawGlyph_(drawGlyph) {}

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            return false;
        const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
        const auto window = xcb_window_t(widget_.winId());
        if (press->event != window)
            return false;
        const QRect rect = widget_.type(QStringLiteral("a"));
        if (pixels_.size() != rect.size())
            pixels_ = QImage(rect.size(), QImage::Format_RGB32);
        if (drawGlyph_) {
            QPainter p(&pixels_);
            p.translate(-rect.topLeft());
            widget_.draw(p, rect);
        } else {
            pixels_.fill(QColor(26, 26, 26));
        }
        xcb_connection_t *conn =
            qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        if (!gc_) {
            gc_ = xcb_generate_id(conn);
            xcb_create_gc(conn, gc_, window, 0, nullptr);
        }
        // A 24-bit window takes 32-bit pixels in the server's byte order, as RGB32 holds them.
        xcb_put_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc_, rect.width(), rect.height(),
                      rect.x(), rect.y(), 0, 24, std::uint32_t(pixels_.sizeInBytes()),
                      pixels_.constBits());
        xcb_flush(conn);
        return true;
    }

private:
    GlyphRunWidget &widget_;
    const bool drawGlyph_;
    QImage pixels_;
    xcb_gcontext_t gc_ = 0;
};

// Child: the bare widget, the editor window's size, focused; with `directPut`, its glyphs (or
// blocks in their place) put straight onto the window from the native event filter. Prints
// "<window id>" once on screen, then runs until killed.
int runQtFloor(int argc, char **argv, bool directPut, bool drawGlyph) {
    QApplication app(argc, argv);
    GlyphRunWidget widget;
    DirectGlyphPut put(widget, drawGlyph);
    if (directPut)
        app.installNativeEventFilter(&put);
    widget.setGeometry(0, 0, 1600, 1000);
    widget.show();
    widget.activateWindow();
    widget.setFocus();
    auto *poll = new QTimer(&app);
    poll->start(50);
    QObject::connect(poll, &QTimer::timeout, [&widget, poll] {
        QWindow *handle = widget.windowHandle();
        if (!handle || !handle->isExposed())
            return;
        poll->stop();
        std::printf("%lu\n", static_cast<unsigned long>(widget.winId()));
        std::fflush(stdout);
    });
    return app.exec();
}

// What the keys typed into one window came to.
struct TypedKeys {
    std::vector<double> ms, share;
    int timeouts = 0, halfWindowKeys = 0;

    // Types `warmUp` keys, then `timed` keys it keeps, into the probe's window.
    void type(bench::XKeyProbe &probe, int warmUp, int timed) {
        const long long windowArea = probe.windowArea();
        for (int i = 0; i < warmUp + timed; ++i) {
            const bench::XKeyProbe::Key key = probe.press(settle, gather);
            if (i < warmUp)
                continue;
            if (!key.ms) {
                ++timeouts;
                continue;
            }
            ms.push_back(*key.ms);
            share.push_back(double(key.damagedArea()) / double(std::max(windowArea, 1LL)));
            halfWindowKeys += share.back() >= 0.5;
        }
    }
    void append(const TypedKeys &more) {
        ms.insert(ms.end(), more.ms.begin(), more.ms.end());
        share.insert(share.end(), more.share.begin(), more.share.end());
        timeouts += more.timeouts;
        halfWindowKeys += more.halfWindowKeys;
    }
    // Its figures as the benchmark's counters, each name after `prefix`.
    void report(benchmark::State &state, const std::string &prefix) const {
        state.counters[prefix + "p50_ms"] = bench::percentile(ms, 0.50);
        state.counters[prefix + "p95_ms"] = bench::percentile(ms, 0.95);
        state.counters[prefix + "keys"] = double(ms.size());
        state.counters[prefix + "timeouts"] = timeouts;
        state.counters[prefix + "drawn_share_p50"] = bench::percentile(share, 0.50);
        state.counters[prefix + "drawn_share_max"] =
            share.empty() ? 0 : *std::max_element(share.begin(), share.end());
        state.counters[prefix + "keys_drawing_half"] = halfWindowKeys;
    }
};

// Types the warm-up and timed keys into `window` and reports them.
void measure(benchmark::State &state, xcb_window_t window) {
    bench::XKeyProbe probe;
    if (auto error = probe.setUp()) {
        state.SkipWithError(error->c_str());
        return;
    }
    probe.target(window);
    TypedKeys keys;
    for (auto _ : state)
        keys.type(probe, warmUpKeys, timedKeys);
    if (keys.ms.empty()) {
        state.SkipWithError("no key reached the window's pixels");
        return;
    }
    keys.report(state, "");
}

std::string self;

std::string idFile(const char *who) {
    return std::filesystem::temp_directory_path() /
           ("editor-typing-bench-" + std::string(who) + "-" + std::to_string(getpid()));
}

// This program started again with `mode`; its first line of output once it is on screen (empty
// when it never came). The child is stopped by `stopChild`.
std::pair<pid_t, std::string> startSelf(const char *mode, const std::string &ids) {
    std::filesystem::remove(ids);
    const int fd = open(ids.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t child = spawnChild({self, mode}, fd);
    close(fd);
    return {child, child < 0 ? std::string() : waitForLine(ids, 60)};
}

void BM_EditorKeyToPixels(benchmark::State &state) {
    const std::string ids = idFile("editor");
    const auto [editor, first] = startSelf("--editor", ids);
    std::istringstream line(first);
    unsigned long id = 0;
    int w = 0, h = 0, canvasW = 0, canvasH = 0;
    line >> id >> w >> h >> canvasW >> canvasH;
    if (editor < 0 || id == 0) {
        stopChild(editor);
        state.SkipWithError("the editor did not open its text for typing");
        return;
    }
    // What a new window still does in its first moments is not what typing meets.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    measure(state, xcb_window_t(id));
    state.counters["canvas_share"] = double(canvasW) * canvasH / std::max(1.0, double(w) * h);
    state.SetLabel("editor, 2,000-character text among 200 annotations");
    stopChild(editor);
    std::filesystem::remove(ids);
}

// The bare widget started with `mode` (one of the --qt-... options of main).
void measureBareWidget(benchmark::State &state, const char *mode, const char *label) {
    const std::string ids = idFile(mode + 2); // the mode without its leading "--"
    const auto [widget, first] = startSelf(mode, ids);
    const unsigned long id = first.empty() ? 0 : std::stoul(first);
    if (widget < 0 || id == 0) {
        stopChild(widget);
        state.SkipWithError("the bare Qt widget did not show");
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    measure(state, xcb_window_t(id));
    state.SetLabel(label);
    stopChild(widget);
    std::filesystem::remove(ids);
}

void BM_QtGlyphRunKeyToPixels(benchmark::State &state) {
    measureBareWidget(state, "--qt-floor", "a bare Qt widget drawing one glyph run (Qt's floor)");
}

void BM_QtEventFloorKeyToPixels(benchmark::State &state) {
    if (state.range(0))
        measureBareWidget(state, "--qt-event-floor",
                          "the glyph put onto the window from Qt's native event filter (Qt's "
                          "event floor)");
    else
        measureBareWidget(state, "--qt-event-floor-block",
                          "a block put onto the window from Qt's native event filter, nothing "
                          "drawn (Qt's event floor)");
}

void BM_XtermCatKeyToPixels(benchmark::State &state) {
    if (std::system("command -v xterm > /dev/null 2>&1") != 0) {
        state.SkipWithError("xterm is not installed");
        return;
    }
    const std::string ids = idFile("xterm");
    std::filesystem::remove(ids);
    // xterm hands its window's id to the child in WINDOWID.
    const pid_t xterm = spawnChild({"xterm", "-geometry", "120x40+0+0", "-e", "/bin/sh", "-c",
                                    "echo \"$WINDOWID\" > '" + ids + "'; exec cat"});
    const std::string id = waitForLine(ids, 20);
    if (xterm < 0 || id.empty()) {
        stopChild(xterm);
        state.SkipWithError("xterm did not start");
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    measure(state, xcb_window_t(std::stoul(id)));
    state.SetLabel("xterm echoing through cat (the floor)");
    stopChild(xterm);
    std::filesystem::remove(ids);
}

// A GTK entry, what a desktop's own dialogs type into: `zenity --entry`, its window found by
// its title.
void BM_ZenityEntryKeyToPixels(benchmark::State &state) {
    if (std::system("command -v zenity > /dev/null 2>&1 && command -v xdotool > /dev/null 2>&1") !=
        0) {
        state.SkipWithError("zenity or xdotool is not installed");
        return;
    }
    const std::string title = "typing-peer-" + std::to_string(getpid());
    const pid_t zenity = spawnChild({"zenity", "--entry", "--title", title, "--text", "Name"});
    const std::string ids = idFile("zenity");
    std::filesystem::remove(ids);
    const int fd = open(ids.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t search = spawnChild(
        {"timeout", "30", "xdotool", "search", "--sync", "--limit", "1", "--name", title}, fd);
    close(fd);
    const std::string id = search < 0 ? std::string() : waitForLine(ids, 35);
    stopChild(search);
    if (zenity < 0 || id.empty()) {
        stopChild(zenity);
        state.SkipWithError("zenity did not show its entry");
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    measure(state, xcb_window_t(std::stoul(id)));
    state.SetLabel("a GTK entry (zenity --entry)");
    stopChild(zenity);
    std::filesystem::remove(ids);
}

// The long text as lines a text box without wrapping shows as the editor's wrapped text does:
// broken at the last space before `columns` characters.
std::vector<std::string> longTextLines(std::size_t columns = 56) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream words(longText().toStdString());
    for (std::string word; words >> word;) {
        if (!line.empty() && line.size() + 1 + word.size() > columns) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Ours beside Flameshot's text tool in the same run: rounds in which the editor (started once,
// its long text open) and a fresh Flameshot overlay (the same text typed into its text tool)
// take `timedKeys / rounds` keys each, the order turning from round to round. Flameshot's
// overlay covers the whole screen, the editor's window under it; when it ends, the editor's
// window is shown again and given a moment to draw before its keys. With `long` 0, Flameshot's
// text is only the long text's first line (what its overlay costs with a short text beside what
// the long one costs). Reported: p50 and p95 of each over all its keys, their ratios, the
// per-round ratios' spread, and the load.
void BM_EditorBesideFlameshot(benchmark::State &state) {
    if (!bench::FlameshotTextPeer::available()) {
        state.SkipWithError("flameshot, dbus-run-session or xdotool is not installed");
        return;
    }
    const std::string ids = idFile("editor-beside-flameshot");
    const auto [editor, first] = startSelf("--editor", ids);
    std::istringstream line(first);
    unsigned long editorWindow = 0;
    line >> editorWindow;
    if (editor < 0 || editorWindow == 0) {
        stopChild(editor);
        state.SkipWithError("the editor did not open its text for typing");
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    bench::XKeyProbe probe;
    if (auto error = probe.setUp()) {
        stopChild(editor);
        state.SkipWithError(error->c_str());
        return;
    }
    const int rounds = int(state.range(0));
    const int keysPerRound = std::max(1, timedKeys / rounds);
    std::vector<std::string> lines = longTextLines();
    if (state.range(1) == 0)
        lines.resize(1);
    const double loadBefore = bench::loadAverage();
    TypedKeys ours, flameshot;
    std::vector<double> p50Ratios, p95Ratios;
    std::string failure;
    for (auto _ : state) {
        for (int r = 0; r < rounds && failure.empty(); ++r) {
            TypedKeys ourRound, theirRound;
            for (int turn = 0; turn < 2 && failure.empty(); ++turn) {
                if ((turn + r) % 2 == 0) {
                    probe.target(xcb_window_t(editorWindow));
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                    ourRound.type(probe, warmUpKeys, keysPerRound);
                    continue;
                }
                bench::FlameshotTextPeer peer;
                if (auto error = peer.start(lines, std::filesystem::temp_directory_path())) {
                    failure = *error;
                    break;
                }
                probe.target(peer.window());
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                theirRound.type(probe, warmUpKeys, keysPerRound);
            }
            std::fprintf(
                stderr,
                "round %d: ours p50 %.2f p95 %.2f ms (%d timed out), Flameshot p50 %.2f "
                "p95 %.2f ms (%d timed out), load %.1f\n",
                r + 1, bench::percentile(ourRound.ms, 0.5), bench::percentile(ourRound.ms, 0.95),
                ourRound.timeouts, bench::percentile(theirRound.ms, 0.5),
                bench::percentile(theirRound.ms, 0.95), theirRound.timeouts, bench::loadAverage());
            if (!ourRound.ms.empty() && !theirRound.ms.empty()) {
                p50Ratios.push_back(bench::percentile(ourRound.ms, 0.5) /
                                    bench::percentile(theirRound.ms, 0.5));
                p95Ratios.push_back(bench::percentile(ourRound.ms, 0.95) /
                                    bench::percentile(theirRound.ms, 0.95));
            }
            ours.append(ourRound);
            flameshot.append(theirRound);
        }
    }
    stopChild(editor);
    std::filesystem::remove(ids);
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    if (ours.ms.empty() || flameshot.ms.empty()) {
        state.SkipWithError("no key reached one of the windows' pixels");
        return;
    }
    ours.report(state, "ours_");
    flameshot.report(state, "flameshot_");
    state.counters["ratio_p50"] =
        bench::percentile(ours.ms, 0.5) / bench::percentile(flameshot.ms, 0.5);
    state.counters["ratio_p95"] =
        bench::percentile(ours.ms, 0.95) / bench::percentile(flameshot.ms, 0.95);
    state.counters["round_ratio_p50_min"] = *std::min_element(p50Ratios.begin(), p50Ratios.end());
    state.counters["round_ratio_p50_max"] = *std::max_element(p50Ratios.begin(), p50Ratios.end());
    state.counters["round_ratio_p95_min"] = *std::min_element(p95Ratios.begin(), p95Ratios.end());
    state.counters["round_ratio_p95_max"] = *std::max_element(p95Ratios.begin(), p95Ratios.end());
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = bench::loadAverage();
    state.SetLabel(state.range(1) ? "editor beside Flameshot's text tool, the same long text"
                                  : "editor beside Flameshot's text tool with one short line");
}

} // namespace

BENCHMARK(BM_EditorBesideFlameshot)
    ->ArgNames({"rounds", "long"})
    ->Args({5, 1})
    ->Args({1, 1})
    ->Args({5, 0})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorKeyToPixels)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtGlyphRunKeyToPixels)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtEventFloorKeyToPixels)
    ->ArgName("drawn")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XtermCatKeyToPixels)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZenityEntryKeyToPixels)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--editor") == 0)
        return runEditor(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--qt-floor") == 0)
        return runQtFloor(argc, argv, false, true);
    if (argc >= 2 && std::strcmp(argv[1], "--qt-event-floor") == 0)
        return runQtFloor(argc, argv, true, true);
    if (argc >= 2 && std::strcmp(argv[1], "--qt-event-floor-block") == 0)
        return runQtFloor(argc, argv, true, false);
    self = std::filesystem::canonical("/proc/self/exe").string();
    // The editor's settings, library and drafts in a folder of this run's own.
    const auto home = std::filesystem::temp_directory_path() /
                      ("editor-typing-bench-home-" + std::to_string(getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    for (const char *var :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        setenv(var, home.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(home);
    return 0;
}
