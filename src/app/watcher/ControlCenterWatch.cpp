/*
 * Decides, one poll at a time, whether the panel is open by looking for a window of its process
 * that the classifier calls the body. A poll yields a report only when that answer flips, and also
 * sets whether the next poll comes soon. User activity opens a time window of fast polls that
 * outlasts polls finding nothing.
 */
#include "app/watcher/ControlCenterWatch.h"

#include <cmath>

namespace pictavo {

std::optional<ControlCenterWatch::Report> ControlCenterWatch::poll(double now, Source &source) {
    // The lookup poll counts as 1 and 39 more reuse the id, so a known process is looked up every
    // 40th poll; an unknown one is looked up at every poll.
    if (pid_ != 0 && pollsSincePidCheck_ < pidRecheckPolls) {
        ++pollsSincePidCheck_;
    } else {
        const auto found = source.findProcess();
        pid_ = found.value_or(0);
        pollsSincePidCheck_ = 1;
        if (pid_ == 0)
            return std::nullopt;
    }
    const auto windows = source.windows();
    if (!windows)
        return std::nullopt;
    const auto screens = source.screens();
    for (const SourceWindow &w : *windows) {
        if (!w.ownerPid || *w.ownerPid != pid_ || !w.layer || !w.bounds)
            continue;
        const ControlCenterClassifier::Window window{*w.layer, *w.bounds};
        if (ControlCenterClassifier::classify(window, screens) !=
            ControlCenterClassifier::Kind::body)
            continue;
        fast_ = true;
        if (open_)
            return std::nullopt;
        open_ = true;
        return Report{true, *w.bounds};
    }
    // With no body found, only a recent hint keeps polling fast: one noted at 10.0 does so until
    // just before 13.0.
    fast_ = now < fastUntil_;
    if (!open_)
        return std::nullopt;
    open_ = false;
    return Report{false, std::nullopt};
}

void ControlCenterWatch::noteUserActivity(double now) {
    fastUntil_ = now + hintWindow;
    fast_ = true;
}

void ControlCenterWatch::reset() {
    *this = ControlCenterWatch();
}

std::string ControlCenterWatch::logLine(const Report &report) {
    std::string line = std::string("ccwatch: ") + (report.open ? "open" : "close") + " rect=";
    if (!report.open || !report.rect)
        return line + "-";
    const auto whole = [](double v) {
        return std::to_string(static_cast<long long>(std::trunc(v)));
    };
    const Rect &r = *report.rect;
    return line + whole(r.width) + "x" + whole(r.height) + "@(" + whole(r.x) + "," + whole(r.y) +
           ")";
}

bool ControlCenterWatch::inMenuBarStrip(
    double x, double y, const std::vector<ControlCenterClassifier::Screen> &screens) {
    for (const auto &s : screens) {
        const double top = s.frame.minY();
        // For a screen whose top is 0, y from 0 to just under 40 counts; both side edges are
        // included.
        if (y < top + menuBarStrip && y >= top && x >= s.frame.minX() && x <= s.frame.maxX())
            return true;
    }
    return false;
}

} // namespace pictavo
