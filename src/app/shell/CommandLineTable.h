#pragma once

#include "foundation/ShortcutAction.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pictavo::CommandLineTable {

// What the program's command line offers, written once: `pictavo --help`, the manual page and
// the shell completions are all made from these tables, so that none of them can name an
// option the parser does not know or leave one out.

// One option of the program. `argument` names the option's value ("NAME") or is empty; `help`
// is one or more lines of plain text (the first line short enough for the help's column).
struct Option {
    const char *shortName; // "-h", or nullptr
    const char *longName;  // "--help"
    const char *argument;  // "NAME", or nullptr
    const char *help;
};

// One Shortcuts action of `pictavo --action`: its name and the options it takes, as the
// synopsis writes them ("--text TEXT [--x X] [--y Y]"); `options` lists those option names for
// completion.
struct Action {
    const char *name;
    const char *synopsis; // "" when the action takes nothing
    std::span<const char *const> options;
    const char *help;
};

inline constexpr const char *programName = "pictavo";
// The one-line summary (the manual page's NAME line and the help's first paragraph).
inline constexpr const char *summary = "screen capture, annotation and framing for the desktop";
// What a start does, one paragraph.
inline constexpr const char *description =
    "Without arguments Pictavo starts in the system tray; files named are opened in editor "
    "windows. When Pictavo already runs, the files (and pictavo:// addresses, such as the cloud "
    "sign-in's callback) go to the running instance.";
// What the help and the manual page end with.
inline constexpr const char *qtOptions =
    "Qt's own options (-platform, -display, -style ...) are accepted as well.";

std::span<const Option> options();
// The five Shortcuts actions, then one action for every hot-key action that they do not already
// name (CapturePreviousArea, CaptureFullscreen, ...), so that a desktop that grabs keys itself
// can bind each of them to a command.
std::span<const Action> actions();

// The `--action` name of a hot-key action: its stored name with a capital first letter
// ("captureFullscreen" is CaptureFullscreen).
std::string actionName(ShortcutAction action);
// The hot-key action an `--action` name runs, if it names one.
std::optional<ShortcutAction> shortcutNamed(std::string_view name);

} // namespace pictavo::CommandLineTable
