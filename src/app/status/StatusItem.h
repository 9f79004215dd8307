#pragma once

#include "app/status/StatusClick.h"
#include "app/status/StatusMenuModel.h"

#include <QDateTime>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAction;

namespace pictavo {

// The tray icon and its menu. A single click opens the menu once the double-click interval has
// passed, a double click shows the last editor, a right click opens the menu at once. While a
// recording runs the icon is a red stop symbol, its tool tip the elapsed time, and the capture
// items are disabled. Where the session lets no client read the screen (Wayland), the icon gets a
// pulsing red dot in a hole at its top right and the reason as its tool tip; it is checked every
// 2 s, so the warning comes and goes within about two seconds of a change.
class StatusItem : public QObject {
public:
    struct Hooks {
        // Carries out an item (default: the application's actions).
        std::function<void(StatusMenuModel::Command)> perform;
        // A capture history entry chosen.
        std::function<void(const std::filesystem::path &)> openHistoryEntry;
        std::function<void()> openHistoryFolder;
        std::function<void()> showLastEditor;
        // The newest captures, newest first.
        std::function<std::vector<std::filesystem::path>(int limit)> recentCaptures;
        std::function<bool()> isRecording;
        // Why no capture can be taken in this session; none while capture works.
        std::function<std::optional<QString>()> captureUnavailable;
        std::function<bool()> desktopIconsHidden;
        std::function<QDateTime()> now;
        // The stored global shortcuts; none when the stored data does not decode.
        std::function<std::map<std::string, KeyCombo>()> shortcuts;
    };

    // Hooks left empty get the application's defaults.
    explicit StatusItem(Hooks hooks = {}, QObject *parent = nullptr);
    ~StatusItem() override;

    // Shows the icon in the tray (when the desktop has one; else a diagnostic line).
    void show();

    // Rebuilds the menu in the current language, then applies the shortcuts.
    void rebuildMenu();
    // Shows the stored shortcuts beside their items.
    void applyShortcuts();
    // Reads the recording state and updates the menu, the icon and the clock.
    void recordingStateChanged();

    // Shows or removes the warning (nothing while a recording runs).
    void updatePermissionBadge();
    bool permissionWarned() const { return permissionWarned_; }

    // The tray's click reasons, as the platform reports them.
    void activated(QSystemTrayIcon::ActivationReason reason);
    void popMenu();

    QSystemTrayIcon &tray() { return tray_; }
    QMenu *menu() const { return menu_; }
    QMenu *historyMenu() const { return historyMenu_; }
    QAction *action(StatusMenuModel::Command command) const;
    QString toolTip() const { return tray_.toolTip(); }
    bool showsStopIcon() const { return recordStart_.has_value(); }
    const QImage &iconImage() const { return iconImage_; }
    // Fills the history submenu as it does before it opens.
    void fillHistory();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void perform(StatusMenuModel::Command command);
    void updateRecordClock();
    // Enables the items the recorder (capture items while it records) and the session (what it
    // withholds, with the reason as the tip) leave available.
    void applyItemStates(bool recording);
    void showItemTitle(QAction *action, StatusMenuModel::Command command);
    void setIcon(const QImage &image);
    // The plain or badged camera, with the dot at the heartbeat's present scale when warned.
    QImage cameraImage() const;

    Hooks hooks_;
    QSystemTrayIcon tray_;
    QPointer<QMenu> menu_;
    QPointer<QMenu> historyMenu_;
    std::map<StatusMenuModel::Command, QAction *> actions_;
    // The shortcut text an item shows, kept across rebuilds (the blank-canvas item keeps its own
    // when no shortcut is stored for it).
    std::map<StatusMenuModel::Command, QString> shortcutTexts_;
    StatusClick click_;
    QTimer clickTimer_;
    QTimer recordTimer_;
    std::optional<QDateTime> recordStart_;
    QTimer permissionTimer_;
    // Redraws the dot through its heartbeat while the warning shows.
    QTimer heartbeatTimer_;
    QDateTime heartbeatStart_;
    bool permissionWarned_ = false;
    QImage iconImage_;
    bool exportedMenu_ = false;
    std::uint64_t languageToken_ = 0;
    std::uint64_t shortcutsToken_ = 0;
};

} // namespace pictavo
