// Video mode's keyframes and easing, the inspector's keyframe bar, diamonds and track summary,
// the track settings and the video bar's keyframe button.
#include "canvas/CanvasView.h"
#include "canvas/CanvasViewKeyframes.h"
#include "canvas/KeyframeAtPlayhead.h"
#include "canvas/automation/SelectionOps.h"
#include "canvas/setters/SelectionStyle.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/state/EditorLabels.h"
#include "editor/video/EasingSection.h"
#include "editor/video/KeyframeBar.h"
#include "editor/video/KeyframeBarModel.h"
#include "editor/video/KeyframeEasePopover.h"
#include "editor/video/TrackSettings.h"
#include "editor/video/VideoBar.h"
#include "editor/video/VideoMode.h"
#include "foundation/Localization.h"
#include "kit/curves/KeyframeCurveEditor.h"
#include "kit/inspector/IV2PanelBuilder.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/slider/LabeledSlider.h"
#include "kit/video/EditorVideoControls.h"
#include "platform/Defaults.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/TLHoverButton.h"
#include "video/timeline/TrackHeaderColumn.h"
#include "video/timeline/VideoTimelineView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace pictavo {

namespace {

// The last mouse press, release or drag the application saw: a selection made by a click on
// the timeline must not scroll it.
class LastMouseEvent : public QObject {
public:
    // The filter is created and installed on the first call, so mouse events before that call
    // leave no record. That call has to come once the application object exists, because the
    // initialiser runs a single time. The object is never deleted and serves the whole run.
    static LastMouseEvent &shared() {
        static LastMouseEvent *filter = [] {
            auto *f = new LastMouseEvent;
            if (qApp)
                qApp->installEventFilter(f);
            return f;
        }();
        return *filter;
    }
    // A default Seen, with type None and no window, means that no mouse event has been recorded
    // since the last key press. The window is held weakly, so it reads as null after that window
    // is destroyed and can't match a live one.
    struct Seen {
        QEvent::Type type = QEvent::None;
        Qt::MouseButtons buttons;
        QPointF global;
        QPointer<QWidget> window;
    };
    Seen seen;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            auto *w = qobject_cast<QWidget *>(watched);
            if (!w || !w->isWindow())
                break; // one record per event: the window's delivery
            const auto *m = static_cast<QMouseEvent *>(e);
            seen = {e->type(), m->buttons(), m->globalPosition(), w};
            break;
        }
        case QEvent::KeyPress:
            // A key press wipes the record, so a selection made from the keyboard isn't judged by
            // an older click: autoScrollTimelineToSelection then finds type None and scrolls.
            seen = {};
            break;
        default:
            break;
        }
        // Returning false lets the event go on to its receiver; this filter just watches.
        return false;
    }
};

// Times come in stored order, unsorted, so position n here is animKeys[n]. selectTimelineKey
// depends on that when it turns a found position into a key index.
std::vector<double> keyTimes(const Annotation &a) {
    std::vector<double> times;
    times.reserve(a.animKeys.size());
    for (const AnimKeyframe &k : a.animKeys)
        times.push_back(k.t);
    return times;
}

// Whether `global` lies within the frame of `scroll` (tested in its parent).
bool insideScroll(QScrollArea *scroll, QPointF global) {
    // A null or hidden scroll area contains nothing. The test covers the widget's whole rectangle,
    // so a click on its scroll bars counts as inside too.
    return scroll && scroll->isVisible() &&
           scroll->rect().contains(scroll->mapFromGlobal(global.toPoint()));
}

} // namespace

// Either view may be null. The callbacks hold the mode weakly, so a bar that outlives it has
// buttons that do nothing instead of reaching a dead object.
void VideoMode::attachKeyViews(KeyframeBar *bar, EditorTrackSummary *summary) {
    keyframeBar_ = bar;
    trackSummary_ = summary;
    const QPointer<VideoMode> self(this);
    if (bar) {
        bar->onPrevious = [self] {
            if (self)
                self->keyframePrev();
        };
        bar->onNext = [self] {
            if (self)
                self->keyframeNext();
        };
        bar->onAdd = [self] {
            if (self)
                self->videoAddKeyframe();
        };
    }
    // Called for its side effect of starting the event filter now. Left to the first automatic
    // scroll, the filter would start too late to have seen the click behind that scroll.
    LastMouseEvent::shared();
}

