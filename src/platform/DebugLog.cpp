/*
 * Appends UTC-stamped lines to a log file with plain POSIX calls and reads back the end of the
 * log. Writing through log and reading through tail take the same mutex, so within this process a
 * read never lands between the steps of a rotation. The single-entry append takes no lock itself.
 * Failures to open or write are dropped silently.
 */
#include "platform/DebugLog.h"

#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace pictavo {

namespace fs = std::filesystem;

namespace {

std::mutex &lock() {
    static std::mutex m;
    return m;
}

std::string timestampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

void appendAll(const fs::path &file, const std::string &bytes) {
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    const char *p = bytes.data();
    size_t left = bytes.size();
    // A write may take only part of the bytes or be interrupted by a signal, so the loop resumes
    // from where it stopped; any other error abandons the rest.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::close(fd);
}

// "2025-01-31T09:05:07Z message\n"
std::string entryLine(std::string_view message) {
    std::string entry = timestampNow();
    entry += ' ';
    entry.append(message);
    entry += '\n';
    return entry;
}

} // namespace

fs::path DebugLog::dir() {
    fs::path d = Folders::bundleIdentifierFolder();
    std::error_code ec;
    fs::create_directories(d, ec);
    return d;
}

void DebugLog::appendEntry(const fs::path &file, std::string_view message) {
    appendAll(file, entryLine(message));
}

void DebugLog::log(std::string_view message) {
    // The time is taken before the lock, so entries of racing threads may be slightly out of
    // time order, but never interleaved.
    const std::string entry = entryLine(message);

    std::lock_guard guard(lock());
    const fs::path folder = dir();
    const fs::path current = folder / "tester.log";
    std::error_code ec;
    const auto size = fs::file_size(current, ec);
    // The size is checked before appending, so a file of exactly 524288 bytes still takes this
    // entry and rotates on the next call. A missing file sets ec and skips the rotation.
    if (!ec && size > rotateAboveBytes) {
        const fs::path old = folder / "tester.log.1";
        fs::remove(old, ec);
        fs::rename(current, old, ec);
    }
    appendAll(current, entry);
}

std::string DebugLog::tail() {
    std::lock_guard guard(lock());
    const fs::path folder = dir();
    std::string text;
    // The rotated file goes first to keep the text in order. A file that is not valid UTF-8 is
    // left out whole.
    for (const char *name : {"tester.log.1", "tester.log"}) {
        std::string part;
        if (readFile(folder / name, part) && isValidUtf8(part))
            text += part;
    }
    return utf8Suffix(text, tailCharacters);
}

} // namespace pictavo
