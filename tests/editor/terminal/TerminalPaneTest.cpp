#include "editor/terminal/TerminalPane.h"
#include "LookGrab.h"
#include "editor/terminal/PVTermView.h"
#include "editor/terminal/PaneSessionButton.h"

#include "EventuallyTrue.h"
#include "foundation/Localization.h"
#include "kit/theme/EditorTheme.h"
#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/LocalProcess.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/view/ProcessBinding.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

struct PaneFixture {
    QTemporaryDir dir;
    fs::path workspace = fs::path(dir.path().toStdString()) / "workspace";
    std::map<std::string, std::string> overrides = {{"SHELL", "/bin/bash"}};
    std::vector<QString> posted;
    std::optional<double> secondsSinceCommand;

    TerminalPane::Hooks hooks() {
        fs::create_directories(workspace);
        TerminalPane::Hooks h = TerminalPane::Hooks::defaults();
        h.prepareWorkspace = [this] { return std::optional<fs::path>(workspace); };
        auto real = h.shellSources.getenv;
        h.shellSources.getenv = [this, real](const char *name) -> const char * {
            const auto it = overrides.find(name);
            return it != overrides.end() ? it->second.c_str() : real(name);
        };
        h.secondsSinceSessionCommand = [this](const QString &) { return secondsSinceCommand; };
        h.notificationsEnabled = [] { return true; };
        h.postNotification = [this](const QString &, const QString &, const QString &body) {
            posted.push_back(body);
        };
        return h;
    }
};

int paneShellPid(TerminalPane &pane) {
    auto &process = pane.terminalView()->binding().process();
    return process.running() ? process.shellPid() : 0;
}

// Empty when the process has gone, even in the middle of the read.
std::string paneProcFile(int pid, const char *name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    try {
        return std::string(std::istreambuf_iterator<char>(in), {});
    } catch (const std::exception &) {
        return {};
    }
}

