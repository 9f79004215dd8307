#pragma once

#include "editor/terminal/AgentWatch.h"
#include "editor/terminal/PaneShell.h"
#include "editor/terminal/ShellRestartBackoff.h"
#include "terminal/view/widget/LocalProcessTerminalViewDelegate.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QTimer;

namespace pictavo {

class PaneKeyFilter;
class PaneSessionButton;
class PVTermView;

// The terminal panel of an editor window: a header (icon, title, status, session button) over
// the user's login shell, started in the agent workspace with the session's environment. The
// shell is started again after it ends; the pane watches its foreground job, tells the editor
// when the session is busy and notifies the user when an agent waits, a task ends or the bell
// rings. Editors mount and borrow panes; a pane never calls its editor.
class TerminalPane : public QWidget, public term::LocalProcessTerminalViewDelegate {
    Q_OBJECT

public:
    static constexpr int headerHeight = 62;
    // A control command that named the session keeps it busy this long.
    static constexpr double commandBusySeconds = 120.0;

    // What the pane reaches outside itself; `defaults()` is the application's.
    struct Hooks {
        // The folder the shell starts in; none: the home folder.
        std::function<std::optional<std::filesystem::path>()> prepareWorkspace;
        PaneShell::Sources shellSources;
        // Seconds since the control server last ran a command that named a session; none when
        // it never did (or forgot it).
        std::function<std::optional<double>(const QString &sessionId)> secondsSinceSessionCommand;
        // Seconds on a monotonic clock.
        std::function<double()> clock;
        // Runs the shell's restart `seconds` from now on the pane's thread; empty: a single-shot
        // timer of the pane's. Tests hold the restart and run it when they choose.
        std::function<void(double seconds, std::function<void()> work)> afterDelay;
        std::function<bool()> notificationsEnabled;
        std::function<void(const QString &identifier, const QString &title, const QString &body)>
            postNotification;
        // The foreground job's probe for the agent watch; the default reads the kernel.
        std::optional<AgentWatch::Probe> probe;
        bool startWatchTimer = true;

        static Hooks defaults();
    };
    // The control server sits above the editor: the application installs its command dates
    // here, and the default hooks read them. Unset, no session has any.
    static std::function<std::optional<double>(const QString &sessionId)> &
    sessionCommandSource();

    explicit TerminalPane(QWidget *parent = nullptr, Hooks hooks = Hooks::defaults());
    ~TerminalPane() override;

    const QString &sessionID() const { return sessionID_; }
    std::string registryKey;
    // Builds the session button's menu (installed by the editor).
    std::function<QMenu *()> onBuildSessionMenu;

    // Whether the session counts as working: a control command named it less than two minutes
    // ago, or its foreground job is busy.
    bool isBusy();
    // Restyles the header for the label of the document shown, whether the pane is borrowed by
    // another document's editor and whether the session is running.
    void setContext(const QString &label, bool borrowed, bool running);
    // Ends the session for good: no restart, the shell gets SIGTERM, the pane leaves its parent.
    void shutdown();
    bool isShutDown() const { return shuttingDown_; }
    bool isRestarting() const { return restarting_; }

    PVTermView *terminalView() const { return term_; }
    AgentWatch &agentWatch() { return *watch_; }
    QLabel *titleLabel() const { return titleLabel_; }
    QLabel *statusLabel() const { return statusLabel_; }
    PaneSessionButton *contextButton() const { return contextButton_; }
    QWidget *header() const { return header_; }
    // The last launch (executable, argv[0], environment, directory).
    const std::optional<PaneShellLaunch> &lastLaunch() const { return lastLaunch_; }
    // The delay before the pending restart, in seconds.
    double pendingRestartDelay() const { return pendingRestartDelay_; }

    // The shell ended (the exit code is not used).
    void processTerminated();

    // The terminal view's process events: the title the program set and the shell's end.
    void sizeChanged(term::TerminalView &, std::int64_t, std::int64_t) override {}
    void setTerminalTitle(term::TerminalView &, const QString &title) override {
        setTerminalTitle(title);
    }
    void hostCurrentDirectoryUpdate(term::TerminalView &, const std::optional<QString> &) override {
    }
    void processTerminated(term::TerminalView &, std::optional<std::int32_t>) override {
        processTerminated();
    }
    // Ctrl+Shift+V with no plain text on the clipboard: a file or picture as a quoted path, or
    // Ctrl-V for the claude tool; true when something was sent.
    bool pasteClipboardImage();
    bool foregroundIsClaude();
    // Whether the terminal view has the keyboard focus in the active window.
    bool terminalFocused() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildUI();
    void startShell();
    void layoutChildren();
    void showSessionMenu();
    void setTerminalTitle(const QString &title);
    void notify(const QString &body);

    Hooks hooks_;
    QString sessionID_;
    PVTermView *term_ = nullptr;
    QWidget *header_ = nullptr;
    QLabel *icon_ = nullptr;
    QLabel *titleLabel_ = nullptr;
    QLabel *statusLabel_ = nullptr;
    PaneSessionButton *contextButton_ = nullptr;
    QTimer *agentWatchTimer_ = nullptr;
    std::unique_ptr<AgentWatch> watch_;
    std::unique_ptr<PaneKeyFilter> keyFilter_;
    ShellRestartBackoff backoff_;
    std::optional<PaneShellLaunch> lastLaunch_;
    double pendingRestartDelay_ = 0;
    bool restarting_ = false;
    bool shuttingDown_ = false;
    bool borrowed_ = false;
};

} // namespace pictavo
