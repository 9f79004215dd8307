#pragma once

// Ours beside peers in one run, round by round: each round runs every contender once, the order
// turning from round to round, so that a busy machine's load falls on all of them alike. What is
// compared is each round's ratio of our time to a peer's; the median of those ratios is the
// figure, and their quartiles its spread. A peer may be given a time limit: a turn stopped there
// has no time of its own, only a bound below it, and the figures say so.

#include "shared/Percentile.h"

#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

extern char **environ;

namespace pictavo::bench {

class InterleavedRounds {
public:
    // A contender: false when it failed (the benchmark then stops with `error`).
    using Run = std::function<bool(std::string &error)>;

    // A contender that times itself: it sets `seconds` to the time of its work alone (a peer
    // program's own figure, its start-up left out) or leaves it negative for the whole turn.
    using TimedRun = std::function<bool(std::string &error, double &seconds)>;

    // The first contender added is ours; every later one is a peer it is compared with.
    // `prepare`, when given, runs before each of the contender's turns, outside its time.
    void add(std::string name, Run run, std::function<void()> prepare = {}) {
        addTimed(
            std::move(name),
            [run = std::move(run)](std::string &error, double &) { return run(error); },
            std::move(prepare));
    }
    void addTimed(std::string name, TimedRun run, std::function<void()> prepare = {}) {
        Contender c;
        c.name = std::move(name);
        c.run = std::move(run);
        c.prepare = std::move(prepare);
        contenders_.push_back(std::move(c));
    }

    // A peer whose turn may run too long to wait for (a program crawling on a busy machine): it
    // is given `limit` seconds, at least `floorSeconds` and `ourFactor` times our slowest turn so
    // far, and sets `finished` false when it was stopped there (see runProgramWithin). Its time
    // for that turn is then unknown but above the limit, and the report gives bounds instead of
    // figures (see report).
    using BoundedRun = std::function<bool(std::string &error, double limit, bool &finished)>;
    void addBounded(std::string name, BoundedRun run, double floorSeconds, double ourFactor) {
        Contender c;
        c.name = std::move(name);
        c.bounded = std::move(run);
        c.floorSeconds = floorSeconds;
        c.ourFactor = ourFactor;
        contenders_.push_back(std::move(c));
    }

    // One round; false when a contender failed.
    bool round(std::string &error) {
        const std::size_t n = contenders_.size();
        for (std::size_t k = 0; k < n; ++k) {
            Contender &c = contenders_[(k + rounds_) % n];
            if (c.prepare)
                c.prepare();
            double own = -1;
            bool finished = true;
            const auto start = std::chrono::steady_clock::now();
            bool ran = false;
            if (c.bounded) {
                const std::vector<double> &ours = contenders_.front().seconds;
                const double slowest =
                    ours.empty() ? 0 : *std::max_element(ours.begin(), ours.end());
                const double limit = std::max(c.floorSeconds, c.ourFactor * slowest);
                ran = c.bounded(error, limit, finished);
                if (!finished)
                    own = limit;
            } else {
                ran = c.run(error, own);
            }
            if (!ran) {
                error = c.name + ": " + error;
                return false;
            }
            c.seconds.push_back(
                own >= 0 ? own
                         : std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                               .count());
            c.stopped.push_back(!finished);
        }
        ++rounds_;
        return true;
    }

