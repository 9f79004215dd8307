#include "settings/logic/Relaunch.h"

#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <cerrno>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace pictavo::Relaunch {

bool runDetachedAfter(const std::vector<std::string> &argv, double delaySeconds) {
    if (argv.empty() || argv[0].empty())
        return false;
    // Everything the child needs is prepared before fork: after it only async-signal-safe
    // calls are made.
    std::vector<std::string> copy = argv;
    std::vector<char *> args;
    for (auto &a : copy)
        args.push_back(a.data());
    args.push_back(nullptr);
    timespec delay{static_cast<time_t>(delaySeconds),
                   static_cast<long>((delaySeconds - static_cast<time_t>(delaySeconds)) * 1e9)};
    const pid_t child = fork();
    if (child < 0) {
        DebugLog::log("relaunch: fork failed");
        return false;
    }
    if (child == 0) {
        // The grandchild is adopted by init and outlives us; the child only forks it.
        const pid_t grandchild = fork();
        if (grandchild != 0)
            _exit(grandchild < 0 ? 1 : 0);
        setsid();
        while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
        }
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> selfArgv() {
    return {QCoreApplication::applicationFilePath().toStdString()};
}

} // namespace pictavo::Relaunch
