#pragma once

#include "document/Annotation.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace pictavo {

// What the view adds to the document for one way of drawing it: the annotation being
// created, the in-place text edit, a selection export, and the video playback's frames and GPU
// split. A widget, an export and a test each hold their own.
struct CanvasViewState {
    std::optional<Annotation> current;                  // being created with the pointer
    std::optional<std::int64_t> editingSuppressedIndex; // edited in place: not drawn
    bool overlayExportMode = false;                     // annotations only: no background, no card
    std::optional<std::set<std::int64_t>> exportOnlyIndices;
    bool videoTransparencyChecker = false;            // checkerboard under a transparent video base
    std::optional<QImage> videoFrameOverride;         // the card shows it instead of the capture
    std::map<std::int64_t, QImage> videoObjectFrames; // current frame of each video object
    // The frame lies past the end of the base video (its tail): the card draws no body there.
    bool videoBaseGap = false;
    // The crop of the base video, in units of videoFullFrameSize (the movie's display size).
    std::optional<QRectF> videoCropRect;
    QSizeF videoFullFrameSize;
    // The 0.2 s bucket of video time the automatic balance was last dropped for.
    std::optional<std::int64_t> lastBalanceFrameBucket;
    std::set<std::int64_t> gpuClipIndices;            // clips the GPU playback shows itself
    std::optional<std::int64_t> gpuFrontSplit;        // first index the front overlay draws
    // Built click by click (PathTools): the leader whose `end` follows the pointer, and the pen's
    // anchor points with the end of its rubber band.
    std::optional<Annotation> buildingLeader;
    std::vector<QPointF> penPoints;
    std::optional<QPointF> penPreview;
};

} // namespace pictavo
