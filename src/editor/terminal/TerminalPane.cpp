/*
 * Builds the header and terminal, wires the terminal's bell, notifications and process events to
 * the agent watch and the pane, then starts the shell. When the shell ends, processTerminated()
 * prints a notice, asks the backoff for a delay and schedules startShell(), a cycle that
 * shutdown() breaks. The flags restarting_ and shuttingDown_ keep a second or late restart from
 * getting in. The clock, the workspace and the posting of notifications come in through hooks_, so
 * they can be replaced.
 */
#include "editor/terminal/TerminalPane.h"

#include "editor/terminal/AgentWorkspace.h"
#include "editor/terminal/ForegroundProbe.h"
#include "editor/terminal/PVTermView.h"
#include "editor/terminal/PaneKeyFilter.h"
#include "editor/terminal/PaneNotifier.h"
#include "editor/terminal/PanePaste.h"
#include "editor/terminal/PaneSessionButton.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "kit/icons/KitIcons.h"
#include "kit/theme/EditorTheme.h"
#include "platform/UiFont.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/LocalProcess.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/view/ProcessBinding.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QUuid>

namespace pictavo {

namespace {

// Same values as the terminal background set in buildUI(), so the margins around the text show no
// seam; change both together.
const QColor paneBackground = QColor::fromRgbF(0.075f, 0.075f, 0.09f, 1.0f);
const QColor paneOrange(0xFF, 0x95, 0x00);

QString paneTerminalText() {
    return LE(QStringLiteral("ターミナル"));
}

// The wide face for double-width characters: fontconfig's CJK face when installed.
std::optional<QFont> paneWideFont(const QFont &base) {
    for (const char *family : {"Noto Sans CJK JP", "Noto Sans Mono CJK JP"})
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
            QFont wide = UiFont::family(QString::fromLatin1(family), base.pointSizeF());
            wide.setPixelSize(base.pixelSize());
            return wide;
        }
    return std::nullopt;
}

} // namespace

std::function<std::optional<double>(const QString &)> &TerminalPane::sessionCommandSource() {
    static std::function<std::optional<double>(const QString &)> source;
    return source;
}

TerminalPane::Hooks TerminalPane::Hooks::defaults() {
    Hooks h;
    h.prepareWorkspace = [] { return AgentWorkspace::prepare(AgentWorkspace::current()); };
    h.shellSources = PaneShell::Sources::current();
    h.secondsSinceSessionCommand = [](const QString &sessionId) -> std::optional<double> {
        // Looked up at each call, so a source installed after the pane was created still counts.
        const auto &source = sessionCommandSource();
        return source ? source(sessionId) : std::nullopt;
    };
    h.clock = &PVTermView::monotonicSeconds;
    h.notificationsEnabled = [] {
        return Settings::shared().bool_(SettingsKeys::terminalNotifications);
    };
    h.postNotification = &PaneNotifier::post;
    return h;
}

// The order matters: buildUI() creates term_, which the later steps use; watch_ must exist before
// the bell and notification handlers that call it can fire; and the delegate is set before
// startShell(), so that a shell ending at once is still noticed.
TerminalPane::TerminalPane(QWidget *parent, Hooks hooks)
    : QWidget(parent), hooks_(std::move(hooks)),
      sessionID_(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()) {
    // Qt no longer clears the background, so paintEvent() has to fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    buildUI();

    AgentWatch::Probe probe;
    if (hooks_.probe) {
        probe = *hooks_.probe;
    } else {
        probe.shellPid = [this]() -> std::optional<int> {
            // Asked through term_ on each call, so after a restart the probe follows the new
            // shell.
            const auto &process = term_->binding().process();
            if (!process.running() || process.shellPid() < 1)
                return std::nullopt;
            return process.shellPid();
        };
        probe.foregroundGroup = [this] {
            return ForegroundProbe::foregroundGroup(term_->binding().process().childfd());
        };
        probe.cpuNanoseconds = &ForegroundProbe::cpuNanoseconds;
    }
    AgentWatch::Hooks watchHooks;
    watchHooks.now = hooks_.clock;
    watchHooks.lastOutputAt = [this] { return term_->lastOutputAt; };
    watchHooks.notificationsEnabled = hooks_.notificationsEnabled;
    watchHooks.terminalFocused = [this] { return terminalFocused(); };
    watchHooks.post = [this](const QString &body) { notify(body); };
    watch_ = std::make_unique<AgentWatch>(std::move(probe), std::move(watchHooks));

    term_->onBell = [this] { watch_->bell(); };
    term_->onNotify = [this](const QString &title, const QString &body) {
        watch_->terminalNotification(title, body);
    };
    term_->processDelegate = this;

    startShell();
    if (hooks_.startWatchTimer) {
        agentWatchTimer_ = new QTimer(this);
        agentWatchTimer_->setInterval(int(AgentWatch::tickSeconds * 1000));
        connect(agentWatchTimer_, &QTimer::timeout, this, [this] { watch_->tick(); });
        agentWatchTimer_->start();
    }
    keyFilter_ = std::make_unique<PaneKeyFilter>(*this);
}

