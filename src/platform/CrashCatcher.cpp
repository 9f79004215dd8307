/*
 * Writes a small text report when a fatal signal arrives, and reads such reports back later.
 * Installing prepares the folder, the header lines and a separate stack in static storage; the
 * handler then builds its paths and text in local buffers with the append helpers here. A report
 * gets its final name only once it has been written and closed, so the listing can tell finished
 * reports from interrupted ones by extension. The listing parses each finished report and deletes
 * those it cannot read.
 */
#include "platform/CrashCatcher.h"

#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/SystemInfo.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace pictavo {

namespace {

constexpr int crashCatcherSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};

// Everything the handler needs, prepared before any crash: no allocation happens in it.
struct CrashCatcherState {
    char folder[1024] = {};
    char header[1024] = {}; // "os ...\narch ...\n"
    std::size_t headerLength = 0;
    bool installed = false;
};
// Static because a signal handler is passed no pointer of the program's own.
CrashCatcherState crashCatcherState;
alignas(16) char crashCatcherAltStack[64 * 1024];

// Appends `text` to buf (bounded); async-signal-safe.
std::size_t crashAppend(char *buf, std::size_t at, std::size_t cap, const char *text) {
    // The last byte is kept for the terminator, so text that does not fit is cut. Callers pass the
    // returned end as the next start, which must be below cap.
    while (*text && at + 1 < cap)
        buf[at++] = *text++;
    buf[at] = '\0';
    return at;
}

std::size_t crashAppendNumber(char *buf, std::size_t at, std::size_t cap, unsigned long long v,
                              int width = 0) {
    char digits[24];
    int n = 0;
    // Digits come out lowest first and are copied back reversed; running at least once makes 0
    // print as "0". With v = 42 and width 5 the array holds 2, 4, 0, 0, 0 and the text is "00042".
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v && n < 24);
    while (n < width && n < 24)
        digits[n++] = '0';
    while (n > 0 && at + 1 < cap)
        buf[at++] = digits[--n];
    buf[at] = '\0';
    return at;
}

void crashWriteAll(int fd, const char *data, std::size_t length) {
    while (length > 0) {
        const ssize_t w = ::write(fd, data, length);
        // A short write continues with the rest; an error drops the remainder, and the report
        // simply ends there.
        if (w <= 0)
            return;
        data += w;
        length -= std::size_t(w);
    }
}

void crashCatcherHandler(int sig, siginfo_t *, void *) {
    const CrashCatcherState &s = crashCatcherState;
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const unsigned long long ns =
        (unsigned long long)now.tv_sec * 1000000000ull + (unsigned long long)now.tv_nsec;

    // The folder takes at most 1023 characters, and the name with its ending adds fewer than 60,
    // so neither path is cut.
    char finalPath[1200];
    std::size_t n = crashAppend(finalPath, 0, sizeof finalPath, s.folder);
    n = crashAppend(finalPath, n, sizeof finalPath, "/crash-");
    // Twenty digits hold the largest 64-bit number. A crash 5 ns after second 1700000000 in
    // process 42 gives crash-01700000000000000005-42.report.
    n = crashAppendNumber(finalPath, n, sizeof finalPath, ns, 20);
    n = crashAppend(finalPath, n, sizeof finalPath, "-");
    n = crashAppendNumber(finalPath, n, sizeof finalPath, (unsigned long long)getpid());
    char tempPath[1220];
    // Copied before the final ending is added; n still marks the end of the shared stem.
    std::size_t t = crashAppend(tempPath, 0, sizeof tempPath, finalPath);
    crashAppend(tempPath, t, sizeof tempPath, ".partial");
    crashAppend(finalPath, n, sizeof finalPath, ".report");

    // O_EXCL never reuses an existing file, and 0600 keeps the report to its owner. If opening
    // fails there is no report, but the signal still takes its course below.
    const int fd = ::open(tempPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char head[128];
        std::size_t h = crashAppend(head, 0, sizeof head, "pictavo-crash 1\nsignal ");
        h = crashAppendNumber(head, h, sizeof head, (unsigned long long)sig);
        h = crashAppend(head, h, sizeof head, "\ntime ");
        h = crashAppendNumber(head, h, sizeof head, (unsigned long long)now.tv_sec);
        h = crashAppend(head, h, sizeof head, "\n");
        crashWriteAll(fd, head, h);
        crashWriteAll(fd, s.header, s.headerLength);
        // Ends the key lines; the reader takes what follows as stack frames.
        crashWriteAll(fd, "--\n", 3);
        void *frames[64];
        const int count = backtrace(frames, 64);
        // Writes straight to the descriptor, where backtrace_symbols would allocate memory, which
        // may be what just broke.
        backtrace_symbols_fd(frames, count, fd);
        ::fsync(fd);
        ::close(fd);
        ::rename(tempPath, finalPath);
    }
    // Let the signal do what it would have done: the process dies with it (and dumps core
    // where the user allows that).
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    // The signal is blocked while its own handler runs, so it stays pending and takes its default
    // action when the handler returns.
    raise(sig);
}

