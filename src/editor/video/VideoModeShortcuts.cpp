// VideoMode's keys, run from the one table of video mode's keys wherever the focus is in the
// window, and the range removal by hand.
#include "canvas/CanvasView.h"
#include "editor/video/VideoMode.h"
#include "foundation/Localization.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/TimelineShortcuts.h"
#include "video/timeline/VideoTimelineView.h"

#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// Turns a key press into a video mode command and runs it at the playhead, on the selected canvas
// object or audio clip where the command needs one. handleShortcutKey looks the key up and
// runShortcut carries the command out; false from either means the key was not used. Range removal
// takes two presses: the first stores a start in baseCutStart_, and the second removes what lies
// between it and the playhead.
constexpr double rangeToastSeconds = 2;
// A range this short or shorter is no range: the removals refuse it too.
constexpr double shortestRemovedRange = 0.02;

} // namespace

bool VideoMode::handleShortcutKey(int key, Qt::KeyboardModifiers modifiers, bool canvasFocused) {
    if (!track_ || !canvas())
        return false;
    using TimelineShortcuts::Command;
    const std::optional<Command> command = TimelineShortcuts::commandFor(key, modifiers);
    if (!command)
        return false;
    // The flag is looked up by command, not by key: one row marked canvasTakes leaves every key of
    // that command to a focused canvas.
    if (canvasFocused) {
        const auto table = TimelineShortcuts::table();
        const bool canvasTakes = std::any_of(table.begin(), table.end(), [&](const auto &e) {
            return e.command == *command && e.canvasTakes;
        });
        if (canvasTakes)
            return false;
    }
    return runShortcut(*command);
}

// Picks one target even from a multiple selection. The canvas selection wins, and a canvas index
// outside the annotations falls through to the audio clips.
std::optional<TimelineClickTarget> VideoMode::selectionTarget() const {
    using Kind = TimelineClickTarget::Kind;
    if (const CanvasView *cv = canvas(); cv && !cv->document().selection().empty()) {
        const std::int64_t first = *cv->document().selection().begin();
        if (first >= 0 && std::size_t(first) < cv->document().annotations().size())
            return TimelineClickTarget{Kind::ann, int(first)};
    }
    // The single audio selection goes before the set. If its index is out of range the result is
    // empty, and the set is not tried.
    std::optional<std::int64_t> audio = state_.selectedAudio;
    if (!audio && !state_.selectedAudioSet.empty())
        audio = *state_.selectedAudioSet.begin();
    if (audio && *audio >= 0 && std::size_t(*audio) < state_.audioClips.size())
        return TimelineClickTarget{Kind::audio, int(*audio)};
    return std::nullopt;
}

bool VideoMode::runShortcut(TimelineShortcuts::Command command) {
    CanvasView *cv = canvas();
    if (!track_ || !cv)
        return false;
    using TimelineShortcuts::Command;
    using M = TimelineMenuCommand;
    const double now = track_->currentTime;
    // With nothing selected this returns false, so the key counts as unused.
    const auto onSelection = [&](M menu) {
        const std::optional<TimelineClickTarget> target = selectionTarget();
        if (!target)
            return false;
        handleTimelineMenu(menu, *target, now);
        return true;
    };
    switch (command) {
    case Command::cut:
        videoCut();
        return true;
    case Command::removeRange:
        videoRemoveRange();
        return true;
    case Command::trackSettings:
        return openTrackSettingsForSelection();
    case Command::duplicate:
        return onSelection(M::duplicate);
    case Command::copy:
        return onSelection(M::copy);
    case Command::remove:
        // A keyframe chosen on the timeline goes before the clip it belongs to.
        return deleteSelectedTimelineKey() || onSelection(M::remove);
    case Command::rippleDelete:
        return onSelection(M::rippleDelete);
    case Command::audioLink: {
        const std::optional<TimelineClickTarget> target = selectionTarget();
        if (!target || target->kind != TimelineClickTarget::Kind::audio)
            return false;
        // Unlinking is tried first, so a clip that allows both is unlinked. One that allows
        // neither leaves the key unused.
        const auto [canLink, canUnlink] = canLinkAudio(*target);
        if (canUnlink)
            handleTimelineMenu(M::unlinkAudio, *target, now);
        else if (canLink)
            handleTimelineMenu(M::linkAudio, *target, now);
        return canLink || canUnlink;
    }
    case Command::undo:
        cv->undo();
        return true;
    case Command::redo:
        cv->redo();
        return true;
    }
    return false;
}

// The mark is held twice, here and in the timeline view that draws from its own copy, so change it
// through this method to keep the two equal.
void VideoMode::setPendingRangeStart(std::optional<double> t) {
    baseCutStart_ = t;
    if (VideoTimelineView *tl = timelineView()) {
        tl->baseCutStart = t;
        tl->update();
    }
}

void VideoMode::videoRemoveRange() {
    CanvasView *cv = canvas();
    if (!track_ || !cv)
        return;
    const double t = track_->currentTime;
    if (!baseCutStart_) {
        setPendingRangeStart(t);
        toast(LE(QString::fromUtf8("区間の開始点を設定しました (再生位置を動かしてもう一度「区間を"
                                   "削除」)")),
              rangeToastSeconds);
        return;
    }
    const double start = *baseCutStart_;
    // The mark is dropped before the length check, so after a refused range the next press sets a
    // new start.
    setPendingRangeStart(std::nullopt);
    // The range may run backwards: start 7 and playhead 3 differ by 4 and pass, while 5.00 and
    // 5.01 are refused. The negated test also refuses NaN.
    if (!(std::abs(t - start) > shortestRemovedRange)) {
        toast(LE(QString::fromUtf8("区間が短すぎます: 開始点から再生位置を動かしてください")),
              rangeToastSeconds);
        return;
    }
    // Both close the gap: what follows the range moves up to its start, one undo step.
    if (track_->timeline.baseHidden)
        debugRemoveClipRange(start, t);
    else
        debugRemoveRangeRippling(start, t);
    if (editHooks_.refreshEditedState)
        editHooks_.refreshEditedState();
    toast(LE(QString::fromUtf8("区間を削除して後ろを詰めました")), rangeToastSeconds);
}

} // namespace pictavo
