/*
 * Builds the tray menu from the entry table and keeps the icon, the tool tip and the items in step
 * with the recorder, the session, the language and the stored shortcuts. The constructor fills the
 * empty hooks, builds the menu and starts the timers; from then on signals and observers drive the
 * updates. The code reaches the recorder, the history and the clock through the hooks. An item's
 * bare title lives in its action's data and its chord in a map, and showItemTitle joins the two,
 * so a change to either must be followed by a call to it.
 */
#include "app/status/StatusItem.h"

#include "app/onboarding/OnboardingController.h"
#include "app/shell/ShellActions.h"
#include "app/shell/ShellWiring.h"
#include "app/status/MenuBarIcon.h"
#include "app/status/ThemeIconOnFirstUse.h"
#include "capture/CaptureError.h"
#include "document/library/HistoryStore.h"
#include "document/library/ImageSaver.h"
#include "editor/window/AnnotationEditor.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "panels/DesktopIconHider.h"
#include "panels/HotKeyCenter.h"
#include "platform/DebugLog.h"
#include "platform/KeyNames.h"
#include "platform/NotificationCenter.h"
#include "platform/ScreenCapture.h"
#include "platform/Session.h"
#include "platform/ThumbnailRead.h"
#include "settings/SettingsTab.h"
#include "settings/SettingsWindow.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <QUrl>
#include <algorithm>

namespace pictavo {

namespace {

using Command = StatusMenuModel::Command;

// A folder that cannot be opened leaves a log line and nothing on screen.
void openFolderOfStatusMenu(const std::filesystem::path &folder) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string()))))
        DebugLog::log("status: cannot open the folder " + folder.string());
}

// The default for the perform hook. Most commands go through runShellAction with a name beside the
// action; the menu items and the fixed keys both end here.
void performStatusCommand(Command command) {
    ShellActions &a = ShellActions::shared();
    switch (command) {
    case Command::openEditor:
        ShellCommands::openEditor();
        return;
    case Command::captureArea:
        runShellAction(a.captureArea, "captureArea");
        return;
    case Command::capturePreviousArea:
        runShellAction(a.capturePreviousArea, "capturePreviousArea");
        return;
    case Command::captureFullscreen:
        runShellAction(a.captureFullscreen, "captureFullscreen");
        return;
    case Command::captureWindow:
        runShellAction(a.captureWindow, "captureWindow");
        return;
    case Command::scrollCapture:
        runShellAction(a.scrollCapture, "scrollCapture");
        return;
    case Command::captureWithTimer:
        runShellAction(a.captureWithTimer, "captureWithTimer");
        return;
    case Command::captureOCR:
        runShellAction(a.captureOCR, "captureOCR");
        return;
    case Command::toggleRecord:
    case Command::toggleRecordGIF:
        // This action takes an argument, true for a GIF, so it is checked and logged here by hand:
        // calling an empty std::function would throw.
        if (a.toggleRecording)
            a.toggleRecording(command == Command::toggleRecordGIF);
        else
            DebugLog::log("app: the action toggleRecording is not available in this build");
        return;
    case Command::newBlankCanvas:
        runShellAction(a.newBlankCanvas, "newBlankCanvas");
        return;
    case Command::openClipboard:
        runShellAction(a.openFromClipboard, "openFromClipboard");
        return;
    case Command::openFile:
        runShellAction(a.openFilePanel, "openFile");
        return;
    // The history item only opens its submenu, whose entries carry their own handlers.
    case Command::history:
        return;
    case Command::toggleDesktopIcons:
        DesktopIconHider::shared().toggle();
        return;
    case Command::openSaveFolder:
        openFolderOfStatusMenu(ImageSaver::directory());
        return;
    case Command::settings:
        SettingsWindow::shared().show();
        return;
    case Command::guide:
        ShellWiring::onboarding().show(false);
        return;
    case Command::about: {
        // The about page of the settings window stands for the platform's about panel.
        const auto &all = SettingsTabs::allCases;
        // The tab is chosen by its index in allCases, and before the window is shown, so the
        // window comes up on the about page.
        SettingsWindow::shared().debugSelectTab(
            int(std::find(all.begin(), all.end(), SettingsTab::about) - all.begin()));
        SettingsWindow::shared().show();
        return;
    }
    case Command::quit:
        QCoreApplication::quit();
        return;
    }
}

