#pragma once

// Ours beside peers in one run, round by round: each round runs every contender once, the order
// turning from round to round, so that a busy machine's load falls on all of them alike. What is
// compared is each round's ratio of our time to a peer's; the median of those ratios is the
// figure, and their quartiles its spread.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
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
        contenders_.push_back({std::move(name), std::move(run), std::move(prepare), {}});
    }

    // One round; false when a contender failed.
    bool round(std::string &error) {
        const std::size_t n = contenders_.size();
        for (std::size_t k = 0; k < n; ++k) {
            Contender &c = contenders_[(k + rounds_) % n];
            if (c.prepare)
                c.prepare();
            double own = -1;
            const auto start = std::chrono::steady_clock::now();
            if (!c.run(error, own)) {
                error = c.name + ": " + error;
                return false;
            }
            c.seconds.push_back(
                own >= 0 ? own
                         : std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                               .count());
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
    void report(benchmark::State &state) const {
        for (const Contender &c : contenders_)
            state.counters[c.name + "_ms"] = quantile(c.seconds, 0.5) * 1000;
        const Contender &ours = contenders_.front();
        for (std::size_t i = 1; i < contenders_.size(); ++i) {
            const Contender &peer = contenders_[i];
            std::vector<double> ratios;
            for (std::size_t r = 0; r < std::min(ours.seconds.size(), peer.seconds.size()); ++r)
                ratios.push_back(ours.seconds[r] / peer.seconds[r]);
            state.counters[peer.name + "_ratio"] = quantile(ratios, 0.5);
            state.counters[peer.name + "_ratio_q1"] = quantile(ratios, 0.25);
            state.counters[peer.name + "_ratio_q3"] = quantile(ratios, 0.75);
        }
    }

    // Runs a program to its exit with no shell between (its start is part of its time); false
    // when it could not start or did not exit with 0.
    static bool runProgram(const std::vector<std::string> &argv, std::string &error) {
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
            error = argv[0] + " is not installed";
            return false;
        }
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            error = argv[0] + " failed";
            return false;
        }
        return true;
    }

private:
    struct Contender {
        std::string name;
        TimedRun run;
        std::function<void()> prepare;
        std::vector<double> seconds;
    };

    // Linear interpolation between the closest ranks.
    static double quantile(std::vector<double> v, double q) {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        const double at = q * double(v.size() - 1);
        const std::size_t lo = std::size_t(at);
        const std::size_t hi = std::min(lo + 1, v.size() - 1);
        return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
    }

    std::vector<Contender> contenders_;
    std::size_t rounds_ = 0;
};

} // namespace pictavo::bench
