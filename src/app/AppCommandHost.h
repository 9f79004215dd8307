#pragma once

#include "app/EditorCommandHost.h"

namespace pictavo {

// The control commands' view of the whole application: the editor windows, and the settings
// window, the interface language, the global shortcuts, the quick-access overlay and the
// radial capture menu.
class AppCommandHost : public EditorCommandHost {
public:
    std::optional<std::string> debugOpenSettings(std::optional<int> tab) override;
    std::optional<std::string> debugSetLanguage(const std::string &code) override;
    bool debugSetShortcut(ShortcutAction action, std::optional<KeyCombo> combo) override;
    std::optional<ShortcutState> debugShortcutState() override;
    bool debugShowPanel(const std::string &path) override;
    std::optional<bool> debugShakeMenu(const std::string &mode,
                                       const std::optional<std::string> &shot,
                                       bool &shotStarted) override;
};

} // namespace pictavo
