#include "control/commands/VideoEditCommands.h"

#include "control/args/ArgReaders.h"
#include "video/export/VideoTransitionCompositor.h"
#include "video/model/VideoTransitionType.h"

#include <QString>

namespace pictavo::VideoEditCommands {

void add(CommandBodies &bodies) {
    // The type is read as the timeline's menu reads a typed name, so "crossfade" or "push"
    // probe what setTransition would store.
    bodies["transitionProbe"] = [](CommandContext &c) -> nlohmann::json {
        const VideoTransitionType type = VideoTransitionTypeInfo::parse(
            QString::fromStdString(ArgReaders::string(c.request, "type", "")));
        const double progress = ArgReaders::number(c.request, "progress", 0.5);
        return nlohmann::json(VideoTransitionCompositor::debugSample(type, progress));
    };
}

} // namespace pictavo::VideoEditCommands
