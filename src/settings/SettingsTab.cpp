#include "settings/SettingsTab.h"

#include "foundation/Localization.h"
#include "platform/Session.h"

#include <algorithm>
#include <string>

namespace pictavo::SettingsTabs {

namespace {

struct SettingsTabRow {
    SettingsTab tab;
    std::string_view raw;
    const char *symbol;
    std::array<int, 3> top;
    std::array<int, 3> bottom;
    bool divider;
};

constexpr std::array<SettingsTabRow, 11> settingsTabRows{{
    {SettingsTab::general, "general", "gearshape.fill", {142, 142, 147}, {110, 110, 115}, false},
    {SettingsTab::shortcuts, "shortcuts", "keyboard.fill", {167, 139, 250}, {88, 86, 214}, true},
    {SettingsTab::screenshots,
     "screenshots",
     "camera.viewfinder",
     {74, 163, 255},
     {10, 132, 255},
     false},
    {SettingsTab::recording, "recording", "video.fill", {255, 105, 97}, {255, 59, 48}, false},
    {SettingsTab::shake, "shake", "hand.wave.fill", {255, 179, 64}, {255, 149, 0}, false},
    {SettingsTab::mcp, "mcp", "cpu.fill", {90, 200, 224}, {48, 176, 199}, true},
    {SettingsTab::permissions,
     "permissions",
     "lock.shield.fill",
     {255, 179, 64},
     {255, 149, 0},
     true},
    {SettingsTab::cheatsheet, "cheatsheet", "command", {244, 114, 182}, {236, 72, 153}, true},
    {SettingsTab::account,
     "account",
     "person.crop.circle.fill",
     {102, 212, 207},
     {0, 163, 163},
     true},
    {SettingsTab::credits, "credits", "doc.text.fill", {110, 231, 135}, {50, 215, 75}, false},
    {SettingsTab::about, "about", "info.circle.fill", {142, 142, 240}, {94, 92, 230}, false},
}};

const SettingsTabRow &settingsTabRow(SettingsTab tab) {
    return settingsTabRows[static_cast<std::size_t>(tab)];
}

} // namespace

std::string_view rawValue(SettingsTab tab) {
    return settingsTabRow(tab).raw;
}

std::optional<SettingsTab> fromRaw(std::string_view raw) {
    for (const auto &row : settingsTabRows)
        if (row.raw == raw)
            return row.tab;
    return std::nullopt;
}

SettingsTab atClampedIndex(int index) {
    const int last = static_cast<int>(allCases.size()) - 1;
    return allCases[static_cast<std::size_t>(std::clamp(index, 0, last))];
}

QString icon(SettingsTab tab) {
    return QString::fromLatin1(settingsTabRow(tab).symbol);
}

std::array<QColor, 2> iconColors(SettingsTab tab) {
    const auto &r = settingsTabRow(tab);
    return {QColor(r.top[0], r.top[1], r.top[2]), QColor(r.bottom[0], r.bottom[1], r.bottom[2])};
}

bool dividerAbove(SettingsTab tab) {
    return settingsTabRow(tab).divider;
}

QString title(SettingsTab tab) {
    return L10n::shared().string("tab." + std::string(rawValue(tab)));
}

QString subtitle(SettingsTab tab) {
    // Nothing records keys here where the desktop takes no global shortcuts from an app.
    if (tab == SettingsTab::shortcuts &&
        Session::withheldReason(Session::Withheld::globalShortcuts))
        return LE(QStringLiteral(
            "デスクトップのキーボード設定で、これらのコマンドをキーに割り当てます。"));
    return L10n::shared().string("sub." + std::string(rawValue(tab)));
}

} // namespace pictavo::SettingsTabs
