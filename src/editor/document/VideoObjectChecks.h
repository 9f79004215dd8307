#pragma once

#include "document/payload/VideoExternalState.h"

#include <QImage>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace pictavo {

struct Annotation;

// Small decisions of video mode that look only at an annotation, a picture or a decoded state.
namespace VideoObjectChecks {

// Why a video object cannot be played on the GPU path, tested in a fixed order ("rotated",
// "flipped", "masked", "silhouette", "halftone", "knockout", "animKeys", "fade", "outline",
// "shadow", "balanceCrop", "gif", and with `checkFile` "missing"); none when it can.
std::optional<QString> gpuIneligibilityReason(const Annotation &video, bool checkFile);

// Whether the picture shows transparency: false for a format without alpha; otherwise the
// picture reduced to 8 x 8 pixels has an alpha under 250 somewhere (faint transparency that
// averages out counts as opaque).
bool imageHasTransparency(const QImage &image);

// A decoded video state as the editor applies it: removed ranges of exactly two numbers, sorted
// by start and merged (ranges that overlap cut their time once); an absent base-hidden flag shows
// the base; an absent base volume leaves the volume as it is (none).
struct AppliedVideoState {
    VideoExternalState state;
    std::vector<std::pair<double, double>> removedRanges;
    bool baseHidden = false;
    std::optional<double> baseVolume;
};
AppliedVideoState normalized(const VideoExternalState &state);

} // namespace VideoObjectChecks
} // namespace pictavo