// Starts from an empty list, so it can run again when the inspector has new rows without keeping
// the old entries. A table entry whose slider is absent is passed over.
void VideoMode::wireKeyframeDiamonds() {
    keyframeSliders_.clear();
    AnnotationInspector *in = keysHooks_.inspector ? keysHooks_.inspector() : nullptr;
    if (!in)
        return;
    const QPointer<VideoMode> self(this);
    for (const auto &d : KeyframeBarModel::diamondTable()) {
        LabeledSlider *s = in->rows().as<LabeledSlider>(d.slider);
        if (!s)
            continue;
        // The key name also marks the slider as able to carry a diamond: showKeyframeDiamonds
        // skips sliders without one.
        s->animKey = QString::fromLatin1(d.param);
        s->onKeyframeToggle = [self](const QString &name) {
            if (self)
                self->toggleParamKeyframe(name);
        };
        // The empty last state equals no real state, so the next refresh draws this diamond even
        // when it was asked for changes alone.
        keyframeSliders_.push_back({s, d.param, std::nullopt});
    }
}

// Two or more clips are measured by the composed timeline, a single clip by its own duration, and
// no track gives 0. The keyframe calls below get their clip length from here.
double VideoMode::keyframeClipLength() const {
    if (!track_)
        return 0;
    return track_->timeline.clips.size() >= 2 ? track_->timeline.timelineDuration()
                                              : track_->timeline.durationSafe();
}

// One selected annotation whose span holds the playhead is enough, even if the others lie
// elsewhere. Besides answering, this writes the current clip length into the document.
bool VideoMode::playheadInsideSelectedClip() {
    CanvasView *cv = canvas();
    if (!track_ || !cv)
        return false;
    CanvasDocument &doc = cv->document();
    // The document holds its own copy of the clip length, and that copy goes stale when the
    // track's timeline changes. It is therefore rewritten before each test or edit that depends on
    // it.
    doc.keyframeClipDuration = keyframeClipLength();
    const double t = track_->currentTime;
    for (std::int64_t i : doc.selection()) {
        if (i < 0 || std::size_t(i) >= doc.annotations().size())
            continue;
        if (KeyframeAtPlayhead::insideSpan(doc.annotations()[std::size_t(i)], t,
                                           doc.keyframeClipDuration))
            return true;
    }
    return false;
}

void VideoMode::videoAddKeyframe() {
    CanvasView *cv = canvas();
    if (!track_ || !cv)
        return;
    cv->document().keyframeClipDuration = keyframeClipLength();
    KeyframeAtPlayhead::addKeyframeToSelection(*cv, track_->currentTime);
    syncVideoTimeline();
}

// Toggling can change which parameters are keyed, so the diamonds are redrawn here at once instead
// of waiting for the next frame, which may not come while playback is paused.
void VideoMode::toggleParamKeyframe(const QString &name) {
    CanvasView *cv = canvas();
    if (!track_ || !cv)
        return;
    cv->document().keyframeClipDuration = keyframeClipLength();
    KeyframeAtPlayhead::toggleParamKeyframe(*cv, name.toStdString(), track_->currentTime);
    syncVideoTimeline();
    updateKeyframeDiamonds();
}

void VideoMode::updateKeyframeDiamonds() {
    showKeyframeDiamonds(false);
}

