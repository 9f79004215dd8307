#include "fuzz/FuzzHome.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A fuzz run in a child process: isolates its home under `tmpdir`, reports the folder and HOME on
// a pipe, waits until `release` is readable (so that runs overlap), then ends by exit() or by
// endNow().
struct FuzzRun {
    pid_t pid = -1;
    int report = -1;
    int release = -1;

    FuzzRun(const std::string &tmpdir, bool endNow) {
        int out[2], hold[2];
        if (::pipe(out) != 0 || ::pipe(hold) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(out[0]);
            ::close(hold[1]);
            setenv("TMPDIR", tmpdir.c_str(), 1);
            const fs::path home = pictavo::fuzz::isolateHome("pictavo-fuzzhome-test");
            const fs::path again = pictavo::fuzz::isolateHome("pictavo-fuzzhome-test");
            const char *env = std::getenv("HOME");
            const char *tmp = std::getenv("TMPDIR");
            const std::string line = home.string() + "\n" + (env ? env : "") + "\n" +
                                     (again == home ? "same" : "other") + "\n" + (tmp ? tmp : "") +
                                     "\n";
            [[maybe_unused]] ssize_t n = ::write(out[1], line.data(), line.size());
            ::close(out[1]);
            char byte;
            n = ::read(hold[0], &byte, 1);
            if (endNow)
                pictavo::fuzz::endNow();
            std::exit(0);
        }
        ::close(out[1]);
        ::close(hold[0]);
        report = out[0];
        release = hold[1];
    }

    // The child's lines: its folder, its HOME, whether a second call answered the same, its
    // TMPDIR.
    std::vector<std::string> lines() const {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(report, buffer, sizeof buffer)) > 0)
            text.append(buffer, std::size_t(n));
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            out.push_back(text.substr(start, end - start));
        return out;
    }

    int finish() {
        // A byte, not the end of the pipe: the other run's child holds a copy of this end.
        const char go = 1;
        [[maybe_unused]] const ssize_t n = ::write(release, &go, 1);
        ::close(release);
        ::close(report);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

} // namespace

// Two fuzz runs at once, beside a stale folder of the old fixed name (another user's, not
// writable): each gets a folder of its own under TMPDIR, HOME points there, and the folder is gone
// once the run ends, by exit() as by the immediate end.
TEST(FuzzHome, RunsAtOnceGetFoldersOfTheirOwnThatGoWhenTheyEnd) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const fs::path root = tmp.path().toStdString();
    const fs::path stale = root / "pictavo-fuzzhome-test";
    fs::create_directories(stale);
    fs::permissions(stale, fs::perms::owner_read | fs::perms::owner_exec);

    for (const bool endNow : {false, true}) {
        SCOPED_TRACE(endNow ? "endNow" : "exit");
        FuzzRun first(root.string(), endNow), second(root.string(), endNow);
        ASSERT_GT(first.pid, 0);
        ASSERT_GT(second.pid, 0);
        const auto a = first.lines(), b = second.lines();
        ASSERT_EQ(a.size(), 4u);
        ASSERT_EQ(b.size(), 4u);
        EXPECT_NE(a[0], b[0]);
        for (const auto &run : {a, b}) {
            EXPECT_EQ(fs::path(run[0]).parent_path(), root) << run[0];
            EXPECT_EQ(run[1], run[0]) << "HOME";
            EXPECT_EQ(run[2], "same");
            EXPECT_EQ(run[3], run[0]) << "TMPDIR";
            EXPECT_TRUE(fs::is_directory(run[0])) << "made while the run lives: " << run[0];
        }
        EXPECT_EQ(first.finish(), 0);
        EXPECT_EQ(second.finish(), 0);
        EXPECT_FALSE(fs::exists(a[0])) << a[0];
        EXPECT_FALSE(fs::exists(b[0])) << b[0];
    }
    fs::permissions(stale, fs::perms::owner_all);
}
