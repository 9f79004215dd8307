/*
 * Declares an abstract slice of the command interface: the video entry points as overrides, plus
 * one pure accessor that a concrete adapter supplies. The virtual base lets an adapter built from
 * several such parts share a single CommandEditor, so a call through a CommandEditor pointer
 * reaches these overrides. Because the accessor may answer null, its result has to be tested on
 * each use and not kept between calls.
 */
#pragma once

#include "control/commands/CommandHost.h"

namespace pictavo {

// A forward declaration is enough here, since only a pointer to the editor appears; code that
// calls into it needs the full definition.
class AnnotationEditor;

// The video hooks of an editor as the control commands reach it, forwarded to the editor's video
// mode. The host's adapter takes them by deriving from this part.
class EditorVideoHooks : public virtual CommandEditor {
public:
    // The editor behind the adapter; null once it has gone.
    virtual AnnotationEditor *editor() const = 0;

    void debugEnterVideoMode(const std::string &path, bool force) override;
    void debugProtectDocument() override;
    bool debugBeginBlankVideo(QSizeF size, double seconds, const Color &color) override;
    // The outcome arrives through `done` and not as a return value, so whatever the callback
    // captures must stay valid until it is called.
    void debugAwaitVideoReady(double timeoutSeconds, std::function<void(bool)> done) override;
    nlohmann::json debugSaveVideoProject(const std::optional<std::string> &path) override;
    nlohmann::json debugTimelineViewport() override;
    nlohmann::json debugTimelineRows() override;
    VideoToolbarState debugVideoToolbar() override;
    double debugTimelineDuration() override;
    void debugVideoSeek(double t) override;
    void debugMinimapSeek(double t) override;
    void debugTogglePlay() override;
    void debugSetTimelineZoom(double v) override;
    void debugSetBarHeight(double h) override;
    void debugToggleLoop() override;
    void debugShowTrackSettings(bool isAudio, std::int64_t index) override;
    void debugVideoAddKeyframe() override;
    void debugTimelineDragBar(std::int64_t ann, double fromT, double toT) override;
    void debugClearTrimPreview() override;
    void debugSetTrimPreview(std::int64_t ann, bool right) override;
    // An empty result is distinct from 0, so test the optional itself and not the number in it.
    std::optional<std::int64_t> convertBaseVideoToClip(bool recordingUndo, bool quiet) override;
    std::vector<std::array<double, 4>> debugDrainHeadLog() override;
    nlohmann::json debugHistoryState() override;
    nlohmann::json debugVideoInfo() override;
    nlohmann::json debugVideoState() override;
    void debugCanvasDrag(QPointF from, QPointF to) override;
    nlohmann::json debugVideoCut(std::optional<double> t,
                                 std::optional<std::vector<std::int64_t>> indices) override;
    bool debugRemoveClipRange(double a, double b) override;
    void debugRemoveRange(double a, double b) override;
    std::int64_t debugRemoveRangeRippling(double a, double b) override;
    bool splitBaseVideoAtPlayhead() override;
    // An absent end differs from a time of 0.0, and either end can be given without the other.
    nlohmann::json debugVideoTrim(std::optional<double> tIn, std::optional<double> tOut) override;
    nlohmann::json debugVideoClipTrim(std::int64_t ann, std::optional<double> tIn,
                                      std::optional<double> tOut) override;
    // The argument has three states: true, false and not given. Testing the optional tells only
    // whether a value was passed, not which one.
    bool debugVideoReverse(std::optional<bool> on) override;
    void debugVideoAppendReversed() override;
    std::int64_t debugVideoClipCount() override;
    void debugClearVideoClips() override;
    nlohmann::json debugSetTransition(std::int64_t clip, const std::string &type,
                                      double duration) override;
    void debugShowEasePopover(std::int64_t ann, std::int64_t key) override;
    nlohmann::json debugSelectKeyframe(std::int64_t ann, std::int64_t key) override;
    nlohmann::json debugVCProbe() override;
    nlohmann::json debugToolbarProbe() override;
};

} // namespace pictavo