// With changesOnly, a diamond whose state equals the last one drawn is left alone, which keeps the
// call cheap enough for each frame. Without it, every live diamond is written again.
void VideoMode::showKeyframeDiamonds(bool changesOnly) {
    CanvasView *cv = canvas();
    if (!cv)
        return;
    const bool visible = track_ && !cv->document().selection().empty();
    // This pointer can be null while a selection exists, for instance with several annotations
    // selected. No parameter then counts as keyed, but the diamonds stay visible, and enabled if
    // the playhead is inside one of the spans.
    const Annotation *a = cv->queries().selectedAnnotationPointer();
    const double t = track_ ? track_->currentTime : 0;
    // This asks whether the annotation has a key at the playhead, whatever the parameter. It is
    // combined with keyed below, so a parameter that isn't animated never shows as being on a key.
    const bool onKey = a && KeyframeBarModel::onKey(keyTimes(*a), t);
    const bool inside = visible && playheadInsideSelectedClip();
    bool badgesChanged = !changesOnly;
    for (KeyframeSlider &k : keyframeSliders_) {
        LabeledSlider *s = k.slider.data();
        if (!s || !s->animKey)
            continue;
        const bool keyed = a && std::find(a->animatedParams.begin(), a->animatedParams.end(),
                                          k.param) != a->animatedParams.end();
        const KeyframeBarModel::DiamondState state{visible, keyed, keyed && onKey, inside};
        if (changesOnly && k.shown == state)
            continue;
        // Playing across a key changes onHead alone and leaves the badges untouched. A parameter
        // gaining its first key changes keyed and refreshes them, as does a diamond that has not
        // been drawn before.
        badgesChanged = badgesChanged || !k.shown || k.shown->visible != state.visible ||
                        k.shown->keyed != state.keyed;
        s->updateKeyframeDiamond(state.visible, state.keyed, state.onHead, state.enabled);
        k.shown = state;
    }
    // The groups' badges follow which parameters are keyed, not the playhead.
    if (badgesChanged)
        if (AnnotationInspector *in = keysHooks_.inspector ? keysHooks_.inspector() : nullptr;
            in && in->iv2Object)
            in->iv2Object->refreshBadges();
    if (keyframeBar_)
        keyframeBar_->setAddEnabled(inside);
}

void VideoMode::updateKeyframeBar() {
    showKeyframeBar(false);
}

// The bar hides without a track, a canvas or a selection. The diamonds are still refreshed on
// those paths, since they must disappear along with it; returning early without that call would
// leave them showing the former selection.
void VideoMode::showKeyframeBar(bool changesOnly) {
    if (!keyframeBar_)
        return;
    CanvasView *cv = canvas();
    if (!track_ || !cv) {
        keyframeBar_->hide();
        showKeyframeDiamonds(changesOnly);
        return;
    }
    const bool empty = cv->document().selection().empty();
    keyframeBar_->setHidden(empty);
    showKeyframeDiamonds(changesOnly);
    if (empty)
        return;
    const Annotation *a = cv->queries().selectedAnnotationPointer();
    if (!a)
        return; // several selected: the label and arrows keep their last state
    // The bar gets a sorted copy. The annotation's own order must stay as it is, because selected
    // keys are remembered by their position in it.
    std::vector<double> times = keyTimes(*a);
    std::sort(times.begin(), times.end());
    keyframeBar_->showKeys(times, track_->currentTime);
}

void VideoMode::keyframePrev() {
    jumpToKey(false);
}

void VideoMode::keyframeNext() {
    jumpToKey(true);
}

// Both arrows end up here. The jump needs a single annotation from selectedAnnotationPointer, and
// it moves the playhead as well as the timeline's selected key.
void VideoMode::jumpToKey(bool forward) {
    CanvasView *cv = canvas();
    if (!cv || !track_)
        return;
    const Annotation *a = cv->queries().selectedAnnotationPointer();
    if (!a)
        return;
    const std::vector<double> times = keyTimes(*a);
    const double t = track_->currentTime;
    const auto target =
        forward ? KeyframeBarModel::nextKey(times, t) : KeyframeBarModel::previousKey(times, t);
    // With no key in that direction nothing happens at all, and running playback is not even
    // paused.
    if (!target)
        return;
    // Paused before the seek, so that playback doesn't carry the playhead off the key it has just
    // reached.
    track_->pause();
    track_->seek(*target);
    selectTimelineKey(*target);
}

// Selects the key at time t if exactly one annotation is selected and it has a key there. In all
// other cases the timeline's key selection stays as it was.
void VideoMode::selectTimelineKey(double t) {
    CanvasView *cv = canvas();
    if (!cv || cv->document().selection().size() != 1)
        return;
    const std::int64_t i = *cv->document().selection().begin();
    const auto &list = cv->document().annotations();
    if (i < 0 || std::size_t(i) >= list.size())
        return;
    const auto key = KeyframeBarModel::keyAt(keyTimes(list[std::size_t(i)]), t);
    if (!key)
        return;
    if (VideoTimelineView *tl = timelineView()) {
        const VideoTimelineView::KeyRef ref{int(i), int(*key)};
        tl->setSelectedKey(ref);
        tl->update();
        // The callback is raised by hand after setSelectedKey, as in clearTimelineKey and
        // debugSelectKeyframe, so its listener also hears of selections made in code.
        if (tl->onKeySelectionChanged)
            tl->onKeySelectionChanged(ref);
    }
}

