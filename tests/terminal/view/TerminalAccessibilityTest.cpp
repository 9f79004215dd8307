// What assistive technology hears of a terminal view: Qt's accessibility events for the text
// each display update changed, caught by an update handler, and the text interface a screen
// reader reads the screen through.
#include "terminal/view/widget/TerminalView.h"

#include "EventuallyTrue.h"

#include "terminal/host/TerminalHost.h"
#include "terminal/view/ProcessBinding.h"
#include "terminal/view/Viewport.h"

#include <QAccessible>
#include <QApplication>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using namespace pictavo::term;
using pictavo::test::eventuallyTrue;

namespace {

// One event as a screen reader would get it.
struct Heard {
    QAccessible::Event type;
    int position = -1;
    QString removed, inserted;
    bool operator==(const Heard &) const = default;
};

void PrintTo(const Heard &h, std::ostream *os) {
    *os << "event " << std::hex << int(h.type) << std::dec << " at " << h.position << " -\""
        << h.removed.toStdString() << "\" +\"" << h.inserted.toStdString() << "\"";
}

std::vector<Heard> *heard = nullptr;

void record(QAccessibleEvent *event) {
    if (!heard)
        return;
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto *e = static_cast<QAccessibleTextInsertEvent *>(event);
        heard->push_back({e->type(), e->changePosition(), {}, e->textInserted()});
        break;
    }
    case QAccessible::TextRemoved: {
        auto *e = static_cast<QAccessibleTextRemoveEvent *>(event);
        heard->push_back({e->type(), e->changePosition(), e->textRemoved(), {}});
        break;
    }
    case QAccessible::TextUpdated: {
        auto *e = static_cast<QAccessibleTextUpdateEvent *>(event);
        heard->push_back({e->type(), e->changePosition(), e->textRemoved(), e->textInserted()});
        break;
    }
    case QAccessible::TextCaretMoved: {
        auto *e = static_cast<QAccessibleTextCursorEvent *>(event);
        heard->push_back({e->type(), e->cursorPosition(), {}, {}});
        break;
    }
    default:
        break;
    }
}

// Accessibility switched on as a screen reader would, with the events caught here.
class Listening {
public:
    Listening() {
        heard = &events;
        previous_ = QAccessible::installUpdateHandler(record);
        platform()->setActive(true);
    }
    ~Listening() {
        platform()->setActive(false);
        QAccessible::installUpdateHandler(previous_);
        heard = nullptr;
    }
    std::vector<Heard> events;

    // The text events heard since the last call, once a caret event closed an update.
    std::vector<Heard> takeUpdate() {
        eventuallyTrue(
            [&] { return !events.empty() && events.back().type == QAccessible::TextCaretMoved; });
        return std::exchange(events, {});
    }

private:
    static QPlatformAccessibility *platform() {
        return QGuiApplicationPrivate::platformIntegration()->accessibility();
    }
    QAccessible::UpdateHandler previous_ = nullptr;
};

void feed(TerminalView &view, const std::string &bytes) {
    view.binding().host().submitBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

Heard inserted(int at, const char *text) {
    return {QAccessible::TextInserted, at, {}, QString::fromUtf8(text)};
}
Heard removed(int at, const char *text) {
    return {QAccessible::TextRemoved, at, QString::fromUtf8(text), {}};
}
Heard updated(int at, const char *was, const char *now) {
    return {QAccessible::TextUpdated, at, QString::fromUtf8(was), QString::fromUtf8(now)};
}
Heard caret(int at) {
    return {QAccessible::TextCaretMoved, at, {}, {}};
}

} // namespace