    // One round per iteration of `state`, timed by our time (manual time), then the report;
    // a failed round stops the benchmark with its error.
    void run(benchmark::State &state) {
        std::string error;
        for (auto _ : state) {
            if (!round(error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            state.SetIterationTime(lastOurs());
        }
        report(state);
    }

    // Our time in the last round, in seconds.
    double lastOurs() const { return contenders_.front().seconds.back(); }

    // Counters: "<name>_ms", the median time of each contender; "<peer>_ratio", the median of
    // our time over the peer's per round, with "<peer>_ratio_q1" and "<peer>_ratio_q3".
    //
    // A peer stopped at its limit in some round has no time there, only the limit below it: its
    // counters become "<peer>_unfinished" (the rounds it was stopped in), "<peer>_ms_at_least"
    // and "<peer>_ratio_at_most" (with "_q1" and "_q3"), the same medians taken with each
    // stopped turn counted as its limit, which can only make the peer look faster than it was.
    // The label says it in words.
    void report(benchmark::State &state) const {
        const Contender &ours = contenders_.front();
        std::string label;
        for (std::size_t i = 0; i < contenders_.size(); ++i) {
            const Contender &c = contenders_[i];
            const auto unfinished = std::count(c.stopped.begin(), c.stopped.end(), true);
            const std::string bound = unfinished > 0 ? "_at_least" : "";
            state.counters[c.name + "_ms" + bound] = quantile(c.seconds, 0.5) * 1000;
            if (i == 0)
                continue;
            std::vector<double> ratios;
            for (std::size_t r = 0; r < std::min(ours.seconds.size(), c.seconds.size()); ++r)
                ratios.push_back(ours.seconds[r] / c.seconds[r]);
            const std::string ratio = c.name + (unfinished > 0 ? "_ratio_at_most" : "_ratio");
            state.counters[ratio] = quantile(ratios, 0.5);
            state.counters[ratio + "_q1"] = quantile(ratios, 0.25);
            state.counters[ratio + "_q3"] = quantile(ratios, 0.75);
            if (unfinished > 0) {
                state.counters[c.name + "_unfinished"] = double(unfinished);
                char words[200];
                std::snprintf(words, sizeof words,
                              "%s unfinished in %d of %d rounds (stopped at its limit, at least "
                              "%.0f ms): ratio < %.4g",
                              c.name.c_str(), int(unfinished), int(c.stopped.size()),
                              quantile(c.seconds, 0.5) * 1000, quantile(ratios, 0.5));
                label += (label.empty() ? "" : "; ") + std::string(words);
            }
        }
        if (!label.empty())
            state.SetLabel(label);
    }

    // Runs a program to its exit with no shell between (its start is part of its time); false
    // when it could not start or did not exit with 0.
    static bool runProgram(const std::vector<std::string> &argv, std::string &error) {
        pid_t pid = 0;
        if (!spawn(argv, pid, error))
            return false;
        return reaped(argv, pid, true, error);
    }

    // Runs a program as runProgram does, but stops it (SIGKILL) once it has run `limit` seconds:
    // `finished` is then false, and the call still succeeds. The wait ends the moment the program
    // exits (a poll on its process descriptor), so a finished run's time is not rounded up.
    static bool runProgramWithin(const std::vector<std::string> &argv, double limit,
                                 bool &finished, std::string &error) {
        pid_t pid = 0;
        if (!spawn(argv, pid, error))
            return false;
        const int descriptor = int(syscall(SYS_pidfd_open, pid, 0));
        if (descriptor < 0) {
            kill(pid, SIGKILL);
            reaped(argv, pid, false, error);
            error = argv[0] + " cannot be given a time limit (no process descriptors)";
            return false;
        }
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
        finished = true;
        for (;;) {
            const double left =
                std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) {
                finished = false;
                kill(pid, SIGKILL);
                break;
            }
            pollfd exited{descriptor, POLLIN, 0};
            if (poll(&exited, 1, int(std::min(left * 1000 + 1, 60'000.0))) > 0)
                break;
        }
        close(descriptor);
        return reaped(argv, pid, finished, error);
    }

private:
    static bool spawn(const std::vector<std::string> &argv, pid_t &pid, std::string &error) {
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
            error = argv[0] + " is not installed";
            return false;
        }
        return true;
    }

    // Waits for the program's exit; false when it did not exit with 0 and `checkExit`.
    static bool reaped(const std::vector<std::string> &argv, pid_t pid, bool checkExit,
                       std::string &error) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) {
            error = argv[0] + " could not be waited for";
            return false;
        }
        if (checkExit && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
            error = argv[0] + " failed";
            return false;
        }
        return true;
    }

    struct Contender {
        std::string name;
        TimedRun run;        // or, for a peer with a time limit:
        BoundedRun bounded;  // (see addBounded)
        double floorSeconds = 0, ourFactor = 0;
        std::function<void()> prepare;
        std::vector<double> seconds;
        std::vector<bool> stopped; // per round: stopped at its limit (seconds holds the limit)
    };

    std::vector<Contender> contenders_;
    std::size_t rounds_ = 0;
};

} // namespace pictavo::bench
