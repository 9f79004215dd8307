#pragma once

#include "platform/MovieContainer.h"
#include "video/export/VideoObjectInfo.h"
#include "video/model/AudioClip.h"
#include "video/model/VideoClip.h"
#include "video/model/VideoTransition.h"

#include <optional>
#include <utility>
#include <vector>

namespace pictavo {

// What a bake of the edited video is asked for beside its track and canvas.
struct VideoBakeRequest {
    std::vector<VideoClip> clips = {};         // cut from the base, in output order; may be empty
    std::vector<VideoObjectInfo> objects = {}; // the canvas's video and GIF objects
    double fps = 30;                      // output frames a second
    // The movie only: the audio clips as they take part in the mix, and the cuts' transitions.
    std::vector<AudioClip> audioClips = {};
    std::vector<VideoTransition> transitions = {};
    // The movie's file: QuickTime unless the destination asks for MPEG-4.
    MovieContainer container = MovieContainer::quickTime;
    // The GIF only: the widest it gets (never enlarged), and a part of the output timeline
    // (seconds, either order).
    int maxWidth = 480;
    std::optional<std::pair<double, double>> range = std::nullopt;
};

} // namespace pictavo
