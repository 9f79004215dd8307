#pragma once

#include "canvas/state/VideoTimelineRowTuple.h"
#include "document/Annotation.h"
#include "editor/video/VideoEditState.h"
#include "video/playback/TrackTimeline.h"
#include "video/timeline/TimelineRowModels.h"
#include "video/timeline/TrackHeaderRow.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pictavo {

// The base video as the timeline synchronisation reads it.
struct TimelineSyncBase {
    bool isBlank = false;
    bool baseMuted = false;
    TrackTimeline timeline;
};

// Everything the timeline's and the header column's rows are made from. The views keep no model
// of their own: after every change the editor rebuilds both row lists from this in one pass.
struct TimelineSyncModel {
    std::vector<VideoTimelineRowTuple> tuples;    // the canvas's rows, bottom layer first
    const std::vector<Annotation> *annotations{}; // the canvas's list (never null when used)
    std::set<std::int64_t> selection;             // the canvas's selected annotations
    bool cardSelected = false;
    std::int64_t cardLayerIndex = 0;
    std::optional<TimelineSyncBase> base; // none without a video
    const VideoEditState *edit{};         // audio clips, transitions, link group, solos
    const std::map<std::string, std::vector<float>> *peaks{}; // waveforms by file path
    std::map<QString, QString> clipAudioSources; // a video object's extracted sound by movie
    // The length of a clip's source file, when known.
    std::function<std::optional<double>(const QString &path)> sourceDuration;
};

// What the timeline view draws of the track itself beside the rows (the time axis, the base
// row's trims, cuts and clip bands): when any of it changes, the whole view is drawn again.
struct TimelineSyncTrackValues {
    double duration = 0;
    double trimIn = 0;
    double trimOut = 0;
    double tailExtension = 0;
    bool baseHidden = false;
    std::vector<removedranges::Range> removedRanges;
    std::vector<VideoClip> clips;

    static TimelineSyncTrackValues of(const TrackTimeline &timeline);
    bool operator==(const TimelineSyncTrackValues &) const = default;
};

// What one synchronisation gives the views.
struct TimelineSyncResult {
    std::vector<TimelineRow> rows;           // top layer first
    std::vector<TimelineAudioRow> audioRows; // video objects' sounds, then the audio clips
    std::vector<TrackHeaderRow> headers;     // rows with their claimed audio rows, loose ones last
    std::map<int, QString> boundaryTransitions;
    bool multiSelectActive = false;
    bool baseLinked = false;
    QString baseLinkRef;
    int baseRowPosition = -1; // in `rows`, none (-1) without a base row
};

// The timeline synchronisation as pure functions of the model.
namespace TimelineSync {

// The tail a single-source video runs on to reach the latest annotation end; none when it is to
// stay as it is (two or more clips, or a change of at most 1 ms).
std::optional<double> tailExtension(const std::vector<Annotation> &annotations,
                                    const TrackTimeline &timeline);

// The output length used for open-ended rows' durations: 0 without a video, the tail alone with
// a hidden base, else the kept trim less the removed ranges, plus the tail.
double outputLength(const std::optional<TimelineSyncBase> &base);
// Where an open-ended video object's sound ends: 0 without a video, the trim plus the tail with
// a hidden base, else the later of the source's end and that; at least 0.01 with a video.
double outputEnd(const std::optional<TimelineSyncBase> &base);

// Shown row heights: the stored default of 30 is drawn taller (54 for video, 37 otherwise).
double shownRowHeight(double stored, int kind);

// The timeline rows, top layer first, the base row at the card's place unless the base is blank
// or hidden. `baseRow` gets its index in the result (-1 without).
std::vector<TimelineRow> timelineRows(const TimelineSyncModel &model, bool baseLinked,
                                      const QString &baseLinkRef, int *baseRow = nullptr);
std::vector<TimelineAudioRow> audioRows(const TimelineSyncModel &model);
// Badge per removed-range boundary: transitions whose boundary is below `boundaries` and whose
// type is not none; the earlier of two on one boundary wins.
std::map<int, QString> badges(const std::vector<VideoTransition> &transitions,
                              std::size_t boundaries);
// Header rows beside `rows`: each row followed by the audio rows it claims (its own sound, its
// link group's clips; each placed once, under the topmost claimer), unclaimed ones last.
std::vector<TrackHeaderRow> headerRows(const TimelineSyncModel &model,
                                       const std::vector<TimelineRow> &rows,
                                       const std::vector<TimelineAudioRow> &audio);

// The whole pass.
TimelineSyncResult build(const TimelineSyncModel &model);

} // namespace TimelineSync

} // namespace pictavo
