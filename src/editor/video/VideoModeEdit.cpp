// VideoMode's timeline editing: the bars' trims, fades, rows and selection, the cut command,
// splitting, removing ranges of the base and rippling the timeline over them, dropping movies
// onto the rows, the rows' context menu and the transitions at cuts.
#include "canvas/CanvasView.h"
#include "canvas/automation/SelectionOps.h"
#include "canvas/interaction/TimelineEdits.h"
#include "canvas/interaction/TimelineEditsShownAt.h"
#include "canvas/layout/CardLayout.h"
#include "editor/video/AudioClipEdits.h"
#include "editor/video/BaseToClip.h"
#include "editor/video/TimelineRipple.h"
#include "editor/video/VideoMode.h"
#include "foundation/Localization.h"
#include "foundation/PathText.h"
#include "imaging/PNGBytes.h"
#include "platform/MovieReader.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/VideoTimelineView.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace pictavo {

namespace TE = TimelineEdits;

namespace {

constexpr double toastSeconds = 2;
// The base splits this far inside its trim, and no closer.
constexpr double baseSplitMargin = 0.05;
// Floor for the length of a dropped clip that has an out, so one whose out equals or precedes its
// in still gets a bar that can be seen.
constexpr double shortestInsertedClip = 0.05;
// Length given to a dropped clip whose out is negative, which stands for no end.
constexpr double clipWithoutOut = 5;
// Lower bound for a transition's duration; shorter and non-finite values are raised to it.
constexpr double shortestTransition = 0.05;
constexpr double duplicateOffset = 12;

// Turns a UTF-8 literal into a QString before handing it to LE; the toasts and the question box
// take their words from here.
QString text(const char *japanese) {
    return LE(QString::fromUtf8(japanese));
}

// Goes by the name's suffix alone and doesn't open the file. Lower-casing comes first, so
// "Song.MP3" matches "mp3"; a name without a suffix is not audio.
bool isAudioFile(const QString &path) {
    static const QStringList audio{"mp3", "wav", "m4a", "aac", "aiff", "aif", "caf"};
    const QString ext = QFileInfo(path).suffix().toLower();
    return audio.contains(ext);
}

// Used for the times in error replies: 1.23456 becomes "1.235".
QString fixed3(double v) {
    return QString::asprintf("%.3f", v);
}

} // namespace

// The hook wins when it is set, so the keyboard can be stood in for. Otherwise
// queryKeyboardModifiers() asks the system for the keys held at this moment, not those of the last
// event Qt delivered.
Qt::KeyboardModifiers VideoMode::heldModifiers() const {
    return editHooks_.keyboardModifiers ? editHooks_.keyboardModifiers()
                                        : QGuiApplication::queryKeyboardModifiers();
}

// ------------------------------------------------------------------------ bars and rows

void VideoMode::editBarsInTime(const std::function<void(CanvasDocument &)> &edit) {
    CanvasView *cv = canvas();
    if (!cv)
        return;
    // The state the canvas's picture depends on is captured before the edit runs, because the
    // comparison below needs both sides. The annotations are held through their shared form rather
    // than as a deep copy.
    CanvasDocument &doc = cv->document();
    const SharedAnnotations before = doc.sharedAnnotations();
    const std::set<std::int64_t> selection = doc.selection();
    const std::int64_t card = doc.framing.cardLayerIndex;
    edit(doc);
    // A bar moved or trimmed away from the playhead leaves the canvas's picture as it was:
    // repainting the canvas would cost a whole frame of the drag for nothing.
    if (doc.selection() != selection || doc.framing.cardLayerIndex != card ||
        !TE::sameCanvasAt(before, doc.sharedAnnotations(), doc.videoTime, selection,
                          doc.liveEditAnim))
        cv->update();
}

// Passes the change of the base's in on to the linked audio clips, and refreshes the audio only if
// AudioClipEdits reports that something changed.
void VideoMode::propagateBaseTrim(double deltaIn) {
    // Alt trims the base alone, leaving its linked sound where it is.
    if (heldModifiers() & Qt::AltModifier)
        return;
    if (AudioClipEdits::propagateBaseTrim(state_, deltaIn))
        audioRefresh();
}

// Trims the selected bars through editBarsInTime(), so the canvas repaints only when its picture
// at the playhead differs. The callback gives the edit the length of a clip's source file; without
// a track there is no timeline length to pass, and safe stays empty.
void VideoMode::trimSelectedTracks(bool edgeOut, double delta,
                                   const std::map<int, std::pair<double, double>> &base) {
    if (!canvas())
        return;
    const auto safe = track_ ? std::optional(track_->timeline.durationSafe()) : std::nullopt;
    editBarsInTime([&](CanvasDocument &doc) {
        TE::trimSelectedTracks(doc, edgeOut, delta, base, safe, [this](const QString &path) {
            return live_->clipSourceDuration(path, liveBase());
        });
    });
    syncVideoTimeline();
}

