/*
 * Appends key-trace messages to one log file, gated by an atomic switch that is read before the
 * lock or the disk is touched. Threads that pass the gate take turns on a mutex covering both
 * folder creation and the append.
 */
#include "canvas/interaction/KeyDebugLog.h"

#include "platform/DebugLog.h"
#include "platform/Folders.h"

#include <atomic>
#include <mutex>

namespace pictavo::KeyDebugLog {

namespace fs = std::filesystem;

namespace {

std::atomic<bool> switchedOn{false};

} // namespace

void setEnabled(bool on) {
    switchedOn.store(on, std::memory_order_relaxed);
}

bool enabled() {
    return switchedOn.load(std::memory_order_relaxed);
}

fs::path file() {
    return Folders::logsFolder() / "pv-keydbg.log";
}

void log(std::string_view message) {
    if (!enabled())
        return;
    static std::mutex lock;
    std::lock_guard guard(lock);
    const fs::path path = file();
    std::error_code ec;
    // The error_code overload keeps a failed folder creation from throwing; the append is tried
    // regardless.
    fs::create_directories(path.parent_path(), ec);
    DebugLog::appendEntry(path, message); // a link planted in place of the file is refused
}

} // namespace pictavo::KeyDebugLog
