#pragma once

#include <QPixmap>

class QWidget;
#include <functional>

namespace pictavo {

class CloudAccount;

// Where the settings window reaches the application shell above it. The application installs
// these at start-up; a hook left empty is skipped with a diagnostic line.
struct SettingsHooks {
    // Starts or stops the Control Center watcher after "ccShowHUD" changed.
    std::function<void()> updateCCWatcherEnabled;
    // Deletes the queued usage events (the improve switch turned off).
    std::function<void()> clearImproveQueue;
    // The sidebar footer's application icon that switches tester mode (made for `parent`).
    std::function<QWidget *(int size, QWidget *parent)> testerModeIcon;
    // Opens the cloud history window.
    std::function<void()> openCloudHistory;
    // The cloud account the Account tab shows; empty or none: the process's own.
    std::function<CloudAccount *()> cloudAccount;

    static SettingsHooks &shared();

    // The application icon at `size`: the program's own picture when it is built in, else a
    // plain tile.
    static QPixmap appIcon(int size);
};

} // namespace pictavo
