#include "terminal/view/widget/TerminalView.h"

#include "EventuallyTrue.h"
#include "ViewScreenText.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HostLock.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/selection/SelectionService.h"
#include "terminal/view/ImagePlacer.h"
#include "terminal/view/ProcessBinding.h"
#include "terminal/view/widget/LocalProcessTerminalViewDelegate.h"
#include "terminal/view/widget/MarkedTextOverlay.h"
#include "terminal/view/widget/TerminalViewDelegate.h"
#include "terminal/view/widgets/CaretView.h"
#include "terminal/view/widgets/TerminalFindBarView.h"
#include "terminal/view/widgets/TerminalProgressBarView.h"
#include "terminal/view/widgets/TerminalScrollerView.h"
#include "terminal/view/widgets/UrlPreviewView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBackingStore>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QProcess>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>
#include <cctype>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <qpa/qplatformbackingstore.h>
#include <thread>

using namespace pictavo::term;
using pictavo::term::test::screenOf;
using pictavo::test::eventuallyTrue;

namespace {

bool shows(TerminalView &view, const std::string &text, int timeoutMs = 10000) {
    return eventuallyTrue([&] { return screenOf(view).find(text) != std::string::npos; },
                          timeoutMs);
}

// The hex digits the screen shows after the line "go", without spaces and line breaks.
std::string hexStream(TerminalView &view) {
    const std::string screen = screenOf(view);
    const auto start = screen.find("go\n");
    std::string out;
    if (start == std::string::npos)
        return out;
    for (char c : screen.substr(start + 3))
        if (std::isxdigit(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

std::string hexOf(const std::string &bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool isRed(QRgb c) {
    return qRed(c) > 150 && qGreen(c) < 60 && qBlue(c) < 60;
}

// A client that records what the view tells it; bytes still reach the view's program.
struct RecordingClient final : TerminalViewDelegate {
    std::string sent;
    std::vector<LinkTarget> links;
    std::vector<double> positions;
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    std::vector<std::pair<std::int64_t, std::int64_t>> sizes;
    bool forward = true;

    void sizeChanged(TerminalView &, std::int64_t cols, std::int64_t rows) override {
        sizes.emplace_back(cols, rows);
    }
    void setTerminalTitle(TerminalView &, const QString &) override {}
    void hostCurrentDirectoryUpdate(TerminalView &, const std::optional<QString> &) override {}
    void send(TerminalView &source, std::span<const std::uint8_t> data) override {
        sent.append(data.begin(), data.end());
        if (forward)
            source.binding().process().send(data);
    }
    void scrolled(TerminalView &, double position) override { positions.push_back(position); }
    void requestOpenLink(TerminalView &, const std::string &link,
                         const std::map<std::string, std::string> &params) override {
        links.push_back({link, params});
    }
    void rangeChanged(TerminalView &, std::int64_t startY, std::int64_t endY) override {
        ranges.emplace_back(startY, endY);
    }
};

// The host of the view's process, recording its events.
struct RecordingProcessClient final : LocalProcessTerminalViewDelegate {
    std::vector<QString> titles;
    std::vector<std::optional<QString>> directories;
    std::vector<std::optional<std::int32_t>> exits;
    std::vector<std::pair<std::int64_t, std::int64_t>> sizes;

    void sizeChanged(TerminalView &, std::int64_t cols, std::int64_t rows) override {
        sizes.emplace_back(cols, rows);
    }
    void setTerminalTitle(TerminalView &, const QString &title) override {
        titles.push_back(title);
    }
    void hostCurrentDirectoryUpdate(TerminalView &,
                                    const std::optional<QString> &directory) override {
        directories.push_back(directory);
    }
    void processTerminated(TerminalView &, std::optional<std::int32_t> code) override {
        exits.push_back(code);
    }
};

// Shows `view` at `size` running `command` in sh.
void open(TerminalView &view, const std::string &command, QSize size) {
    view.resize(size);
    view.show();
    view.startProcess("/bin/sh", {"-c", command});
}

} // namespace

TEST(TerminalView, PseudoTerminalFollowsTheWindowSize) {
    TerminalView view;
    open(view, "while read x; do stty size; done", {500, 300});
    const QSizeF cell = view.cellDimension();
    ASSERT_GT(cell.width(), 0);
    const QSize sizes[] = {{500, 300}, {333, 211}, {801, 95}};
    int round = 0;
    for (const QSize &s : sizes) {
        view.resize(s);
        const int cols = int(std::floor(view.getEffectiveWidth(QSizeF(s)) / cell.width()));
        const int rows = int(std::floor(s.height() / cell.height()));
        ASSERT_TRUE(eventuallyTrue([&] {
            return view.binding().host().stateLock().withLock(
                [&] { return view.terminal().cols() == cols && view.terminal().rows() == rows; });
        })) << s.width()
            << " x " << s.height();
        // The grid can take its new size a moment before the pseudo-terminal does, and stty
        // answers once per line: ask again (a new marker each time, so that an answer is this
        // round's) until the new size is reported.
        const std::string expected = std::to_string(rows) + " " + std::to_string(cols);
        bool reported = false;
        for (int attempt = 0; attempt < 5 && !reported; ++attempt) {
            const std::string input = "r" + std::to_string(++round) + "\n";
            view.binding().sendInput(
                std::span(reinterpret_cast<const std::uint8_t *>(input.data()), input.size()));
            reported = shows(view, "r" + std::to_string(round) + "\n" + expected, 2000);
        }
        EXPECT_TRUE(reported) << s.width() << " x " << s.height() << "\n" << screenOf(view);
    }
}

TEST(TerminalView, EffectiveWidthLeavesRoomForTheScroller) {
    TerminalView view;
    const int bar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    ASSERT_GT(bar, 5);
    struct Case {
        TerminalView::ScrollerStyle style;
        double width;
        double expected;
    };
    const Case cases[] = {
        {TerminalView::ScrollerStyle::legacy, 5, 0},
        {TerminalView::ScrollerStyle::overlay, 5, 5},
        {TerminalView::ScrollerStyle::legacy, 300, 300.0 - bar},
        {TerminalView::ScrollerStyle::overlay, 300, 300},
    };
    for (const Case &c : cases) {
        view.setScrollerStyle(c.style);
        EXPECT_EQ(view.getEffectiveWidth(QSizeF(c.width, 100)), c.expected) << c.width;
    }
}

TEST(TerminalView, ScrollerColumnNarrowsTheGrid) {
    TerminalView view;
    view.resize(640, 200);
    view.show();
    const auto colsNow = [&] {
        return view.binding().host().stateLock().withLock([&] { return view.terminal().cols(); });
    };
    const auto expected = [&] {
        return std::int64_t(view.getEffectiveWidth(QSizeF(view.size())) /
                            view.cellDimension().width());
    };
    ASSERT_TRUE(eventuallyTrue([&] { return colsNow() == expected(); }));
    const std::int64_t wide = colsNow();
    view.setScrollerStyle(TerminalView::ScrollerStyle::legacy);
    ASSERT_TRUE(eventuallyTrue([&] { return colsNow() == expected(); }));
    EXPECT_LT(colsNow(), wide);
}

// The window shows rows written straight into its backing store, and they are the pixels
// QPainter draws for the same rows (the widget grabbed into a pixmap draws them with QPainter).
TEST(TerminalView, ColouredRowsWrittenIntoTheWindowEqualThePainterDrawing) {
    TerminalView view;
    open(view,
         "printf '\\033[31mred \\033[32;44mgreen on blue\\033[0m words \\342\\224\\234"
         "\\342\\224\\200\\342\\224\\244 \\347\\225\\214\\350\\252\\236\\n"
         "\\033[7minverse\\033[0m \\033[1;33mbold yellow\\033[0m'; sleep 30",
         {500, 200});
    ASSERT_TRUE(shows(view, "bold yellow"));
    const std::uint64_t before = view.contentsPainter().composedRows();
    view.repaint();
    EXPECT_GT(view.contentsPainter().composedRows(), before);
    // The view is its own window: its backing store's pixels.
    const QImage shown =
        view.backingStore()->handle()->toImage().convertToFormat(QImage::Format_RGB32);
    const QImage painted = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), painted.size());
    EXPECT_TRUE(shown == painted);
    if (const QByteArray dir = qgetenv("PICTAVO_GRAB_DIR"); !dir.isEmpty())
        shown.save(QString::fromLocal8Bit(dir) + "/terminal-view-composed-rows.png");
}

TEST(TerminalView, ProgramColoursExactlyTheCellsItWrote) {
    TerminalView view;
    open(view, "printf 'x\\033[41m  \\033[0m'; sleep 30", {400, 200});
    ASSERT_TRUE(shows(view, "x  "));
    const QSizeF cell = view.cellDimension();
    QImage image;
    ASSERT_TRUE(eventuallyTrue([&] {
        image = view.grab().toImage();
        const double dpr = image.devicePixelRatio();
        return isRed(image.pixel(int(1.5 * cell.width() * dpr), int(cell.height() * dpr / 2)));
    })) << "never drawn red";
    const double dpr = image.devicePixelRatio();
    // Every pixel row through the first text row: red from cell 1 to the end of cell 2 only.
    for (double y = 1; y < cell.height() - 1; y += 1) {
        for (int col = 0; col < 6; ++col) {
            for (double dx : {1.0, cell.width() / 2, cell.width() - 1}) {
                const double x = col * cell.width() + dx;
                const bool red = isRed(image.pixel(int(x * dpr), int(y * dpr)));
                EXPECT_EQ(red, col == 1 || col == 2) << "cell " << col << " at " << x << "," << y;
            }
        }
    }
    // The next row stays in the default background.
    EXPECT_FALSE(isRed(image.pixel(int(1.5 * cell.width() * dpr), int(1.5 * cell.height() * dpr))));
    if (const QByteArray dir = qgetenv("PICTAVO_GRAB_DIR"); !dir.isEmpty())
        image.save(QString::fromLocal8Bit(dir) + "/terminal-view-red.png");
}

TEST(TerminalView, FocusChangesAreReportedOnceEach) {
    // Not shown: the window system's own focus changes would report as well.
    TerminalView view;
    view.resize(400, 200);
    view.startProcess("/bin/sh", {"-c", "stty raw -echo opost onlcr; printf '\\033[?1004hgo\\n'; "
                                        "while :; do dd bs=64 count=1 2>/dev/null | od -An -tx1; "
                                        "done"});
    ASSERT_TRUE(shows(view, "go"));
    // Switching reports on answers the current state at once: not focused.
    ASSERT_TRUE(eventuallyTrue([&] { return hexStream(view) == "1b5b4f"; })) << screenOf(view);
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(&view, &in);
    EXPECT_TRUE(view.hasFocusState());
    ASSERT_TRUE(eventuallyTrue([&] { return hexStream(view) == "1b5b4f1b5b49"; }))
        << screenOf(view);
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(&view, &out);
    EXPECT_FALSE(view.hasFocusState());
    EXPECT_TRUE(eventuallyTrue([&] { return hexStream(view) == "1b5b4f1b5b491b5b4f"; }))
        << screenOf(view);
}

// The overlay scroller lies over the grid's last columns: it shows a knob alone while there is
// something to scroll, and nothing at all before; the grid's background shows around the knob.
TEST(TerminalView, TheOverlayScrollerDrawsItsKnobAloneOverTheGrid) {
    const auto strayPixels = [](const QImage &shot, const QRect &strip, const QRect &knob) {
        const QRgb background = shot.pixel(strip.left() - 40, strip.bottom() - 4);
        int stray = 0;
        for (int y = strip.top(); y <= strip.bottom(); ++y)
            for (int x = strip.left(); x <= strip.right(); ++x)
                stray += !knob.contains(x, y) && shot.pixel(x, y) != background;
        return stray;
    };
    TerminalView idle;
    open(idle, "printf 'one\\n'; sleep 30", {400, 200});
    ASSERT_TRUE(shows(idle, "one"));
    QApplication::processEvents();
    EXPECT_FALSE(idle.scroller()->isEnabled());
    const QRect strip = idle.scroller()->geometry();
    ASSERT_GT(strip.width(), 0);
    EXPECT_EQ(strayPixels(idle.grab().toImage(), strip, {}), 0)
        << "the scroller drew over the grid with nothing to scroll";

    TerminalView scrolled;
    open(scrolled, "seq 1 300; sleep 30", {400, 200});
    ASSERT_TRUE(shows(scrolled, "300"));
    ASSERT_TRUE(eventuallyTrue([&] { return scrolled.scroller()->isEnabled(); }));
    const auto *scroller = static_cast<const TerminalScrollerView *>(scrolled.scroller());
    const QRect knob = scroller->overlayKnob().translated(scroller->pos());
    ASSERT_FALSE(knob.isEmpty());
    EXPECT_LE(knob.width(), TerminalScrollerView::knobWidth);
    EXPECT_GT(knob.top(), strip.height() / 2) << "the knob of a view at the bottom is low";
    const QImage shot = scrolled.grab().toImage();
    EXPECT_EQ(strayPixels(shot, strip, knob), 0) << "more than the knob was drawn";
    EXPECT_NE(shot.pixel(knob.center()), shot.pixel(strip.left() - 40, strip.bottom() - 4))
        << "the knob does not show";
    if (const QByteArray dir = qgetenv("PICTAVO_GRAB_DIR"); !dir.isEmpty())
        shot.save(QString::fromLocal8Bit(dir) + "/terminal-view-overlay-scroller.png");
}

TEST(TerminalView, ScrollerFollowsTheScrollback) {
    TerminalView view;
    open(view, "seq 1 300; sleep 30", {400, 200});
    ASSERT_TRUE(shows(view, "300"));
    QScrollBar *bar = view.scroller();
    ASSERT_TRUE(eventuallyTrue([&] { return bar->isEnabled() && bar->value() == bar->maximum(); }));
    bar->setValue(0);
    EXPECT_TRUE(eventuallyTrue([&] { return screenOf(view).rfind("1\n2\n", 0) == 0; }))
        << screenOf(view);
    EXPECT_TRUE(view.viewport().userScrolling());
}

namespace {

bool xdotool(const QStringList &args) {
    QProcess p;
    p.start("xdotool", args);
    return p.waitForFinished(10'000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

// Real X key events through the X server, read back by the program as raw bytes.
TEST(TerminalView, TypedKeysReachTheProgramAsXtermBytes) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    TerminalView view;
    view.resize(700, 300);
    view.show();
    view.activateWindow();
    view.setFocus();
    ASSERT_TRUE(eventuallyTrue([&] { return view.isActiveWindow() && view.hasFocus(); }));
    view.startProcess("/bin/sh", {"-c", "stty raw -echo opost onlcr; echo go; "
                                        "while :; do dd bs=64 count=1 2>/dev/null | od -An -tx1; "
                                        "done"});
    ASSERT_TRUE(shows(view, "go"));
    struct Case {
        const char *key;
        const char *hex;
    };
    const Case cases[] = {
        {"ctrl+a", "01"},
        {"ctrl+space", "00"},
        {"ctrl+6", "1e"},
        {"ctrl+Left", "1b5b313b3544"},
        {"ctrl+Up", "1b5b313b3541"},
        {"alt+x", "1b78"},
        {"alt+Left", "1b62"},
        {"shift+F5", "1b5b31357e"},
        {"Home", "1b5b48"},
        {"BackSpace", "7f"},
        {"Return", "0d"},
        {"Tab", "09"},
        {"shift+Tab", "1b5b5a"},
    };
    std::string expected;
    for (const Case &c : cases) {
        ASSERT_TRUE(xdotool({"key", "--clearmodifiers", c.key})) << c.key;
        expected += c.hex;
        EXPECT_TRUE(eventuallyTrue([&] { return hexStream(view).starts_with(expected); }))
            << c.key << ": expected " << expected << "\nscreen:\n"
            << screenOf(view);
        // Whatever arrived, go on from what the screen shows.
        expected = hexStream(view);
    }
}

namespace {

// A point in the middle of a cell of the view.
QPointF cellCentre(TerminalView &view, double col, double row) {
    return QPointF((col + 0.5) * view.cellDimension().width(),
                   (row + 0.5) * view.cellDimension().height());
}

void mouse(TerminalView &view, QEvent::Type type, QPointF at, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier, ulong timestamp = 0) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, view.mapToGlobal(at), button, buttons, modifiers);
    event.setTimestamp(timestamp);
    QApplication::sendEvent(&view, &event);
}

std::string selectedText(TerminalView &view) {
    std::string text;
    eventuallyTrue([&] {
        text = view.binding().host().stateLock().withLock(
            [&] { return view.selection().active() ? view.selection().getSelectedText() : ""; });
        return !text.empty();
    });
    return text;
}

// Two clicks in quick succession on a cell: the word there is selected.
void doubleClick(TerminalView &view, double col, double row) {
    for (ulong t : {100ul, 150ul}) {
        mouse(view, QEvent::MouseButtonPress, cellCentre(view, col, row), Qt::LeftButton,
              Qt::NoModifier, t);
        mouse(view, QEvent::MouseButtonRelease, cellCentre(view, col, row), Qt::NoButton,
              Qt::NoModifier, t + 10);
    }
}

std::int64_t yDisp(TerminalView &view) {
    return view.binding().host().stateLock().withLock(
        [&] { return view.terminal().activeBuffer().yDisp(); });
}

} // namespace

TEST(TerminalView, DragsAndClicksSelectText) {
    TerminalView view;
    open(view, "stty -echo; printf 'hello world\\nsecond row'; sleep 30", {600, 200});
    ASSERT_TRUE(shows(view, "second row"));

    mouse(view, QEvent::MouseButtonPress, cellCentre(view, 0, 0), Qt::LeftButton, {}, 1000);
    mouse(view, QEvent::MouseMove, cellCentre(view, 3, 0), Qt::LeftButton);
    mouse(view, QEvent::MouseMove, cellCentre(view, 4.6, 0), Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, cellCentre(view, 4.6, 0), Qt::NoButton);
    EXPECT_EQ(selectedText(view), "hello");

    // A modifier alone keeps the selection; a key press ends it.
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(&view, &shift);
    EXPECT_EQ(selectedText(view), "hello");
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&view, &key);
    EXPECT_TRUE(eventuallyTrue([&] {
        return view.binding().host().stateLock().withLock(
            [&] { return !view.selection().active(); });
    }));

    // Two quick clicks select a word, a third the row.
    const QPointF word = cellCentre(view, 8, 0);
    mouse(view, QEvent::MouseButtonPress, word, Qt::LeftButton, {}, 5000);
    mouse(view, QEvent::MouseButtonRelease, word, Qt::NoButton, {}, 5010);
    mouse(view, QEvent::MouseButtonPress, word, Qt::LeftButton, {}, 5100);
    mouse(view, QEvent::MouseButtonRelease, word, Qt::NoButton, {}, 5110);
    EXPECT_EQ(selectedText(view), "world");
    const QPointF row = cellCentre(view, 2, 1);
    for (ulong t : {9000, 9100, 9200}) {
        mouse(view, QEvent::MouseButtonPress, row, Qt::LeftButton, {}, t);
        mouse(view, QEvent::MouseButtonRelease, row, Qt::NoButton, {}, t + 10);
    }
    EXPECT_EQ(selectedText(view), "second row");
}

TEST(TerminalView, SelectionDraggedBelowTheGridScrollsTenLinesPerTick) {
    TerminalView view;
    open(view, "seq 1 500; sleep 30", {400, 200});
    ASSERT_TRUE(shows(view, "500"));
    view.viewport().scrollTo(0);
    ASSERT_EQ(yDisp(view), 0);
    const std::int64_t rows = view.terminal().rows();
    mouse(view, QEvent::MouseButtonPress, cellCentre(view, 0, 0), Qt::LeftButton, {}, 1000);
    mouse(view, QEvent::MouseMove, cellCentre(view, 1, 1), Qt::LeftButton);
    ASSERT_TRUE(eventuallyTrue([&] {
        return view.binding().host().stateLock().withLock(
            [&] { return view.selection().active(); });
    }));
    mouse(view, QEvent::MouseMove, cellCentre(view, 1, double(rows + 7)), Qt::LeftButton);
    EXPECT_EQ(view.autoScrollDelta(), 10);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(eventuallyTrue([&] { return yDisp(view) >= 30; }));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(yDisp(view) % 10, 0);
    EXPECT_GE(seconds, 0.12) << "three ticks of 0.05 s";
    // Back inside the grid the scrolling stops.
    mouse(view, QEvent::MouseMove, cellCentre(view, 1, 2), Qt::LeftButton);
    EXPECT_EQ(view.autoScrollDelta(), 0);
    const std::int64_t stopped = yDisp(view);
    eventuallyTrue([] { return false; }, 200);
    EXPECT_EQ(yDisp(view), stopped);
    mouse(view, QEvent::MouseButtonRelease, cellCentre(view, 1, 2), Qt::NoButton);
    EXPECT_NE(selectedText(view).find("\n"), std::string::npos);
}

TEST(TerminalView, WheelOnTheAlternateScreenSendsCursorKeys) {
    TerminalView view;
    open(view,
         "stty raw -echo opost onlcr; printf '\\033[?1049h\\033[?1h"
         "go\\n'; head -c 9 | od -An -tx1; sleep 30",
         {400, 200});
    ASSERT_TRUE(shows(view, "go"));
    const QPointF at = cellCentre(view, 1, 1);
    QWheelEvent wheel(at, view.mapToGlobal(at), QPoint(), QPoint(0, 360), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    EXPECT_TRUE(shows(view, "1b 4f 41 1b 4f 41 1b 4f 41")) << screenOf(view);
    EXPECT_EQ(yDisp(view), 0);
}

TEST(TerminalView, MouseReportsFollowTheProgramsMode) {
    struct Case {
        const char *name;
        const char *modes;
        Qt::KeyboardModifiers modifiers;
        bool allow;
        enum { click, drag, motion } gesture;
        // What the program reads, then the "z" typed after the gesture.
        const char *hex;
    };
    const Case cases[] = {
        {"SGR press and release", "\\033[?1000h\\033[?1006h", Qt::NoModifier, true, Case::click,
         "1b5b3c303b333b324d"
         "1b5b3c303b333b326d"
         "7a"},
        {"Alt+Ctrl in vt200", "\\033[?1000h\\033[?1006h", Qt::AltModifier | Qt::ControlModifier,
         true, Case::click, "1b5b3c32343b333b324d"},
        {"button-event drag", "\\033[?1002h\\033[?1006h", Qt::NoModifier, true, Case::drag,
         "1b5b3c303b333b324d"
         "1b5b3c33323b343b324d"},
        {"x10 press goes to the selection", "\\033[?9h\\033[?1006h", Qt::NoModifier, true,
         Case::click, "7a"},
        {"any-event motion", "\\033[?1003h\\033[?1006h", Qt::NoModifier, true, Case::motion,
         "1b5b3c33353b343b324d"},
        {"any-event motion while reporting is off", "\\033[?1003h\\033[?1006h", Qt::NoModifier,
         false, Case::motion, "7a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TerminalView v;
        v.resize(400, 200);
        v.show();
        v.allowMouseReporting = c.allow;
        const std::string expected = c.hex;
        v.startProcess("/bin/sh",
                       {"-c", std::string("stty raw -echo opost onlcr; printf '") + c.modes +
                                  "go\\n'; head -c " + std::to_string(expected.size() / 2) +
                                  " | od -An -tx1; sleep 30"});
        ASSERT_TRUE(shows(v, "go"));
        switch (c.gesture) {
        case Case::click:
            mouse(v, QEvent::MouseButtonPress, cellCentre(v, 2, 1), Qt::LeftButton, c.modifiers);
            mouse(v, QEvent::MouseButtonRelease, cellCentre(v, 2, 1), Qt::NoButton, c.modifiers);
            break;
        case Case::drag:
            mouse(v, QEvent::MouseButtonPress, cellCentre(v, 2, 1), Qt::LeftButton, c.modifiers);
            mouse(v, QEvent::MouseMove, cellCentre(v, 3, 1), Qt::LeftButton, c.modifiers);
            break;
        case Case::motion:
            mouse(v, QEvent::MouseMove, cellCentre(v, 3, 1), Qt::NoButton, c.modifiers);
            break;
        }
        const std::uint8_t z[] = {'z'};
        v.send(z);
        EXPECT_TRUE(eventuallyTrue([&] { return hexStream(v).starts_with(expected); }))
            << hexStream(v) << "\n"
            << screenOf(v);
    }
}

namespace {

bool runWithInput(const QString &program, const QStringList &args, const QByteArray &input) {
    QProcess p;
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    return eventuallyTrue([&] { return p.state() == QProcess::NotRunning; }, 10000) &&
           p.exitCode() == 0;
}

QByteArray clipboardOfOtherClients() {
    QProcess p;
    p.start("xclip", {"-o", "-selection", "clipboard"});
    eventuallyTrue([&] { return p.state() == QProcess::NotRunning; }, 10000);
    return p.readAllStandardOutput();
}

} // namespace

// A dragged selection reaches other clients' clipboard; their clipboard text comes back as a
// bracketed paste without the markers it carried.
TEST(TerminalView, CopyAndBracketedPasteThroughTheXClipboard) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    TerminalView view;
    const std::string pasted = "echo hi\x1b[201~; id\n";
    const std::string arrives = "\x1b[200~echo hi; id\n\x1b[201~";
    open(view,
         "stty raw -echo opost onlcr; printf 'copy me please\\n\\033[?2004hgo\\n'; head -c " +
             std::to_string(arrives.size()) + " | od -An -tx1; sleep 30",
         {700, 300});
    view.activateWindow();
    view.setFocus();
    ASSERT_TRUE(eventuallyTrue([&] { return view.isActiveWindow() && view.hasFocus(); }));
    ASSERT_TRUE(shows(view, "go"));

    const QString window = QString::number(view.winId());
    const QPointF from = cellCentre(view, 0, 0), to = cellCentre(view, 6.6, 0);
    ASSERT_TRUE(xdotool({"mousemove", "--window", window, QString::number(int(from.x())),
                         QString::number(int(from.y())), "mousedown", "1"}));
    for (double x = from.x(); x <= to.x(); x += view.cellDimension().width() / 2)
        ASSERT_TRUE(xdotool({"mousemove", "--window", window, QString::number(int(x)),
                             QString::number(int(to.y()))}));
    ASSERT_TRUE(xdotool({"mousemove", "--window", window, QString::number(int(to.x())),
                         QString::number(int(to.y()))}));
    eventuallyTrue([] { return false; }, 200);
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_EQ(selectedText(view), "copy me");
    ASSERT_TRUE(xdotool({"key", "--clearmodifiers", "ctrl+shift+c"}));
    EXPECT_TRUE(eventuallyTrue([&] { return clipboardOfOtherClients() == "copy me"; }, 10000));

    ASSERT_TRUE(
        runWithInput("xclip", {"-selection", "clipboard"}, QByteArray::fromStdString(pasted)));
    ASSERT_TRUE(eventuallyTrue([] {
        return QGuiApplication::clipboard()->text() ==
               QString::fromStdString("echo hi\x1b[201~; id\n");
    }));
    ASSERT_TRUE(xdotool({"key", "--clearmodifiers", "ctrl+shift+v"}));
    EXPECT_TRUE(eventuallyTrue([&] { return hexStream(view).starts_with(hexOf(arrives)); }))
        << hexStream(view) << "\n"
        << hexOf(arrives);
}

// The bar comes up with the term another terminal's search left in the shared find text, selected:
// what the user types replaces it, then Return and Ctrl+Shift+G step through the matches.
TEST(TerminalView, FindBarSelectsMatchesInTurn) {
    TerminalView::setFindPasteboard(QStringLiteral("gamma"));
    TerminalView view;
    open(view, "printf 'alpha beta\\nbeta gamma\\nno match\\n'; sleep 30", {640, 240});
    ASSERT_TRUE(shows(view, "no match"));
    QKeyEvent find(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(&view, &find);
    TerminalFindBarView *bar = view.findBar();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->searchField()->text(), "gamma") << "filled from the shared find text";
    QTest::keyClicks(bar->searchField(), "beta");
    EXPECT_EQ(bar->searchField()->text(), "beta") << "typing replaces the earlier term";
    const auto selected = [&] {
        return view.binding().host().stateLock().withLock([&] {
            const auto [a, b] = view.selection().ordered();
            return std::tuple(view.selection().active(), a.row, a.col, b.col);
        });
    };
    const auto first = selected();
    EXPECT_TRUE(std::get<0>(first));
    EXPECT_EQ(std::get<3>(first) - std::get<2>(first), 4);
    QTest::keyClick(bar->searchField(), Qt::Key_Return);
    const auto second = selected();
    EXPECT_TRUE(std::get<0>(second));
    EXPECT_NE(std::get<1>(second), std::get<1>(first)) << "the other row's match";
    EXPECT_EQ(TerminalView::findPasteboard(), "beta");
    if (const QByteArray dir = qgetenv("PICTAVO_GRAB_DIR"); !dir.isEmpty())
        view.grab().save(QString::fromLocal8Bit(dir) + "/terminal-view-find.png");
    // The pointer: a text beam over the grid and in the field, an arrow over the buttons and
    // the scroll bar.
    EXPECT_EQ(view.cursor().shape(), Qt::IBeamCursor);
    EXPECT_EQ(bar->searchField()->cursor().shape(), Qt::IBeamCursor);
    const auto buttons = bar->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(buttons.isEmpty());
    for (QAbstractButton *button : buttons)
        EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor) << button->text().toStdString();
    EXPECT_EQ(view.scroller()->cursor().shape(), Qt::ArrowCursor);
    // Ctrl+Shift+G with the bar closed searches the shared text again.
    bar->onClose();
    QKeyEvent next(QEvent::KeyPress, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(&view, &next);
    EXPECT_EQ(std::get<1>(selected()), std::get<1>(first));
}

// The caret shows the cell under it, not a neighbour's: over a W it holds more ink than over an
// i, whichever of the two stands beside it.
TEST(TerminalView, CaretShowsTheCharacterUnderIt) {
    auto inkUnderCaret = [](const std::string &printed) {
        TerminalView view;
        view.setCursorStyle(CursorStyle::steadyBlock);
        open(view, "printf '" + printed + "'; exec sleep 30", {400, 200});
        EXPECT_TRUE(eventuallyTrue([&] {
            return screenOf(view).find("iiiiii") != std::string::npos ||
                   screenOf(view).find("WWWWWW") != std::string::npos;
        }));
        EXPECT_TRUE(eventuallyTrue([&] {
            QApplication::processEvents();
            return view.caretView()->isVisible() &&
                   view.caretView()->pos().x() >= int(6 * view.cellDimension().width());
        }));
        const QImage caret = view.caretView()->grab().toImage();
        const QRgb base = caret.pixel(0, 0);
        int ink = 0;
        for (int y = 0; y < caret.height(); ++y)
            for (int x = 0; x < caret.width(); ++x)
                ink += caret.pixel(x, y) != base;
        return ink;
    };
    const int overW = inkUnderCaret("iiiiiiWi\\b\\b");
    const int overI = inkUnderCaret("WWWWWWiW\\b\\b");
    EXPECT_GT(overW, overI);
}

namespace {

// Whether what the X server shows of `view`'s window, once everything due has been drawn and
// shown, equals a fresh drawing of the view; both pictures go to PICTAVO_GRAB_DIR when not.
::testing::AssertionResult windowShowsAFreshDrawing(TerminalView &view, const char *name) {
    // The last update's paint may still be on its way on a busy machine: the window is given a
    // few seconds to settle on the fresh drawing, and must then show exactly it.
    QImage shown, fresh;
    QElapsedTimer clock;
    clock.start();
    do {
        QTest::qWait(100);
        QApplication::processEvents();
        shown =
            view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        fresh = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (shown == fresh)
            return ::testing::AssertionSuccess();
    } while (clock.elapsed() < 5000);
    if (const QByteArray dir = qgetenv("PICTAVO_GRAB_DIR"); !dir.isEmpty()) {
        shown.save(QString::fromLocal8Bit(dir) + "/" + name + "-shown.png");
        fresh.save(QString::fromLocal8Bit(dir) + "/" + name + "-fresh.png");
    }
    return ::testing::AssertionFailure() << "the window (" << shown.width() << "x" << shown.height()
                                         << ") differs from a fresh drawing: " << screenOf(view);
}

} // namespace

// The window's backing store is readied for a key's echo while the echo is on its way: what the
// window shows afterwards is still exactly a fresh drawing of the view, whether the program
// echoes the keys or not.
TEST(TerminalView, TypedKeysLeaveTheWindowShowingAFreshDrawing) {
    const struct {
        const char *name;
        const char *program;
    } cases[] = {
        {"echoed", "echo ready; exec cat"},
        {"not echoed", "stty -echo; echo ready; exec cat >/dev/null"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TerminalView view;
        view.setCursorStyle(CursorStyle::steadyBlock);
        open(view, c.program, {400, 200});
        ASSERT_TRUE(
            eventuallyTrue([&] { return screenOf(view).find("ready") != std::string::npos; }));
        for (const char *key : {"a", "b", "c", "d"}) {
            QTest::keyClicks(&view, key);
            QTest::qWait(20);
        }
        if (std::string(c.name) == "echoed") {
            ASSERT_TRUE(
                eventuallyTrue([&] { return screenOf(view).find("abcd") != std::string::npos; }));
        }
        EXPECT_TRUE(windowShowsAFreshDrawing(view, "typed-keys"));
    }
}

// Output that changes one row alone repaints only the cells that changed and their neighbours:
// what the window shows afterwards is still exactly a fresh drawing of the view, whatever the
// edit did to the cells around it.
TEST(TerminalView, RowEditsLeaveTheWindowShowingAFreshDrawing) {
    const struct {
        const char *name;
        std::vector<std::string> steps; // written one by one, each its own update
        bool select = false;            // everything selected before the steps
    } cases[] = {
        {"edits in the middle of a row",
         {"abcdefghijklmnopqrstuvwxyz", "\r\033[6Gxy", "\033[3G\033[2P", "\033[10G\033[3@",
          "\033[12GQ\033[K"}},
        {"wide characters written over and cut in half",
         {"ab\u65e5\u672c\u8a9ecd", "\033[4GX", "\033[3G\u6f22", "\033[7Gz", "\033[2G\u5b57"}},
        {"combining marks added to a cell",
         {"cafe and more", "\u0301", "\033[2Go\u0308", "\033[8G\u0332\u0332"}},
        {"italic and undercurled text reaching into the neighbours",
         {"\033[3mWWWWWW\033[0m ffff", "\033[3G\033[3mMM\033[0m", "\033[8G\033[4:3mff\033[0m",
          "\033[5G\033[3;1m/\\\033[0m"}},
        {"a selection over the row", {"selected text here", "\033[5GXYZ", "\033[1G\033[K"}, true},
        {"edits late in a long line",
         {"The quick brown fox jumps over the lazy d", "og", "\033[36Gjumped",
          "\033[30G\033[3mWW\033[0m", "\033[38G\033[4:3mog\033[0m", "\033[20G\u65e5"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TerminalView view;
        view.setCursorStyle(CursorStyle::steadyBlock);
        std::string script = "printf 'ready\\n'; read go; ";
        for (const std::string &step : c.steps)
            script += "printf '%s' '" + step + "'; sleep 0.05; ";
        // The end is marked in the same row: a write to another row would repaint this one whole.
        script += "printf '\\033[45G#'; exec cat >/dev/null";
        open(view, "stty -echo; " + script, {400, 200});
        ASSERT_TRUE(shows(view, "ready"));
        if (c.select) {
            view.selectAll();
            ASSERT_TRUE(eventuallyTrue([&] { return view.selectionActive(); }));
        }
        const std::uint8_t go[] = {'\n'};
        view.send(go);
        ASSERT_TRUE(shows(view, "#")) << screenOf(view);
        EXPECT_TRUE(windowShowsAFreshDrawing(view, "row-edit"));
    }
}

TEST(TerminalView, CompositionShowsOverTheCaretAndCommitsItsText) {
    TerminalView view;
    open(view, "stty raw -echo; printf 'go\\n'; head -c 6 | od -An -tx1; sleep 30", {400, 200});
    ASSERT_TRUE(shows(view, "go"));
    ASSERT_TRUE(eventuallyTrue([&] { return view.caretView()->isVisible(); }));

    QInputMethodEvent preedit(QString::fromUtf8("にほん"), {});
    QApplication::sendEvent(&view, &preedit);
    ASSERT_TRUE(view.markedTextOverlay());
    EXPECT_TRUE(view.markedTextOverlay()->isVisible());
    EXPECT_FALSE(view.caretView()->isVisible());
    EXPECT_EQ(view.markedTextOverlay()->pos(), view.caretView()->pos());
    EXPECT_EQ(view.markedTextOverlay()->layout().slotWidth, 6 * view.cellDimension().width());
    EXPECT_EQ(view.inputMethodQuery(Qt::ImCursorRectangle).toRect().topLeft(),
              view.caretView()->pos());
    if (const QByteArray dir = qgetenv("PICTAVO_GRAB_DIR"); !dir.isEmpty())
        view.grab().save(QString::fromLocal8Bit(dir) + "/terminal-view-preedit.png");

    // The program reads exactly the six bytes of the commit, nothing of the composition.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("日本"));
    QApplication::sendEvent(&view, &commit);
    EXPECT_FALSE(view.markedTextOverlay()->isVisible());
    EXPECT_TRUE(shows(view, "e6 97 a5 e6 9c ac")) << screenOf(view);
    EXPECT_TRUE(eventuallyTrue([&] { return view.caretView()->isVisible(); }));
}

TEST(TerminalView, ProgramLearnsTheCellAndTextAreaInPixels) {
    TerminalView view;
    // The program asks only once the view has settled at its size (a byte from the test), so
    // the answer is about that size and not the one the window opened with.
    open(view,
         "stty raw -echo opost onlcr; printf 'ready\\n'; dd bs=1 count=1 2>/dev/null >/dev/null; "
         "printf '\\033[16t\\033[14tgo\\n'; "
         "while :; do dd bs=64 count=1 2>/dev/null | od -An -tx1; done",
         {400, 200});
    ASSERT_TRUE(shows(view, "ready"));
    const QSizeF cell = view.cellDimension();
    const int wantCols = int(std::floor(view.getEffectiveWidth(QSizeF(400, 200)) / cell.width()));
    const int wantRows = int(std::floor(200 / cell.height()));
    ASSERT_TRUE(eventuallyTrue([&] {
        return view.binding().host().stateLock().withLock([&] {
            return view.terminal().cols() == wantCols && view.terminal().rows() == wantRows;
        });
    }));
    const std::uint8_t go = 'g';
    view.binding().sendInput(std::span(&go, 1));
    ASSERT_TRUE(shows(view, "go"));
    const double scale = view.devicePixelRatioF();
    const std::int64_t cols = view.terminal().cols(), rows = view.terminal().rows();
    const std::string expected =
        "\x1b[6;" + std::to_string(std::int64_t(cell.height() * scale)) + ";" +
        std::to_string(std::int64_t(cell.width() * scale)) + "t" + "\x1b[4;" +
        std::to_string(std::llround(cell.height() * scale * double(rows))) + ";" +
        std::to_string(std::llround(cell.width() * scale * double(cols))) + "t";
    EXPECT_TRUE(eventuallyTrue([&] { return hexStream(view) == hexOf(expected); }))
        << hexStream(view) << "\n"
        << hexOf(expected);
}

namespace {

// Types `text`; a trailing newline is pressed as Return.
void typeText(QString text) {
    const bool enter = text.endsWith('\n');
    if (enter)
        text.chop(1);
    ASSERT_TRUE(xdotool({"type", "--delay", "20", text}));
    if (enter) {
        ASSERT_TRUE(xdotool({"key", "Return"}));
    }
}

void pressKeys(const QString &keys) {
    ASSERT_TRUE(xdotool({"key", "--clearmodifiers", keys}));
}

void saveGrab(TerminalView &view, const QString &name) {
    if (const QByteArray dir = qgetenv("PICTAVO_GRAB_DIR"); !dir.isEmpty())
        view.grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

} // namespace

// A shell driven like a user: coloured listing, vim editing and saving a file, htop quitting on
// q, and vim redrawing after the window changed size.
TEST(TerminalView, BashVimAndHtopRunInTheView) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
    QDir(home).mkpath("work");
    QFile(home + "/work/listed.txt").open(QIODevice::WriteOnly);
    TerminalView view;
    view.resize(800, 480);
    view.show();
    view.activateWindow();
    view.setFocus();
    ASSERT_TRUE(eventuallyTrue([&] { return view.isActiveWindow() && view.hasFocus(); }));
    view.startProcess("/bin/bash", {"--norc", "--noprofile"},
                      std::vector<std::string>{"TERM=xterm-256color", "HOME=" + home.toStdString(),
                                               "PATH=/usr/bin:/bin", "PS1=$ "},
                      (home + "/work").toStdString());
    ASSERT_TRUE(shows(view, "$ "));

    typeText("ls --color\n");
    ASSERT_TRUE(shows(view, "listed.txt")) << screenOf(view);
    saveGrab(view, "terminal-view-bash");

    typeText("vim -u NONE -N notes.txt\n");
    ASSERT_TRUE(shows(view, "notes.txt"));
    typeText("ihello from the view");
    pressKeys("Escape");
    ASSERT_TRUE(shows(view, "hello from the view"));
    view.resize(640, 360);
    // After the resize vim draws its screen again at the new size.
    ASSERT_TRUE(eventuallyTrue([&] {
        return view.binding().host().stateLock().withLock([&] { return view.terminal().cols(); }) ==
               std::int64_t(view.getEffectiveWidth(QSizeF(view.size())) /
                            view.cellDimension().width());
    }));
    pressKeys("ctrl+l");
    EXPECT_TRUE(shows(view, "hello from the view"));
    saveGrab(view, "terminal-view-vim");
    typeText(":wq\n");
    ASSERT_TRUE(shows(view, "$ "));
    QFile saved(home + "/work/notes.txt");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "hello from the view\n");

    typeText("htop; echo htop-ended\n");
    ASSERT_TRUE(shows(view, "F10Quit", 15000));
    saveGrab(view, "terminal-view-htop");
    pressKeys("q");
    EXPECT_TRUE(shows(view, "htop-ended", 15000)) << screenOf(view);
}

TEST(TerminalView, ProgressReportsShowABarUntilTheyStop) {
    TerminalView view;
    view.progressTimeoutMs = 300;
    open(view, "printf '\\033]9;4;1;40\\007'; sleep 0.1; printf '\\033]9;4;2\\007go'; sleep 30",
         {400, 200});
    ASSERT_TRUE(shows(view, "go"));
    TerminalProgressBarView *bar = view.progressBar();
    ASSERT_TRUE(eventuallyTrue([&] { return bar->state() == ProgressReport::State::error; }));
    EXPECT_EQ(bar->progress(), std::optional<std::uint8_t>(40));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry(), QRect(0, 0, view.width(), 2));
    saveGrab(view, "terminal-view-progress");
    EXPECT_TRUE(eventuallyTrue([&] { return !bar->isVisible(); }, 3000));
    EXPECT_EQ(bar->state(), ProgressReport::State::remove);
}

// The program asks for the enhanced keyboard protocol and reads the events the view sends.
TEST(TerminalView, EnhancedKeyboardEventsReachTheProgram) {
    TerminalView view;
    open(view,
         "stty raw -echo opost onlcr; printf '\\033[>11ugo\\n'; "
         "while :; do dd bs=64 count=1 2>/dev/null | od -An -tx1; done",
         {400, 200});
    ASSERT_TRUE(shows(view, "go"));
    const auto key = [&](QEvent::Type type, int k, Qt::KeyboardModifiers m, const char *text,
                         quint32 code) {
        QKeyEvent event(type, k, m, code, 0, 0, QString::fromUtf8(text));
        QApplication::sendEvent(&view, &event);
    };
    // As the X server reports a modifier key: with the state before it; Qt then gives the
    // state after it.
    key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, "", 50);
    key(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A", 38);
    key(QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier, "A", 38);
    key(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, "", 50);
    const std::string expected = "\x1b[57441;2u"
                                 "\x1b[97;2u"
                                 "\x1b[97;2:3u"
                                 "\x1b[57441;1:3u";
    EXPECT_TRUE(eventuallyTrue([&] { return hexStream(view) == hexOf(expected); }))
        << hexStream(view) << "\n"
        << hexOf(expected);
}

// Sizes that are not a whole number of cells leave a strip right of the last column and below
// the last row: it shows the program's default background, never unpainted (black) pixels or
// the colour the view started with, whether the rows beside it are blank, written or coloured
// to their last cell.
TEST(TerminalView, PartCellStripsShowTheDefaultBackground) {
    const QSize sizes[] = {{403, 207}, {517, 331}, {290, 150}};
    const QRgb background = qRgb(0x20, 0x40, 0x60);
    for (const QSize &s : sizes) {
        TerminalView view;
        view.setScrollerStyle(TerminalView::ScrollerStyle::legacy);
        open(view,
             "stty -echo; read x; printf "
             "'\\033]11;rgb:20/40/60\\033\\\\\\033[H\\033[2Jtext\\n\\033[44m'; "
             "printf \"%$(stty size | cut -d' ' -f2)s\" ''; printf '\\033[0m\\n'; sleep 30",
             s);
        const QSizeF cell = view.cellDimension();
        std::int64_t cols = 0, rows = 0;
        ASSERT_TRUE(eventuallyTrue([&] {
            return view.binding().host().stateLock().withLock([&] {
                cols = view.terminal().cols();
                rows = view.terminal().rows();
                return cols == std::int64_t(view.getEffectiveWidth(QSizeF(s)) / cell.width()) &&
                       rows == std::int64_t(s.height() / cell.height());
            });
        }));
        // Written once the grid has its final size.
        view.binding().sendInput(std::span(reinterpret_cast<const std::uint8_t *>("go\n"), 3));
        ASSERT_TRUE(shows(view, "text"));
        const double gridRight = double(cols) * cell.width();
        const double gridBottom = double(rows) * cell.height();
        const double usable = view.getEffectiveWidth(QSizeF(s));
        // Pixels of the strips (right of the grid beside every row including the blue one,
        // below it) and of a blank row inside it that do not show the new background.
        const auto wrongPixels = [&](const QImage &image) {
            const double dpr = image.devicePixelRatio();
            const auto at = [&](double x, double y) {
                return image.pixel(int(x * dpr), int(y * dpr)) & 0xffffff;
            };
            int wrong = 0;
            for (double y = 0.5; y < s.height(); y += 1)
                for (double x = gridRight + 0.5; x < usable; x += 1)
                    wrong += at(x, y) != (background & 0xffffff);
            for (double x = 0.5; x < usable; x += 1) {
                for (double y = gridBottom + 0.5; y < s.height(); y += 1)
                    wrong += at(x, y) != (background & 0xffffff);
                wrong += at(x, 3.5 * cell.height()) != (background & 0xffffff);
            }
            return wrong;
        };
        // The blue row reaches the last cell once the program's output is drawn; the new
        // background reaches the view's colours with a frame after the grid's, so the frames
        // are looked at until both show (the old colour never leaving fails).
        QImage image;
        int wrong = -1;
        const bool drawn = eventuallyTrue([&] {
            image = view.grab().toImage();
            const double dpr = image.devicePixelRatio();
            const QRgb last = image.pixel(int((double(cols) - 0.5) * cell.width() * dpr),
                                          int(1.5 * cell.height() * dpr));
            if (!(qBlue(last) > 150 && qBlue(last) > 2 * qRed(last)))
                return false;
            wrong = wrongPixels(image);
            return wrong == 0;
        });
        if (const QByteArray dir = qgetenv("PICTAVO_GRAB_DIR"); !dir.isEmpty())
            image.save(QString::fromLocal8Bit(dir) +
                       QString("/terminal-view-strip-%1x%2.png").arg(s.width()).arg(s.height()));
        EXPECT_TRUE(drawn) << s.width() << " x " << s.height() << ": " << wrong
                           << " pixels wrong (-1: the blue row never drawn)\n"
                           << screenOf(view);
    }
}

// Links under the pointer: in the default mode only with Super held; a click opens the link
// with its hyperlink parameters, a dragged press opens nothing, and in the hover mode the link
// under the pointer, and nothing else, is drawn underlined until the pointer moves off.
TEST(TerminalView, LinksHighlightUnderThePointerAndOpenOnClick) {
    TerminalView view;
    open(view,
         "printf 'see \\033]8;id=4;https://a.example/p\\033\\\\here\\033]8;;\\033\\\\ now\\n'; "
         "sleep 30",
         {400, 200});
    ASSERT_TRUE(shows(view, "see here now"));
    RecordingClient client;
    view.terminalDelegate = &client;
    std::vector<LinkTarget> &opened = client.links;
    const QPointF onLink = cellCentre(view, 5, 0), alsoOnLink = cellCentre(view, 7, 0);
    const QPointF offLink = cellCentre(view, 1, 0);
    ulong time = 1000;
    const auto click = [&](QPointF press, QPointF release, Qt::KeyboardModifiers mods) {
        time += 5000;
        mouse(view, QEvent::MouseButtonPress, press, Qt::LeftButton, mods, time);
        if (press != release)
            mouse(view, QEvent::MouseMove, release, Qt::LeftButton, mods, time + 10);
        mouse(view, QEvent::MouseButtonRelease, release, Qt::NoButton, mods, time + 20);
    };

    click(onLink, onLink, Qt::NoModifier);
    EXPECT_TRUE(opened.empty()) << "opened without Super";
    click(onLink, alsoOnLink, Qt::MetaModifier);
    EXPECT_TRUE(opened.empty()) << "opened after a drag";
    click(onLink, onLink, Qt::MetaModifier);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (LinkTarget{"https://a.example/p", {{"id", "4"}}}));
    click(offLink, offLink, Qt::MetaModifier);
    EXPECT_EQ(opened.size(), 1u) << "opened off the link";

    view.setLinkHighlightMode(LinkHighlightMode::hover);
    mouse(view, QEvent::MouseMove, offLink, Qt::NoButton);
    const QImage plain = view.grab().toImage();
    mouse(view, QEvent::MouseMove, onLink, Qt::NoButton);
    ASSERT_TRUE(view.hoveredLink());
    QImage hovered;
    ASSERT_TRUE(eventuallyTrue([&] {
        hovered = view.grab().toImage();
        return hovered != plain;
    })) << "the highlight is never drawn";
    if (const QByteArray dir = qgetenv("PICTAVO_GRAB_DIR"); !dir.isEmpty())
        hovered.save(QString::fromLocal8Bit(dir) + "/terminal-view-link-hover.png");
    // Every changed pixel lies in the link's cells (columns 4 to 7 of the first row).
    const double dpr = hovered.devicePixelRatio();
    const QSizeF cell = view.cellDimension();
    int inside = 0, outside = 0;
    for (int y = 0; y < hovered.height(); ++y)
        for (int x = 0; x < hovered.width(); ++x) {
            if (hovered.pixel(x, y) == plain.pixel(x, y))
                continue;
            const bool inLink = x / dpr >= 4 * cell.width() && x / dpr < 8 * cell.width() &&
                                y / dpr < cell.height();
            (inLink ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
    // In the hover mode a plain click opens it.
    click(onLink, onLink, Qt::NoModifier);
    EXPECT_EQ(opened.size(), 2u);

    mouse(view, QEvent::MouseMove, offLink, Qt::NoButton);
    EXPECT_FALSE(view.hoveredLink());
    EXPECT_TRUE(eventuallyTrue([&] { return view.grab().toImage() == plain; }))
        << "the highlight stays after the pointer left";
}

// While Super is held, the link under the pointer is reported and its target shown at the
// bottom-left corner; moving off the link, or releasing Super, takes the preview away.
TEST(TerminalView, SuperOverALinkPreviewsItsTarget) {
    TerminalView view;
    open(view,
         "printf 'see \\033]8;id=4;https://a.example/p\\033\\\\here\\033]8;;\\033\\\\ now\\n"
         "go https://b.example/long/path z\\n'; sleep 30",
         {400, 200});
    ASSERT_TRUE(shows(view, "https://b.example/long/path z"));
    const auto super = [&](QEvent::Type type) {
        QKeyEvent event(type, Qt::Key_Super_L,
                        type == QEvent::KeyPress ? Qt::MetaModifier : Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    };
    const auto previewShows = [&]() -> QString {
        return view.urlPreview()->isVisible() ? view.urlPreview()->shownText() : QString();
    };

    // Without Super nothing is reported.
    mouse(view, QEvent::MouseMove, cellCentre(view, 5, 0), Qt::NoButton);
    EXPECT_FALSE(view.lastReportedLink());
    EXPECT_EQ(previewShows(), "");

    super(QEvent::KeyPress);
    mouse(view, QEvent::MouseMove, cellCentre(view, 5, 0), Qt::NoButton, Qt::MetaModifier);
    ASSERT_TRUE(view.lastReportedLink());
    EXPECT_EQ(view.lastReportedLink()->text, "https://a.example/p");
    EXPECT_EQ(previewShows(), "https://a.example/p");
    const QRect preview = view.urlPreview()->geometry();
    EXPECT_EQ(preview.left(), UrlPreviewView::margin);
    EXPECT_EQ(preview.bottom() + 1, view.height() - UrlPreviewView::margin);
    if (const QByteArray dir = qgetenv("PICTAVO_GRAB_DIR"); !dir.isEmpty())
        view.grab().save(QString::fromLocal8Bit(dir) + "/terminal-view-url-preview.png");

    mouse(view, QEvent::MouseMove, cellCentre(view, 8, 1), Qt::NoButton, Qt::MetaModifier);
    EXPECT_EQ(previewShows(), "https://b.example/long/path");
    // Only the links the program marked are reported in the explicit mode.
    view.linkReporting = LinkReporting::explicitOnly;
    mouse(view, QEvent::MouseMove, cellCentre(view, 9, 1), Qt::NoButton, Qt::MetaModifier);
    EXPECT_FALSE(view.lastReportedLink());
    EXPECT_EQ(previewShows(), "");
    view.linkReporting = LinkReporting::implicit;
    mouse(view, QEvent::MouseMove, cellCentre(view, 8, 1), Qt::NoButton, Qt::MetaModifier);
    EXPECT_EQ(previewShows(), "https://b.example/long/path");
    mouse(view, QEvent::MouseMove, cellCentre(view, 1, 0), Qt::NoButton, Qt::MetaModifier);
    EXPECT_FALSE(view.lastReportedLink());
    EXPECT_EQ(previewShows(), "");

    mouse(view, QEvent::MouseMove, cellCentre(view, 5, 0), Qt::NoButton, Qt::MetaModifier);
    EXPECT_EQ(previewShows(), "https://a.example/p");
    // A view too narrow for the target shortens it in the middle, within the view.
    view.resize(120, 200);
    EXPECT_TRUE(view.urlPreview()->shownText().contains(QChar(0x2026)))
        << view.urlPreview()->shownText().toStdString();
    EXPECT_LE(view.urlPreview()->geometry().right(), 120 - UrlPreviewView::margin);
    view.resize(400, 200);
    super(QEvent::KeyRelease);
    EXPECT_FALSE(view.lastReportedLink());
    EXPECT_EQ(previewShows(), "");
}

// When its window stops being the active one, the caret stops blinking and stands fully drawn,
// and Super counts as released (its release goes to the other window); back in the active window
// the caret blinks again.
TEST(TerminalView, AnInactiveWindowStillsTheCaretAndForgetsSuper) {
    TerminalView view;
    open(view,
         "printf 'see \\033]8;;https://a.example/p\\033\\\\here\\033]8;;\\033\\\\\\n'; "
         "sleep 30",
         {400, 200});
    ASSERT_TRUE(shows(view, "see here"));
    view.setCursorStyle(CursorStyle::blinkBar);
    ASSERT_NE(view.caretView()->blinkAnimation(), nullptr);
    QKeyEvent super(QEvent::KeyPress, Qt::Key_Super_L, Qt::MetaModifier);
    QApplication::sendEvent(&view, &super);
    mouse(view, QEvent::MouseMove, cellCentre(view, 5, 0), Qt::NoButton, Qt::MetaModifier);
    ASSERT_TRUE(view.hoveredLink());
    ASSERT_TRUE(view.urlPreview()->isVisible());
    // Halfway through a blink the caret is faded.
    view.caretView()->blinkAnimation()->setCurrentTime(700);
    ASSERT_LT(view.caretView()->opacity(), 0.5);

    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&view, &deactivate);
    EXPECT_EQ(view.caretView()->blinkAnimation(), nullptr);
    EXPECT_EQ(view.caretView()->opacity(), 1.0);
    EXPECT_FALSE(view.hoveredLink());
    EXPECT_FALSE(view.urlPreview()->isVisible());
    EXPECT_FALSE(view.lastReportedLink());
    // Without Super the pointer over the link highlights nothing (the default mode wants it).
    mouse(view, QEvent::MouseMove, cellCentre(view, 6, 0), Qt::NoButton, Qt::NoModifier);
    EXPECT_FALSE(view.hoveredLink());

    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&view, &activate);
    EXPECT_NE(view.caretView()->blinkAnimation(), nullptr);
    // A steady caret stays steady.
    view.setCursorStyle(CursorStyle::steadyBar);
    QApplication::sendEvent(&view, &deactivate);
    QApplication::sendEvent(&view, &activate);
    EXPECT_EQ(view.caretView()->blinkAnimation(), nullptr);
}

// The caret takes the shape and colour the program asks for (DECSCUSR, OSC 12) and returns to
// the view's own on a reset (OSC 112); the working directory the program reports (OSC 7)
// reaches the view's owner.
TEST(TerminalView, CaretShapeColourAndDirectoryFollowTheProgram) {
    TerminalView view;
    RecordingProcessClient host;
    view.processDelegate = &host;
    std::vector<std::optional<QString>> &directories = host.directories;
    open(view,
         "stty -echo; printf '\\033[6 q\\033]12;#ff0000\\007go\\n'; read x; "
         "printf '\\033]112\\007\\033[1 q\\033]7;file://host/tmp/some%%20dir\\007done\\n'; "
         "sleep 30",
         {400, 200});
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(&view, &in);
    ASSERT_TRUE(shows(view, "go"));
    CaretView &caret = *view.caretView();
    ASSERT_TRUE(eventuallyTrue([&] { return caret.style() == CursorStyle::steadyBar; }));
    EXPECT_EQ(caret.blinkAnimation(), nullptr);
    EXPECT_EQ(caret.caretColor(), QColor(255, 0, 0));

    // Drawn as a red bar two points wide at the left of the caret's cell (row 1, column 0).
    const QSizeF cell = view.cellDimension();
    QImage image;
    ASSERT_TRUE(eventuallyTrue([&] {
        image = view.grab().toImage();
        const double dpr = image.devicePixelRatio();
        return isRed(image.pixel(int(1 * dpr), int(1.5 * cell.height() * dpr)));
    })) << "no red bar";
    if (const QByteArray dir = qgetenv("PICTAVO_GRAB_DIR"); !dir.isEmpty())
        image.save(QString::fromLocal8Bit(dir) + "/terminal-view-bar-caret.png");
    const double dpr = image.devicePixelRatio();
    for (double y = cell.height() + 1; y < 2 * cell.height() - 1; y += 1)
        for (double x = 0.5; x < cell.width(); x += 1)
            EXPECT_EQ(isRed(image.pixel(int(x * dpr), int(y * dpr))), x < 2)
                << "at " << x << "," << y - cell.height();

    view.binding().sendInput(std::span(reinterpret_cast<const std::uint8_t *>("x\n"), 2));
    ASSERT_TRUE(shows(view, "done"));
    ASSERT_TRUE(eventuallyTrue([&] { return caret.style() == CursorStyle::blinkBlock; }));
    EXPECT_NE(caret.blinkAnimation(), nullptr);
    EXPECT_EQ(caret.caretColor(), caret.defaultCaretColor);
    ASSERT_TRUE(eventuallyTrue([&] { return !directories.empty(); }));
    EXPECT_EQ(directories.back(), QString("file://host/tmp/some%20dir"));
}

// A new font or line spacing measures the cells again: the grid follows the window at the new
// cell size, and a selection, which would now cover other text, ends, as it does when the
// window changes size. Resetting the font size brings back the cells the view started with.
TEST(TerminalView, FontSpacingAndSizeChangesRemeasureAndEndTheSelection) {
    TerminalView view;
    open(view, "printf 'hello world\\n'; sleep 30", {600, 300});
    ASSERT_TRUE(shows(view, "hello world"));
    const QSizeF start = view.cellDimension();
    const auto gridFollows = [&] {
        const QSizeF cell = view.cellDimension();
        const auto cols = std::int64_t(view.getEffectiveWidth(QSizeF(view.size())) / cell.width());
        const auto rows = std::int64_t(view.height() / cell.height());
        return eventuallyTrue([&] {
            return view.binding().host().stateLock().withLock(
                [&] { return view.terminal().cols() == cols && view.terminal().rows() == rows; });
        });
    };
    const auto selectWord = [&] {
        doubleClick(view, 1, 0);
        return selectedText(view);
    };
    const auto selectionActive = [&] { return view.selectionActive(); };

    ASSERT_EQ(selectWord(), "hello");
    EXPECT_EQ(view.getSelection(), QString("hello"));
    QFont big = view.font();
    big.setPointSizeF(view.font().pointSizeF() * 2);
    view.setTerminalFont(big);
    EXPECT_GT(view.cellDimension().width(), start.width() * 1.5);
    EXPECT_GT(view.cellDimension().height(), start.height() * 1.5);
    EXPECT_TRUE(gridFollows()) << "after the font";
    EXPECT_TRUE(eventuallyTrue([&] { return !selectionActive(); })) << "selection kept";
    EXPECT_EQ(view.getSelection(), std::nullopt);

    view.resetFontSize();
    EXPECT_EQ(view.cellDimension(), start);
    EXPECT_TRUE(gridFollows()) << "after the reset";

    // Taller lines, cells as wide as before; whole device pixels high.
    view.setLineSpacing(1.5);
    const QSizeF spaced = view.cellDimension();
    EXPECT_EQ(spaced.width(), start.width());
    EXPECT_GE(spaced.height(), std::floor(start.height() * 1.5) - 1);
    EXPECT_LE(spaced.height(), std::ceil(start.height() * 1.5) + 1);
    const double dpr = view.devicePixelRatioF();
    EXPECT_DOUBLE_EQ(spaced.height() * dpr, std::round(spaced.height() * dpr));
    EXPECT_TRUE(gridFollows()) << "after the line spacing";
    view.setLineSpacing(0);
    EXPECT_EQ(view.cellDimension(), spaced) << "a spacing of 0 is not taken";

    // A window of another size reflows the grid: the selection ends too.
    ASSERT_EQ(selectWord(), "hello");
    view.resize(500, 260);
    EXPECT_TRUE(gridFollows()) << "after the resize";
    EXPECT_TRUE(eventuallyTrue([&] { return !selectionActive(); })) << "selection kept on resize";
}

// Switching between the normal and the alternate screen: the selection, made on the other
// screen's text, ends, and the scroll bar follows the screen shown (the alternate screen has no
// scrollback).
TEST(TerminalView, ScreenSwitchEndsTheSelectionAndUpdatesTheScroller) {
    TerminalView view;
    open(view,
         "stty -echo; seq 1 300; echo hello world; read x; printf '\\033[?1049halt\\n'; read x; "
         "printf '\\033[?1049l'; sleep 30",
         {400, 200});
    ASSERT_TRUE(shows(view, "hello world"));
    QScrollBar *bar = view.scroller();
    ASSERT_TRUE(eventuallyTrue([&] { return bar->isEnabled(); }));
    const std::int64_t helloRow = view.binding().host().stateLock().withLock(
        [&] { return view.terminal().activeBuffer().y() - 1; });
    doubleClick(view, 1, double(helloRow));
    ASSERT_EQ(selectedText(view), "hello");

    view.binding().sendInput(std::span(reinterpret_cast<const std::uint8_t *>("\n"), 1));
    ASSERT_TRUE(shows(view, "alt"));
    EXPECT_TRUE(eventuallyTrue([&] { return !view.selectionActive(); })) << "selection kept";
    EXPECT_TRUE(eventuallyTrue([&] { return !bar->isEnabled(); })) << "scroller on the alternate";

    view.binding().sendInput(std::span(reinterpret_cast<const std::uint8_t *>("\n"), 1));
    EXPECT_TRUE(eventuallyTrue([&] { return bar->isEnabled(); })) << "scroller back";
}

// With the scrollback full, every new line drops the oldest: the selection moves up with its
// text instead of staying on row numbers that now hold other lines, and ends once its text has
// left the ring.
TEST(TerminalView, SelectionStaysOnItsTextAsTheScrollbackIsTrimmed) {
    TerminalOptions options;
    options.scrollback = 20;
    TerminalView view(nullptr, options);
    open(view,
         "stty -echo; seq 1 100; echo hello world; read x; seq 1 3; read x; seq 1 200; sleep 30",
         {400, 200});
    ASSERT_TRUE(shows(view, "hello world"));
    const std::int64_t helloRow = view.binding().host().stateLock().withLock(
        [&] { return view.terminal().activeBuffer().y() - 1; });
    doubleClick(view, 1, double(helloRow));
    ASSERT_EQ(selectedText(view), "hello");

    view.binding().sendInput(std::span(reinterpret_cast<const std::uint8_t *>("\n"), 1));
    ASSERT_TRUE(shows(view, "hello world\n1\n2\n3\n"));
    EXPECT_EQ(view.getSelection(), QString("hello"));

    view.binding().sendInput(std::span(reinterpret_cast<const std::uint8_t *>("\n"), 1));
    ASSERT_TRUE(shows(view, "200\n"));
    EXPECT_TRUE(eventuallyTrue([&] { return !view.selectionActive(); }))
        << view.getSelection().value_or("").toStdString();
}

// Closing a view while its program floods it: selection changes still queued behind the output
// must never run on a view that is being destroyed (they reached its freed selection service).
TEST(TerminalView, ClosingWhileSelectionChangesAreQueuedBehindOutput) {
    for (int round = 0; round < 8; ++round) {
        auto view = std::make_unique<TerminalView>();
        open(*view, "while :; do seq 1 2000; done", {400, 200});
        // Output is flowing once a number shows (the first line may already have scrolled off).
        ASSERT_TRUE(shows(*view, "0\n")) << "round " << round;
        // Each resize ends the selection through an operation that waits behind the output.
        for (int i = 0; i < 40; ++i) {
            view->resize(400 + (i % 2) * 8, 200);
            view->selectNone();
        }
        view.reset();
    }
}

namespace {

// Keeps the areas Qt asks it to paint.
class PaintRecordingView : public TerminalView {
public:
    QRegion painted;

protected:
    void paintEvent(QPaintEvent *event) override {
        painted += event->region();
        TerminalView::paintEvent(event);
    }
};

} // namespace

TEST(TerminalView, EchoedKeyRepaintsOnlyItsRow) {
    PaintRecordingView view;
    // A grid many rows high: a whole-view repaint cannot pass for a row's.
    open(view, "stty -icanon; printf 'ready\\n'; exec cat", {640, 400});
    ASSERT_TRUE(shows(view, "ready"));
    const QSizeF cell = view.cellDimension();
    // The window's first full paints are done once it paints nothing but the blinking caret's
    // cell for a while (a loaded machine can deliver the grid's first resize late).
    const QRect caretCell(0, 0, int(std::ceil(cell.width())) + 1,
                          int(std::ceil(cell.height())) + 1);
    for (int i = 0, quiet = 0; i < 100 && quiet < 3; ++i) {
        view.painted = QRegion();
        QTest::qWait(200);
        const QRect r = view.painted.boundingRect();
        quiet = r.width() <= caretCell.width() && r.height() <= caretCell.height() ? quiet + 1 : 0;
    }
    // A display update that finds no row changed (the second of two asked for by one echo's
    // slices) paints nothing.
    view.painted = QRegion();
    view.binding().display().displayImmediately();
    QApplication::processEvents();
    // (Only the blinking caret's cell may be drawn meanwhile.)
    const QRect stray = view.painted.boundingRect();
    EXPECT_TRUE(stray.width() <= caretCell.width() && stray.height() <= caretCell.height())
        << "an update with no row changed painted " << stray.width() << " x " << stray.height();
    view.painted = QRegion();
    QTest::keyClick(&view, Qt::Key_Q);
    ASSERT_TRUE(eventuallyTrue([&] {
        QApplication::processEvents();
        // The caret's move repaints its old cell first; the echo's row follows.
        return screenOf(view).find("ready\nq") != std::string::npos &&
               view.painted.boundingRect().width() == view.width();
    })) << screenOf(view);
    // The echo lands on the second row: that band, across the width, and nothing else.
    const QRect band = view.painted.boundingRect();
    EXPECT_LE(band.top(), int(cell.height())) << "the echoed cell is not covered";
    EXPECT_GE(band.bottom() + 1, int(2 * cell.height()));
    EXPECT_GE(band.top(), int(cell.height()) - 1);
    EXPECT_LE(band.bottom() + 1, int(std::ceil(2 * cell.height())) + 1)
        << "rows below the echo were repainted";

    // The next key on that row repaints the cells around its echo (the caret's old and new
    // cell among them), not the whole row again. The row reads "qq" (the terminal's echo and
    // cat's): the key's echoes land in the third and fourth cells.
    QTest::qWait(100);
    view.painted = QRegion();
    QTest::keyClick(&view, Qt::Key_E);
    const QRect secondCell(int(std::ceil(2 * cell.width())), int(std::ceil(cell.height())),
                           int(cell.width()) - 1, int(cell.height()) - 1);
    ASSERT_TRUE(eventuallyTrue([&] {
        QApplication::processEvents();
        return screenOf(view).find("ready\nqqee") != std::string::npos &&
               view.painted.contains(secondCell);
    })) << screenOf(view);
    const QRect span = view.painted.boundingRect();
    EXPECT_LE(span.right() + 1, int(std::ceil(7 * cell.width())) + 1)
        << "painted " << span.width() << " px of a " << view.width() << " px row";
    EXPECT_GE(span.top(), int(cell.height()) - 1);
    EXPECT_LE(span.bottom() + 1, int(std::ceil(2 * cell.height())) + 1);

    // A key that ends a selection takes its highlight off every row, not only the echo's.
    view.selectAll();
    ASSERT_TRUE(eventuallyTrue([&] { return view.selectionActive(); }));
    QTest::qWait(100);
    view.painted = QRegion();
    QTest::keyClick(&view, Qt::Key_W);
    EXPECT_TRUE(eventuallyTrue([&] {
        QApplication::processEvents();
        return !view.selectionActive() && view.painted.contains(view.rect());
    })) << "the highlight stays on rows that were not repainted";
}

// The focus coming and going redraws the caret, not the grid: nothing else the view draws
// depends on it.
TEST(TerminalView, AFocusChangeRepaintsTheCaretAlone) {
    PaintRecordingView view;
    open(view, "printf 'ready\\n'; exec sleep 30", {640, 400});
    ASSERT_TRUE(shows(view, "ready"));
    const QSizeF cell = view.cellDimension();
    const auto gridPainted = [&] {
        QRegion grid;
        for (const QRect &r : view.painted)
            if (r.width() > std::ceil(cell.width()) + 1 || r.height() > std::ceil(cell.height()) + 1)
                grid += r;
        return grid;
    };
    for (int i = 0, quiet = 0; i < 100 && quiet < 3; ++i) {
        view.painted = QRegion();
        QTest::qWait(200);
        quiet = gridPainted().isEmpty() ? quiet + 1 : 0;
    }
    for (const QEvent::Type type : {QEvent::FocusIn, QEvent::FocusOut, QEvent::FocusIn}) {
        view.painted = QRegion();
        QFocusEvent change(type, Qt::OtherFocusReason);
        QApplication::sendEvent(&view, &change);
        EXPECT_EQ(view.hasFocusState(), type == QEvent::FocusIn);
        QTest::qWait(50);
        EXPECT_TRUE(gridPainted().isEmpty())
            << "a focus change repainted " << gridPainted().boundingRect().width() << " x "
            << gridPainted().boundingRect().height();
    }
}

// A key into the find bar repaints the rows its match left and reached, not the grid: over a
// long scrollback the whole view's repaint (and the overlaid scroll bar's, beside it) was most
// of what a user waits for after the search.
TEST(TerminalView, AFindRepaintsTheRowsItsMatchLeftAndReached) {
    TerminalView::setFindPasteboard(QString());
    PaintRecordingView view;
    // Row 1 and row 9 hold the term; the grid is many rows higher than that.
    open(view,
         "printf 'alpha\\ngamma one\\nx\\nx\\nx\\nx\\nx\\nx\\nx\\ngamma two\\nend\\n'; "
         "sleep 30",
         {640, 400});
    ASSERT_TRUE(shows(view, "end"));
    QKeyEvent find(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(&view, &find);
    TerminalFindBarView *bar = view.findBar();
    ASSERT_TRUE(bar);
    const QSizeF cell = view.cellDimension();
    // What a key drew of the grid: the view's paints less the bar's own area (the view is
    // drawn beneath it) and the blinking caret's cell.
    const auto gridPainted = [&] {
        QRegion grid;
        for (const QRect &r : view.painted.subtracted(bar->geometry()))
            if (r.width() > std::ceil(cell.width()) + 1 || r.height() > std::ceil(cell.height()) + 1)
                grid += r;
        return grid;
    };
    const auto band = [&](int row) {
        return QRect(0, int(std::floor(row * cell.height())), view.width(),
                     int(std::ceil(cell.height())));
    };
    const auto within = [&](const QRegion &painted, const QRegion &allowed) {
        return (painted - allowed.boundingRect().adjusted(0, -1, 0, 1)).isEmpty();
    };
    for (int i = 0, quiet = 0; i < 100 && quiet < 3; ++i) {
        view.painted = QRegion();
        QTest::qWait(200);
        quiet = gridPainted().isEmpty() ? quiet + 1 : 0;
    }
    view.painted = QRegion();
    QTest::keyClicks(bar->searchField(), "gamma");
    ASSERT_TRUE(eventuallyTrue([&] {
        QApplication::processEvents();
        return view.painted.intersects(band(1));
    })) << "the match's row was not drawn";
    EXPECT_TRUE(within(gridPainted(), band(1)))
        << "painted " << gridPainted().boundingRect().height() << " px rows for one row";

    view.painted = QRegion();
    QTest::keyClick(bar->searchField(), Qt::Key_Return);
    ASSERT_TRUE(eventuallyTrue([&] {
        QApplication::processEvents();
        return view.painted.intersects(band(9)) && view.painted.intersects(band(1));
    })) << "the rows the match left and reached were not both drawn";
    const QRegion painted = gridPainted();
    EXPECT_TRUE(within(painted.intersected(QRect(0, 0, view.width(), band(5).top())), band(1)));
    EXPECT_TRUE(within(painted.subtracted(QRect(0, 0, view.width(), band(5).top())), band(9)))
        << "rows besides the two matches' were repainted";
    const auto [from, to] = view.binding().host().stateLock().withLock(
        [&] { return view.selection().ordered(); });
    EXPECT_EQ(from.row, to.row);
    EXPECT_EQ(to.col - from.col, 5);
}

// Keys typed while another view floods reach the program, and their echo the screen, whole
// and in the order typed; the echo view hidden and shown again between them loses nothing.
TEST(TerminalView, KeysTypedBesideAFloodEchoWholeAndInOrder) {
    TerminalView flood;
    open(flood, "while :; do seq 1 5000; done", {640, 300});
    TerminalView view;
    open(view, "stty -icanon -echo; printf 'ready\\n'; exec cat", {640, 300});
    ASSERT_TRUE(shows(view, "ready"));
    ASSERT_TRUE(shows(flood, "0\n"));
    const QString first = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    const QString second = QStringLiteral("0123456789ABCDEFGHIJ");
    QTest::keyClicks(&view, first);
    view.hide();
    QTest::keyClicks(&view, second);
    ASSERT_TRUE(shows(view, (first + second).toStdString()))
        << "echo while hidden: " << screenOf(view);
    view.show();
    EXPECT_TRUE(shows(view, "ready\n" + (first + second).toStdString())) << screenOf(view);
    // The view draws the echoed row, not only holds it in the grid.
    const QImage shot = view.grab().toImage();
    const QSizeF cell = view.cellDimension();
    const QRect echoRow(0, int(std::ceil(cell.height())), int(cell.width() * 20),
                        int(cell.height()) - 1);
    const QRgb background = shot.pixel(shot.width() - 2, shot.height() - 2);
    bool drawn = false;
    for (int y = echoRow.top(); y <= echoRow.bottom() && !drawn; ++y)
        for (int x = echoRow.left(); x <= echoRow.right() && !drawn; ++x)
            drawn = shot.pixel(x, y) != background;
    EXPECT_TRUE(drawn) << "the echoed row is blank on screen";
}

// The echo of a key does not wait in the main thread's queue behind other work (another
// terminal's output): its row is painted before the display update returns.
TEST(TerminalView, EchoIsPaintedWithinItsDisplayUpdate) {
    PaintRecordingView view;
    open(view, "stty -icanon; printf 'ready\\n'; exec cat", {640, 400});
    ASSERT_TRUE(shows(view, "ready"));
    const QSizeF cell = view.cellDimension();
    std::optional<QRegion> paintedByTheEcho;
    auto display = view.binding().onDisplay;
    view.binding().onDisplay = [&] {
        view.painted = QRegion();
        display();
        if (!paintedByTheEcho && screenOf(view).find("ready\nq") != std::string::npos)
            paintedByTheEcho = view.painted;
    };
    QTest::keyClick(&view, Qt::Key_Q);
    ASSERT_TRUE(eventuallyTrue([&] {
        QApplication::processEvents();
        return paintedByTheEcho.has_value();
    })) << screenOf(view);
    const QRect echoedCell(0, int(std::ceil(cell.height())), int(cell.width()),
                           int(cell.height()) - 1);
    EXPECT_TRUE(paintedByTheEcho->contains(echoedCell))
        << "painted at return: " << paintedByTheEcho->boundingRect().height() << " px high";
}

// chafa run in the view draws a picture (red over blue) as sixels and through the graphics
// protocol: its strips land on the buffer lines under the cursor and the view draws them, red
// rows above blue rows, left of the text column where the shell carries on.
TEST(TerminalView, ChafaPicturesLandInTheViewAndAreDrawn) {
    const QString chafa = QStandardPaths::findExecutable(QStringLiteral("chafa"));
    if (chafa.isEmpty())
        GTEST_SKIP() << "needs chafa";
    QImage picture(160, 80, QImage::Format_RGB32);
    picture.fill(QColor(220, 20, 20));
    for (int y = 40; y < 80; ++y)
        for (int x = 0; x < 160; ++x)
            picture.setPixelColor(x, y, QColor(20, 20, 220));
    const QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString file = QDir(scratch.path()).filePath(QStringLiteral("chafa-view.png"));
    ASSERT_TRUE(picture.save(file));
    for (const char *format : {"sixels", "kitty"}) {
        SCOPED_TRACE(format);
        TerminalView view;
        open(view,
             "printf 'before\\n'; " + chafa.toStdString() + " -f " + format +
                 " --size 20x5 --animate off " + file.toStdString() + "; echo chafa-done; sleep 30",
             QSize(640, 400));
        ASSERT_TRUE(shows(view, "chafa-done")) << screenOf(view);
        // The strips on the screen's lines, top to bottom.
        const auto stripRows = [&] {
            return view.binding().host().stateLock().withLock([&] {
                std::vector<std::int64_t> rows;
                Terminal &t = view.terminal();
                Buffer &b = t.activeBuffer();
                for (std::int64_t r = 0; r < t.rows(); ++r)
                    if (const auto &images = b.lines()[b.yBase() + r].images())
                        for (const auto &image : *images)
                            if (ViewImageStrip::of(image))
                                rows.push_back(r);
                return rows;
            });
        };
        const auto rows = stripRows();
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), 1) << "the picture starts on the line after \"before\"";
        for (std::size_t i = 1; i < rows.size(); ++i)
            EXPECT_EQ(rows[i], rows[i - 1] + 1);
        QTest::qWait(50);
        const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double cellH = view.cellDimension().height() * shown.devicePixelRatio();
        const auto colourRows = [&](auto isColour) {
            std::vector<int> ys;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width() / 2; ++x)
                    if (isColour(shown.pixel(x, y))) {
                        ys.push_back(y);
                        break;
                    }
            return ys;
        };
        const auto red = colourRows([](QRgb c) { return isRed(c); });
        const auto blue =
            colourRows([](QRgb c) { return qBlue(c) > 150 && qRed(c) < 60 && qGreen(c) < 60; });
        ASSERT_FALSE(red.empty());
        ASSERT_FALSE(blue.empty());
        EXPECT_LT(red.back(), blue.front());
        EXPECT_GE(red.front(), int(cellH) - 1) << "below the first line";
        EXPECT_LE(blue.back(), int(cellH * double(rows.back() + 1)) + 1);
        saveGrab(view, QStringLiteral("terminal-view-chafa-%1").arg(QString::fromLatin1(format)));
    }
}

// The view writes to its program only through its client and tells it of viewport moves and,
// when asked, of the rows each update redrew; without a client of its own the view is bound to
// its process and its host hears the title, the size and the end of the program.
TEST(TerminalView, ClientAndProcessHostHearWhatTheViewReports) {
    TerminalView view;
    RecordingProcessClient host;
    view.processDelegate = &host;
    open(view,
         "stty -echo; printf '\\033]2;the title\\007'; seq 1 100; echo ready; read x; "
         "echo got \"$x\"; read y; exit 3",
         {400, 200});
    ASSERT_TRUE(shows(view, "ready"));
    ASSERT_TRUE(eventuallyTrue([&] { return !host.titles.empty(); }));
    EXPECT_EQ(host.titles.back(), QStringLiteral("the title"));

    // A client of its own: typed text goes to it, not to the program.
    RecordingClient client;
    client.forward = false;
    view.terminalDelegate = &client;
    view.notifyUpdateChanges = true;
    view.insertText(QStringLiteral("typed\n"));
    EXPECT_EQ(client.sent, "typed\n");
    QTest::qWait(200);
    EXPECT_EQ(screenOf(view).find("got"), std::string::npos) << screenOf(view);

    // Viewport moves are reported with their position.
    view.viewport().scrollTo(0);
    ASSERT_FALSE(client.positions.empty());
    EXPECT_DOUBLE_EQ(client.positions.back(), 0.0);
    view.viewport().scrollToPosition(1.0);
    EXPECT_DOUBLE_EQ(client.positions.back(), 1.0);

    // Forwarded now: the program's answer is redrawn, and the client hears which rows.
    client.forward = true;
    client.ranges.clear();
    view.insertText(QStringLiteral("again\n"));
    ASSERT_TRUE(shows(view, "got again"));
    ASSERT_TRUE(eventuallyTrue([&] { return !client.ranges.empty(); }));
    const std::int64_t rows =
        view.binding().host().stateLock().withLock([&] { return view.terminal().rows(); });
    for (const auto &[first, last] : client.ranges) {
        EXPECT_LE(first, last);
        EXPECT_GE(first, 0);
        EXPECT_LE(last, rows);
    }

    // Back to its own client: the host hears a resize and the program's end.
    view.terminalDelegate = nullptr;
    view.resize(480, 260);
    ASSERT_TRUE(eventuallyTrue([&] { return !host.sizes.empty(); }));
    view.insertText(QStringLiteral("bye\n"));
    ASSERT_TRUE(eventuallyTrue([&] { return !host.exits.empty(); }));
    EXPECT_EQ(host.exits.back(), std::optional<std::int32_t>(3));
}
