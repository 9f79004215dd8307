/*
 * Gives capture tests known pixels on an X server, and private Xvfb servers for tests that must
 * not touch the session's own. A pattern window draws through its own xcb connection, apart from
 * Qt's, and ends each change with a round trip so that a capture started afterwards meets a server
 * that has handled it. A private server keeps its display name and a list of processes with Xvfb
 * first and spawned helpers behind it. To test against it, the current test binary is started
 * again as a child with one gtest filter and PICTAVO_OWN_X set, which the child checks to know
 * where it runs.
 */
#include "X11TestSupport.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <cstdlib>
#include <optional>
#include <xcb/xcb.h>

namespace pictavo::test {

// DISPLAY alone does not settle it: it can be set while Qt runs on another platform such as
// offscreen.
bool onX11() {
    return std::getenv("DISPLAY") && QGuiApplication::platformName() == QLatin1String("xcb");
}

struct PatternWindow::Impl {
    xcb_connection_t *c = nullptr;
    xcb_window_t w = 0;
};

PatternWindow::PatternWindow(const QRect &rect, const QImage &image, bool unmanaged)
    : d(std::make_unique<Impl>()) {
    d->c = xcb_connect(nullptr, nullptr);
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(d->c)).data;
    d->w = xcb_generate_id(d->c);
    // The server reads these values in ascending order of the mask bits, so the background pixel
    // must stand before override-redirect.
    const std::uint32_t values[] = {0, std::uint32_t(unmanaged)};
    xcb_create_window(d->c, XCB_COPY_FROM_PARENT, d->w, screen->root, std::int16_t(rect.x()),
                      std::int16_t(rect.y()), std::uint16_t(rect.width()),
                      std::uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    // Keep the pixels in a pixmap as the window's background, so that they come back whenever
    // the server repaints (after another window moved away, say).
    const xcb_pixmap_t pm = xcb_generate_id(d->c);
    xcb_create_pixmap(d->c, screen->root_depth, pm, d->w, std::uint16_t(rect.width()),
                      std::uint16_t(rect.height()));
    const xcb_gcontext_t gc = xcb_generate_id(d->c);
    xcb_create_gc(d->c, gc, pm, 0, nullptr);
    // The fourth byte of a depth-24 pixel is padding that X clients leave at zero.
    QImage rgb = image.convertToFormat(QImage::Format_RGB32).scaled(rect.size());
    // Format_RGB32 keeps 0xff in the top byte, so red goes from 0xffff0000 to 0x00ff0000 here.
    for (int y = 0; y < rgb.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(rgb.scanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            row[x] &= 0x00ffffff;
    }
    // Row by row keeps each request small.
    for (int y = 0; y < rgb.height(); ++y)
        xcb_put_image(d->c, XCB_IMAGE_FORMAT_Z_PIXMAP, pm, gc, std::uint16_t(rgb.width()), 1, 0,
                      std::int16_t(y), 0, screen->root_depth, std::uint32_t(rgb.width() * 4),
                      rgb.constScanLine(y));
    xcb_change_window_attributes(d->c, d->w, XCB_CW_BACK_PIXMAP, &pm);
    // The window's background still refers to the pixmap inside the server, so freeing it drops
    // just this client's id.
    xcb_free_pixmap(d->c, pm);
    xcb_free_gc(d->c, gc);
    xcb_map_window(d->c, d->w);
    raise();
}

void PatternWindow::raise() {
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(d->c, d->w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // Zero width and height mean up to the window's edges, so the whole window is repainted from
    // its background pixmap.
    xcb_clear_area(d->c, 0, d->w, 0, 0, 0, 0);
    // xcb buffers requests; waiting for any reply sends them and returns once the server has
    // handled the earlier ones. The reply is malloc'ed, hence the free.
    std::free(xcb_get_input_focus_reply(d->c, xcb_get_input_focus(d->c), nullptr));
    QThread::msleep(50); // let a compositor catch up
}

PatternWindow::~PatternWindow() {
    xcb_destroy_window(d->c, d->w);
    std::free(xcb_get_input_focus_reply(d->c, xcb_get_input_focus(d->c), nullptr));
    xcb_disconnect(d->c);
}

std::uint32_t PatternWindow::id() const {
    return d->w;
}

// Each channel wraps at 256: with seed 0, pixel (1, 0) is (37, 3, 0), and at x = 7 red is 259 &
// 255 = 3. The seed moves red and blue but not green, so seed 1 makes pixel (0, 0) (11, 0, 71).
QImage testPattern(QSize size, int seed) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           qRgb((x * 37 + seed * 11) & 255, (y * 53 + x * 3) & 255,
                                (x * y + seed * 71) & 255));
    return image;
}

int seeThroughPixels(const QImage &image) {
    QImage canvas(image.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    // The temporary painter ends with this statement, so the canvas is finished before its lines
    // are read.
    QPainter(&canvas).drawImage(0, 0, image);
    int n = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x)
            n += qAlpha(row[x]) != 255;
    }
    return n;
}