// Keeps a value on one line of the header.
std::string crashHeaderValue(std::string v) {
    std::replace(v.begin(), v.end(), '\n', ' ');
    std::replace(v.begin(), v.end(), '\r', ' ');
    // With two values of at most 200 bytes the header needs at most 410, so it fits its 1024-byte
    // buffer whole.
    return v.substr(0, 200);
}

} // namespace

std::filesystem::path CrashCatcher::defaultFolder() {
    return Folders::bundleIdentifierFolder() / "crashes";
}

void CrashCatcher::install(const std::filesystem::path &folder) {
    std::error_code ec;
    // A failure is not reported: without the folder the handler cannot open its file and writes no
    // report.
    std::filesystem::create_directories(folder, ec);
    CrashCatcherState &s = crashCatcherState;
    const std::string f = folder.string();
    std::snprintf(s.folder, sizeof s.folder, "%s", f.c_str());
    const std::string header = "os " + crashHeaderValue(SystemInfo::osVersion()) + "\narch " +
                               crashHeaderValue(SystemInfo::architecture()) + "\n";
    std::snprintf(s.header, sizeof s.header, "%s", header.c_str());
    s.headerLength = std::strlen(s.header);
    // backtrace() loads libgcc on first use, which is not safe inside a handler: do it now. Asked
    // for no frames, glibc opens libgcc and unwinds nothing: a frame would have it search this
    // program's unwind tables (some 300 KB brought in that an idle start never needs again).
    void *warm[1];
    backtrace(warm, 0);
    // A repeated call has by now replaced the folder and header; the stack and handlers are
    // registered once.
    if (s.installed)
        return;
    stack_t alt{};
    alt.ss_sp = crashCatcherAltStack;
    alt.ss_size = sizeof crashCatcherAltStack;
    // After a stack overflow the normal stack has no room for a handler. The alternate stack
    // belongs to the calling thread only.
    sigaltstack(&alt, nullptr);
    for (int sig : crashCatcherSignals) {
        struct sigaction sa {};
        sa.sa_sigaction = crashCatcherHandler;
        // SA_RESETHAND restores the default action on entry, so the same fault inside the handler
        // ends the process instead of looping.
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
    s.installed = true;
}

std::optional<CrashCatcher::Pending> CrashCatcher::read(const std::filesystem::path &file) {
    std::string text;
    if (!readFile(file, text))
        return std::nullopt;
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != "pictavo-crash 1")
        return std::nullopt;
    Pending p;
    p.file = file;
    bool sawSignal = false;
    while (std::getline(in, line) && line != "--") {
        // Splits at the first space, so "os Linux 6" gives the key "os" and the value "Linux 6". A
        // line without a space is all key with an empty value, and unknown keys are ignored.
        const auto sp = line.find(' ');
        const std::string key = line.substr(0, sp);
        const std::string value = sp == std::string::npos ? "" : line.substr(sp + 1);
        try {
            if (key == "signal") {
                p.signal = std::stoi(value);
                sawSignal = true;
            } else if (key == "time") {
                p.time = std::stod(value);
            } else if (key == "os") {
                p.osVersion = value;
            } else if (key == "arch") {
                p.arch = value;
            }
        } catch (const std::exception &) {
            // stoi and stod throw for an empty, non-numeric or out-of-range value, which makes the
            // whole report unreadable.
            return std::nullopt;
        }
    }
    if (!sawSignal)
        return std::nullopt;
    while (std::getline(in, line))
        if (!line.empty())
            p.frames.push_back(line);
    return p;
}

std::vector<CrashCatcher::Pending> CrashCatcher::pending(const std::filesystem::path &folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error code, a missing folder yields no entries and so an empty result instead of an
    // exception.
    for (const auto &entry : std::filesystem::directory_iterator(folder, ec)) {
        const auto name = entry.path().filename().string();
        // Only regular files with this prefix are considered, so the removals below leave other
        // files alone.
        if (name.rfind("crash-", 0) != 0 || !entry.is_regular_file(ec))
            continue;
        if (entry.path().extension() == ".report")
            files.push_back(entry.path());
        else if (entry.path().extension() == ".partial")
            std::filesystem::remove(entry.path(), ec); // the process died while writing it
    }
    // The name starts with the zero-padded time of the crash: name order is time order.
    std::sort(files.begin(), files.end());
    std::vector<Pending> out;
    for (const auto &f : files) {
        // A readable report stays on disk, so the next call returns it again until its file is
        // removed.
        if (auto p = read(f))
            out.push_back(std::move(*p));
        else
            std::filesystem::remove(f, ec); // never readable: it would be skipped at every launch
    }
    return out;
}

} // namespace pictavo