// What the session withholds from an item, if anything: the item is then off, its tip says why.
const char *withheldFrom(StatusMenuModel::Command command) {
    // A null result means that nothing is withheld; applyItemStates then leaves the item to the
    // recorder's rule.
    switch (command) {
    case StatusMenuModel::Command::toggleDesktopIcons:
        return Session::withheldReason(Session::Withheld::desktopIcons);
    case StatusMenuModel::Command::scrollCapture:
        return Session::withheldReason(Session::Withheld::syntheticScroll);
    default:
        return nullptr;
    }
}

// Whether a desktop panel hosts status items over the session bus: the tray then exports the
// menu (dbusmenu), whose labels must be plain titles with the keys given apart.
bool menuIsExportedOverTheBus() {
    // The interface is tested before it is used because QDBusConnection returns null for it when
    // there is no connection. Without a bus or a registered watcher the menu counts as drawn by
    // this process.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

} // namespace

StatusItem::StatusItem(Hooks hooks, QObject *parent) : QObject(parent), hooks_(std::move(hooks)) {
    // The rest of the class calls the hooks without testing them, so an empty one must get its
    // default here, before rebuildMenu and updatePermissionBadge below use them.
    if (!hooks_.perform)
        hooks_.perform = performStatusCommand;
    if (!hooks_.openHistoryEntry)
        hooks_.openHistoryEntry = [](const std::filesystem::path &file) {
            // The action is looked up when an entry is chosen, not now, so one that is installed
            // after this constructor still takes effect.
            if (const auto &open = ShellActions::shared().openHistoryItem)
                open(file);
            else
                ShellCommands::openFile(file);
        };
    if (!hooks_.openHistoryFolder)
        hooks_.openHistoryFolder = [] {
            openFolderOfStatusMenu(Settings::shared().exportDirectory());
        };
    if (!hooks_.showLastEditor)
        hooks_.showLastEditor = [] { AnnotationEditor::showLast(); };
    if (!hooks_.recentCaptures)
        hooks_.recentCaptures = [](int limit) { return HistoryStore::recent(limit); };
    if (!hooks_.isRecording)
        hooks_.isRecording = [] {
            const auto &recording = ShellActions::shared().isRecording;
            // While no recorder has set this action, the answer is simply false.
            return recording && recording();
        };
    if (!hooks_.captureUnavailable)
        hooks_.captureUnavailable = []() -> std::optional<QString> {
            if (ScreenCapture::sessionSupported())
                return std::nullopt;
            return CaptureError(CaptureError::Kind::notSupported).localizedDescription();
        };
    // The icons count as hidden as long as the hider has at least one window up.
    if (!hooks_.desktopIconsHidden)
        hooks_.desktopIconsHidden = [] { return !DesktopIconHider::shared().windows().empty(); };
    if (!hooks_.now)
        hooks_.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!hooks_.shortcuts)
        hooks_.shortcuts = [] { return Settings::shared().shortcuts(); };

    // Must precede rebuildMenu, which reaches showItemTitle and so reads this flag. It is
    // determined once and kept for the life of the object.
    exportedMenu_ = menuIsExportedOverTheBus();
    clickTimer_.setSingleShot(true);
    connect(&clickTimer_, &QTimer::timeout, this, [this] {
        // timerFired clears the waiting click as it reports it, so one click opens the menu at
        // most once.
        if (click_.timerFired())
            popMenu();
    });
    recordTimer_.setInterval(1000);
    connect(&recordTimer_, &QTimer::timeout, this, [this] { updateRecordClock(); });
    connect(&tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { activated(reason); });

    // No warning is known yet, so this draws the plain camera; the check further down adds the
    // badge if it is needed.
    setIcon(cameraImage());
    rebuildMenu();
    permissionTimer_.setInterval(2000);
    connect(&permissionTimer_, &QTimer::timeout, this, [this] { updatePermissionBadge(); });
    permissionTimer_.start();
    heartbeatTimer_.setInterval(100);
    connect(&heartbeatTimer_, &QTimer::timeout, this, [this] {
        // The warning's timer keeps running through a recording; without this test it would paint
        // the camera over the stop icon within 100 ms.
        if (!recordStart_)
            setIcon(cameraImage());
    });
    // Checks at once, so a warning does not wait two seconds for the first timer tick.
    updatePermissionBadge();
    languageToken_ = L10n::shared().observe([this](AppLanguage) {
        // Queued, so the old menu is deleted from the event loop and not in the middle of the
        // language notification. Qt drops the call if this object is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { rebuildMenu(); }, Qt::QueuedConnection);
    });
    shortcutsToken_ = NotificationCenter::shared().addObserver(
        HotKeyCenter::changedNotification, [this](const Notification &) { applyShortcuts(); });
}

