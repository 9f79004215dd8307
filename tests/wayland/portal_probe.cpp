// Run inside tests/wayland/wayland-session: reads the Wayland desktop back through the capture
// layer (the session choice, the portal's Screenshot and the cut per output) and checks it
// against what is known to be shown: first the compositor's solid background, then a window of
// known pixels this program puts up full screen. Exits 0 when every pixel agrees; otherwise says
// which differed.
//   portal_probe --background RRGGBB
//   portal_probe --show        only puts the window of known pixels up, until it is ended
#include "platform/ScreenCapture.h"
#include "platform/Session.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <cstdio>
#include <string>

using namespace pictavo;

namespace {

// Four quarters of distinct colours, and a one-pixel checker row along the top, so that an
// offset, a scale or a swapped channel shows.
QColor known(int x, int y, QSize size) {
    if (y == 0)
        return (x % 2) ? QColor(0, 0, 0) : QColor(255, 255, 255);
    const bool right = x >= size.width() / 2, bottom = y >= size.height() / 2;
    if (!right && !bottom)
        return QColor(0xe0, 0x20, 0x20);
    if (right && !bottom)
        return QColor(0x20, 0xc0, 0x40);
    if (!right)
        return QColor(0x20, 0x40, 0xe0);
    return QColor(0xf0, 0xd0, 0x10);
}

class KnownWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const QSize s = size();
        p.fillRect(QRect(0, 1, s.width() / 2, s.height() / 2 - 1), known(0, 1, s));
        p.fillRect(QRect(s.width() / 2, 1, s.width() - s.width() / 2, s.height() / 2 - 1),
                   known(s.width() - 1, 1, s));
        p.fillRect(QRect(0, s.height() / 2, s.width() / 2, s.height() - s.height() / 2),
                   known(0, s.height() - 1, s));
        p.fillRect(QRect(s.width() / 2, s.height() / 2, s.width() - s.width() / 2,
                         s.height() - s.height() / 2),
                   known(s.width() - 1, s.height() - 1, s));
        for (int x = 0; x < s.width(); ++x)
            p.fillRect(QRect(x, 0, 1, 1), known(x, 0, s));
    }
};

// The first pixel of `image` that differs from `expected(x, y)` (in points: the image is
// `ratio` pixels a point), or an empty string when none does.
template <class Expected>
std::string firstDifference(const QImage &image, double ratio, Expected expected) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor want = expected(int(x / ratio), int(y / ratio));
            const QRgb got = image.pixel(x, y);
            if (qRed(got) != want.red() || qGreen(got) != want.green() || qBlue(got) != want.blue())
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                       QColor(got).name().toStdString() + ", not " + want.name().toStdString();
        }
    return {};
}

// Every output's pixels through ScreenCapture, each checked by `expected`; polls until they
// agree or 10 s pass (the compositor shows a new window on its next frame, not at once).
template <class Expected> bool outputsShow(const char *what, Expected expected) {
    std::string error, last;
    QElapsedTimer clock;
    clock.start();
    do {
        const auto monitors = ScreenCapture::monitors(&error);
        if (!monitors) {
            std::fprintf(stderr, "%s: no monitors: %s\n", what, error.c_str());
            return false;
        }
        last.clear();
        for (const ScreenCapture::Monitor &m : *monitors) {
            const QImage image = ScreenCapture::grab(m.bounds, &error);
            if (image.isNull()) {
                last = m.name.toStdString() + ": " + error;
                break;
            }
            QScreen *screen = nullptr;
            for (QScreen *s : QGuiApplication::screens())
                if (s->name() == m.name)
                    screen = s;
            const QSize points = screen ? screen->geometry().size() : m.bounds.size();
            const double ratio = double(image.width()) / points.width();
            const std::string d =
                firstDifference(image, ratio, [&](int x, int y) { return expected(x, y, points); });
            if (!d.empty()) {
                last = m.name.toStdString() + " (" + std::to_string(image.width()) + "x" +
                       std::to_string(image.height()) + "): " + d;
                break;
            }
        }
        if (last.empty()) {
            std::printf("%s: every output agrees\n", what);
            return true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    } while (clock.elapsed() < 10000);
    std::fprintf(stderr, "%s: %s\n", what, last.c_str());
    return false;
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (argc == 2 && std::string(argv[1]) == "--show") {
        KnownWindow window;
        window.showFullScreen();
        return app.exec();
    }
    QColor background;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--background")
            background = QColor(QStringLiteral("#") + QString::fromLatin1(argv[i + 1]));
    if (!background.isValid()) {
        std::fprintf(stderr, "usage: portal_probe --background RRGGBB\n");
        return 2;
    }
    if (!Session::isWayland() || QGuiApplication::platformName() != QLatin1String("wayland")) {
        std::fprintf(stderr, "not a Wayland session (platform %s)\n",
                     qPrintable(QGuiApplication::platformName()));
        return 1;
    }
    if (!outputsShow("background", [&](int, int, QSize) { return background; }))
        return 1;
    KnownWindow window;
    window.showFullScreen();
    if (!outputsShow("known window", [](int x, int y, QSize s) { return known(x, y, s); }))
        return 1;
    return 0;
}
