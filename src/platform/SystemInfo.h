#pragma once

#include <optional>
#include <string>

namespace pictavo::SystemInfo {

// The operating system's human-readable name and version: PRETTY_NAME of os-release
// (/etc/os-release, else /usr/lib/os-release), else "Linux" and the kernel release.
std::string osVersion();
// The machine's architecture as `uname -m` names it ("x86_64", "aarch64").
std::string architecture();
// The user's locale identifier ("ja_JP", "en_US").
std::string localeIdentifier();
// The program's version, from the build (the project's version in CMakeLists.txt), and its
// build number when the build names one.
std::string appVersion();
std::optional<std::string> appBuild();

// PRETTY_NAME (else NAME and VERSION) of one os-release text; nothing when it has neither.
std::optional<std::string> prettyNameOfOsRelease(const std::string &text);

} // namespace pictavo::SystemInfo