// Both observers capture this object, so they are removed before its members go. The tray does not
// own its context menu: it is detached first, then deleted here, which also deletes the submenu
// and the actions.
StatusItem::~StatusItem() {
    L10n::shared().unobserve(languageToken_);
    NotificationCenter::shared().removeObserver(shortcutsToken_);
    tray_.setContextMenu(nullptr);
    delete menu_;
}

void StatusItem::show() {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        DebugLog::log("status: the desktop shows no tray; the icon waits for one");
    tray_.show();
}

// The images are drawn at 2 pixels per point, so the pixmap is marked with the same ratio: 36
// pixels then count as 18 points, and stay sharp on a dense screen.
void StatusItem::setIcon(const QImage &image) {
    iconImage_ = image;
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(2);
    tray_.setIcon(QIcon(pixmap));
}

QAction *StatusItem::action(Command command) const {
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

// Builds a complete new menu beside the old one and then swaps them, since titles, icons and
// handlers are set per action. Pointers to earlier actions or to the history submenu are invalid
// after a call.
void StatusItem::rebuildMenu() {
    const L10n &l10n = L10n::shared();
    auto *menu = new QMenu();
    std::map<Command, QAction *> actions;
    for (const StatusMenuModel::Entry &e : StatusMenuModel::entries()) {
        if (e.separator) {
            menu->addSeparator();
            continue;
        }
        const QString title = l10n.string(e.titleKey);
        QAction *a = nullptr;
        if (e.command == Command::history) {
            // The submenu is a child of the new menu and is deleted with it. It starts out empty
            // and is filled each time it is about to open, so it lists the captures of that
            // moment.
            auto *sub = new QMenu(title, menu);
            connect(sub, &QMenu::aboutToShow, this, [this] { fillHistory(); });
            historyMenu_ = sub;
            a = menu->addMenu(sub);
        } else {
            a = menu->addAction(title);
            const Command command = e.command;
            connect(a, &QAction::triggered, this, [this, command] { perform(command); });
        }
        // An empty icon name, as the settings and quit entries have, leaves the item without a
        // picture.
        if (*e.icon)
            a->setIcon(themeIconOnFirstUse(QString::fromLatin1(e.icon)));
        // The title is kept apart from the visible text, which may also hold the chord, so that
        // the text can be composed again without taking it apart.
        a->setData(title);
        if (e.fixedKeys)
            shortcutTexts_[e.command] = e.fixedKeys->display();
        actions[e.command] = a;
    }
    menu->installEventFilter(this);
    // The desktop icons can be hidden or shown without this menu, so the item's title is chosen
    // anew at every opening.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        if (QAction *d = action(Command::toggleDesktopIcons)) {
            const QString title = L10n::shared().string(
                hooks_.desktopIconsHidden() ? "menu.showDesktopIcons" : "menu.hideDesktopIcons");
            d->setData(title);
            showItemTitle(d, Command::toggleDesktopIcons);
        }
    });
    // The tray gets the new menu before the old one is deleted, so it does not hold a deleted menu
    // in between.
    tray_.setContextMenu(menu);
    delete menu_;
    menu_ = menu;
    // From here on action() finds the new items. The steps below rely on this and on menu_, so
    // they must stay after the swap.
    actions_ = std::move(actions);
    // The record item's title and the capture items' state follow the recorder.
    const bool recording = hooks_.isRecording();
    if (QAction *r = action(Command::toggleRecord))
        r->setData(l10n.string(recording ? "menu.recordStop" : "menu.record"));
    applyItemStates(recording);
    // Comes last because it writes the visible texts, including the record title that was just put
    // into the data.
    applyShortcuts();
}

