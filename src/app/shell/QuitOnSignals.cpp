/*
 * Carries SIGTERM and SIGINT from the handler through a pipe to a socket notifier, which asks for
 * the quit in ordinary code.
 */
#include "app/shell/QuitOnSignals.h"

#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pictavo {
namespace {

// The read end doubles as the installed flag: a second call sees it is no longer -1 and returns.
int signalPipe[2] = {-1, -1};

void onQuitSignal(int) {
    const int saved = errno;
    const char byte = 1;
    // Async-signal-safe; a full pipe already holds a pending quit.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void quitOnSignals() {
    if (signalPipe[0] >= 0)
        return;
    // Non-blocking ends keep the handler from hanging on a full pipe and let the draining loop
    // below stop once it is empty.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        DebugLog::log(std::string("app: no signal pipe: ") + std::strerror(errno));
        return;
    }
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read,
                                         QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[16];
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        QCoreApplication::quit();
    });
    // Handlers go in last, once the pipe they write to exists.
    struct sigaction sa {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

} // namespace pictavo
