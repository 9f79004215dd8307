#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo {

// Where start-up's time goes: each step's milliseconds, from the process's start to the first
// window on screen. `pictavo --timing` writes the line to the diagnostic log and to standard
// error; without it nothing is kept.
class LaunchTiming {
public:
    using Clock = std::function<double()>; // milliseconds on a steady clock

    explicit LaunchTiming(bool enabled, double processStartMs = -1, Clock clock = steadyMs);

    bool enabled() const { return enabled_; }
    // Ends the step named: its time runs from the previous mark (or the process's start).
    void mark(std::string_view step);
    // "launch timing: process 41 ms, qapp 63 ms, … total 812 ms"
    std::string line() const;
    // Writes the line once through `write` (later calls do nothing); the totals stop here.
    void report(const std::function<void(const std::string &)> &write);
    bool reported() const { return reported_; }

    static double steadyMs();
    // When the kernel started this process, on `steadyMs`'s clock; negative where unknown.
    static double processStartMs();

private:
    bool enabled_;
    bool reported_ = false;
    Clock clock_;
    double start_;
    double last_;
    std::vector<std::pair<std::string, double>> steps_;
};

} // namespace pictavo