TerminalPane::~TerminalPane() {
    // The filter was built on a reference to this pane, so it goes first. The delegate is cleared
    // before terminate() so that the shell's end cannot call into a pane being destroyed.
    keyFilter_.reset();
    if (term_) {
        term_->processDelegate = nullptr;
        term_->binding().process().terminate();
    }
}

void TerminalPane::buildUI() {
    header_ = new QWidget(this);
    header_->setAutoFillBackground(false);

    icon_ = new QLabel(header_);
    const QColor secondary = QColor::fromRgbF(1, 1, 1, 0.55f);
    icon_->setPixmap(
        KitIcons::symbol(QStringLiteral("terminal"), 13, secondary, devicePixelRatioF()));
    icon_->setAccessibleDescription(paneTerminalText());
    icon_->adjustSize();

    titleLabel_ = new QLabel(paneTerminalText(), header_);
    titleLabel_->setFont(UiFont::system(12, QFont::DemiBold));
    QPalette titlePalette = titleLabel_->palette();
    titlePalette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, 0.85f));
    titleLabel_->setPalette(titlePalette);
    // The title can come from the program in the terminal, so markup in it is shown as plain text.
    titleLabel_->setTextFormat(Qt::PlainText);

    contextButton_ = new PaneSessionButton(header_);
    connect(contextButton_, &QAbstractButton::clicked, this, [this] { showSessionMenu(); });

    statusLabel_ = new QLabel(header_);
    statusLabel_->setFont(UiFont::system(10, QFont::Medium));
    statusLabel_->setTextFormat(Qt::PlainText);

    term_ = new PVTermView(this);
    term_->clock = hooks_.clock;
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono = UiFont::family(mono.family(), 11.5);
    mono.setStyleHint(QFont::Monospace);
    term_->setTerminalFont(mono);
    term_->wideFont = paneWideFont(mono);
    // The pane's own dark background behind the text, and a soft white for it.
    const auto channel = [](double v) { return std::uint16_t(v * 65535.0 + 0.5); };
    auto &binding = term_->binding();
    // The colours are changed under the host's state lock. Channels are scaled to 16 bits and
    // rounded: 0.075 gives 4915 and 0.09 gives 5898.
    binding.host().stateLock().withLock([&] {
        binding.terminal().setForegroundColor(
            term::Color(channel(0.92), channel(0.92), channel(0.92)));
        binding.terminal().setBackgroundColor(
            term::Color(channel(0.075), channel(0.075), channel(0.09)));
    });
    // Comes last because it lays out the children and so needs them all. watch_ is still null
    // here, which setContext() allows for.
    setContext(QString(), false, false);
}

void TerminalPane::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), paneBackground);
    // The header tint is translucent and so goes on after the background; a borrowed pane gets
    // orange at 41 of 255, about 16 percent.
    p.fillRect(QRect(0, 0, width(), headerHeight),
               borrowed_ ? QColor(paneOrange.red(), paneOrange.green(), paneOrange.blue(), 41)
                         : QColor::fromRgbF(1, 1, 1, 0.03f));
}

