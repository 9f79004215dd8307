/*
 * Filters a window list down to what can be picked, then finds the window or stack under a point.
 * The order given to candidates() is kept, and candidate() relies on it: the first frame
 * containing the point counts as the frontmost. Nothing is remembered between calls.
 */
#include "capture/flows/WindowGroupRule.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace pictavo::WindowGroupRule {

namespace {

bool sameOwnerAs(const CaptureWindow &a, const CaptureWindow &b) {
    // Zero is "no owning process known": two such windows count as one owner's.
    return a.processID == b.processID;
}

// For a group spanning x 100 to 500 with its bottom at 300, a window from 103 to 498 joins if its
// top is 301 but not if it is 303. An edge exactly edgeTolerance away already fails, while
// overlapping windows pass.
bool stacksOnto(const QRectF &c, const QRectF &group) {
    return std::abs(c.left() - group.left()) < edgeTolerance &&
           std::abs(c.right() - group.right()) < edgeTolerance &&
           c.top() <= group.bottom() + touchTolerance && c.bottom() >= group.top() - touchTolerance;
}

} // namespace

std::vector<Candidate> candidates(const std::vector<CaptureWindow> &windows,
                                  const std::vector<std::uint32_t> &excluded) {
    std::vector<Candidate> out;
    std::set<std::uint32_t> taken(excluded.begin(), excluded.end());
    for (const CaptureWindow &w : windows) {
        if (w.isDesktop || w.frame.width() <= minimumSide || w.frame.height() <= minimumSide)
            continue;
        // The set starts with the excluded ids, so one failed insert covers both an excluded
        // window and a repeated one.
        if (!taken.insert(w.windowID).second)
            continue;
        out.push_back({w.frame, w});
    }
    return out;
}

std::optional<HoverTarget> candidate(QPointF point, const std::vector<Candidate> &list) {
    const auto first = std::find_if(list.begin(), list.end(),
                                    [&](const Candidate &c) { return c.frame.contains(point); });
    if (first == list.end())
        return std::nullopt;
    std::vector<const Candidate *> group{&*first};
    QRectF frame = first->frame;
    // Passes repeat until one adds nothing, since a window may touch the group only after another
    // has joined. With the hit at y 0 to 100, a window at 200 to 300 listed before one at 100 to
    // 200 joins in the second pass.
    for (bool grew = true; grew;) {
        grew = false;
        for (const Candidate &c : list) {
            if (!sameOwnerAs(c.window, first->window))
                continue;
            if (std::any_of(group.begin(), group.end(), [&](const Candidate *g) {
                    return g->window.windowID == c.window.windowID;
                }))
                continue;
            if (!stacksOnto(c.frame, frame))
                continue;
            group.push_back(&c);
            frame = frame.united(c.frame);
            grew = true;
        }
    }
    // The group is in joining order, so the window under the point gives the title if it has one.
    const auto titled = std::find_if(group.begin(), group.end(),
                                     [](const Candidate *c) { return !c->window.title.isEmpty(); });
    const Candidate *representative = titled != group.end() ? *titled : group.front();
    return HoverTarget{frame, representative->window, group.size() > 1};
}

} // namespace pictavo::WindowGroupRule
