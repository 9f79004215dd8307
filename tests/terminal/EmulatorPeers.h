#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pictavo::term::test {

// Independent terminal emulators that replay a recorded byte stream and report the text they
// show: the scrollback followed by the screen, one line per row, trailing blanks and trailing
// empty rows removed. Each returns nothing when its program is not installed (or fails to run).
//
// libvterm's `unterm` prints a cell that was never written (the gap a tab skips) as nothing,
// not as a space; compare it with a view of our screen that does the same.
std::optional<std::string> libvtermText(const std::filesystem::path &file, int cols, int rows);
// The visible screen only (the last `rows` rows), normalised like the text above.
std::optional<std::string> libvtermScreen(const std::filesystem::path &file, int cols, int rows);
// A detached tmux server of its own (its own socket) with the status line off.
std::optional<std::string> tmuxText(const std::filesystem::path &file, int cols, int rows);
// The visible screen only.
std::optional<std::string> tmuxScreen(const std::filesystem::path &file, int cols, int rows);
// The same, then the window resized to each width in turn (rows unchanged); after each resize
// the logical lines (`capture-pane -J`: wrapped rows joined), scrollback included.
std::optional<std::vector<std::string>> tmuxReflowedText(const std::filesystem::path &file,
                                                         int cols, int rows,
                                                         const std::vector<int> &widths);

// The folder of tests/fixtures/terminal: PICTAVO_SOURCE_DIR when set, else found by walking up
// from the test sources, the test binary and the working folder.
std::optional<std::filesystem::path> fixtureDir();
// The whole file (empty when it cannot be read).
std::string readBytes(const std::filesystem::path &path);

// Whether the program is on PATH.
bool programAvailable(const std::string &name);

// Removes trailing blanks of each line and trailing empty lines; every line ends in "\n".
std::string normalizeScreenText(std::string_view text);

} // namespace pictavo::term::test
