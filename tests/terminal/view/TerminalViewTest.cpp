#include "terminal/view/widget/TerminalView.h"

#include "../HostTestSupport.h"

#include "terminal/core/Terminal.h"
#include "terminal/host/HostLock.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/view/ProcessBinding.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScrollBar>
#include <QStyle>
#include <cctype>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

using namespace pictavo::term;
using pictavo::term::test::waitUntil;

namespace {

std::string screenOf(TerminalView &view) {
    return view.binding().host().stateLock().withLock([&] {
        Terminal &t = view.terminal();
        std::string out;
        for (std::int64_t r = 0; r < t.rows; ++r)
            out += t.translateBufferLineToString(*t.buffer, t.getTopVisibleRow() + r, 0, -1) + "\n";
        return out;
    });
}

bool shows(TerminalView &view, const std::string &text, double seconds = 10) {
    return waitUntil([&] { return screenOf(view).find(text) != std::string::npos; }, seconds);
}

bool isRed(QRgb c) {
    return qRed(c) > 150 && qGreen(c) < 60 && qBlue(c) < 60;
}

} // namespace

TEST(TerminalView, PseudoTerminalFollowsTheWindowSize) {
    TerminalView view;
    view.resize(500, 300);
    view.show();
    view.startProcess("/bin/sh", {"-c", "while read x; do stty size; done"});
    const QSizeF cell = view.cellDimension();
    ASSERT_GT(cell.width(), 0);
    const QSize sizes[] = {{500, 300}, {333, 211}, {801, 95}};
    int round = 0;
    for (const QSize &s : sizes) {
        view.resize(s);
        const int cols = int(std::floor(view.getEffectiveWidth(QSizeF(s)) / cell.width()));
        const int rows = int(std::floor(s.height() / cell.height()));
        // A marker line first, so that the answer is this round's and not an earlier one.
        const std::string marker = "r" + std::to_string(++round);
        const std::string input = marker + "\n";
        ASSERT_TRUE(waitUntil([&] {
            return view.binding().host().stateLock().withLock(
                [&] { return view.terminal().cols == cols && view.terminal().rows == rows; });
        })) << s.width()
            << " x " << s.height();
        view.binding().sendInput(
            std::span(reinterpret_cast<const std::uint8_t *>(input.data()), input.size()));
        EXPECT_TRUE(shows(view, std::to_string(rows) + " " + std::to_string(cols)))
            << s.width() << " x " << s.height() << "\n"
            << screenOf(view);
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
        return view.binding().host().stateLock().withLock([&] { return view.terminal().cols; });
    };
    const auto expected = [&] {
        return std::int64_t(view.getEffectiveWidth(QSizeF(view.size())) /
                            view.cellDimension().width());
    };
    ASSERT_TRUE(waitUntil([&] { return colsNow() == expected(); }));
    const std::int64_t wide = colsNow();
    view.setScrollerStyle(TerminalView::ScrollerStyle::legacy);
    ASSERT_TRUE(waitUntil([&] { return colsNow() == expected(); }));
    EXPECT_LT(colsNow(), wide);
}

TEST(TerminalView, ProgramColoursExactlyTheCellsItWrote) {
    TerminalView view;
    view.resize(400, 200);
    view.show();
    view.startProcess("/bin/sh", {"-c", "printf 'x\\033[41m  \\033[0m'; sleep 30"});
    ASSERT_TRUE(shows(view, "x  "));
    const QSizeF cell = view.cellDimension();
    QImage image;
    ASSERT_TRUE(waitUntil([&] {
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
    view.startProcess(
        "/bin/sh", {"-c", "stty raw -echo; printf '\\033[?1004hready'; head -c 6 | od -An -tx1"});
    ASSERT_TRUE(shows(view, "ready"));
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(&view, &in);
    EXPECT_TRUE(view.hasFocusState());
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(&view, &out);
    EXPECT_FALSE(view.hasFocusState());
    // A duplicate report would make the first six bytes differ.
    QFocusEvent again(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(&view, &again);
    EXPECT_TRUE(shows(view, "1b 5b 49 1b 5b 4f")) << screenOf(view);
}

TEST(TerminalView, ScrollerFollowsTheScrollback) {
    TerminalView view;
    view.resize(400, 200);
    view.show();
    view.startProcess("/bin/sh", {"-c", "seq 1 300; sleep 30"});
    ASSERT_TRUE(shows(view, "300"));
    QScrollBar *bar = view.scroller();
    ASSERT_TRUE(waitUntil([&] { return bar->isEnabled() && bar->value() == bar->maximum(); }));
    bar->setValue(0);
    EXPECT_TRUE(waitUntil([&] { return screenOf(view).rfind("1\n2\n", 0) == 0; }))
        << screenOf(view);
    EXPECT_TRUE(view.viewport().userScrolling());
}

namespace {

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
    ASSERT_TRUE(waitUntil([&] { return view.isActiveWindow() && view.hasFocus(); }));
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
        EXPECT_TRUE(waitUntil([&] { return hexStream(view).starts_with(expected); }))
            << c.key << ": expected " << expected << "\nscreen:\n"
            << screenOf(view);
        // Whatever arrived, go on from what the screen shows.
        expected = hexStream(view);
    }
}
