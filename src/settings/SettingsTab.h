#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <optional>
#include <string_view>

namespace pictavo {

// The settings window's tabs, in sidebar order; the index is what debugSelectTab takes.
enum class SettingsTab {
    general,
    shortcuts,
    screenshots,
    recording,
    shake,
    mcp,
    permissions,
    cheatsheet,
    account,
    credits,
    about,
};

namespace SettingsTabs {

inline constexpr std::array<SettingsTab, 11> allCases{
    SettingsTab::general, SettingsTab::shortcuts, SettingsTab::screenshots, SettingsTab::recording,
    SettingsTab::shake,   SettingsTab::mcp,       SettingsTab::permissions, SettingsTab::cheatsheet,
    SettingsTab::account, SettingsTab::credits,   SettingsTab::about};

std::string_view rawValue(SettingsTab tab);
// Exact, case-sensitive.
std::optional<SettingsTab> fromRaw(std::string_view raw);
// The tab at `index`, clamped: below 0 the first, past the end the last.
SettingsTab atClampedIndex(int index);
// The symbol drawn on the tab's icon chip.
QString icon(SettingsTab tab);
// The chip's gradient, top first.
std::array<QColor, 2> iconColors(SettingsTab tab);
// Whether a divider stands above the tab's sidebar row (it starts a group).
bool dividerAbove(SettingsTab tab);
// The localised title ("tab." + raw) and subtitle ("sub." + raw).
QString title(SettingsTab tab);
QString subtitle(SettingsTab tab);

} // namespace SettingsTabs
} // namespace pictavo
