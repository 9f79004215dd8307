#pragma once

#include <filesystem>
#include <string_view>

namespace pictavo {

// The key-debug log: a trace of how the canvas read each key, for reports of keys that "do
// nothing". Off until the application switches it on ("pvKeyDebug"); while off, log() costs one
// atomic read. The file is "pv-keydbg.log" in the user's own log folder and is opened without
// following links, so no other local user can redirect it.
namespace KeyDebugLog {

void setEnabled(bool on);
bool enabled();
// Appends "2025-01-31T09:05:07Z message\n" while switched on; otherwise nothing. Safe from any
// thread; a file that cannot be written is skipped silently.
void log(std::string_view message);
// The log file ($XDG_STATE_HOME/Pictavo/Logs/pv-keydbg.log).
std::filesystem::path file();

} // namespace KeyDebugLog
} // namespace pictavo