// Runs for each frame from onTrackFrame. The toolbar is refreshed just when the playhead enters or
// leaves the selected spans: with a span from 2 to 5 seconds, going from 1.5 to 2.5 updates it
// once, and going on to 3 does not.
void VideoMode::keysFrameStep() {
    showKeyframeBar(true);
    const bool inside = playheadInsideSelectedClip();
    if (lastPlayheadInside_ != inside) {
        lastPlayheadInside_ = inside;
        updateVideoToolbarState();
    }
}

void VideoMode::updateVideoToolbarState() {
    CanvasView *cv = canvas();
    const bool hasSelection = track_ && cv && !cv->document().selection().empty();
    // These three buttons depend on the track alone, not on the selection. Each is checked for
    // null, as the bar may exist without it.
    if (bar_)
        for (QAbstractButton *b : {static_cast<QAbstractButton *>(bar_->cutButton.data()),
                                   static_cast<QAbstractButton *>(bar_->removeRangeButton.data()),
                                   static_cast<QAbstractButton *>(bar_->addAudioButton.data())})
            if (b)
                b->setEnabled(track_ != nullptr);
    if (bar_ && bar_->keyframeButton) {
        const bool enabled = hasSelection && playheadInsideSelectedClip();
        bar_->keyframeButton->setEnabled(enabled);
        // The tip explains the restriction when something is selected but the playhead is outside
        // its span. With nothing selected the button is disabled too, but keeps its ordinary tip.
        bar_->keyframeButton->setToolTip(
            !hasSelection || enabled
                ? LE(QStringLiteral("キーフレームを追加"))
                : LE(QStringLiteral("キーフレームはクリップ内にのみ追加できます")));
    }
    syncReverseButton();
}

// ------------------------------------------------------------------------ easing

void VideoMode::updateEasingSection() {
    AnnotationInspector *in = keysHooks_.inspector ? keysHooks_.inspector() : nullptr;
    CanvasView *cv = canvas();
    if (!in || !cv)
        return;
    std::optional<EasingSection::KeyRef> key;
    // A selected key counts only while there is a track and a timeline. Otherwise the plan is made
    // with no key and rests on the selection and the inspector's chosen motion segment.
    if (VideoTimelineView *tl = track_ ? timelineView() : nullptr; tl && tl->selectedKey())
        key = EasingSection::KeyRef{tl->selectedKey()->annIndex, tl->selectedKey()->key};
    const auto plan = EasingSection::plan(track_ != nullptr, cv->document().annotations(),
                                          cv->document().selection(), key, in->motionSegIdx);
    EasingSection::show(*in, cv->document(), plan, lastEasingLayoutKey_);
}

void VideoMode::easingSegChanged(int segment) {
    AnnotationInspector *in = keysHooks_.inspector ? keysHooks_.inspector() : nullptr;
    CanvasView *cv = canvas();
    // The first part of the target is the annotation's index. The write is handed over unexecuted
    // so that editEasing can wrap it; it captures locals by reference and therefore must run
    // before this method returns.
    if (in && cv && in->easingTarget)
        editEasing(in->easingTarget->first,
                   [&] { return EasingSection::easeChosen(*in, *cv, segment); });
}

// Applies an easing change in one of two ways. During playback it writes directly and refreshes
// the frame; otherwise the write goes through retime. The callback returns false when it changed
// nothing, and then the inspector is left alone.
void VideoMode::editEasing(std::int64_t index, const std::function<bool()> &write) {
    CanvasView *cv = canvas();
    if (!cv)
        return;
    // Read before the write, which can set the flag itself. If it was false here, a request raised
    // by the write is dropped below; if it was already true, it stays true and that sync still
    // happens.
    const bool syncPending = timelineSyncScheduled_;
    if (track_ && track_->isPlaying()) {
        if (!write())
            return;
        showFrameAtPlayhead();
    } else if (!CanvasViewKeyframes::retime(*cv, index, write)) {
        return;
    }
    // The written list asked for a timeline sync: it would build the same rows again, the
    // timeline drawing no easing. One asked for before still runs.
    if (!syncPending)
        timelineSyncScheduled_ = false;
    updateEasingSection();
}

