#include "core/TranscriptMapping.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// The texts of the runs whose midpoint lies in the clip's source range and within the
// segment, concatenated without separators in run order.
std::string runText(const std::vector<TranscriptMapping::Run> &runs,
                    const TranscriptMapping::Seg &s, const TranscriptMapping::Clip &c, double eps) {
    std::string text;
    for (const auto &run : runs) {
        const double m = (run.t0 + run.t1) / 2;
        if (c.srcIn <= m && m < c.srcOut && s.t0 - eps <= m && m <= s.t1 + eps)
            text += run.text;
    }
    return text;
}

} // namespace

TranscriptMapping::Result TranscriptMapping::map(const std::vector<Seg> &segments,
                                                 const std::vector<Run> &runs,
                                                 const std::vector<Clip> &clips, double eps) {
    Result result;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Seg &s = segments[i];
        bool placed = false;
        for (const Clip &c : clips) {
            const double start = std::max(s.t0, c.srcIn);
            const double end = std::min(s.t1, c.srcOut);
            // Negated so that NaN times contribute nothing.
            if (!(end - start > eps))
                continue;
            const bool clipped = start > s.t0 + eps || end < s.t1 - eps;
            std::string text;
            if (!clipped || runs.empty()) {
                text = s.text;
            } else {
                text = runText(runs, s, c, eps);
                if (text.empty() && !s.text.empty())
                    continue;
            }
            const double shift = c.tIn - c.srcIn;
            result.mapped.push_back({start + shift, end + shift, std::move(text), s.conf,
                                     static_cast<std::int64_t>(i), start, end, c.index, clipped});
            placed = true;
        }
        if (!placed)
            ++result.unmapped;
    }
    // A NaN start (from a NaN clip time) sorts last instead of breaking the ordering.
    std::stable_sort(result.mapped.begin(), result.mapped.end(),
                     [](const Mapped &a, const Mapped &b) {
                         if (std::isnan(a.t0) || std::isnan(b.t0))
                             return !std::isnan(a.t0) && std::isnan(b.t0);
                         return a.t0 < b.t0;
                     });
    return result;
}

} // namespace pictavo
