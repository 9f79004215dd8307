// The terminal pane on a real X server: keys typed by xdotool reach the shell, a file put on
// the clipboard as a URI list is pasted as its quoted path with Ctrl+Shift+V, and Shift+Return
// sends ESC CR.
#include "LookGrab.h"
#include "editor/terminal/PVTermView.h"
#include "editor/terminal/TerminalPane.h"

#include "EventuallyTrue.h"
#include "WatchedGate.h"
#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/LocalProcess.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/view/ProcessBinding.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace pictavo {
namespace {

std::string paneXScreen(TerminalPane &pane) {
    auto &binding = pane.terminalView()->binding();
    return binding.host().stateLock().withLock([&] {
        std::string out;
        term::Buffer &buffer = binding.terminal().activeBuffer();
        for (std::int64_t i = 0; i < buffer.lines().count(); ++i)
            out += buffer.lines()[i].translateToString(true) + "\n";
        return out;
    });
}

bool paneXRun(const QString &program, const QStringList &args, const QByteArray &input = {}) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return false;
    if (!input.isEmpty()) {
        p.write(input);
        p.closeWriteChannel();
    }
    // xclip forks a child that serves the selection and returns at once.
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

// A pane hook set with bash in `dir` and no notifications.
TerminalPane::Hooks paneXHooks(const QTemporaryDir &dir) {
    TerminalPane::Hooks hooks = TerminalPane::Hooks::defaults();
    const std::filesystem::path workspace = dir.path().toStdString();
    hooks.prepareWorkspace = [workspace] { return std::optional(workspace); };
    auto real = hooks.shellSources.getenv;
    hooks.shellSources.getenv = [real](const char *name) -> const char * {
        return std::string_view(name) == "SHELL" ? "/bin/bash" : real(name);
    };
    hooks.notificationsEnabled = [] { return false; };
    return hooks;
}

QString paneXGallery() {
    return test::lookGrabFolderOrScratch(QStringLiteral("TerminalPaneX"));
}

TEST(TerminalPaneX, TypingAndPastingReachTheShellOnTheRealServer) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs the X server";
    QTemporaryDir dir;
    TerminalPane pane(nullptr, paneXHooks(dir));
    pane.setWindowTitle("pictavo-terminal-pane-x");
    pane.resize(720, 420);
    pane.setContext(QStringLiteral("a.png"), false, true);
    pane.show();
    pane.activateWindow();
    pane.terminalView()->setFocus();
    ASSERT_EVENTUALLY(pane.isActiveWindow() && pane.terminalFocused(), 5000);
    ASSERT_EVENTUALLY(pane.terminalView()->binding().process().running(), 5000);
    test::eventuallyTrue([] { return false; }, 700); // the prompt

    ASSERT_TRUE(paneXRun("xdotool", {"type", "--delay", "20", "echo pane-$((6*7))"}));
    ASSERT_TRUE(paneXRun("xdotool", {"key", "Return"}));
    ASSERT_EVENTUALLY(paneXScreen(pane).find("\npane-42\n") != std::string::npos, 5000);

    // A file whose name the shell would otherwise split, expand or run.
    const QString name = dir.filePath("it's a `x` $HOME!.txt");
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(paneXRun("xclip", {"-selection", "clipboard", "-t", "text/uri-list"},
                         QUrl::fromLocalFile(name).toEncoded() + "\r\n"));
    test::eventuallyTrue([] { return false; }, 500);
    ASSERT_TRUE(paneXRun("xdotool", {"type", "printf '<%s>\\n' "}));
    ASSERT_TRUE(paneXRun("xdotool", {"key", "ctrl+shift+v", "Return"}));
    const std::string expected = "<" + name.toStdString() + ">";
    ASSERT_EVENTUALLY(paneXScreen(pane).find(expected) != std::string::npos, 5000)
        << paneXScreen(pane);