// Works like the trim above: the timeline's length is optional, and the sync afterwards brings the
// bars up to date even when the canvas needed no repaint.
void VideoMode::setFadeOnSelection(bool isOut, double value) {
    if (!canvas())
        return;
    const auto safe = track_ ? std::optional(track_->timeline.durationSafe()) : std::nullopt;
    editBarsInTime([&](CanvasDocument &doc) { TE::setFadeOnSelection(doc, isOut, value, safe); });
    syncVideoTimeline();
}

// One index covers three kinds of row. Without isAudio it is a timeline row; with it, 0 and up is
// an audio clip, and -1000 and below is the sound row of an annotation. Audio indices from -999 to
// -1, or past the last clip, change no height.
void VideoMode::setRowHeight(bool isAudio, int index, double h) {
    CanvasView *cv = canvas();
    if (!isAudio) {
        if (cv)
            TE::setTimelineRowHeight(cv->document(), index, h);
    } else if (index <= -1000) {
        // Undoes the row's encoding: -1000 is annotation 0 and -1003 is annotation 3. Widening to
        // 64 bits before negating keeps the smallest int from overflowing.
        if (cv)
            TE::setClipAudioRowHeight(cv->document(), -std::int64_t(index) - 1000, h);
    } else if (index >= 0 && std::size_t(index) < state_.audioClips.size()) {
        state_.audioClips[std::size_t(index)].rowH = h;
    }
    if (cv)
        cv->update();
    syncVideoTimeline();
}

// An additive marquee toggles what it covers: with 1 and 2 selected, covering 2 and 3 leaves 1 and
// 3. Without additive, both selections are replaced, so an empty marquee clears them.
void VideoMode::applyMarqueeSelection(const std::set<int> &annotations, const std::set<int> &audio,
                                      bool additive) {
    CanvasView *cv = canvas();
    if (!cv)
        return;
    CanvasDocument &doc = cv->document();
    if (additive) {
        // Indices outside the annotation list are skipped, so they cannot enter the document's
        // selection.
        for (int i : annotations) {
            if (i < 0 || std::size_t(i) >= doc.annotations().size())
                continue;
            std::set<std::int64_t> selection = doc.selection();
            // erase() returns how many elements it removed; zero means the index was not selected,
            // so it is added instead.
            if (!selection.erase(i))
                selection.insert(i);
            doc.setSelection(std::move(selection));
            cv->update();
        }
        for (int i : audio)
            if (!state_.selectedAudioSet.erase(i))
                state_.selectedAudioSet.insert(i);
    } else {
        TE::setTimelineSelection(doc, {annotations.begin(), annotations.end()});
        cv->update();
        state_.selectedAudioSet = {audio.begin(), audio.end()};
    }
    // The single selected clip is derived from the set so the two agree: the set's first index, or
    // none when the set is empty.
    state_.selectedAudio = state_.selectedAudioSet.empty()
                               ? std::nullopt
                               : std::optional(*state_.selectedAudioSet.begin());
    syncVideoTimeline();
}

// Moves the selected annotations and audio clips by the same delta. The annotations go through
// TE::moveSelectionBy(), the audio clips are moved here.
void VideoMode::groupMoveSelection(double delta) {
    CanvasView *cv = canvas();
    if (!track_ || !cv)
        return;
    const double safe = track_->timeline.durationSafe();
    editBarsInTime([&](CanvasDocument &doc) { TE::moveSelectionBy(doc, delta, safe); });
    bool moved = false;
    // The index check skips selected entries that no longer name a clip.
    for (std::int64_t i : state_.selectedAudioSet)
        if (i >= 0 && std::size_t(i) < state_.audioClips.size()) {
            AudioClip &clip = state_.audioClips[std::size_t(i)];
            // Each start is held within 0 and the timeline's length: with a length of 10, a clip
            // at 9 moved by 3 stops at 10, and one at 1 moved by -3 stops at 0.
            clip.start = std::max(0.0, std::min(clip.start + delta, safe));
            moved = true;
        }
    if (moved)
        noteEdit();
    syncVideoTimeline();
}

// This and the two setters below leave the index check and the limits to TimelineEdits, and differ
// only in the edit they hand to editBarsInTime().
void VideoMode::setAnimInterval(int index, double tIn, double tOut) {
    editBarsInTime([&](CanvasDocument &doc) { TE::setAnimInterval(doc, index, tIn, tOut); });
    syncVideoTimeline();
}

void VideoMode::setAnimFade(int index, double fadeIn, double fadeOut) {
    editBarsInTime([&](CanvasDocument &doc) { TE::setAnimFade(doc, index, fadeIn, fadeOut); });
    syncVideoTimeline();
}

void VideoMode::moveAnimKeyframe(int index, int key, double t) {
    editBarsInTime([&](CanvasDocument &doc) { TE::moveAnimKeyframe(doc, index, key, t); });
    syncVideoTimeline();
}

// ------------------------------------------------------------------------ cut and split

