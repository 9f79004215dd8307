#pragma once

#include "video/model/VideoProject.h"

#include <QByteArray>
#include <functional>
#include <optional>

namespace pictavo {

// What ties a video editor to the object it was opened for. A linked video object's editor
// edits the movie file itself and saves its project beside it; a nested video object's editor
// hands its project and a poster back to the parent once, on Done.
struct NestedVideoEdit {
    using Done =
        std::function<void(const VideoProject &project, const std::optional<QByteArray> &poster)>;

    bool linked = false;
    Done onDone;

    // A child editor of a parent: its window closes for real instead of being parked.
    bool isNestedChild() const { return bool(onDone); }
};

} // namespace pictavo
