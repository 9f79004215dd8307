#pragma once

#include "settings/SettingsTabModel.h"

#include <QPointer>
#include <QString>
#include <optional>
#include <string>

class QWidget;

namespace pictavo {

class SettingsView;

// The one settings window of the process. The window is made on the first show() and only
// hidden when closed; the selected tab outlives it. Main thread only.
class SettingsWindow {
public:
    static SettingsWindow &shared();

    // Opens the window or brings it forward; never changes the selected tab.
    void show();
    // Selects the tab at `index`, clamped; does not show the window.
    void debugSelectTab(int index);
    std::string debugSelectedTab() const;

    SettingsTabModel &tabModel() { return tabModel_; }
    QWidget *window() const { return window_; }
    SettingsView *view() const { return view_; }

    // The control server's settings command: shows the window, then selects the tab at
    // `index` (clamped) when one is given. Answers with the selected tab's raw string.
    std::string openFromControl(std::optional<int> index);

    // Makes Ctrl+comma in an editor window open this window.
    static void installHooks();

    // Gives every scroll area under `root` the translucent overlay scrollers.
    static void forceOverlayScrollers(QWidget *root);

private:
    SettingsTabModel tabModel_;
    QPointer<QWidget> window_;
    SettingsView *view_ = nullptr;
};

} // namespace pictavo