void VideoMode::videoCut() {
    CanvasView *cv = canvas();
    if (!track_ || !cv)
        return;
    // The cut has four outcomes, tried in this order: split the selected annotations, set a range
    // start (Alt), split the base, or remove the range from the mark to the playhead.
    const double t = track_->currentTime;
    // A selection on the canvas comes before the base. A range start that is already set stays
    // untouched on this path, and the base can be cut once the selection is cleared.
    if (!cv->document().selection().empty()) {
        const int n = splitSelectedClipsAndAudio(t);
        toast(n > 0 ? text("再生位置でカットしました") : text("この位置では分割できません"),
              toastSeconds);
        return;
    }
    // Alt matters only while no mark is set; with a mark in place, the next cut removes the range
    // whether or not Alt is held.
    if (!baseCutStart_ && (heldModifiers() & Qt::AltModifier)) {
        setPendingRangeStart(t);
        toast(text("カット開始点を設定 (もう一度カットで区間削除)"), toastSeconds);
        return;
    }
    if (!baseCutStart_) {
        splitBaseVideoAtPlayhead();
        return;
    }
    const double start = *baseCutStart_;
    // The removal is an edit of its own: without a step here the next undo would take it back
    // together with the edit before it.
    cv->recordUndo();
    // Only the base loses the range here. The bars and audio clips keep their times, unlike in
    // debugRemoveRangeRippling(), which also calls rippleTimeline().
    removeBaseRange(start, t);
    setPendingRangeStart(std::nullopt);
    noteEdit();
    syncVideoTimeline();
    generateVideoThumbnails();
    toast(text("動画の区間を削除しました"), toastSeconds);
}

// Shared tail of the annotation splits. It clears the timeline's selected key and tells its
// listener, then rebuilds the sound and syncs the bars, since a split adds annotations to the list
// these were built from.
void VideoMode::afterSplit(bool updateLiveFrames) {
    if (VideoTimelineView *tl = timelineView()) {
        tl->setSelectedKey(std::nullopt);
        if (tl->onKeySelectionChanged)
            tl->onKeySelectionChanged(std::nullopt);
        tl->update();
    }
    if (CanvasView *cv = canvas())
        cv->update();
    const double now = track_ ? track_->currentTime : 0;
    // The mixer is rebuilt before the preview is synced, so the preview resumes at the playhead
    // with the new parts, playing or paused as the track is.
    rebuildMixer();
    syncAudioPreview(now, track_ && track_->isPlaying());
    syncVideoTimeline();
    if (updateLiveFrames)
        updateLiveVideoObjectFrames(now);
}

// Returns how many parts were cut, which videoCut() turns into its message. Zero means there was
// no canvas or nothing could be split at t; afterSplit() is then skipped.
int VideoMode::splitSelectedClipsAndAudio(double t) {
    CanvasView *cv = canvas();
    if (!cv)
        return 0;
    const auto parts = TE::splitAnnotationsAtTime(cv->document(), t, std::nullopt);
    if (parts.empty())
        return 0;
    afterSplit(true);
    return int(parts.size());
}

// The first half remains the base with an earlier out, and the second half becomes an annotation
// of its own. With a trim of 2..10 and the playhead at 6, the base keeps 2..6 and the new clip
// plays 6..10 of the same movie.
bool VideoMode::splitBaseVideoAtPlayhead() {
    CanvasView *cv = canvas();
    if (!track_ || !cv)
        return false;
    TrackTimeline &tt = track_->timeline;
    const double t = track_->currentTime;
    // The first check that applies supplies the message, and all of them run before the undo step,
    // so a refused split changes nothing. With a trim of 2..10, the playhead must lie strictly
    // between 2.05 and 9.95.
    const char *refusal = nullptr;
    if (tt.baseHidden)
        refusal = "クリップを選択してカットしてください";
    else if (tt.clips.size() >= 2)
        refusal = "連結クリップの分割は未対応です";
    else if (track_->isBlank)
        refusal = "空白キャンバスは分割できません";
    else if (track_->reversed)
        refusal = "逆再生中は分割できません";
    else if (!(tt.trimIn + baseSplitMargin < t && t < tt.trimOut - baseSplitMargin))
        refusal = "この位置では分割できません";
    if (refusal) {
        toast(text(refusal), toastSeconds);
        return false;
    }
    cv->recordUndo();
    // Still picture for the new clip, taken at the cut with the track's colour adjustment applied.
    // It stays empty when the frame can't be read, and the split goes on without it.
    std::optional<QByteArray> png;
    if (auto frame = track_->frameAccurate(t))
        png = pngBytes(track_->applyColorAdjust(*frame));
    std::string error;
    // The movie is opened just to learn whether it has sound; if it can't be opened, the new clip
    // counts as silent.
    const auto reader = MovieReader::open(track_->url, &error);
    const bool hasAudio = reader && reader->hasAudio();

    CanvasDocument &doc = cv->document();
    const auto count = std::int64_t(doc.annotations().size());
    // The clip goes in at the card's layer index. Clamping to 0..count keeps the insert position
    // valid: with 3 annotations, -1 becomes 0 and 7 becomes 3.
    const auto index = std::clamp<std::int64_t>(doc.framing.cardLayerIndex, 0, count);
    // The second half of the base: the canvas-filling clip of the movie from t to the old out.
    const BaseToClip::Source source{track_->size,
                                    toQString(track_->url),
                                    t,
                                    tt.trimOut,
                                    png,
                                    hasAudio,
                                    track_->volume.baseVolume,
                                    track_->baseMuted};
    std::vector<Annotation> list = doc.annotations();
    list.insert(list.begin() + index, BaseToClip::clip(source));
    {
        const std::optional<double> time = doc.videoTime;
        doc.videoTime.reset(); // the clip brings its own window
        doc.setAnnotations(std::move(list));
        // The playhead's time is put back once the list is in, so later edits see it again.
        doc.videoTime = time;
    }
    doc.setSelection({index});
    cv->update();
    // This has to follow the building of the clip, which takes the old trimOut as its own out;
    // shortened first, the second half would run from t to t.
    tt.trimOut = t;
    // The clip's sound source is set up before rebuildMixer() runs below, so the mixer can take it
    // in.
    if (hasAudio)
        ensureClipAudioSource(std::size_t(index));
    noteEdit();
    rebuildMixer();
    syncVideoTimeline();
    generateVideoThumbnails();
    updateVideoToolbarState();
    toast(text("再生位置でカットしました (後半は独立クリップ)"), toastSeconds);
    return true;
}