void TerminalPane::resizeEvent(QResizeEvent *) {
    layoutChildren();
}

// Places the children by fixed margins. In a pane 600 by 400 the session button is 578 wide at y
// 33, and the terminal is 580 by 322 at (12, 70). Widths and heights that depend on the pane's
// size are clamped to zero, so a tiny pane gives no negative ones.
void TerminalPane::layoutChildren() {
    const int w = width();
    header_->setGeometry(0, 0, w, headerHeight);
    icon_->move(12, 11);
    const int iconCentre = 11 + icon_->height() / 2;
    const QSize status = statusLabel_->sizeHint();
    statusLabel_->setGeometry(w - 12 - status.width(), iconCentre - status.height() / 2,
                              status.width(), status.height());
    const int titleLeft = 12 + icon_->width() + 7;
    const int titleHeight = titleLabel_->sizeHint().height();
    const int titleRight = statusLabel_->x() - 8;
    // The title gets its natural width or what is left before the status, whichever is smaller:
    // from 32 to 100, at most 68.
    const int titleWidth =
        std::max(0, std::min(titleLabel_->sizeHint().width(), titleRight - titleLeft));
    titleLabel_->setGeometry(titleLeft, iconCentre - titleHeight / 2, titleWidth, titleHeight);
    contextButton_->setGeometry(12, 33, std::max(0, w - 10 - 12), 23);
    term_->setGeometry(12, headerHeight + 8, std::max(0, w - 12 - 8),
                       std::max(0, height() - headerHeight - 8 - 8));
}

void TerminalPane::setTerminalTitle(const QString &title) {
    titleLabel_->setText(title.isEmpty() ? paneTerminalText() : title);
    layoutChildren();
}

void TerminalPane::startShell() {
    std::optional<std::filesystem::path> workspace;
    // Runs at every start, so each restart prepares the workspace again.
    if (hooks_.prepareWorkspace)
        workspace = hooks_.prepareWorkspace();
    const std::filesystem::path directory =
        workspace ? *workspace : std::filesystem::path(QDir::homePath().toStdString());
    PaneShellLaunch launch =
        PaneShell::launch(hooks_.shellSources, sessionID_.toStdString(), directory);
    auto &process = term_->binding().process();
    // A process that is still running is kept, and the backoff and lastLaunch_ stay as they were.
    if (process.running())
        return;
    process.startProcess(launch.executable, {}, launch.environment, launch.argv0,
                         launch.directory.string());
    backoff_.started(hooks_.clock());
    lastLaunch_ = std::move(launch);
}

void TerminalPane::processTerminated() {
    // A repeated report while a restart is pending is ignored, as is an end that comes after
    // shutdown().
    if (restarting_ || shuttingDown_)
        return;
    restarting_ = true;
    const std::string notice =
        "\r\n\x1b[2m[" + LE(QStringLiteral("シェルが終了しました — 再起動します")).toStdString() +
        "]\x1b[0m\r\n";
    // Fed in as if the shell had printed it, so the notice appears among the terminal's own
    // output; the codes around it switch faint text on and off.
    term_->binding().dataReceived(
        std::span(reinterpret_cast<const std::uint8_t *>(notice.data()), notice.size()));
    pendingRestartDelay_ = backoff_.delayAfterExit(hooks_.clock());
    // The hook may run this after the pane is gone, hence the QPointer. restarting_ is cleared
    // before the start so that the new shell's end is handled again.
    auto restart = [pane = QPointer<TerminalPane>(this)] {
        if (!pane || pane->shuttingDown_)
            return;
        pane->restarting_ = false;
        pane->startShell();
    };
    if (hooks_.afterDelay)
        hooks_.afterDelay(pendingRestartDelay_, std::move(restart));
    else
        QTimer::singleShot(int(pendingRestartDelay_ * 1000), this, std::move(restart));
}

bool TerminalPane::isBusy() {
    // A command 119 seconds old still makes the session busy; at 120 seconds the foreground job
    // alone decides.
    if (hooks_.secondsSinceSessionCommand)
        if (const auto age = hooks_.secondsSinceSessionCommand(sessionID_);
            age && *age < commandBusySeconds)
            return true;
    return watch_->processBusy() == AgentState::busy;
}