    // Shift+Return sends ESC CR, which cat -v shows as ^[.
    ASSERT_TRUE(paneXRun("xdotool", {"type", "cat -v"}));
    ASSERT_TRUE(paneXRun("xdotool", {"key", "Return"}));
    test::eventuallyTrue([] { return false; }, 300);
    ASSERT_TRUE(paneXRun("xdotool", {"key", "shift+Return", "Return"}));
    ASSERT_EVENTUALLY(paneXScreen(pane).find("\n^[\n") != std::string::npos, 5000)
        << paneXScreen(pane);
    ASSERT_TRUE(paneXRun("xdotool", {"key", "ctrl+c"}));

    EXPECT_TRUE(pane.grab().save(paneXGallery() + "/terminal-pane-shell.png"));
    pane.shutdown();
}

// A program in the pane that prints twenty Sixel pictures of 10,000 × 9,996 pixels: while a
// picture is still being decoded (held here until the checks are done) the window repaints and
// its event loop serves a timer, and the text after the pictures shows.
TEST(TerminalPaneX, HugeSixelPicturesKeepTheWindowAnswering) {
    using namespace std::chrono_literals;
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs the X server";
    QTemporaryDir dir;
    std::string picture = "\x1bPq#0;2;100;0;0#1;2;0;0;100";
    for (int y = 0; y + 6 <= 10000; y += 6)
        picture += "#0!5000~#1!5000~-";
    picture += "\x1b\\";
    QFile stream(dir.filePath("pictures.six"));
    ASSERT_TRUE(stream.open(QIODevice::WriteOnly));
    for (int i = 0; i < 20; ++i)
        stream.write(picture.data(), qint64(picture.size()));
    stream.write("\nafter-the-pictures\n");
    stream.close();

    TerminalPane pane(nullptr, paneXHooks(dir));
    pane.setWindowTitle("pictavo-terminal-pane-pictures");
    pane.resize(720, 420);
    pane.setContext(QStringLiteral("a.png"), false, true);
    pane.show();
    ASSERT_EVENTUALLY(pane.terminalView()->binding().process().running(), 5000);
    test::eventuallyTrue([] { return false; }, 700); // the prompt

    // The terminal's unlocked work, watched: the first decode waits at the gate, inside the
    // span the host gives up its lock for.
    auto &binding = pane.terminalView()->binding();
    const auto locked = [&](auto &&body) { return binding.host().stateLock().withLock(body); };
    test::WatchedGate gate;
    std::atomic<int> decodes{0};
    const auto hostWork = locked([&] { return binding.terminal().hooks().unlockedWorkHook; });
    ASSERT_TRUE(hostWork);
    locked([&] {
        binding.terminal().hooks().unlockedWorkHook =
            [&, hostWork](const std::function<void()> &body) {
                hostWork([&] {
                    if (decodes++ == 0)
                        gate.stopHere();
                    body();
                });
            };
    });
    const std::string command = "cat pictures.six\r";
    binding.sendInput(
        std::span(reinterpret_cast<const std::uint8_t *>(command.data()), command.size()));
    const bool reachedGate = test::eventuallyTrue([&] { return gate.reached(); }, 30000);
    // A decode is under way: the window paints itself (a snapshot under the host lock) and its
    // event loop serves a timer.
    bool painted = false;
    if (reachedGate)
        painted = !pane.grab().isNull();
    bool timerServed = false;
    QTimer::singleShot(0, [&] { timerServed = true; });
    while (reachedGate && !timerServed && gate.held())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const bool openedHere = gate.open();
    EXPECT_TRUE(reachedGate) << "no picture was decoded outside the host lock";
    EXPECT_TRUE(painted);
    EXPECT_TRUE(timerServed);
    EXPECT_TRUE(openedHere) << "the window waited for a picture's decoding";

    const bool shown = test::eventuallyTrue(
        [&] { return paneXScreen(pane).find("\nafter-the-pictures") != std::string::npos; },
        120000);
    locked([&] { binding.terminal().hooks().unlockedWorkHook = hostWork; });
    EXPECT_TRUE(shown) << paneXScreen(pane);
    EXPECT_EQ(decodes.load(), 20) << "every picture is decoded outside the host lock";
    EXPECT_TRUE(pane.grab().save(paneXGallery() + "/terminal-pane-pictures.png"));
    pane.shutdown();
}

} // namespace
} // namespace pictavo
