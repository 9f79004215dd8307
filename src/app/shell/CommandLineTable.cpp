#include "app/shell/CommandLineTable.h"

#include "foundation/localization/L10nEntry.h"

#include <algorithm>
#include <array>
#include <vector>

namespace pictavo::CommandLineTable {

namespace {

constexpr const char *addTextOptions[] = {"--text", "--x", "--y"};
constexpr const char *runCommandOptions[] = {"--cmd", "--args"};

constexpr Option optionTable[] = {
    {nullptr, "--action", "NAME",
     "run one Shortcuts action in the running instance (the actions below)"},
    {nullptr, "--timing", nullptr,
     "write each start-up step's milliseconds, up to the first window\n"
     "on screen, to standard error and the diagnostic log"},
    {"-h", "--help", nullptr, "show this help and exit"},
    {nullptr, "--version", nullptr, "show the version and exit"},
    {nullptr, "--", nullptr, "the words after it are files, even when they start with \"-\""},
};

constexpr Action actionTable[] = {
    {"CaptureArea", "", {}, "capture an area chosen on the screen"},
    {"CaptureWindow", "", {}, "capture a window chosen on the screen"},
    {"OpenLatestCapture", "", {}, "open the newest capture in an editor"},
    {"AddText", "--text TEXT [--x X] [--y Y]", addTextOptions,
     "add a text to the front editor, at X, Y when given"},
    {"RunControlCommand", "--cmd NAME [--args JSON]", runCommandOptions,
     "run one command of the control server with its arguments as a JSON object"},
};

// The help line of a hot-key action: its English title, as the Shortcuts settings show it.
std::string shortcutHelp(ShortcutAction action) {
    const std::string id = "hk." + std::string(ShortcutActions::rawValue(action));
    const auto table = LocalizationData::en();
    const auto row =
        std::find_if(table.begin(), table.end(), [&](const L10nEntry &e) { return id == e.key; });
    const std::string title = row != table.end() ? row->text : id;
    return "run the hot-key action \"" + title + "\"";
}

struct AllActions {
    std::array<std::string, ShortcutActions::allCases.size()> names, helps;
    std::vector<Action> list;

    AllActions() {
        list.assign(std::begin(actionTable), std::end(actionTable));
        for (std::size_t i = 0; i < ShortcutActions::allCases.size(); ++i) {
            const ShortcutAction action = ShortcutActions::allCases[i];
            names[i] = actionName(action);
            if (std::any_of(std::begin(actionTable), std::end(actionTable),
                            [&](const Action &a) { return names[i] == a.name; }))
                continue; // CaptureArea and CaptureWindow: the Shortcuts actions do the same
            helps[i] = shortcutHelp(action);
            list.push_back(Action{names[i].c_str(), "", {}, helps[i].c_str()});
        }
    }
};

} // namespace

std::span<const Option> options() {
    return optionTable;
}
std::span<const Action> actions() {
    static const AllActions all;
    return all.list;
}

std::string actionName(ShortcutAction action) {
    return ShortcutActions::commandName(action);
}

std::optional<ShortcutAction> shortcutNamed(std::string_view name) {
    for (ShortcutAction action : ShortcutActions::allCases)
        if (actionName(action) == name)
            return action;
    return std::nullopt;
}

} // namespace pictavo::CommandLineTable