void StatusItem::applyShortcuts() {
    const auto map = hooks_.shortcuts();
    for (const StatusMenuModel::Entry &e : StatusMenuModel::entries()) {
        // Entries without a shortcut id keep the text rebuildMenu took from their fixed keys, such
        // as the one for quitting.
        if (e.separator || !*e.shortcutId)
            continue;
        const auto it = map.find(e.shortcutId);
        if (it != map.end())
            shortcutTexts_[e.command] = StatusMenuModel::shortcutText(it->second);
        else if (e.command != Command::newBlankCanvas)
            shortcutTexts_[e.command].clear();
    }
    for (auto &[command, a] : actions_)
        if (command != Command::history)
            showItemTitle(a, command);
}

void StatusItem::perform(Command command) {
    hooks_.perform(command);
}

// Handles key presses on the main menu; other events, keys without a code and chords without a
// command go on to QMenu, so arrows, Enter and Escape keep working. Returning true means the key
// was consumed.
bool StatusItem::eventFilter(QObject *watched, QEvent *event) {
    if (watched != menu_ || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // The items' own keys (Ctrl+Q quits) answer while the menu is open, read as the chord the
    // label names.
    const auto *key = static_cast<QKeyEvent *>(event);
    // The native scan code is read instead of Qt's key value because KeyCombo holds key codes; the
    // modifiers are likewise converted from their native bits into KeyCombo flags before the two
    // are compared.
    const auto code = KeyNames::keyCode(static_cast<std::uint8_t>(key->nativeScanCode()));
    if (!code)
        return QObject::eventFilter(watched, event);
    const KeyCombo pressed{*code,
                           KeyNames::flags(static_cast<std::uint16_t>(key->nativeModifiers()))};
    const std::optional<Command> command = StatusMenuModel::commandForKeys(pressed);
    if (!command)
        return QObject::eventFilter(watched, event);
    // The key of a disabled item is swallowed: it neither runs the command nor reaches the menu as
    // ordinary input.
    if (QAction *a = action(*command); !a || !a->isEnabled())
        return true;
    // The menu closes before the command runs, as it does when an item is clicked.
    menu_->hide();
    perform(*command);
    return true;
}

// Composes the visible text from the action's data and the stored chord. A menu drawn here takes
// both in one string, split by a tab; an exported one needs a plain title and a separate key
// sequence. A command without a chord reads as an empty text and shows the title alone.
void StatusItem::showItemTitle(QAction *action, Command command) {
    const QString title = action->data().toString();
    const QString keys = shortcutTexts_[command];
    if (!exportedMenu_) {
        // The menu's shortcut column shows what follows the tab: the label of the chord.
        action->setText(keys.isEmpty() ? title : title + QLatin1Char('\t') + keys);
        return;
    }
    action->setText(title);
    QString portable = keys;
    // Qt's portable key names call this modifier Meta, so "Super+A" has to become "Meta+A" before
    // fromString can read it. An empty text gives an empty sequence, which removes an earlier
    // chord.
    portable.replace(QLatin1String("Super+"), QLatin1String("Meta+"));
    action->setShortcut(QKeySequence::fromString(portable, QKeySequence::PortableText));
    // Shown, not bound: the global shortcut itself is registered elsewhere.
    action->setShortcutContext(Qt::WidgetShortcut);
}

void StatusItem::activated(QSystemTrayIcon::ActivationReason reason) {
    // Reasons without a case of their own, the middle click among them, keep this value and lead
    // to no action.
    StatusClick::Kind kind = StatusClick::Kind::middle;
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        kind = StatusClick::Kind::trigger;
        break;
    case QSystemTrayIcon::DoubleClick:
        kind = StatusClick::Kind::doubleClick;
        break;
    case QSystemTrayIcon::Context:
        kind = StatusClick::Kind::context;
        break;
    default:
        break;
    }
    switch (click_.clicked(kind)) {
    case StatusClick::Action::armMenuTimer:
        // Starting a running timer restarts it, so repeated single clicks lead to one menu, a full
        // interval after the last of them.
        clickTimer_.start(QApplication::doubleClickInterval());
        return;
    case StatusClick::Action::showLastEditor:
        clickTimer_.stop();
        hooks_.showLastEditor();
        return;
    case StatusClick::Action::openMenuNow:
        clickTimer_.stop();
        // The tray opens its context menu itself on a right click.
        if (reason != QSystemTrayIcon::Context || !tray_.contextMenu())
            popMenu();
        return;
    case StatusClick::Action::none:
        return;
    }
}

