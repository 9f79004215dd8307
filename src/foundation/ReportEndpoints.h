#pragma once

#include <string>

namespace pictavo {

// Where the crash reports, usage batches and tester logs go: the base address the user set under
// "reportServerAddress" followed by each endpoint's path. One base for all three. There is no
// built-in address: while the setting is empty (or is no http/https address) every endpoint is
// empty, nothing is sent, and the reports stay on this computer.
namespace ReportEndpoints {

// The base address in use: a test's override, else PICTAVO_CLOUD_ORIGIN (read once, when it is
// exactly https://host[:port]), else the setting, without a trailing slash; empty when none
// names an http or https address. The cloud service uses the same base.
std::string base();
// `text` when it is exactly "https://host" or "https://host:port" (port 1 to 65535), else empty.
std::string strictOrigin(const std::string &text);
// Points every endpoint at another base (the tests' local stub server); empty restores the
// setting.
void overrideBase(const std::string &base);
// `text` as a base address (trimmed, trailing slashes dropped), or empty when it is no http or
// https address with a host and without query or fragment.
std::string normalizedBase(const std::string &text);

std::string crash();   // <base>/api/crash, or empty
std::string improve(); // <base>/api/improve, or empty
std::string testlog(); // <base>/api/testlog, or empty

} // namespace ReportEndpoints

// The anonymous per-installation identifier every report carries as "installID".
namespace CrashConfig {

inline constexpr const char *installIDKey = "crashInstallID";

// The string default "crashInstallID" (even when empty); when absent a new random UUID in
// upper-case canonical form is stored there and returned.
std::string installID();

} // namespace CrashConfig

} // namespace pictavo