// Output is heard as it is written: new text inserted where it landed, erased text removed, a
// rewritten span updated, lines scrolled off the top removed before the new ones come in; the
// caret follows each time, and the text interface reads the screen those events describe.
TEST(TerminalAccessibility, OutputIsHeardAsTheTextItChanged) {
    if (!QGuiApplicationPrivate::platformIntegration()->accessibility())
        GTEST_SKIP() << "the platform has no accessibility";
    Listening listening;
    TerminalOptions options;
    options.cols = 20;
    options.rows = 4;
    TerminalView view(nullptr, options);
    view.resize(view.getOptimalFrameSize());
    view.show();
    ASSERT_TRUE(eventuallyTrue([&] { return view.terminal().rows() == 4; }));

    feed(view, "hello");
    EXPECT_EQ(listening.takeUpdate(), (std::vector<Heard>{inserted(0, "hello"), caret(5)}));
    QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(a11y, nullptr);
    EXPECT_EQ(a11y->role(), QAccessible::Terminal);
    QAccessibleTextInterface *text = a11y->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), "hello");
    EXPECT_EQ(text->cursorPosition(), 5);

    feed(view, "\r\nworld");
    EXPECT_EQ(listening.takeUpdate(), (std::vector<Heard>{inserted(5, "\nworld"), caret(11)}));
    feed(view, "\b \b");
    EXPECT_EQ(listening.takeUpdate(), (std::vector<Heard>{removed(10, "d"), caret(10)}));
    feed(view, "\rW");
    EXPECT_EQ(listening.takeUpdate(), (std::vector<Heard>{updated(6, "w", "W"), caret(7)}));
    EXPECT_EQ(text->text(0, text->characterCount()), "hello\nWorl");

    // Three more lines on a screen of four: "hello" scrolls off, the rest stays unspoken.
    feed(view, "\r\nthree\r\nfour\r\nfive");
    EXPECT_EQ(
        listening.takeUpdate(),
        (std::vector<Heard>{removed(0, "hello\n"), inserted(4, "\nthree\nfour\nfive"), caret(20)}));
    EXPECT_EQ(text->text(0, -1), "Worl\nthree\nfour\nfive");
    // The character under a point, and the cell of a character, agree with the grid.
    const QSizeF cell = view.cellDimension();
    const QPoint onH = view.mapToGlobal(QPoint(int(cell.width() * 1.5), int(cell.height() * 1.5)));
    EXPECT_EQ(text->offsetAtPoint(onH), 6); // "t" of "three" is 5, "h" 6
    EXPECT_EQ(text->characterRect(6).topLeft(),
              view.mapToGlobal(QPoint(int(cell.width()), int(cell.height()))));

    // Scrolling the view back is heard as the lines that came in at the top, when asked for.
    view.viewport().scrollTo(0, true);
    const std::vector<Heard> back = listening.takeUpdate();
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back.front(), inserted(0, "hello\n"));
    view.viewport().scrollTo(1, false);
    QApplication::processEvents();
    EXPECT_TRUE(listening.events.empty()) << "heard a scroll that asked for silence";
}

// A screen reader over AT-SPI (a python3-pyatspi listener in another process) hears the output
// written to a terminal view as text inserted into an object of the terminal role, whose text
// then holds it. Needs the X server, a session bus and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
TEST(TerminalAccessibility, AScreenReaderHearsNewOutputThroughAtSpi) {
    if (QGuiApplication::platformName() != "xcb" ||
        qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
        qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        GTEST_SKIP() << "needs xcb, a session bus and QT_LINUX_ACCESSIBILITY_ALWAYS_ON";
    TerminalView view;
    view.resize(400, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    std::vector<nlohmann::json> seen;
    const auto heardOutput = [&] {
        return std::any_of(seen.begin(), seen.end(), [](const nlohmann::json &e) {
            return e.value("type", "").starts_with("object:text-changed:insert") &&
                   e.value("text", "").find("heard") != std::string::npos;
        });
    };
    const auto heardCaret = [&] {
        return std::any_of(seen.begin(), seen.end(), [](const nlohmann::json &e) {
            return e.value("type", "") == "object:text-caret-moved";
        });
    };
    // The bridge learns of a listener's events some time after it asked for them, and may miss
    // a request made while it was connecting: output is written until it is heard, with the
    // caret's moves, and a listener that hears nothing gives way to a new one.
    int written = 0;
    for (int attempt = 0; attempt < 4 && !(heardOutput() && heardCaret()); ++attempt) {
        seen.clear();
        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(PICTAVO_TERMINAL_VIEW_TESTS_DIR "/atspi_text_probe.py"),
                     QString::number(QCoreApplication::applicationPid()), QStringLiteral("60")});
        // The listener's questions are answered from this thread's event loop, which qWaitFor
        // keeps running.
        const bool ready = QTest::qWaitFor([&] { return probe.canReadLine(); }, 30000);
        if (probe.readAllStandardError().contains("No module named 'pyatspi'"))
            GTEST_SKIP() << "python3-pyatspi is not installed";
        ASSERT_TRUE(ready) << "the listener never started";
        ASSERT_EQ(probe.readLine().trimmed(), "ready");
        // The bridge turns on once the listener has started the accessibility bus.
        ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 30000));
        for (int i = 0; i < 20 && !(heardOutput() && heardCaret()); ++i) {
            feed(view, "heard " + std::to_string(written++) + "\r\n");
            QTest::qWait(300);
            while (probe.canReadLine())
                seen.push_back(nlohmann::json::parse(probe.readLine().trimmed().toStdString()));
        }
        probe.kill();
        probe.waitForFinished();
    }
    ASSERT_TRUE(heardOutput()) << nlohmann::json(seen).dump();
    const nlohmann::json *last = nullptr;
    for (const nlohmann::json &e : seen) {
        EXPECT_FALSE(e.contains("error")) << e.dump();
        if (!e.value("type", "").starts_with("object:text-changed:insert"))
            continue;
        EXPECT_EQ(e.value("role", ""), "terminal") << e.dump();
        last = &e;
    }
    // The text read back holds what was inserted last (earlier lines may have scrolled away).
    ASSERT_NE(last, nullptr);
    EXPECT_NE(last->value("all", "").find(last->value("text", "")), std::string::npos)
        << last->dump();
    EXPECT_TRUE(heardCaret()) << "the caret was never heard";
}