// The command name of the terminal's foreground group: a job's group turns foreground as soon as
// it forks, while it is still the shell and catches an interrupt as the shell does.
std::string paneForegroundCommand(TerminalPane &pane) {
    const int group = tcgetpgrp(pane.terminalView()->binding().process().childfd());
    std::string name = group > 0 ? paneProcFile(group, "comm") : std::string();
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

std::vector<std::string> paneSplitNul(const std::string &text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

std::string paneScreenText(TerminalPane &pane) {
    auto &binding = pane.terminalView()->binding();
    return binding.host().stateLock().withLock([&] {
        std::string out;
        term::Buffer &buffer = binding.terminal().activeBuffer();
        for (std::int64_t i = 0; i < buffer.lines().count(); ++i)
            out += buffer.lines()[i].translateToString(true) + "\n";
        return out;
    });
}

// Children of this process that ended and were not reaped.
int paneZombieChildren() {
    int zombies = 0;
    for (const auto &entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = paneProcFile(std::stoi(name), "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 &&
            ppid == getpid() && state == 'Z')
            ++zombies;
    }
    return zombies;
}

TEST(TerminalPane, StartsALoginShellInTheWorkspaceWithThePanesEnvironment) {
    PaneFixture f;
    TerminalPane pane(nullptr, f.hooks());
    pane.resize(640, 400);
    ASSERT_EVENTUALLY(paneShellPid(pane) > 0, 5000);
    const int pid = paneShellPid(pane);
    ASSERT_TRUE(pane.lastLaunch());
    ASSERT_EVENTUALLY(paneSplitNul(paneProcFile(pid, "cmdline")).size() == 1 &&
                          paneSplitNul(paneProcFile(pid, "cmdline"))[0] == "-bash",
                      5000);
    EXPECT_EQ(paneSplitNul(paneProcFile(pid, "environ")), pane.lastLaunch()->environment);
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd"), f.workspace);
    const auto &env = pane.lastLaunch()->environment;
    EXPECT_NE(
        std::find(env.begin(), env.end(), "PICTAVO_SESSION_ID=" + pane.sessionID().toStdString()),
        env.end());

    const QRegularExpression uuid("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    EXPECT_TRUE(uuid.match(pane.sessionID()).hasMatch()) << pane.sessionID().toStdString();
    TerminalPane other(nullptr, f.hooks());
    EXPECT_NE(other.sessionID(), pane.sessionID());
}

TEST(TerminalPane, AnExitedShellIsFollowedByANewOneAfterASecond) {
    PaneFixture f;
    TerminalPane::Hooks hooks = f.hooks();
    // The pane's clock and its restart timer are the test's: the shell's age and the restart's
    // delay are exact, and the restart comes only when the test runs it.
    auto now = std::make_shared<std::atomic<double>>(100.0);
    hooks.clock = [now] { return now->load(); };
    std::vector<std::pair<double, std::function<void()>>> restarts;
    hooks.afterDelay = [&](double seconds, std::function<void()> work) {
        restarts.emplace_back(seconds, std::move(work));
    };
    TerminalPane pane(nullptr, hooks);
    pane.resize(640, 400);
    pane.show();
    ASSERT_EVENTUALLY(paneShellPid(pane) > 0, 5000);
    const QString id = pane.sessionID();
    const int first = paneShellPid(pane);
    // A long-lived shell: the next restart waits the plain second.
    now->store(100.0 + ShellRestartBackoff::quickExitSeconds + 0.1);
    pane.terminalView()->insertText(QStringLiteral("exit\r"));
    ASSERT_EVENTUALLY(pane.isRestarting(), 5000);
    pane.processTerminated(); // a second report in the same second changes nothing
    EXPECT_EQ(pane.pendingRestartDelay(), 1.0);
    ASSERT_EQ(restarts.size(), 1u) << "one restart for one exit";
    EXPECT_EQ(restarts[0].first, 1.0);
    // Until its second is up, no shell: the old one is gone and no new one starts.
    ASSERT_EVENTUALLY(paneShellPid(pane) <= 0 || paneShellPid(pane) != first, 5000);
    pictavo::test::eventuallyTrue([] { return false; }, 200);
    EXPECT_TRUE(pane.isRestarting());
    EXPECT_LE(paneShellPid(pane), 0) << "a shell started before the restart's second was up";
    restarts[0].second();
    ASSERT_EVENTUALLY(paneShellPid(pane) > 0 && paneShellPid(pane) != first, 5000);
    EXPECT_FALSE(pane.isRestarting());
    EXPECT_EQ(pane.sessionID(), id);
    const std::string notice =
        "[" + LE(QStringLiteral("シェルが終了しました — 再起動します")).toStdString() + "]";
    // The notice reaches the screen through the parser thread, which a loaded machine can hold
    // back for seconds.
    ASSERT_EVENTUALLY(paneScreenText(pane).find(notice) != std::string::npos, 10000)
        << paneScreenText(pane);
    const std::string screen = paneScreenText(pane);
    EXPECT_EQ(screen.find(notice), screen.rfind(notice));
    EXPECT_EQ(paneZombieChildren(), 0);
}

TEST(TerminalPane, AShellThatCannotStayUpBacksOff) {
    PaneFixture f;
    f.overrides["SHELL"] = "/bin/false";
    TerminalPane::Hooks hooks = f.hooks();
    // The clock stands, so every shell ends within seconds of its start; the restarts are held
    // and run by the test.
    hooks.clock = [] { return 100.0; };
    std::vector<std::pair<double, std::function<void()>>> restarts;
    hooks.afterDelay = [&](double seconds, std::function<void()> work) {
        restarts.emplace_back(seconds, std::move(work));
    };
    // Every start prepares the workspace first.
    int starts = 0;
    hooks.prepareWorkspace = [&, prepare = hooks.prepareWorkspace] {
        ++starts;
        return prepare();
    };
    TerminalPane pane(nullptr, hooks);
    const double waits[] = {1.0, 2.0, 4.0};
    for (std::size_t i = 0; i < std::size(waits); ++i) {
        SCOPED_TRACE("exit " + std::to_string(i + 1));
        ASSERT_EVENTUALLY(restarts.size() == i + 1, 5000);
        EXPECT_TRUE(pane.isRestarting());
        EXPECT_EQ(restarts[i].first, waits[i]);
        EXPECT_EQ(pane.pendingRestartDelay(), waits[i]);
        EXPECT_EQ(starts, int(i) + 1);
        if (i + 1 < std::size(waits))
            restarts[i].second();
    }
    pane.shutdown();
    // A restart due after the shutdown starts nothing.
    restarts.back().second();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QCoreApplication::processEvents();
    EXPECT_EQ(starts, int(std::size(waits))) << "a shell started after the shutdown";
    EXPECT_EQ(paneShellPid(pane), 0);
    EXPECT_EQ(restarts.size(), std::size(waits));
    EXPECT_EQ(paneZombieChildren(), 0);
}

TEST(TerminalPane, ShutdownEndsTheShellForGood) {
    PaneFixture f;
    QWidget host;
    auto *pane = new TerminalPane(&host, f.hooks());
    ASSERT_EVENTUALLY(paneShellPid(*pane) > 0, 5000);
    const int pid = paneShellPid(*pane);
    pane->shutdown();
    EXPECT_EQ(pane->parentWidget(), nullptr);
    ASSERT_EVENTUALLY(kill(pid, 0) != 0, 5000);
    test::eventuallyTrue([] { return false; }, 1500);
    EXPECT_FALSE(pane->terminalView()->binding().process().running());
    EXPECT_EQ(paneZombieChildren(), 0);
    delete pane;

    // Also a restart already pending is dropped.
    TerminalPane second(nullptr, f.hooks());
    ASSERT_EVENTUALLY(paneShellPid(second) > 0, 5000);
    second.terminalView()->insertText(QStringLiteral("exit\r"));
    ASSERT_EVENTUALLY(second.isRestarting(), 5000);
    second.shutdown();
    test::eventuallyTrue([] { return false; }, 1500);
    EXPECT_FALSE(second.terminalView()->binding().process().running());
}

TEST(TerminalPane, HeaderShowsTheDocumentAndWhetherItIsBorrowed) {
    PaneFixture f;
    TerminalPane pane(nullptr, f.hooks());
    pane.resize(420, 300);
    pane.show();
    pane.setContext(QStringLiteral("a.png"), true, false);
    auto *button = pane.contextButton();
    EXPECT_EQ(button->text(), QStringLiteral("a.png ▾"));
    EXPECT_EQ(button->textColor(), QColor(0xFF, 0x95, 0x00));
    EXPECT_EQ(button->toolTip(),
              LE(QStringLiteral("別のファイル (%@) のターミナルです。入力はそちらの作業に届きます"),
                 QStringLiteral("a.png")));
    EXPECT_TRUE(button->toolTip().contains("a.png"));
    EXPECT_EQ(pane.statusLabel()->text(), LE(QStringLiteral("入力待ち")));
    EXPECT_EQ(pane.statusLabel()->palette().color(QPalette::WindowText), EditorTheme::textDim());
    EXPECT_EQ(pane.header()->height(), TerminalPane::headerHeight);
    EXPECT_EQ(button->accessibleName(), "a.png · " + LE(QStringLiteral("入力待ち")));
    const QImage borrowed = pane.grab().toImage();
    // The header carries the orange tint; the terminal below it does not.
    const QColor tint = borrowed.pixelColor(4, 4);
    EXPECT_GT(tint.red(), tint.blue() + 20);

    pane.setContext(QStringLiteral("b.png"), false, true);
    EXPECT_EQ(button->text(), QStringLiteral("● b.png ▾"));
    EXPECT_EQ(button->toolTip(), LE(QStringLiteral("このファイルのターミナル")));
    EXPECT_EQ(pane.statusLabel()->palette().color(QPalette::WindowText), EditorTheme::accent());
    const QColor plain = pane.grab().toImage().pixelColor(4, 4);
    EXPECT_LT(std::abs(plain.red() - plain.blue()), 10);

    const QString dir = test::lookGrabFolderOrScratch(QStringLiteral("TerminalPane"));
    pane.setContext(QStringLiteral("a.png"), true, false);
    EXPECT_TRUE(pane.grab().save(dir + "/terminal-pane-borrowed.png"));
}

TEST(TerminalPane, BusyForTwoMinutesAfterACommandNamingTheSession) {
    PaneFixture f;
    TerminalPane pane(nullptr, f.hooks());
    ASSERT_EVENTUALLY(paneShellPid(pane) > 0, 5000);
    EXPECT_FALSE(pane.isBusy()); // the shell at its prompt
    f.secondsSinceCommand = 119.5;
    EXPECT_TRUE(pane.isBusy());
    f.secondsSinceCommand = 120.0;
    EXPECT_FALSE(pane.isBusy());
}

TEST(TerminalPane, TitleFollowsTheProgramAndFallsBackToTerminal) {
    PaneFixture f;
    TerminalPane pane(nullptr, f.hooks());
    term::TerminalView &view = *pane.terminalView();
    ASSERT_EQ(view.processDelegate, &pane);
    view.processDelegate->setTerminalTitle(view, QStringLiteral("vim a.txt"));
    EXPECT_EQ(pane.titleLabel()->text(), QStringLiteral("vim a.txt"));
    view.processDelegate->setTerminalTitle(view, QString());
    EXPECT_EQ(pane.titleLabel()->text(), LE(QStringLiteral("ターミナル")));
}

TEST(TerminalPane, BellsAndNotificationsOfTheProgramReachTheUser) {
    PaneFixture f;
    TerminalPane pane(nullptr, f.hooks());
    ASSERT_EVENTUALLY(paneShellPid(pane) > 0, 5000);
    pane.terminalView()->insertText(QStringLiteral("printf '\\033]777;notify;Build;done\\a'\r"));
    ASSERT_EVENTUALLY(!f.posted.empty(), 5000);
    EXPECT_EQ(f.posted[0], QStringLiteral("Build — done"));
    EXPECT_TRUE(pane.agentWatch().attentionLatched());
}

// The watch on real jobs in the shell; the pane's clock runs ahead so that the echo of the typed
// command is old output.
TEST(TerminalPane, RealJobsAreClassifiedByTheirCpuUse) {
    PaneFixture f;
    double ahead = 0;
    TerminalPane::Hooks hooks = f.hooks();
    hooks.clock = [&] { return PVTermView::monotonicSeconds() + ahead; };
    hooks.startWatchTimer = false;
    TerminalPane pane(nullptr, hooks);
    pane.resize(640, 400);
    pane.show();
    ASSERT_EVENTUALLY(paneShellPid(pane) > 0, 5000);
    test::eventuallyTrue([] { return false; }, 300);
    EXPECT_EQ(pane.agentWatch().processBusy(), AgentState::noJob);

    pane.terminalView()->insertText(QStringLiteral("sleep 100\r"));
    ASSERT_EVENTUALLY(paneForegroundCommand(pane) == "sleep", 5000);
    ASSERT_NE(pane.agentWatch().processBusy(), AgentState::noJob);
    ahead += 6;
    EXPECT_EQ(pane.agentWatch().processBusy(), AgentState::busy); // its first sample
    ahead += 1.5;
    EXPECT_EQ(pane.agentWatch().processBusy(), AgentState::idle);
    EXPECT_FALSE(pane.isBusy());

    // The interrupt reaches sleep itself; the next command waits for the shell's prompt.
    pane.terminalView()->insertText(QStringLiteral("\x03"));
    ASSERT_EVENTUALLY(pane.agentWatch().processBusy() == AgentState::noJob, 5000);
    pane.terminalView()->insertText(QStringLiteral("sh -c 'while :; do :; done'\r"));
    ASSERT_EVENTUALLY(paneForegroundCommand(pane) == "sh", 5000);
    test::eventuallyTrue([] { return false; }, 500);
    ahead += 6;
    // On a loaded machine the loop may start a moment late, so its first sample can fall on the
    // shell: sample until two whole intervals in a row measure the spinning job as busy (a new
    // job's first sample says busy without measuring, so one of the two at most is unmeasured).
    const auto measured = [&] {
        test::eventuallyTrue([] { return false; }, 1200);
        return pane.agentWatch().processBusy() == AgentState::busy;
    };
    pane.agentWatch().processBusy();
    bool spinning = false;
    for (int attempt = 0; attempt < 5 && !spinning; ++attempt)
        spinning = measured() && measured();
    EXPECT_TRUE(spinning);
    EXPECT_TRUE(pane.isBusy());
    pane.terminalView()->insertText(QStringLiteral("\x03"));
    ASSERT_EVENTUALLY(pane.agentWatch().processBusy() == AgentState::noJob, 5000);
}

} // namespace
} // namespace pictavo