// ------------------------------------------------------------------------ ranges

void VideoMode::removeBaseRange(double a, double b) {
    if (!track_)
        return;
    TrackTimeline &tt = track_->timeline;
    // Copied, not referenced: removeRange() changes the list in place, and retargeting needs both
    // states.
    const auto before = tt.removedRanges;
    tt.removeRange(a, b);
    noteEdit();
    // A transition names its cut by an index into removedRanges, so a change in the number of
    // ranges can leave it pointing at another cut. With an equal count the transitions are left as
    // they are.
    if (!state_.transitions.empty() && tt.removedRanges.size() != before.size()) {
        state_.transitions =
            TimelineRipple::retargetTransitions(state_.transitions, before, tt.removedRanges);
        syncVideoTimeline();
    }
}

// Finds the gaps from the annotations, the timeline's length and the stretch the base fills. A
// hidden or blank base fills nothing, so its length is then left empty.
std::vector<std::pair<double, double>> VideoMode::timelineGaps() const {
    CanvasView *cv = canvas();
    if (!track_ || !cv)
        return {};
    const TrackTimeline &tt = track_->timeline;
    std::optional<double> base;
    if (!tt.baseHidden && !track_->isBlank)
        base = removedranges::keptLength(tt.trimIn, tt.trimOut, tt.removedRanges);
    return TimelineRipple::gaps(cv->document().annotations(), tt.timelineDuration(), base);
}

// Closes lo..hi for annotations and audio clips, leaving the base to the caller. The result is
// worked out in full first and then written back. It records no undo step, so callers do that
// before. Returns the ripple's count of touched items.
int VideoMode::rippleTimeline(double lo, double hi) {
    CanvasView *cv = canvas();
    if (!track_ || !cv)
        return 0;
    CanvasDocument &doc = cv->document();
    TimelineRipple::Result r = TimelineRipple::ripple(doc.annotations(), state_.audioClips,
                                                      track_->timeline.timelineDuration(), lo, hi,
                                                      doc.framing.cardLayerIndex);
    // Shared before the undo step was recorded, the list costs a pointer per annotation here.
    const SharedAnnotations before = doc.sharedAnnotations();
    // Noted now because the selection is cleared two lines below, and a cleared selection alone is
    // reason enough to repaint.
    const bool hadSelection = !doc.selection().empty();
    const std::int64_t card = doc.framing.cardLayerIndex;
    // The old indices are dropped before the list changes, as they may name other annotations, or
    // none, afterwards.
    doc.setSelection({});
    doc.framing.cardLayerIndex = r.cardLayerIndex;
    {
        // The split parts carry their own windows.
        const std::optional<double> time = doc.videoTime;
        doc.videoTime.reset();
        doc.setAnnotations(std::move(r.annotations));
        doc.videoTime = time;
    }
    state_.audioClips = std::move(r.audioClips);
    // Selections and solos follow their clips (a removed clip leaves them).
    state_.soloedClips = TimelineRipple::remapAudioIndices(state_.soloedClips, r.audioIndexMap);
    state_.selectedAudioSet =
        TimelineRipple::remapAudioIndices(state_.selectedAudioSet, r.audioIndexMap);
    // The single index goes through the same map as a set of one; an empty result means its clip
    // was removed.
    if (state_.selectedAudio) {
        const auto kept =
            TimelineRipple::remapAudioIndices({*state_.selectedAudio}, r.audioIndexMap);
        state_.selectedAudio =
            kept.empty() ? std::nullopt : std::optional<std::int64_t>(*kept.begin());
    }
    noteEdit();
    // A range removed after the playhead leaves what the canvas shows there as it was.
    if (hadSelection || doc.framing.cardLayerIndex != card ||
        !TE::sameCanvasAt(before, doc.annotations(), doc.videoTime, {}, doc.liveEditAnim))
        cv->update();
    return r.touched;
}

