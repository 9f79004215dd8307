#pragma once

#include <string>

namespace pictavo {

// Where the crash reports, usage batches and tester logs go: the cloud service's base address
// followed by each endpoint's path. One base for all three.
namespace ReportEndpoints {

inline constexpr const char *defaultBase = "https://cloud.pictavo.app";

// The base address in use: `defaultBase` unless a test pointed it elsewhere.
std::string base();
// Points every endpoint at another base (the tests' local stub server); empty restores it.
void overrideBase(const std::string &base);

std::string crash();   // <base>/api/crash
std::string improve(); // <base>/api/improve
std::string testlog(); // <base>/api/testlog

} // namespace ReportEndpoints

// The anonymous per-installation identifier every report carries as "installID".
namespace CrashConfig {

inline constexpr const char *installIDKey = "crashInstallID";

// The string default "crashInstallID" (even when empty); when absent a new random UUID in
// upper-case canonical form is stored there and returned.
std::string installID();

} // namespace CrashConfig

} // namespace pictavo
