/*
 * Reads the terminal's foreground process group and, from /proc, a process's CPU time, name and
 * first arguments. The functions taking a pid read a file and hand its text on, and the two
 * FromCmdline and FromStat parsers work on plain strings without a live process. A process that
 * has ended yields an empty value or nullopt rather than an error.
 */
#include "editor/terminal/ForegroundProbe.h"

#include <QString>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace pictavo::ForegroundProbe {

namespace {

// A process may end between the open and the read: the read then fails with "No such
// process", which the stream reports by throwing. An ended process has nothing to say.
std::string foregroundReadProcFile(int pid, const char *name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    // A file that cannot be opened gives the same empty string as a failed read, so callers have
    // one case to handle.
    if (!in)
        return {};
    try {
        return std::string(std::istreambuf_iterator<char>(in), {});
    } catch (const std::exception &) {
        return {};
    }
}

std::string foregroundLower(std::string s) {
    // The unsigned char parameter matters: passing a negative char to tolower is undefined
    // behaviour.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

} // namespace

std::optional<int> foregroundGroup(int fd) {
    if (fd < 0)
        return std::nullopt;
    const pid_t group = tcgetpgrp(fd);
    // tcgetpgrp returns -1 on failure, for example when fd is not a terminal.
    if (group < 1)
        return std::nullopt;
    return int(group);
}

std::optional<std::uint64_t> cpuNanosecondsFromStat(const std::string &stat,
                                                    std::uint64_t ticksPerSecond) {
    // The name in parentheses may hold spaces and parentheses: fields count from the last ')'.
    const auto close = stat.rfind(')');
    if (close == std::string::npos || ticksPerSecond == 0)
        return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    std::uint64_t utime = 0, stime = 0;
    // After the name: state (3), ppid … cmajflt (4-12), utime (14), stime (15).
    for (int index = 3; index <= 15; ++index) {
        if (!(fields >> field))
            return std::nullopt;
        if (index == 14 || index == 15) {
            std::uint64_t value = 0;
            try {
                std::size_t used = 0;
                value = std::stoull(field, &used);
                // Rejects partly numeric fields: for "12x", stoull stops after two of three
                // characters.
                if (used != field.size())
                    return std::nullopt;
            } catch (...) {
                return std::nullopt;
            }
            (index == 14 ? utime : stime) = value;
        }
    }
    const std::uint64_t ticks = utime + stime;
    // Whole seconds and the remainder are converted separately so that large tick counts do not
    // overflow. With 250 ticks at 100 per second, this gives 2,000,000,000 + 50 * 1,000,000,000 /
    // 100 = 2,500,000,000.
    return ticks / ticksPerSecond * 1'000'000'000ULL +
           ticks % ticksPerSecond * 1'000'000'000ULL / ticksPerSecond;
}

std::optional<std::uint64_t> cpuNanoseconds(int pid) {
    const std::string stat = foregroundReadProcFile(pid, "stat");
    if (stat.empty())
        return std::nullopt;
    const long ticks = sysconf(_SC_CLK_TCK);
    return cpuNanosecondsFromStat(stat, ticks > 0 ? std::uint64_t(ticks) : 100);
}

std::string processName(int pid) {
    std::string name = foregroundReadProcFile(pid, "comm");
    // The kernel ends comm with a newline, which would make the exact comparison in isClaude fail.
    while (!name.empty() && (name.back() == '\n' || name.back() == '\0'))
        name.pop_back();
    return foregroundLower(name);
}

std::vector<std::string> argvBasenamesFromCmdline(const std::string &cmdline) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // At most three arguments are kept, and text after the last NUL is ignored.
    // "/usr/bin/node\0/opt/Tool\0-v\0" gives "node", "tool", "-v".
    while (out.size() < 3) {
        const auto end = cmdline.find('\0', start);
        if (end == std::string::npos)
            break;
        // Repairs invalid UTF-8 as the name is shown and compared as text.
        const std::string argument =
            QString::fromUtf8(cmdline.data() + start, qsizetype(end - start)).toStdString();
        const auto slash = argument.rfind('/');
        out.push_back(
            foregroundLower(slash == std::string::npos ? argument : argument.substr(slash + 1)));
        start = end + 1;
    }
    return out;
}

std::vector<std::string> argvBasenames(int pid) {
    return argvBasenamesFromCmdline(foregroundReadProcFile(pid, "cmdline"));
}

bool isClaude(int pid) {
    if (processName(pid) == "claude")
        return true;
    // A script run by an interpreter can carry the interpreter's name in comm, so the arguments
    // are searched as well. Only a whole basename counts as a match.
    const auto names = argvBasenames(pid);
    return std::find(names.begin(), names.end(), "claude") != names.end();
}

} // namespace pictavo::ForegroundProbe