// Keeps the playhead on the same content after lo..hi is gone. For 2..5, a playhead at 8 moves to
// 5, one at 3 lands on 2, and one at 2 or earlier stays. Callers must have checked track_.
void VideoMode::seekAndSettleAfterRemoval(double lo, double hi) {
    if (lo < track_->currentTime) {
        track_->seek(std::max(track_->currentTime - (hi - lo), lo));
        if (CanvasView *cv = canvas())
            cv->update(); // another instant: the ripple's own check looked at the old one
    }
    // The synchronisation refreshes the mixer's strips and the clips' players where the files
    // or the shown values changed (a ripple brings no new file); building all of them again here
    // as well doubled the work of every removal.
    syncVideoTimeline();
    generateVideoThumbnails();
}

void VideoMode::debugRemoveRange(double a, double b) {
    removeBaseRange(a, b);
    if (VideoTimelineView *tl = timelineView())
        tl->update();
}

// Removes a range from the base and ripples everything else over it, as one undo step. The bounds
// may come in either order. Returns the ripple's count, or 0 when nothing was removed.
int VideoMode::debugRemoveRangeRippling(double a, double b) {
    CanvasView *cv = canvas();
    // Non-finite bounds are refused first, because std::min and std::max give a result that
    // depends on argument order when one of them is NaN.
    if (!track_ || !cv || !std::isfinite(a) || !std::isfinite(b))
        return 0;
    const TrackTimeline &tt = track_->timeline;
    // A negative tail counts as none.
    const double tail = tt.tailExtension >= 0 ? tt.tailExtension : 0;
    const double end =
        tt.baseHidden ? std::max(tail, 0.01)
                      : removedranges::keptLength(tt.trimIn, tt.trimOut, tt.removedRanges) + tail;
    // With 8 seconds of base and a tail of 1, the end is 9, so a = 12 and b = 7 become 7..9.
    const double hi = std::min(std::max(a, b), end);
    const double lo = std::max(std::min(a, b), 0.0);
    // Also catches a range wholly outside the timeline, where clamping leaves hi below lo.
    // Returning here avoids an empty undo step.
    if (!(hi - lo > 0.02))
        return 0;
    cv->recordUndo();
    removeBaseRange(lo, hi);
    const int n = rippleTimeline(lo, hi);
    seekAndSettleAfterRemoval(lo, hi);
    return n;
}

// Counterpart for a timeline whose base is hidden: there is no base to cut, so the bars ripple and
// the tail, which gives such a timeline its length, shrinks instead.
bool VideoMode::debugRemoveClipRange(double a, double b) {
    CanvasView *cv = canvas();
    if (!track_ || !cv || !track_->timeline.baseHidden || !std::isfinite(a) || !std::isfinite(b))
        return false;
    const double hi = std::min(std::max(a, b), track_->timeline.timelineDuration());
    const double lo = std::max(std::min(a, b), 0.0);
    if (!(hi - lo > 0.01))
        return false;
    cv->recordUndo();
    rippleTimeline(lo, hi);
    // Done after the ripple, which reads the timeline's duration as it was before the removal. A
    // tail of 10 less the range 2..5 leaves 7, and it doesn't fall below 0.01.
    track_->timeline.tailExtension = std::max(track_->timeline.tailExtension - (hi - lo), 0.01);
    seekAndSettleAfterRemoval(lo, hi);
    return true;
}