// Some desktops do not report where the icon is; the geometry is then invalid and the menu opens
// at the pointer. popup returns at once, so the caller does not wait for a choice.
void StatusItem::popMenu() {
    if (!menu_)
        return;
    const QRect icon = tray_.geometry();
    const QPoint at = icon.isValid() ? icon.bottomLeft() : QCursor::pos();
    menu_->popup(at);
}

void StatusItem::fillHistory() {
    if (!historyMenu_)
        return;
    // clear deletes the previous entries, which belong to this submenu, so filling it repeatedly
    // does not pile them up.
    historyMenu_->clear();
    const auto files = hooks_.recentCaptures(8);
    for (const std::filesystem::path &file : files) {
        // The entry is added before its picture is read: a file that yields no thumbnail is still
        // listed and can be opened.
        QAction *a = historyMenu_->addAction(QString::fromStdString(file.stem().string()));
        // Read within the thumbnail budget: a huge or hostile file costs no more than a small one.
        // 128 pixels covers the widest menu picture (56 points at 2x).
        if (const auto read = ThumbnailRead::read(file, 128)) {
            const QSize points = StatusMenuModel::thumbnailSize(read->pixelSize);
            // Scaled to twice the size in points for the pixel ratio set below: 56 by 32 points
            // become 112 by 64 pixels. thumbnailSize has already fixed both sides, so the ratio is
            // not applied a second time.
            const QImage thumb =
                read->image.scaled(points * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (!thumb.isNull()) {
                QPixmap pm = QPixmap::fromImage(thumb);
                pm.setDevicePixelRatio(2);
                a->setIcon(QIcon(pm));
                a->setProperty("thumbnailSize", points);
            }
        }
        // The path is captured by value because the list it comes from ends with this function,
        // long before a click.
        connect(a, &QAction::triggered, this, [this, file] { hooks_.openHistoryEntry(file); });
    }
    // With no captures a disabled line says so, and the folder item below still follows.
    if (files.empty())
        historyMenu_->addAction(L10n::shared().string("menu.historyEmpty"))->setEnabled(false);
    historyMenu_->addSeparator();
    QAction *folder = historyMenu_->addAction(L10n::shared().string("menu.historyFolder"));
    connect(folder, &QAction::triggered, this, [this] { hooks_.openHistoryFolder(); });
}

// Expects a built menu: rebuildMenu gives every entry that is not a separator an action, so the
// pointer is used untested.
void StatusItem::applyItemStates(bool recording) {
    for (const StatusMenuModel::Entry &e : StatusMenuModel::entries()) {
        if (e.separator)
            continue;
        QAction *a = action(e.command);
        // Tested first, so what the session withholds stays off when a recording ends; scroll
        // capture falls under both rules. The normal record item falls under neither and stays
        // enabled, since it is what stops the recording.
        if (const char *withheld = withheldFrom(e.command)) {
            a->setToolTip(LE(QString::fromUtf8(withheld)));
            a->setEnabled(false);
            // QMenu does not show its actions' tool tips unless told to, and the reason would stay
            // unseen.
            menu_->setToolTipsVisible(true);
        } else if (e.captureItem || e.command == Command::toggleRecordGIF) {
            a->setEnabled(!recording);
        }
    }
}

// Meant for a change of state: a call while a recording runs sets the start time anew and the
// clock begins again at zero.
void StatusItem::recordingStateChanged() {
    const bool recording = hooks_.isRecording();
    if (QAction *r = action(Command::toggleRecord)) {
        r->setData(L10n::shared().string(recording ? "menu.recordStop" : "menu.record"));
        showItemTitle(r, Command::toggleRecord);
    }
    applyItemStates(recording);
    if (recording) {
        recordStart_ = hooks_.now();
        setIcon(MenuBarIcon::stopImage(2));
        recordTimer_.start();
        // Shows 0:00 at once instead of after the first second.
        updateRecordClock();
        return;
    }
    recordTimer_.stop();
    // Cleared before the camera is drawn, since showsStopIcon and the heartbeat timer take this
    // value as the sign of a recording.
    recordStart_.reset();
    tray_.setToolTip(QString());
    setIcon(cameraImage());
    // The check was suspended during the recording, so the warning may be out of date, and the
    // tool tip just emptied may need its reason again.
    updatePermissionBadge();
}

QImage StatusItem::cameraImage() const {
    // The palette is read on each drawing, so the next redraw follows a change of the desktop's
    // colours.
    const QColor ink = QApplication::palette().color(QPalette::WindowText);
    if (!permissionWarned_)
        return MenuBarIcon::image(2, ink, false);
    // Seconds since the warning last changed: 400 ms after it appeared, t is 0.4.
    const double t = double(heartbeatStart_.msecsTo(hooks_.now())) / 1000.0;
    return MenuBarIcon::image(2, ink, true, true, MenuBarIcon::heartbeatScale(t));
}

void StatusItem::updatePermissionBadge() {
    // During a recording the icon and the tool tip belong to the stop symbol and the clock, which
    // this would overwrite.
    if (hooks_.isRecording())
        return;
    const std::optional<QString> reason = hooks_.captureUnavailable();
    const bool warned = reason.has_value();
    // The icon and the heartbeat are touched on a change only; restarting the beat at every
    // two-second check would make the dot jump.
    if (warned != permissionWarned_) {
        permissionWarned_ = warned;
        heartbeatStart_ = hooks_.now();
        if (warned) {
            heartbeatTimer_.start();
            DebugLog::log("status: capture is unavailable in this session");
        } else {
            heartbeatTimer_.stop();
        }
        setIcon(cameraImage());
    }
    // Written at every check, not just on a change, because the end of a recording empties the
    // tool tip while the warning may still stand.
    tray_.setToolTip(warned ? *reason : QString());
}

void StatusItem::updateRecordClock() {
    // Without a start time there is nothing to measure.
    if (!recordStart_)
        return;
    const long long seconds = recordStart_->secsTo(hooks_.now());
    const QString clock = StatusMenuModel::recordingClock(seconds);
    tray_.setToolTip(clock);
    // A tray has no room for text beside its icon: the menu's stop item carries the time.
    if (QAction *r = action(Command::toggleRecord)) {
        // The clock text begins with a space of its own, so the dash ends up with one on either
        // side. The next tick composes the title from the base text again, so times do not add up
        // in it.
        r->setData(L10n::shared().string("menu.recordStop") + QStringLiteral(" \u2014") + clock);
        showItemTitle(r, Command::toggleRecord);
    }
}

} // namespace pictavo
