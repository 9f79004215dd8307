#include "app/shell/LaunchTiming.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace pictavo {

LaunchTiming::LaunchTiming(bool enabled, double processStartMs, Clock clock)
    : enabled_(enabled), clock_(std::move(clock)) {
    const double now = enabled_ ? clock_() : 0;
    // The part before main (the loader, the libraries' initialisers) is the first step when the
    // process's start is known.
    start_ = processStartMs >= 0 && processStartMs <= now ? processStartMs : now;
    last_ = start_;
    if (enabled_ && start_ < now)
        steps_.emplace_back("process", now - start_);
    last_ = now;
}

void LaunchTiming::mark(std::string_view step) {
    if (!enabled_ || reported_)
        return;
    const double now = clock_();
    steps_.emplace_back(std::string(step), now - last_);
    last_ = now;
}

std::string LaunchTiming::line() const {
    std::string out = "launch timing:";
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        out += i ? ", " : " ";
        out += steps_[i].first + ' ' + std::to_string(std::lround(steps_[i].second)) + " ms";
    }
    out += (steps_.empty() ? " total " : ", total ") + std::to_string(std::lround(last_ - start_)) +
           " ms";
    return out;
}

void LaunchTiming::report(const std::function<void(const std::string &)> &write) {
    if (!enabled_ || reported_)
        return;
    reported_ = true;
    if (write)
        write(line());
}

double LaunchTiming::steadyMs() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double LaunchTiming::processStartMs() {
    // Field 22 of /proc/self/stat: the start in clock ticks since boot, on the boot-time clock.
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // After the name: state is field 3, so starttime is the 20th word from here.
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) {
            const long ticks = sysconf(_SC_CLK_TCK);
            return ticks > 0 ? std::stod(field) * 1e3 / double(ticks) : -1;
        }
    return -1;
}

} // namespace pictavo