// Splits annotations and answers in JSON. Given indices are the targets; without the argument the
// selection is used; an empty list means no target and yields an error, not the selection.
nlohmann::json VideoMode::debugVideoCut(std::optional<double> t,
                                        std::optional<std::vector<std::int64_t>> indices) {
    CanvasView *cv = canvas();
    if (!track_ || !cv)
        return {{"ok", false}, {"error", "not video mode"}};
    if (t)
        debugVideoSeek(*t);
    // Read back from the track rather than taken from t, so the split and the reply use the time
    // the playhead really has.
    const double at = track_->currentTime;
    CanvasDocument &doc = cv->document();
    const auto count = std::int64_t(doc.annotations().size());
    std::vector<std::int64_t> targets;
    if (indices && !indices->empty()) {
        // Every index is checked before anything is split, so one bad index refuses the whole
        // request.
        for (std::int64_t i : *indices)
            if (i < 0 || i >= count)
                return {{"ok", false},
                        {"error", "bad index " + std::to_string(i) + " (annotation count " +
                                      std::to_string(count) + ")"}};
        targets = *indices;
    } else if (!indices) {
        targets.assign(doc.selection().begin(), doc.selection().end());
    }
    if (targets.empty())
        return {{"ok", false},
                {"error", "nothing to cut — pass index/indices (annotation(s) to split at t), "
                          "or select a clip first"}};
    // A sorted copy without duplicates serves the messages and the skipped list: 3, 1, 3 is
    // reported as 1, 3. The split itself gets the targets as given.
    std::vector<std::int64_t> ordered = targets;
    std::sort(ordered.begin(), ordered.end());
    ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
    // Copied ahead of the split so the error can quote each target's window.
    std::vector<Annotation> before;
    for (std::int64_t i : ordered)
        before.push_back(doc.annotations()[std::size_t(i)]);

    const auto parts = TE::splitAnnotationsAtTime(doc, at, targets);
    if (parts.empty()) {
        QString error = QStringLiteral("t=") + fixed3(at) +
                        QStringLiteral(" is not strictly inside the display window of the "
                                       "target(s) (need animTIn+0.02 < t < animTOut-0.02): ");
        QStringList each;
        for (std::size_t k = 0; k < ordered.size(); ++k)
            each << QString::number(ordered[k]) + QStringLiteral(": ") + fixed3(before[k].animTIn) +
                        QStringLiteral("..") +
                        (before[k].animTOut < 0 ? QStringLiteral("end")
                                                : fixed3(before[k].animTOut));
        return {{"ok", false}, {"error", (error + each.join(QStringLiteral(", "))).toStdString()}};
    }
    afterSplit(false);
    nlohmann::json cut = nlohmann::json::array();
    std::vector<std::int64_t> skipped;
    for (const TE::SplitPart &p : parts) {
        // The control layer adds the parts' ids ("id", "newId"): they belong to its id table.
        cut.push_back({{"index", p.index},
                       {"newIndex", p.newIndex},
                       {"original", p.originalIndex},
                       {"originalIndex", p.originalIndex}});
    }
    // A target without a part of its own was not split. It is listed as skipped while the reply
    // stays ok, since at least one other target was cut.
    for (std::int64_t i : ordered)
        if (std::none_of(parts.begin(), parts.end(),
                         [i](const TE::SplitPart &p) { return p.originalIndex == i; }))
            skipped.push_back(i);
    nlohmann::json reply{{"ok", true}, {"t", at}, {"count", parts.size()}, {"cut", cut}};
    if (!skipped.empty()) {
        reply["skipped"] = skipped;
        reply["note"] = "skipped = t is outside that annotation's display window";
    }
    return reply;
}

// ------------------------------------------------------------------------ drops

bool VideoMode::insertTimelineClip(const QString &path, double at, bool shift) {
    CanvasView *cv = canvas();
    if (!cv)
        return false;
    CanvasDocument &doc = cv->document();
    // The drop doesn't return what it made, so the new annotation is recognised by the list
    // growing by exactly one, and its index is the old count.
    const std::size_t before = doc.annotations().size();
    const bool taken = cv->drops().handleDroppedURL(toPath(path), cv->visibleImageCenter());
    if (!taken || doc.annotations().size() != before + 1)
        return false;
    const auto index = std::int64_t(before);
    Annotation a = doc.annotations()[before];
    // Fit the clip into the canvas, centred.
    const QRectF r = QRectF(a.start, a.end).normalized();
    const QSizeF canvasSize = doc.layout().canvas;
    if (r.width() > 1 && r.height() > 1 && canvasSize.width() > 1 && canvasSize.height() > 1) {
        // The smaller ratio makes the whole clip fit. A 400 x 400 clip on a 1920 x 1080 canvas
        // gets min(2.7, 4.8) = 2.7, so it becomes 1080 x 1080 with its origin at (420, 0). The
        // size check above also keeps zero out of the divisions.
        const double s = std::min(canvasSize.height() / r.height(), canvasSize.width() / r.width());
        const QSizeF fitted(r.width() * s, r.height() * s);
        const QPointF origin((canvasSize.width() - fitted.width()) / 2,
                             (canvasSize.height() - fitted.height()) / 2);
        a.start = origin;
        a.end = origin + QPointF(fitted.width(), fitted.height());
        doc.replaceAnnotation(before, a);
    }
    // Only the length of the clip's own window is kept: 3..7 gives 4 seconds, which then start at
    // the drop time.
    const double duration =
        a.animTOut >= 0 ? std::max(a.animTOut - a.animTIn, shortestInsertedClip) : clipWithoutOut;
    at = std::max(at, 0.0);
    TE::setAnimInterval(doc, index, at, at + duration);
    if (shift) {
        const double d = std::max(duration, 0.0);
        if (d > 0) {
            // The new clip's index is passed along so the clip just placed isn't pushed away with
            // the others.
            TE::shiftTimelineTracks(doc, at, d, index);
            // Audio clips live outside the document, so they are shifted here. Inserting 3 seconds
            // at 4 moves a clip starting at 4 to 7; the sameTime tolerance lets a start that is a
            // rounding error early still count.
            for (AudioClip &clip : state_.audioClips)
                if (clip.start >= at - TE::sameTime)
                    clip.start += d;
        }
    }
    cv->update();
    noteEdit();
    syncVideoTimeline();
    if (editHooks_.refreshEditedState)
        editHooks_.refreshEditedState();
    return true;
}