void TerminalPane::setContext(const QString &label, bool borrowed, bool running) {
    borrowed_ = borrowed;
    QString status = LE(QStringLiteral("入力待ち"));
    QString dot;
    if (running) {
        dot = QStringLiteral("● ");
        // watch_ is null while buildUI() runs. A running session with no foreground job keeps the
        // waiting text but still gets the dot and the accent colour.
        if (watch_ && watch_->processBusy() != AgentState::noJob)
            status = LE(QStringLiteral("作業中"));
    }
    statusLabel_->setText(status);
    QPalette statusPalette = statusLabel_->palette();
    statusPalette.setColor(QPalette::WindowText,
                           running ? EditorTheme::accent() : EditorTheme::textDim());
    statusLabel_->setPalette(statusPalette);
    contextButton_->setAccessibleName(label + QStringLiteral(" · ") + status);
    contextButton_->setLook(dot + label + QStringLiteral(" ▾"),
                            UiFont::system(11, borrowed ? QFont::DemiBold : QFont::Normal),
                            borrowed ? paneOrange : QColor::fromRgbF(1, 1, 1, 0.5f));
    contextButton_->setToolTip(
        borrowed
            ? LE(QStringLiteral("別のファイル (%@) のターミナルです。入力はそちらの作業に届きます"),
                 label)
            : LE(QStringLiteral("このファイルのターミナル")));
    // The status text may have a new width and borrowed_ changes the header tint, so both a layout
    // and a repaint are needed.
    layoutChildren();
    update();
}

void TerminalPane::showSessionMenu() {
    if (!onBuildSessionMenu)
        return;
    QMenu *menu = onBuildSessionMenu();
    if (!menu)
        return;
    // The menu is this method's to dispose of: an empty one is deleted here, a filled one deletes
    // itself when it closes.
    if (menu->actions().isEmpty()) {
        menu->deleteLater();
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(contextButton_->mapToGlobal(QPoint(0, contextButton_->height() + 4)));
}

void TerminalPane::shutdown() {
    // Set first, so that neither the shell's end nor a restart already scheduled starts a new
    // shell.
    shuttingDown_ = true;
    if (term_->hasMarkedText())
        term_->unmarkText();
    if (agentWatchTimer_) {
        agentWatchTimer_->stop();
        agentWatchTimer_->deleteLater();
        // Null makes a second shutdown(), such as the one from the session's destructor, skip the
        // timer.
        agentWatchTimer_ = nullptr;
    }
    keyFilter_.reset();
    term_->processDelegate = nullptr;
    term_->binding().process().terminate();
    hide();
    // From here no parent widget deletes the pane; whoever holds it must.
    setParent(nullptr);
}

bool TerminalPane::terminalFocused() const {
    const QWidget *window = term_->window();
    return window && window->isActiveWindow() && QApplication::focusWidget() == term_;
}

bool TerminalPane::foregroundIsClaude() {
    const auto group = ForegroundProbe::foregroundGroup(term_->binding().process().childfd());
    return group && ForegroundProbe::isClaude(*group);
}

bool TerminalPane::pasteClipboardImage() {
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime)
        return false;
    const PanePaste::Content content = PanePaste::read(*mime);
    if (!content.filePath && !content.hasImageData)
        return false;
    // An unset variable becomes an empty path below.
    const char *runtime = hooks_.shellSources.getenv("XDG_RUNTIME_DIR");
    const auto bytes =
        PanePaste::bytesToSend(content, foregroundIsClaude(),
                               runtime ? std::filesystem::path(runtime) : std::filesystem::path());
    if (!bytes)
        return false;
    term_->send(std::span(reinterpret_cast<const std::uint8_t *>(bytes->data()), bytes->size()));
    return true;
}

void TerminalPane::notify(const QString &body) {
    // The identifier is the same for every notice of one session and differs between sessions.
    if (hooks_.postNotification)
        hooks_.postNotification(QStringLiteral("pv-term-bell-") + sessionID_,
                                QStringLiteral("Pictavo"), body);
}

} // namespace pictavo