// A selected key is held as an index, so after a deletion it could name a different key or none.
// Both deletion paths clear it here before they sync the timeline.
void VideoMode::clearTimelineKey() {
    if (VideoTimelineView *tl = timelineView()) {
        tl->setSelectedKey(std::nullopt);
        tl->update();
        if (tl->onKeySelectionChanged)
            tl->onKeySelectionChanged(std::nullopt);
    }
}

// Null when no popover has been opened or the last one has been destroyed.
KeyframeEasePopover *VideoMode::keyframePopover() const {
    return keyframePopover_.data();
}

// Opens the easing popover for one key, closing an earlier one first. keyRect is the diamond's
// rectangle in the timeline's own coordinates.
void VideoMode::showKeyframeEasePopover(int annIndex, int keyIndex, QRectF keyRect) {
    VideoTimelineView *tl = timelineView();
    if (!tl)
        return;
    if (keyframePopover_)
        keyframePopover_->close();
    // The hooks hold the mode weakly, because the popover is given the timeline, not the mode, as
    // its last argument and could still be open when the mode is gone.
    const QPointer<VideoMode> self(this);
    KeyframeEasePopover::Hooks h;
    h.canvas = [self]() -> CanvasView * { return self ? self->canvas() : nullptr; };
    h.editEasing = [self](std::int64_t index, const std::function<bool()> &write) {
        if (self)
            self->editEasing(index, write);
    };
    h.seek = [self] {
        if (self)
            self->showFrameAtPlayhead();
    };
    h.keyDeleted = [self] {
        if (!self)
            return;
        // The selection is cleared before the sync, so the rows aren't rebuilt with a selected
        // index that refers to the deleted key.
        self->clearTimelineKey();
        self->syncVideoTimeline();
    };
    h.toast = [self](const QString &text, double seconds) {
        if (self)
            self->toast(text, seconds);
    };
    auto *popover = new KeyframeEasePopover(std::move(h), annIndex, keyIndex, tl);
    keyframePopover_ = popover;
    // Below the diamond, centred on it; kept on the timeline's screen.
    const QPoint anchor =
        tl->mapToGlobal(QPointF(keyRect.center().x(), keyRect.bottom()).toPoint());
    // A diamond centred at x 500 with its bottom at y 600 puts a popover 240 wide at (380, 604):
    // half its width to the left, with a gap of 4 below.
    QPoint at(anchor.x() - popover->width() / 2, anchor.y() + 4);
    if (QScreen *screen = tl->screen()) {
        const QRect area = screen->availableGeometry();
        // If it would pass the bottom of the screen, it flips above the diamond with the same gap.
        // With a screen bottom of 1079, y 904 and height 200 reach 1104, so a diamond top at 890
        // gives y 686.
        if (at.y() + popover->height() > area.bottom())
            at.setY(tl->mapToGlobal(keyRect.topLeft().toPoint()).y() - popover->height() - 4);
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow. A popover wider than the screen is thus pinned to the left edge.
        at.setX(std::clamp(at.x(), area.left(),
                           std::max(area.left(), area.right() - popover->width())));
    }
    popover->move(at);
    popover->show();
}

void VideoMode::debugShowEasePopover(int annIndex, int keyIndex) {
    VideoTimelineView *tl = timelineView();
    if (!tl)
        return;
    // Makes up a diamond of 12 by 12 in the middle of the visible timeline. For a visible width of
    // 800, each side moves in by 394, which leaves 12.
    const QRectF visible = tl->visibleRegion().boundingRect();
    const QRectF r = visible.adjusted(visible.width() / 2 - 6, visible.height() / 2 - 6,
                                      -(visible.width() / 2 - 6), -(visible.height() / 2 - 6));
    showKeyframeEasePopover(annIndex, keyIndex, r);
}

