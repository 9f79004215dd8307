/*
 * Derives the footage a clip keeps and converts the clip to and from JSON. keptSegments()
 * normalises removedRanges on each call, so the stored entries may be unsorted, overlapping or
 * malformed. toJson() leaves defaults out and fromJson() restores them from the member
 * initialisers, so both must agree on every default.
 */
#include "video/model/VideoClip.h"

#include "video/model/ProjectCoding.h"
#include "video/model/RemovedRanges.h"

#include <algorithm>

namespace pictavo {

using projectcoding::OJson;

std::vector<std::pair<double, double>> VideoClip::keptSegments() const {
    // Gaps below a microsecond are rounding, not footage.
    constexpr double epsilon = 0.000001;
    std::vector<std::pair<double, double>> kept;
    // The end of the source time dealt with so far. Trim 0 to 10 with cuts (2, 4) and (8, 12): (0,
    // 2) is kept, cursor moves to 4, (4, 8) is kept, cursor moves to 10, and no tail remains.
    double cursor = trimIn;
    for (const auto &[a, b] : removedranges::merged(removedranges::pairs(removedRanges))) {
        const double start = std::max(a, trimIn);
        const double end = std::min(b, trimOut);
        // A cut outside the trim turns empty or reversed once clipped, and must not move the
        // cursor.
        if (end <= start)
            continue;
        if (start > cursor + epsilon)
            kept.emplace_back(cursor, start);
        cursor = std::max(cursor, end);
    }
    if (trimOut > cursor + epsilon)
        kept.emplace_back(cursor, trimOut);
    // Trim 5 to 8 cut away entirely gives (5, 8) again; trim 5 to 5 gives (5, 5.01).
    if (kept.empty())
        kept.emplace_back(trimIn, std::max(trimOut, trimIn + 0.01));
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
    // Presence decides, not the value, so a still of source time 0 is written too.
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
    // No fallback value: without the key the clip is not a still.
    c.freeze = optNumber(v, "freeze");
    c.freezeDuration = optNumber(v, "freezeDuration").value_or(c.freezeDuration);
    return c;
}

} // namespace pictavo
