#include "video/model/VideoClip.h"

#include "video/model/ProjectCoding.h"

#include <algorithm>

namespace pictavo {

using projectcoding::OJson;

std::vector<std::pair<double, double>> VideoClip::keptSegments() const {
    std::vector<std::pair<double, double>> cuts;
    for (const auto &r : removedRanges) {
        if (r.size() != 2)
            continue;
        const double start = std::max(std::min(r[0], r[1]), trimIn);
        const double end = std::min(std::max(r[0], r[1]), trimOut);
        if (end > start)
            cuts.emplace_back(start, end);
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::pair<double, double>> kept;
    double from = trimIn;
    for (const auto &[start, end] : cuts) {
        if (start > from)
            kept.emplace_back(from, start);
        from = std::max(from, end);
    }
    if (trimOut > from)
        kept.emplace_back(from, trimOut);
    return kept;
}

OJson VideoClip::toJson() const {
    OJson o = OJson::object();
    o["trimIn"] = projectcoding::number(trimIn, "trimIn");
    o["trimOut"] = projectcoding::number(trimOut, "trimOut");
    if (!removedRanges.empty())
        o["removedRanges"] = projectcoding::numberLists(removedRanges, "removedRanges");
    if (reversed)
        o["reversed"] = true;
    if (speed != 1)
        o["speed"] = projectcoding::number(speed, "speed");
    if (freeze)
        o["freeze"] = projectcoding::number(*freeze, "freeze");
    if (freezeDuration != 1)
        o["freezeDuration"] = projectcoding::number(freezeDuration, "freezeDuration");
    return o;
}

VideoClip VideoClip::fromJson(const nlohmann::json &v) {
    using namespace jsonread;
    requireObject(v, "");
    VideoClip c;
    c.trimIn = optNumber(v, "trimIn").value_or(c.trimIn);
    c.trimOut = optNumber(v, "trimOut").value_or(c.trimOut);
    if (const auto *r = find(v, "removedRanges"))
        c.removedRanges = projectcoding::readNumberLists(*r, "removedRanges");
    c.reversed = optBoolean(v, "reversed").value_or(c.reversed);
    c.speed = optNumber(v, "speed").value_or(c.speed);
    c.freeze = optNumber(v, "freeze");
    c.freezeDuration = optNumber(v, "freezeDuration").value_or(c.freezeDuration);
    return c;
}

} // namespace pictavo