// A negative key index clears the selection. The reply is read after the selection callback has
// run, so it shows the easing rows as that callback left them.
nlohmann::json VideoMode::debugSelectKeyframe(int annIndex, int keyIndex) {
    if (VideoTimelineView *tl = timelineView()) {
        std::optional<VideoTimelineView::KeyRef> ref;
        if (keyIndex >= 0)
            ref = VideoTimelineView::KeyRef{annIndex, keyIndex};
        tl->setSelectedKey(ref);
        tl->update();
        if (tl->onKeySelectionChanged)
            tl->onKeySelectionChanged(ref);
    }
    nlohmann::json reply{{"ok", true}};
    AnnotationInspector *in = keysHooks_.inspector ? keysHooks_.inspector() : nullptr;
    QWidget *seg = in ? in->rows().get("rowEasingSeg") : nullptr;
    QWidget *curve = in ? in->rows().get("rowEasingCurve") : nullptr;
    // A missing row reads as hidden. isHidden reports the row's own state, so a row inside a
    // hidden inspector is not reported as hidden for that reason.
    reply["segHidden"] = !seg || seg->isHidden();
    reply["curveHidden"] = !curve || curve->isHidden();
    auto *control = in ? in->rows().as<IV2Seg>("easingSeg") : nullptr;
    // Here -2 means that the segment control itself could not be found, not that it has a
    // particular segment selected.
    reply["seg"] = control ? control->selectedSegment() : -2;
    auto *editor = in ? in->rows().as<KeyframeCurveEditor>("easingCurve") : nullptr;
    reply["cp"] = editor ? editor->controlPoints() : std::vector<double>{};
    return reply;
}

bool VideoMode::debugKeyframeEnabled() const {
    return bar_ && bar_->keyframeButton && bar_->keyframeButton->isEnabled();
}

void VideoMode::debugSyncKeyframeDuration() {
    if (CanvasView *cv = canvas(); cv && track_)
        cv->document().keyframeClipDuration = keyframeClipLength();
}

// The position is relative to the button's parent widget, not to the window or screen. Without a
// button the reply is an empty object.
nlohmann::json VideoMode::debugKeyframeButtonFrame() const {
    nlohmann::json frame = nlohmann::json::object();
    if (bar_ && bar_->keyframeButton) {
        const QRect g = bar_->keyframeButton->geometry();
        frame = {{"x", double(g.x())},
                 {"y", double(g.y())},
                 {"w", double(g.width())},
                 {"h", double(g.height())}};
    }
    return frame;
}

// ------------------------------------------------------------------------ track summary and
// settings

void VideoMode::updateVideoTrackSummary() {
    EditorTrackSummary *summary = trackSummary_.data();
    if (!summary)
        return;
    // Hidden and stripped of its callback before the checks below, so that an early return can't
    // leave a former selection's summary and settings action in place.
    summary->hide();
    summary->onSettings = nullptr;
    CanvasView *cv = canvas();
    if (!track_ || !cv)
        return;
    const auto &list = cv->document().annotations();
    const auto &selection = cv->document().selection();
    const QPointer<VideoMode> self(this);
    const QPointer<EditorTrackSummary> weakSummary(summary);
    // Builds the settings callback for one row. The index is fixed now, while the anchor rectangle
    // is read when the callback runs, so it fits the summary's size at that time.
    const auto opener = [self, weakSummary](bool isAudio, int index) {
        return [self, weakSummary, isAudio, index] {
            if (self && weakSummary)
                self->showTrackSettings(isAudio, index, weakSummary, QRectF(weakSummary->rect()));
        };
    };
    if (selection.size() == 1) {
        const std::int64_t i = *selection.begin();
        if (i >= 0 && std::size_t(i) < list.size()) {
            const Annotation &a = list[std::size_t(i)];
            const QString kind = keysHooks_.kindName ? keysHooks_.kindName(a) : QString();
            const auto s = TrackSettings::annotationSummary(
                a, LE(kind.isEmpty() ? QStringLiteral("オブジェクト") : kind),
                keyframeClipLength());
            summary->update(s.name, s.start, s.duration);
            summary->onSettings = opener(false, int(i));
            return;
        }
    }
    const auto &clips = state_.audioClips;
    // An audio clip is summarised only when no annotation is selected. Its index is checked
    // against the current list, since the selection is stored apart from the clips. Several
    // selected annotations leave the summary hidden.
    if (selection.empty() && state_.selectedAudio && *state_.selectedAudio >= 0 &&
        std::size_t(*state_.selectedAudio) < clips.size()) {
        const int b = int(*state_.selectedAudio);
        const auto s = TrackSettings::audioSummary(clips[std::size_t(b)]);
        summary->update(s.name, s.start, s.duration);
        summary->onSettings = opener(true, b);
    }
}

TrackSettingsPopoverVC *VideoMode::trackSettingsPopover() const {
    return trackPopover_.data();
}

