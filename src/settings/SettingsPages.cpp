#include "settings/SettingsView.h"
#include "settings/tabs/AboutTab.h"
#include "settings/tabs/AccountTab.h"
#include "settings/tabs/CheatSheetTab.h"
#include "settings/tabs/CreditsTab.h"
#include "settings/tabs/GeneralTab.h"
#include "settings/tabs/McpTab.h"
#include "settings/tabs/PermissionsTab.h"
#include "settings/tabs/RecordingTab.h"
#include "settings/tabs/ScreenshotsTab.h"
#include "settings/tabs/ShakeTab.h"
#include "settings/tabs/ShortcutsTab.h"

namespace pictavo {

QWidget *makeSettingsPage(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return new GeneralTab;
    case SettingsTab::shortcuts:
        return new ShortcutsTab;
    case SettingsTab::screenshots:
        return new ScreenshotsTab;
    case SettingsTab::recording:
        return new RecordingTab;
    case SettingsTab::shake:
        return new ShakeTab;
    case SettingsTab::mcp:
        return new McpTab;
    case SettingsTab::permissions:
        return new PermissionsTab;
    case SettingsTab::cheatsheet:
        return new CheatSheetTab;
    case SettingsTab::account:
        return new AccountTab;
    case SettingsTab::credits:
        return new CreditsTab;
    case SettingsTab::about:
        break;
    }
    return new AboutTab;
}

} // namespace pictavo
