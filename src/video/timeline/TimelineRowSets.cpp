#include "video/timeline/TimelineRowSets.h"

#include <unordered_map>

namespace pictavo {

TimelineRowSets TimelineRowSets::of(const std::vector<TimelineRow> &rows,
                                    const std::vector<TimelineAudioRow> &audioRows) {
    // The audio rows each owner and each link group claims, in audio order: the walk visits
    // only those, not every audio row under every row.
    std::unordered_map<int, std::vector<int>> byOwner, byGroup;
    for (int j = 0; j < int(audioRows.size()); ++j) {
        const TimelineAudioRow &a = audioRows[std::size_t(j)];
        if (a.annIndex >= 0)
            byOwner[a.annIndex].push_back(j);
        if (a.linkGroup != 0)
            byGroup[a.linkGroup].push_back(j);
    }
    // Every audio row a list names is placed once the list was walked: a list is walked once,
    // however many rows of a link group claim it.
    std::vector<int> none;
    const auto claimed = [&none](auto &map, int key) -> std::vector<int> & {
        const auto it = map.find(key);
        return it == map.end() ? none : it->second;
    };
    TimelineRowSets sets;
    sets.joined.resize(rows.size());
    std::vector<bool> placed(audioRows.size(), false);
    for (std::size_t u = 0; u < rows.size(); ++u) {
        const TimelineRow &row = rows[u];
        std::vector<int> &own = row.annIndex >= 0 ? claimed(byOwner, row.annIndex) : none;
        std::vector<int> &group = row.linkGroup != 0 ? claimed(byGroup, row.linkGroup) : none;
        // Both lists ascend: merged, the claimed rows come in audio order.
        auto o = own.begin(), g = group.begin();
        while (o != own.end() || g != group.end()) {
            const bool fromOwn = g == group.end() || (o != own.end() && *o <= *g);
            const int j = fromOwn ? *o++ : *g++;
            if (placed[std::size_t(j)])
                continue;
            placed[std::size_t(j)] = true;
            sets.joined[u].push_back(j);
        }
        own.clear();
        group.clear();
    }
    for (int j = 0; j < int(audioRows.size()); ++j)
        if (!placed[std::size_t(j)])
            sets.loose.push_back(j);
    return sets;
}

} // namespace pictavo