// Opens the settings of one annotation or audio clip. The index is taken by value and checked
// again in each callback, because the lists can change while the popover is open.
void VideoMode::showTrackSettings(bool isAudio, int index, QWidget *anchorView,
                                  std::optional<QRectF> anchorRect) {
    // This comes before the index checks, so a call that then finds no such row still closes the
    // open popover.
    if (trackPopover_)
        trackPopover_->close();
    CanvasView *cv = canvas();
    if (!cv)
        return;
    TrackSettings::Values values;
    if (isAudio) {
        if (index < 0 || std::size_t(index) >= state_.audioClips.size())
            return;
        values = TrackSettings::audioValues(state_.audioClips[std::size_t(index)]);
    } else {
        const auto &list = cv->document().annotations();
        if (index < 0 || std::size_t(index) >= list.size())
            return;
        const Annotation &a = list[std::size_t(index)];
        // Outside video mode an open-ended row is shown two seconds long.
        const double openEnd = track_ ? track_->timeline.durationSafe() : a.animTIn + 2;
        values = TrackSettings::annotationValues(a, EditorLabels::videoRowLabel(a), openEnd);
    }
    QWidget *parent = anchorView ? anchorView : (hooks_.window ? hooks_.window() : nullptr);
    auto *popover = new TrackSettingsPopoverVC(isAudio, values, parent);
    // The popover deletes itself on closing, after which trackPopover_ reads as null; no other
    // code here has to free it.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    trackPopover_ = popover;
    // One undo step per opening: the first apply records it, later ones add to it.
    auto recorded = std::make_shared<bool>(false);
    const QPointer<VideoMode> self(this);
    const TrackSettings::Values opened = values;
    popover->onApply = [self, isAudio, index, recorded, opened](const TrackSettings::Values &v) {
        CanvasView *c = self ? self->canvas() : nullptr;
        if (!c)
            return;
        // The undo step is recorded before the first change and so holds the state at that point.
        // Three applies in one opening undo together. The flag is shared, so copies of the
        // callback agree on whether it has been recorded.
        if (!*recorded) {
            c->recordUndo();
            *recorded = true;
        }
        if (isAudio) {
            auto &clips = self->state_.audioClips;
            if (index >= 0 && std::size_t(index) < clips.size()) {
                TrackSettings::applyToAudio(clips[std::size_t(index)], v);
                self->noteEdit();
                self->rebuildMixerChannels(true);
                VideoTrack *track = self->track_.get();
                // The preview is resynced at the track's present time and play state, so a change
                // made during playback is heard without a restart. Without a track it is synced at
                // 0 as stopped.
                self->syncAudioPreview(track ? track->currentTime : 0, track && track->isPlaying());
            }
        } else {
            const auto &list = c->document().annotations();
            if (index >= 0 && std::size_t(index) < list.size()) {
                // The document hands out its list as const, so the edit is made on a copy that
                // replaceAnnotation puts back in the same place.
                Annotation a = list[std::size_t(index)];
                TrackSettings::applyToAnnotation(a, v, opened);
                c->document().replaceAnnotation(std::size_t(index), std::move(a));
                c->update();
                if (c->styles().onStyleLiveUpdate)
                    c->styles().onStyleLiveUpdate();
            }
        }
        self->syncVideoTimeline();
    };
    popover->onDelete = [self, isAudio, index] {
        if (!self)
            return;
        // Closed first, because its index stops matching once the row is gone. Qt deletes a widget
        // closed this way later, from the event loop, so this callback's captured values remain
        // valid for the lines below.
        if (self->trackPopover_)
            self->trackPopover_->close();
        CanvasView *c = self->canvas();
        if (isAudio) {
            if (self->keysHooks_.deleteAudioClip)
                self->keysHooks_.deleteAudioClip(index);
        } else if (c && index >= 0 && std::size_t(index) < c->document().annotations().size()) {
            // Deletion works on the selection, so the row is selected first, whatever was selected
            // before.
            SelectionOps::selectForTimeline(*c, index);
            if (c->document().commitTextField)
                c->document().commitTextField();
            // Checked after the text commit, so that no undo step is recorded when nothing is left
            // selected to delete.
            if (!c->document().selection().empty()) {
                c->recordUndo();
                c->deleteSelectedNoUndo();
            }
        }
        self->syncVideoTimeline();
    };
    popover->onDone = [self] {
        if (self && self->trackPopover_)
            self->trackPopover_->close();
    };
    // Beside the anchor, else beside the track's header row, else below the timeline.
    std::optional<QPoint> at;
    // This needs both the view and its rectangle. A view given without a rectangle is just the
    // popover's parent, and the position comes from the header column or the timeline.
    if (anchorView && anchorRect)
        at = anchorView->mapToGlobal(QPointF(anchorRect->right(), anchorRect->top()).toPoint());
    else if (bar_ && bar_->headerColumn) {
        if (const auto r = bar_->headerColumn->anchorRect(isAudio, index))
            at = bar_->headerColumn->mapToGlobal(QPointF(r->right(), r->top()).toPoint());
    }
    if (!at) {
        if (VideoTimelineView *tl = timelineView()) {
            const QRect visible = tl->visibleRegion().boundingRect();
            // Centred on the visible part of the timeline, at its top edge. The size hint is used
            // because the popover has not been shown yet: a centre of 400 and a hinted width of
            // 300 give x 250.
            at = tl->mapToGlobal(
                QPoint(visible.center().x() - popover->sizeHint().width() / 2, visible.top()));
        }
    }
    if (!at)
        return; // nowhere to show it
    popover->move(*at);
    popover->show();
}

