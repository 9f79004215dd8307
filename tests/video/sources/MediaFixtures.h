#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pictavo::test {

// What a finished tool run gave.
struct ToolRun {
    bool ok = false; // it ended normally with status 0 in time
    QByteArray out, errors;
};

// Runs `program` (looked up on PATH) to its end, at most `timeoutMs`, its output and errors into
// files. Not QProcess: the child it clones runs the sanitizer's hooks on the memory of the
// thread that started it, and a ThreadSanitizer build then no longer sees that thread's locks
// and reports each of them as a race; posix_spawn's child runs none of them.
inline ToolRun runToolToItsEnd(const QString &program, const QStringList &args,
                               int timeoutMs = 60000) {
    ToolRun run;
    QTemporaryDir dir;
    if (!dir.isValid())
        return run;
    const QByteArray outPath = QFile::encodeName(dir.filePath("out")),
                     errorsPath = QFile::encodeName(dir.filePath("errors"));
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString &arg : args)
        words.push_back(arg.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, outPath.constData(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&files, 2, errorsPath.constData(), O_WRONLY | O_CREAT, 0600);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        run.errors = "cannot start " + words[0];
        return run;
    }
    QElapsedTimer waited;
    waited.start();
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (waited.elapsed() > timeoutMs) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            run.errors = "timed out";
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    QFile out(QFile::decodeName(outPath)), errors(QFile::decodeName(errorsPath));
    if (out.open(QIODevice::ReadOnly))
        run.out = out.readAll();
    if (errors.open(QIODevice::ReadOnly))
        run.errors = errors.readAll();
    return run;
}

// The media files of make-fixtures.sh, made once per test process in a temporary folder.
inline std::filesystem::path mediaFixture(const char *name) {
    static QTemporaryDir dir;
    static const bool made = [] {
        const ToolRun run = runToolToItsEnd(
            "sh", {PICTAVO_VIDEO_TEST_DIR "/sources/make-fixtures.sh", dir.path()}, 120000);
        if (!run.ok)
            ADD_FAILURE() << "make-fixtures.sh failed: " << run.errors.right(800).toStdString();
        return run.ok;
    }();
    (void)made;
    return std::filesystem::path(dir.path().toStdString()) / name;
}

// A tool's standard output (standard error with `errors`), or "FAILED ..." when it fails.
inline QString runTool(const QString &program, const QStringList &args, bool errors = false) {
    const ToolRun run = runToolToItsEnd(program, args);
    if (!run.ok)
        return "FAILED " + QString::fromUtf8(run.errors).right(800);
    return QString::fromUtf8(errors ? run.errors : run.out);
}

} // namespace pictavo::test
