/*
 * Answers application-level commands by reading the request's keys and handing the values to a
 * call on the context's host. The host answers with an optional or a bool, and an empty or false
 * answer becomes a failure reply instead of one with "ok" true. Arguments that cannot be read,
 * such as an unknown action name, are refused before the host is called. No state is kept here
 * between commands.
 */
#include "control/commands/SettingsCommands.h"

#include "canvas/automation/OptionReaders.h"
#include "control/args/FailureReply.h"
#include "control/commands/CommandHost.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace pictavo::SettingsCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;

// The clamp has to come before the cast, because converting a floating value outside int's range
// is undefined. 5000000000 becomes 2147483647.
int pinned(long double value) {
    return int(std::clamp<long double>(value, INT_MIN, INT_MAX));
}

// Reads the whole text or nothing: "+12" gives 12 and "-7" gives -7, while "", "-", "1.5", " 3"
// and "--5" give none.
std::optional<std::int64_t> decimalText(const std::string &text) {
    std::string_view digits = text;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return std::nullopt;
    // from_chars takes the minus sign but not the plus.
    const std::string signedDigits = (negative ? "-" : "") + std::string(digits);
    std::int64_t value = 0;
    const auto [end, error] =
        std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), value);
    // Twenty nines pass the digit test but overflow 64 bits, so the text gives none, whereas a
    // JSON number of that size is pinned by requestedTab.
    if (error != std::errc() || end != signedDigits.data() + signedDigits.size())
        return std::nullopt;
    return value;
}

json openSettings(CommandContext &c) {
    const std::optional<std::string> tab = c.host.debugOpenSettings(requestedTab(c.request));
    if (!tab)
        return failureReply("no settings window");
    return {{"ok", true}, {"tab", *tab}};
}

json setLanguage(CommandContext &c) {
    const std::optional<std::string> language =
        c.host.debugSetLanguage(A::string(c.request, "code", ""));
    if (!language)
        return failureReply("no settings window");
    return {{"ok", true}, {"language", *language}};
}

json setShortcut(CommandContext &c) {
    const json *name = A::find(c.request, "action");
    const std::optional<ShortcutAction> action =
        name && name->is_string() ? ShortcutActions::fromRaw(name->get<std::string>())
                                  : std::nullopt;
    if (!action)
        return failureReply("bad action");
    std::optional<KeyCombo> combo;
    // Without a whole "keyCode" the combo stays empty and is still passed to the host, so a
    // missing key is not refused here.
    if (const std::optional<std::int64_t> key = A::wholeNumber(c.request, "keyCode")) {
        combo.emplace();
        combo->keyCode = static_cast<std::uint16_t>(*key);
        // Negative modifiers are raised to 0 first, since -1 converted to an unsigned 64-bit value
        // would have every bit set.
        combo->modifiers =
            std::uint64_t(std::max<std::int64_t>(0, A::integer(c.request, "modifiers", 0)));
    }
    if (!c.host.debugSetShortcut(*action, combo))
        return failureReply("no hot keys");
    return {{"ok", true}};
}

json shortcutDump(CommandContext &c) {
    const std::optional<CommandHost::ShortcutState> state = c.host.debugShortcutState();
    if (!state)
        return failureReply("no hot keys");
    // Starts as an object so that a state with no assigned shortcuts replies {} and not null.
    json assigned = json::object();
    for (const auto &[action, combo] : state->assigned)
        assigned[action] = combo.display().toStdString();
    return {{"ok", true}, {"assigned", std::move(assigned)}, {"registered", state->registered}};
}

json showPanel(CommandContext &c) {
    const json *path = A::find(c.request, "path");
    // The order of the tests matters: get<std::string> throws on a value that is not a string.
    if (!path || !path->is_string() || !c.host.debugShowPanel(path->get<std::string>()))
        return failureReply("bad path");
    return {{"ok", true}};
}

json shakeMenu(CommandContext &c) {
    const json *shotArg = A::find(c.request, "shot");
    // A "shot" that is not a string counts as absent and does not fail the command.
    const std::optional<std::string> shot =
        shotArg && shotArg->is_string() ? std::optional(shotArg->get<std::string>()) : std::nullopt;
    bool started = false;
    const std::optional<bool> visible =
        c.host.debugShakeMenu(A::string(c.request, "mode", "toggle"), shot, started);
    if (!visible)
        return failureReply("no radial menu");
    json reply{{"ok", true}, {"visible", *visible}};
    if (started)
        reply["shot"] = *shot;
    return reply;
}

} // namespace

std::optional<int> requestedTab(const json &request) {
    const json *tab = A::find(request, "tab");
    if (!tab)
        return std::nullopt;
    if (tab->is_number() && !tab->is_boolean()) {
        const double value = tab->get<double>();
        // NaN would pass through the clamp unchanged, and casting it to int is undefined. Finite
        // values lose their fraction toward zero: 2.9 gives 2 and -0.5 gives 0.
        if (!std::isfinite(value))
            return std::nullopt;
        return pinned(std::trunc(value));
    }
    if (tab->is_string())
        if (const auto value = decimalText(tab->get<std::string>()))
            return pinned(*value);
    return std::nullopt;
}

void add(CommandBodies &bodies) {
    bodies["openSettings"] = openSettings;
    bodies["setLanguage"] = setLanguage;
    bodies["setShortcut"] = setShortcut;
    bodies["shortcutDump"] = shortcutDump;
    bodies["showPanel"] = showPanel;
    bodies["shakeMenu"] = shakeMenu;
}

} // namespace pictavo::SettingsCommands
