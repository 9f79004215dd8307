#pragma once

#include <filesystem>
#include <string>

// The desktop's way back from the browser: a desktop entry for pictavo:// addresses that starts
// this program with the address, made the default handler of x-scheme-handler/pictavo.
namespace pictavo::SchemeHandler {

inline constexpr const char *entryName = "com.zantrel.Pictavo.SignIn.desktop";
inline constexpr const char *mimeType = "x-scheme-handler/pictavo";

// The entry's text for `program` (an absolute path).
std::string entryText(const std::filesystem::path &program);

// Writes $XDG_DATA_HOME/applications/<entryName> for the running program when it is missing or
// names another program, then makes it the default handler (xdg-mime, run with an argument
// list, no shell) unless it or the installed program's entry already is. False with a reason
// when either step failed.
bool ensureRegistered(std::string *why, const std::filesystem::path &program = {});

} // namespace pictavo::SchemeHandler