// A single selected annotation comes first, then the selected audio clip, then the first member of
// the audio set. True means that a target was found and passed on.
bool VideoMode::openTrackSettingsForSelection() {
    CanvasView *cv = canvas();
    if (!track_ || !cv)
        return false;
    const auto &selection = cv->document().selection();
    if (selection.size() == 1) {
        showTrackSettings(false, int(*selection.begin()));
        return true;
    }
    std::optional<std::int64_t> audio = state_.selectedAudio;
    if (!audio && !state_.selectedAudioSet.empty())
        audio = *state_.selectedAudioSet.begin();
    if (!audio)
        return false;
    showTrackSettings(true, int(*audio));
    return true;
}

bool VideoMode::deleteSelectedTimelineKey() {
    VideoTimelineView *tl = timelineView();
    CanvasView *cv = canvas();
    if (!tl || !cv || !tl->selectedKey())
        return false;
    // Copied before the deletion, since clearTimelineKey resets the timeline's own value. False
    // above means that no key was deleted.
    const auto key = *tl->selectedKey();
    CanvasViewKeyframes::deleteKeyframe(*cv, key.annIndex, key.key);
    clearTimelineKey();
    syncVideoTimeline();
    showFrameAtPlayhead();
    return true;
}

// Brings the row of a single selected annotation into view, unless the user picked it in the
// timeline itself, where the row would move away under the pointer.
void VideoMode::autoScrollTimelineToSelection() {
    CanvasView *cv = canvas();
    VideoTimelineView *tl = timelineView();
    if (!cv || !tl || cv->document().selection().size() != 1)
        return;
    const int i = int(*cv->document().selection().begin());
    const auto &seen = LastMouseEvent::shared().seen;
    // A move with the left or right button held is a drag, and the timeline stays still wherever
    // the drag takes place.
    const bool drag =
        seen.type == QEvent::MouseMove && (seen.buttons & (Qt::LeftButton | Qt::RightButton));
    if (drag)
        return;
    const bool click =
        seen.type == QEvent::MouseButtonPress || seen.type == QEvent::MouseButtonRelease;
    // A press or release blocks the scroll only over the timeline or its header column in the same
    // window. A click elsewhere, such as on the canvas, still scrolls.
    if (click && seen.window == tl->window()) {
        if (bar_ && (insideScroll(bar_->timelineScroll, seen.global) ||
                     insideScroll(bar_->headerScroll, seen.global)))
            return;
    }
    // Runs after the current event has been handled. The timeline is the timer's context object,
    // so the call is dropped if the timeline is destroyed first.
    QTimer::singleShot(0, tl, [tl = QPointer<VideoTimelineView>(tl), i] {
        if (tl)
            tl->scrollRowToCenter(i);
    });
}

nlohmann::json VideoMode::debugVCProbe() const {
    // The editor builds no video colour group: its flags read as hidden.
    nlohmann::json reply;
    reply["ok"] = true;
    reply["groupExists"] = false;
    reply["headerHidden"] = true;
    reply["cardHidden"] = true;
    reply["bodyHidden"] = true;
    reply["isVideoMode"] = isVideoMode();
    QWidget *global = keysHooks_.globalSection ? keysHooks_.globalSection() : nullptr;
    reply["globalHidden"] = !global || global->isHidden();
    return reply;
}

} // namespace pictavo
