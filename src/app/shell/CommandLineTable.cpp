#include "app/shell/CommandLineTable.h"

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

} // namespace

std::span<const Option> options() {
    return optionTable;
}
std::span<const Action> actions() {
    return actionTable;
}

} // namespace pictavo::CommandLineTable