void VideoMode::handleTimelineFileDrop(const QString &path,
                                       std::optional<std::pair<int, bool>> target) {
    CanvasView *cv = canvas();
    if (!cv)
        return;
    const auto &list = cv->document().annotations();
    // Points into the document's list, so it is used only before anything is inserted; t is copied
    // out of it for the later steps.
    const Annotation *onto = nullptr;
    if (track_ && target && !isAudioFile(path) && target->first >= 0 &&
        std::size_t(target->first) < list.size())
        onto = &list[std::size_t(target->first)];
    // Inserting beside a bar needs a movie clip with both a source in and an out. Any other
    // target, an audio file or no target at all falls back to an ordinary drop on the canvas.
    if (!onto || onto->videoObjectPath.isEmpty() || onto->videoSrcIn < 0 || onto->animTOut < 0) {
        cv->drops().handleDroppedURL(toPath(path), cv->visibleImageCenter());
        syncVideoTimeline();
        return;
    }
    // The flag picks the side of the bar: true inserts at its start, false at its end.
    const double t = target->second ? onto->animTIn : onto->animTOut;
    // Asks whether anything starts at or after the insertion point. When dropping at a bar's
    // start, the bar itself answers yes, so the question is shown.
    const bool behind =
        std::any_of(list.begin(), list.end(),
                    [t](const Annotation &a) { return a.animTIn >= t - TE::sameTime; }) ||
        std::any_of(state_.audioClips.begin(), state_.audioClips.end(),
                    [t](const AudioClip &c) { return c.start >= t - TE::sameTime; });
    if (!behind) {
        insertTimelineClip(path, t, false);
        return;
    }
    QMessageBox box(hooks_.window ? hooks_.window() : nullptr);
    box.setWindowModality(Qt::WindowModal);
    box.setIcon(QMessageBox::Question);
    box.setText(text("後ろのクリップをずらしますか？"));
    box.setInformativeText(
        text("挿入位置から後ろにあるクリップ・注釈・音声を、差し込む素材の長さだけ後ろへ移動"
             "します。ずらさない場合は、そのまま重ねて配置します。"));
    // Both choices carry AcceptRole, so the answer has to be read from clickedButton() and not
    // from the role.
    QPushButton *shiftButton = box.addButton(text("後ろにずらす"), QMessageBox::AcceptRole);
    QPushButton *overlapButton = box.addButton(text("ずらさない"), QMessageBox::AcceptRole);
    QPushButton *cancelButton = box.addButton(text("キャンセル"), QMessageBox::RejectRole);
    box.setDefaultButton(shiftButton);
    box.setEscapeButton(cancelButton);
    // exec() blocks, so the hook is queued to run inside the box's own event loop. The box is the
    // timer's context, which drops the call if the box is gone by then.
    if (editHooks_.questionShown)
        QTimer::singleShot(0, &box, [this, &box] { editHooks_.questionShown(box); });
    box.exec();
    // Cancel and Escape match neither branch, and nothing is inserted.
    if (box.clickedButton() == shiftButton)
        insertTimelineClip(path, t, true);
    else if (box.clickedButton() == overlapButton)
        insertTimelineClip(path, t, false);
}

// ------------------------------------------------------------------------ menu and transitions

