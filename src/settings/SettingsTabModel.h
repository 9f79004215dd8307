#pragma once

#include "settings/SettingsTab.h"

#include <functional>

namespace pictavo {

// The selected tab of the settings window. It outlives the window's closing, so reopening
// shows the tab last selected.
class SettingsTabModel {
public:
    SettingsTab tab() const { return tab_; }
    // Every assignment notifies, also of the tab already selected.
    void setTab(SettingsTab tab) {
        tab_ = tab;
        if (onChange)
            onChange(tab);
    }
    std::function<void(SettingsTab)> onChange;

private:
    SettingsTab tab_ = SettingsTab::general;
};

} // namespace pictavo
