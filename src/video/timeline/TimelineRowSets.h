#pragma once

#include "video/timeline/TimelineRowModels.h"

#include <vector>

namespace pictavo {

// Which audio rows sit under which timeline row: a row claims its own annotation's sound and the
// clips of its link group. The timeline's layout and the track header column both stack them
// this way, so that each header line stays beside its row.
struct TimelineRowSets {
    // For each row, the audio rows placed under it, in audio order. An audio row claimed by
    // several rows is placed once, under the topmost claimer.
    std::vector<std::vector<int>> joined;
    // The audio rows no row claimed, in audio order: they follow the last set.
    std::vector<int> loose;

    static TimelineRowSets of(const std::vector<TimelineRow> &rows,
                              const std::vector<TimelineAudioRow> &audioRows);
};

} // namespace pictavo
