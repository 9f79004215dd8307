/*
 * Copies a video edit field by field between the live editor, the project that gets saved and the
 * undo record. assemble pairs with applyProject, externalState with applyExternalState, and the
 * second pair carries fewer fields. The functions hold no state of their own; it lives in the
 * track and VideoEditState passed in. Both apply functions replace the audio clips before
 * dropStaleAudioSelection runs as their last step. A field added to one half of a pair needs its
 * counterpart in the other to survive the round trip.
 */
#include "editor/video/VideoProjectAssembly.h"

#include "editor/document/VideoObjectChecks.h"
#include "platform/DebugLog.h"
#include "video/model/RemovedRanges.h"
#include "video/playback/VideoTrack.h"

#include <nlohmann/json.hpp>

namespace pictavo::VideoProjectAssembly {

namespace {

// Each range becomes a two-number list, so a range from 1 to 3 is stored as {1, 3}; applyProject
// turns the lists back with removedranges::pairs.
std::vector<std::vector<double>> rangeEntries(const std::vector<removedranges::Range> &ranges) {
    std::vector<std::vector<double>> out;
    out.reserve(ranges.size());
    for (const auto &[a, b] : ranges)
        out.push_back({a, b});
    return out;
}

} // namespace

VideoProject assemble(const std::vector<Annotation> &annotations, const VideoTrack &track,
                      const VideoEditState &editor, std::int64_t cardLayerIndex,
                      const FramingState &framing, bool withBlankBase) {
    VideoProject p;
    p.annotations = annotations;
    p.trimIn = track.timeline.trimIn;
    p.trimOut = track.timeline.trimOut;
    p.audioClips = editor.audioClips;
    p.removedRanges = rangeEntries(track.timeline.removedRanges);
    p.masterVolume = editor.masterVolume;
    p.baseVideoLinkGroup = editor.baseLinkGroup;
    p.transitions = editor.transitions;
    p.reversed = track.reversed;
    p.cardLayerIndex = cardLayerIndex;
    p.baseMuted = track.baseMuted;
    p.baseVolume = track.volume.baseVolume;
    p.colorBrightness = track.color.brightness;
    p.colorContrast = track.color.contrast;
    p.colorSaturation = track.color.saturation;
    p.colorTemperature = track.color.temperature;
    p.clips = editor.clips;
    p.baseVolumeEnvelope = track.volume.points;
    // Both conditions count: a blank track still gets no base descriptor when the caller passes
    // false.
    if (withBlankBase && track.isBlank)
        p.blankBase =
            VideoProject::blankBaseOf(track.size, track.timeline.durationSafe(), track.blankColor);
    p.colorCurve = track.color.curvePoints();
    p.framing = framing;
    p.baseHidden = track.timeline.baseHidden;
    return p;
}

void applyProject(const VideoProject &project, bool gradeMovedToClips, VideoTrack &track,
                  VideoEditState &editor) {
    track.timeline.trimIn = project.trimIn;
    track.timeline.trimOut = project.trimOut;
    track.timeline.baseHidden = project.baseHidden;
    // Stored entries {2, 5} and {1, 3} come out as the single range 1 to 5.
    track.timeline.removedRanges =
        removedranges::merged(removedranges::pairs(project.removedRanges));
    editor.audioClips = project.audioClips;
    editor.transitions = project.transitions;
    editor.masterVolume = project.masterVolume;
    editor.baseLinkGroup = project.baseVideoLinkGroup;
    track.reversed = project.reversed;
    track.baseMuted = project.baseMuted;
    track.volume.baseVolume = project.baseVolume;
    // The project still holds the old grade at this point, because moveBaseGradeToClips copies it
    // without resetting it. The flag therefore decides, and the values set here are the ones
    // baseGradeIsNeutral tests for.
    if (gradeMovedToClips) {
        track.color.brightness = 0;
        track.color.contrast = 1;
        track.color.saturation = 1;
        track.color.temperature = 0;
        track.color.setCurvePoints({});
    } else {
        track.color.brightness = project.colorBrightness;
        track.color.contrast = project.colorContrast;
        track.color.saturation = project.colorSaturation;
        track.color.temperature = project.colorTemperature;
        track.color.setCurvePoints(project.colorCurve);
    }
    editor.clips = project.clips;
    track.timeline.clips = project.clips;
    // Runs once the trims, removed ranges and clips are all in place on the timeline.
    track.timeline.rebuildClipTimeline();
    track.volume.points = project.baseVolumeEnvelope;
    editor.dropStaleAudioSelection();
}

VideoExternalState externalState(const VideoTrack &track, const VideoEditState &editor) {
    VideoExternalState s;
    for (const AudioClip &clip : editor.audioClips)
        s.audioClips.push_back(clip.toJson());
    s.trimIn = track.timeline.trimIn;
    s.trimOut = track.timeline.trimOut;
    s.removedRanges = rangeEntries(track.timeline.removedRanges);
    s.masterVolume = editor.masterVolume;
    s.baseVideoLinkGroup = editor.baseLinkGroup;
    s.reversed = track.reversed;
    s.baseHidden = track.timeline.baseHidden;
    s.baseVolume = track.volume.baseVolume;
    return s;
}

void applyExternalState(const VideoExternalState &state, VideoTrack &track,
                        VideoEditState &editor) {
    // Decoding fills a local list and the try block ends before the first write, so a failure on
    // the third of five clips leaves track and editor as they were.
    std::vector<AudioClip> clips;
    try {
        for (const nlohmann::json &j : state.audioClips)
            clips.push_back(AudioClip::fromJson(j));
    } catch (const std::exception &e) {
        DebugLog::log(std::string("video undo record ignored: ") + e.what());
        return; // a record that does not decode changes nothing
    }
    // Removed ranges, hidden base and base volume are taken from the normalized copy, the other
    // fields from the record itself.
    const auto applied = VideoObjectChecks::normalized(state);
    editor.audioClips = std::move(clips);
    track.timeline.trimIn = state.trimIn;
    track.timeline.trimOut = state.trimOut;
    track.timeline.removedRanges = applied.removedRanges;
    editor.masterVolume = state.masterVolume;
    editor.baseLinkGroup = state.baseVideoLinkGroup;
    track.reversed = state.reversed;
    track.timeline.baseHidden = applied.baseHidden;
    if (applied.baseVolume)
        track.volume.baseVolume = *applied.baseVolume;
    editor.dropStaleAudioSelection();
}

} // namespace pictavo::VideoProjectAssembly