void VideoMode::handleTimelineMenu(TimelineMenuCommand command, TimelineClickTarget target,
                                   double time) {
    CanvasView *cv = canvas();
    if (!cv)
        return;
    CanvasDocument &doc = cv->document();
    using Kind = TimelineClickTarget::Kind;
    using C = TimelineMenuCommand;
    const int index = target.index;
    // Lets an unset hook pass as a command that does nothing.
    const auto call = [](const std::function<void(int)> &f, int i) {
        if (f)
            f(i);
    };
    if (target.kind == Kind::ann) {
        if (index < 0 || std::size_t(index) >= doc.annotations().size())
            return;
        switch (command) {
        case C::split:
            // The playhead goes to the clicked time first, and the clicked bar becomes the
            // selection, because the split works on the selection.
            if (track_)
                track_->seek(time);
            SelectionOps::selectForTimeline(*cv, index);
            splitSelectedClipsAndAudio(time);
            break;
        // Duplicate and copy work on the canvas's current selection and don't use the target's
        // index.
        case C::duplicate:
            cv->duplicateSelection(duplicateOffset);
            syncVideoTimeline();
            break;
        case C::copy:
            cv->copySelection();
            break;
        case C::remove:
            // Annotations and audio clips are counted together: one of each already makes a group,
            // which goes to the hook so both kinds are deleted at once. Otherwise the clicked bar
            // alone is selected and deleted.
            if (doc.selection().size() + state_.selectedAudioSet.size() > 1) {
                if (editHooks_.deleteTimelineSelection)
                    editHooks_.deleteTimelineSelection();
            } else {
                SelectionOps::selectForTimeline(*cv, index);
                cv->deleteSelection(); // ends text entry, one undo step
            }
            syncVideoTimeline();
            break;
        case C::rippleDelete:
            TE::rippleDeleteAnnotation(doc, index);
            cv->update();
            noteEdit();
            syncVideoTimeline();
            // What follows moved up under the playhead: show its frame now, not at the next play.
            if (track_)
                track_->seek(track_->currentTime);
            break;
        case C::clearKeyframes:
            if (TE::clearAnimKeyframes(doc, index))
                cv->update();
            // Seeking to the current time shows the frame again with the motion gone.
            if (track_)
                track_->seek(track_->currentTime);
            syncVideoTimeline();
            break;
        case C::settings:
            showTrackSettings(false, index);
            break;
        default:
            break;
        }
    } else if (target.kind == Kind::audio) {
        switch (command) {
        case C::duplicate:
            call(editHooks_.duplicateAudioClip, index);
            break;
        case C::remove:
            // Same rule as for annotations: with fewer than two items selected, the clicked clip
            // goes alone; from two up, the whole selection goes.
            if (doc.selection().size() + state_.selectedAudioSet.size() < 2)
                call(editHooks_.deleteAudioClip, index);
            else if (editHooks_.deleteTimelineSelection)
                editHooks_.deleteTimelineSelection();
            break;
        case C::rippleDelete:
            call(editHooks_.rippleDeleteAudio, index);
            break;
        case C::unlinkAudio:
        case C::linkAudio:
            if (editHooks_.setAudioLink)
                editHooks_.setAudioLink(index, command == C::linkAudio);
            break;
        case C::settings:
            showTrackSettings(true, index);
            break;
        default:
            break;
        }
    } else if (target.kind == Kind::base && command == C::split) {
        // videoCut() cuts at the track's time, so the seek has to come first. Its own order holds
        // here too: with annotations selected, those are split and not the base.
        if (track_)
            track_->seek(time);
        videoCut();
    }
    // On any row, the range runs from the mark to the playhead, not to the pointer.
    if (command == C::removeRange && target.kind != Kind::empty)
        videoRemoveRange();
}

nlohmann::json VideoMode::debugSetTransition(int clip, const QString &type, double duration) {
    return debugSetTransition(clip, VideoTransitionTypeInfo::parse(type), duration);
}

// Sets the transition at one cut of the base, where clip is the index of the cut. With 2 removed
// ranges, 0 and 1 are accepted.
nlohmann::json VideoMode::debugSetTransition(int clip, VideoTransitionType type, double duration) {
    if (!track_)
        return {{"ok", false}, {"error", "not video mode"}};
    const auto n = std::int64_t(track_->timeline.removedRanges.size());
    if (n == 0)
        return {{"ok", false}, {"error", "no cut boundaries — make a cut first"}};
    if (clip < 0 || clip >= n)
        return {{"ok", false}, {"error", "clip out of range"}, {"boundaries", n}};
    // The old entry is removed first, so a cut holds one transition at most, and the type none
    // amounts to deleting it.
    std::erase_if(state_.transitions,
                  [clip](const VideoTransition &t) { return t.boundary == clip; });
    // A length that is no number, or an endless one, is as short as a transition gets.
    if (!std::isfinite(duration) || duration < shortestTransition)
        duration = shortestTransition;
    if (type != VideoTransitionType::none)
        state_.transitions.push_back({clip, type, duration});
    noteEdit();
    syncVideoTimeline();
    // Seeks to where the playhead already is, so the frame is shown with the new transition.
    track_->seek(track_->currentTime);
    return {{"ok", true},           {"boundaries", n},
            {"clip", clip},         {"type", std::string(VideoTransitionTypeInfo::rawValue(type))},
            {"duration", duration}, {"transitions", state_.transitions.size()}};
}

void VideoMode::debugTimelineDragBar(int annIndex, double fromT, double toT) {
    // A sync still waiting is carried out now, so the drag starts from bars that match the
    // document. Clearing the flag marks it as done.
    if (timelineSyncScheduled_) {
        timelineSyncScheduled_ = false;
        syncVideoTimelineNow();
    }
    VideoTimelineView *tl = timelineView();
    if (!tl)
        return;
    // The callback is handed to the view and may outlive this object; the QPointer turns null in
    // that case and the sync is left out.
    const QPointer<VideoMode> self(this);
    tl->debugDragBar(annIndex, fromT, toT, 6, {}, [self] {
        if (self)
            self->syncVideoTimeline();
    });
}

} // namespace pictavo
