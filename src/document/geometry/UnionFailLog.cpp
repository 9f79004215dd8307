/*
 * Appends single lines to a log file, opening and closing it on every call, so nothing is held
 * between calls and a failure at any step is dropped silently.
 */
#include "document/geometry/UnionFailLog.h"

#include "platform/Folders.h"

#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace pictavo {

std::filesystem::path UnionFailLog::path() {
    return Folders::logsFolder() / "union_fail.log";
}

void UnionFailLog::append(std::string_view line) {
    const std::filesystem::path file = path();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::string text(line);
    text.push_back('\n');
    const char *p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // A write may accept only part of the text, so the loop resumes after the bytes taken.
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0)
            break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

} // namespace pictavo
