#pragma once

// Processes spinning for as long as the object lives (four unless told): the other programs of a
// busy machine, beside a benchmark and its peer alike. Processes rather than threads, so that
// they show in neither the benchmark's own processor time (RUSAGE_SELF) nor its peers'
// (RUSAGE_CHILDREN: they are reaped only when the object goes, after the figures were read).

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace pictavo::bench {

class BusyCores {
public:
    static constexpr int kProcesses = 4;

    explicit BusyCores(bool on, int processes = kProcesses) {
        for (int i = 0; on && i < processes; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                // Only async-signal-safe work after a fork of a threaded process: spin until
                // killed, and die with the benchmark if it ends first.
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                volatile unsigned sink = 0;
                for (;;)
                    sink = sink * 33u + 1u;
            }
            if (pid > 0)
                children_.push_back(pid);
        }
    }
    ~BusyCores() {
        for (const pid_t pid : children_)
            kill(pid, SIGKILL);
        for (const pid_t pid : children_)
            waitpid(pid, nullptr, 0);
    }
    int count() const { return int(children_.size()); }
    BusyCores(const BusyCores &) = delete;
    BusyCores &operator=(const BusyCores &) = delete;

private:
    std::vector<pid_t> children_;
};

} // namespace pictavo::bench