// A program that succeeds silently gives an empty array, not nullopt. After a timeout the local
// QProcess is destroyed, which kills the program.
std::optional<QByteArray> runProgram(const QString &program, const QStringList &args,
                                     int timeoutMs) {
    if (QStandardPaths::findExecutable(program).isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

} // namespace pictavo::test

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <unistd.h>

namespace pictavo::test {

namespace {

QProcessEnvironment environmentFor(const QString &display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    // The authority file named there goes with the session's display, not with the private server.
    env.remove("XAUTHORITY");
    return env;
}

} // namespace

// Never throws for a missing Xvfb or 40 failed tries: the display name stays empty, which is what
// ok() reports.
OwnXServer::OwnXServer(QSize screen) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty())
        return;
    const QString size = QString("%1x%2x24").arg(screen.width()).arg(screen.height());
    // Numbers from a per-process start, so that parallel test processes rarely meet; a number
    // taken meanwhile makes Xvfb exit, and the next one is tried.
    for (int i = 0; i < 40; ++i) {
        // Gives 200 to 799. Process 1000 starts at 200 + 7000 % 600 = 600, then tries 601 and so
        // on.
        const int n = 200 + int((getpid() * 7 + i) % 600);
        if (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)) ||
            QFile::exists(QString("/tmp/.X%1-lock").arg(n)))
            continue;
        auto p = std::make_unique<QProcess>();
        p->start("Xvfb",
                 {QString(":%1").arg(n), "-screen", "0", size, "-nolisten", "tcp", "-noreset"});
        if (!p->waitForStarted(3000))
            continue;
        bool up = false;
        // Polls for the socket for about 3 s, and stops early when Xvfb exits.
        for (int t = 0; t < 100 && p->state() == QProcess::Running; ++t) {
            if (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n))) {
                up = true;
                break;
            }
            QThread::msleep(30);
        }
        if (!up) {
            p->kill();
            p->waitForFinished(1000);
            continue;
        }
        display_ = QString(":%1").arg(n);
        processes_.push_back(std::move(p));
        return;
    }
}

OwnXServer::~OwnXServer() {
    // Helpers first, the server last.
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
        (*it)->terminate();
        // A process that ignores the terminate request is killed, so each one delays the
        // destructor by about 3 s at most.
        if (!(*it)->waitForFinished(2000)) {
            (*it)->kill();
            (*it)->waitForFinished(1000);
        }
    }
}

bool OwnXServer::run(const QString &program, const QStringList &args) {
    if (!ok() || QStandardPaths::findExecutable(program).isEmpty())
        return false;
    QProcess p;
    p.setProcessEnvironment(environmentFor(display_));
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// True means the process started, not that it is ready; a caller has to wait for the effect it
// needs.
bool OwnXServer::spawn(const QString &program, const QStringList &args) {
    if (!ok() || QStandardPaths::findExecutable(program).isEmpty())
        return false;
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(environmentFor(display_));
    p->start(program, args);
    if (!p->waitForStarted(3000))
        return false;
    processes_.push_back(std::move(p)); // stopped before the server
    return true;
}

bool OwnXServer::runTest(const QString &filter, QString *output, const QStringList &extraEnv) {
    QProcess p;
    QProcessEnvironment env = environmentFor(display_);
    // Splits at the first equals sign: "A=b=c" sets A to "b=c".
    for (const QString &pair : extraEnv)
        env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    // Set after the extra pairs, so those cannot replace the platform or the marker.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("PICTAVO_OWN_X", "1");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
    const bool finished = p.waitForFinished(20000);
    *output = QString::fromUtf8(p.readAll());
    // Exit code 0 is not enough: gtest also returns it when the filter matches nothing or the test
    // skips itself. A filter that matches two tests fails here as well.
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
           output->contains("[  PASSED  ] 1 test") && !output->contains("SKIPPED");
}

bool insideOwnXServer() {
    return std::getenv("PICTAVO_OWN_X") != nullptr && onX11();
}

} // namespace pictavo::test
