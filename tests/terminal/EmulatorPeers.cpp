/*
 * Replays a recorded byte stream in other terminal emulators, run as child processes, and returns
 * the text they show in one normal form. For unterm a single run prints everything. For tmux a
 * private server is started, its pane prints the recording, and further tmux commands then query
 * that server until it is killed. Both ways start their programs through runCapture, one process
 * per call, and pass the result through normalizeScreenText. An empty optional means that no text
 * could be had, which callers must keep apart from an empty screen.
 */
#include "EmulatorPeers.h"

#include "TestEnvironment.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace pictavo::term::test {

namespace {

using Clock = std::chrono::steady_clock;

// Runs a program (looked up on PATH) with the test's environment, LC_ALL=C.UTF-8 and without
// TMUX; returns its standard output when it exits with status 0 within the time limit.
std::optional<std::string> runCapture(const std::vector<std::string> &args,
                                      std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    // Environment and arguments are laid out before the fork. In the child of a threaded process
    // an allocation could hang on a lock that another thread held at the moment of the fork.
    std::vector<std::string> envStrings;
    for (char **e = environ; *e; ++e) {
        const std::string_view entry(*e);
        // An inherited LC_ALL has to go, because a second entry beside the one appended below
        // would leave it open which value the program sees.
        if (entry.starts_with("TMUX=") || entry.starts_with("LC_ALL="))
            continue;
        envStrings.emplace_back(entry);
    }
    envStrings.emplace_back("LC_ALL=C.UTF-8");
    std::vector<char *> envp, argv;
    // The pointers refer into envStrings, so that vector must not change from here until exec;
    // moving a short string would move its characters too. The same holds for argCopy.
    for (auto &s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = args;
    for (auto &s : argCopy)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    int out[2];
    // Close-on-exec keeps both pipe ends out of programs that other threads may start meanwhile.
    // The copy that dup2 makes on standard output does not carry the flag, so it survives the
    // exec.
    if (pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        execvpe(argv[0], argv.data(), envp.data());
        // Reached only when exec failed. _exit skips the exit handlers and the stdio buffers
        // inherited from the test process, and the non-zero status makes the parent return
        // nothing.
        _exit(127);
    }
    // While the parent still held a write end, read would not report the end of the output and
    // each run would last until the limit.
    close(out[1]);
    std::string text;
    const auto deadline = Clock::now() + limit;
    bool timedOut = false;
    for (;;) {
        // The time left is worked out anew on each pass, so the limit covers the whole run and not
        // each read. Less than one millisecond rounds down to 0 and counts as a timeout.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        const int ready = poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        char chunk[4096];
        const ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(chunk, std::size_t(n));
    }
    close(out[0]);
    if (timedOut)
        kill(pid, SIGKILL);
    // The child is waited for whether it was killed or ended by itself, so no zombie stays behind.
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

// The text as one shell word.
std::string shellQuoted(const std::string &text) {
    // Nothing can be escaped inside single quotes, so each quote in the text closes the word, adds
    // an escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Written on first use and reused while it exists. With the status line off all rows belong to the
// pane, and the history limit bounds how much scrollback a capture can return.
std::filesystem::path tmuxConfig() {
    const std::filesystem::path path = pictavo::test::tempHome() / "emulator-peers-tmux.conf";
    if (!std::filesystem::exists(path)) {
        std::ofstream conf(path);
        conf << "set -g status off\nset -g history-limit 5000\n";
    }
    return path;
}

} // namespace

// Without PATH the two usual folders are searched; empty entries, as in "/usr/bin::/bin", are
// skipped. A PATH that is set but empty finds nothing.
bool programAvailable(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        if (!dir.empty() && access((std::string(dir) + "/" + name).c_str(), X_OK) == 0)
            return true;
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

// "ab  \r\n\n\n" becomes "ab\n": the blanks and the CR go first, which leaves the later lines
// empty, and then those are dropped from the end. Empty lines between others stay, since they are
// rows of the screen.
std::string normalizeScreenText(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string line(text.substr(0, nl));
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
            line.pop_back();
        lines.push_back(std::move(line));
        if (nl == std::string_view::npos)
            break;
        text.remove_prefix(nl + 1);
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    std::string out;
    for (const auto &line : lines)
        out += line + "\n";
    return out;
}

namespace {

// unterm's output: the lines scrolled off the top, then the screen, one line per row.
std::optional<std::string> runUnterm(const std::filesystem::path &file, int cols, int rows) {
    if (!programAvailable("unterm"))
        return std::nullopt;
    return runCapture(
        {"unterm", "-l", std::to_string(rows), "-c", std::to_string(cols), file.string()});
}

} // namespace

std::optional<std::string> libvtermText(const std::filesystem::path &file, int cols, int rows) {
    auto text = runUnterm(file, cols, rows);
    if (!text)
        return std::nullopt;
    return normalizeScreenText(*text);
}

std::optional<std::string> libvtermScreen(const std::filesystem::path &file, int cols, int rows) {
    auto text = runUnterm(file, cols, rows);
    if (!text)
        return std::nullopt;
    // Walks back to the newline before the last `rows` lines, which is number rows + 1 from the
    // end because the last row ends in one too. With rows = 2, "a\nb\nc\n" stops at start = 2 and
    // keeps "b\nc\n". Shorter output runs down to 0 and is kept whole.
    std::size_t start = text->size();
    for (int newlines = 0; start > 0; --start)
        if ((*text)[start - 1] == '\n' && ++newlines == rows + 1)
            break;
    return normalizeScreenText(std::string_view(*text).substr(start));
}

namespace {

// A detached tmux server of its own (its own socket) whose one pane has shown the whole file.
class TmuxSession {
public:
    TmuxSession(const std::filesystem::path &file, int cols, int rows) {
        // The process id separates test processes that run side by side, the counter separates
        // sessions within one process. Sharing a socket would let one session's kill-server end
        // another.
        static std::atomic<int> serial{0};
        socket_ = "pictavo-vtcmp-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
        conf_ = tmuxConfig().string();
        // The pane's program writes the bytes unchanged (no CR added to LF) and then sets the
        // pane title: tmux handles the pane's output in order, so once the title shows, every
        // byte of the fixture has reached the screen.
        const std::string done = "pictavo-fixture-done";
        // The closing sleep keeps the pane alive for the captures. It also ends the session by
        // itself after 30 seconds if the destructor does not get to run.
        const std::string command = "stty -opost -echo; cat " + shellQuoted(file.string()) +
                                    "; printf '\\033]2;" + done + "\\007'; exec sleep 30";
        if (!run({"new-session", "-d", "-x", std::to_string(cols), "-y", std::to_string(rows),
                  command}))
            return;
        // The deadline is tested between queries, and each query has its own limit in runCapture,
        // so the wait can last somewhat longer than four seconds.
        const auto deadline = Clock::now() + std::chrono::seconds(4);
        while (Clock::now() < deadline) {
            auto title = run({"display-message", "-p", "#{pane_title}"});
            if (title && normalizeScreenText(*title) == done + "\n") {
                ready_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~TmuxSession() { run({"kill-server"}); }

    bool ready() const { return ready_; }
    std::optional<std::string> run(std::vector<std::string> args) {
        // These are options of tmux itself and must precede the subcommand. The socket name is
        // what leads each call to the same server.
        args.insert(args.begin(), {"tmux", "-u", "-L", socket_, "-f", conf_});
        return runCapture(args);
    }

private:
    std::string socket_, conf_;
    bool ready_ = false;
};

} // namespace

std::optional<std::string> tmuxText(const std::filesystem::path &file, int cols, int rows) {
    if (!programAvailable("tmux"))
        return std::nullopt;
    TmuxSession session(file, cols, rows);
    if (!session.ready())
        return std::nullopt;
    // The two dashes stand for the start of the history and the end of the visible screen. Wrapped
    // rows stay separate lines here.
    auto text = session.run({"capture-pane", "-p", "-S", "-", "-E", "-"});
    if (!text)
        return std::nullopt;
    return normalizeScreenText(*text);
}

std::optional<std::string> tmuxScreen(const std::filesystem::path &file, int cols, int rows) {
    if (!programAvailable("tmux"))
        return std::nullopt;
    TmuxSession session(file, cols, rows);
    if (!session.ready())
        return std::nullopt;
    auto text = session.run({"capture-pane", "-p"});
    if (!text)
        return std::nullopt;
    return normalizeScreenText(*text);
}

std::optional<std::vector<std::string>> tmuxReflowedText(const std::filesystem::path &file,
                                                         int cols, int rows,
                                                         const std::vector<int> &widths) {
    if (!programAvailable("tmux"))
        return std::nullopt;
    TmuxSession session(file, cols, rows);
    if (!session.ready())
        return std::nullopt;
    std::vector<std::string> out;
    // Each resize starts from the layout the previous width left behind, so the order of the
    // widths matters. Entry i of the result belongs to widths[i], and one failed step discards
    // them all.
    for (int width : widths) {
        if (!session.run(
                {"resize-window", "-x", std::to_string(width), "-y", std::to_string(rows)}))
            return std::nullopt;
        // Joining with -J also keeps trailing spaces, which the normalising then removes.
        auto text = session.run({"capture-pane", "-J", "-p", "-S", "-", "-E", "-"});
        if (!text)
            return std::nullopt;
        out.push_back(normalizeScreenText(*text));
    }
    return out;
}

// The folder of the fixtures: PICTAVO_SOURCE_DIR when set, else found by walking up from this
// source file's path, the test binary and the working folder.
std::optional<std::filesystem::path> fixtureDir() {
    const std::filesystem::path relative = "tests/fixtures/terminal";
    std::vector<std::filesystem::path> starts;
    if (const char *root = std::getenv("PICTAVO_SOURCE_DIR"))
        starts.emplace_back(root);
    starts.emplace_back(std::filesystem::path(__FILE__).parent_path());
    std::error_code ec;
    starts.push_back(std::filesystem::read_symlink("/proc/self/exe", ec).parent_path());
    starts.push_back(std::filesystem::current_path(ec));
    // Every start, the variable's folder included, is searched upwards, and the next one is tried
    // when it leads nowhere. A failed link or folder query gives an empty path, and __FILE__ may
    // be relative; both are skipped.
    for (std::filesystem::path dir : starts) {
        if (dir.empty() || !dir.is_absolute())
            continue;
        for (;;) {
            // The script serves as the marker, so a folder of the same name without it is passed
            // over.
            if (std::filesystem::is_regular_file(dir / relative / "record.sh", ec))
                return dir / relative;
            // The root's parent is the root itself, so the climb has to stop here.
            if (dir == dir.root_path())
                break;
            dir = dir.parent_path();
        }
    }
    return std::nullopt;
}

std::string readBytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace pictavo::term::test
