// VideoMode's video bar: building it, its callbacks, the timeline synchronisation and the
// control hooks that read or set the bar.
#include "canvas/CanvasTimelineRows.h"
#include "canvas/CanvasView.h"
#include "canvas/automation/SelectionOps.h"
#include "canvas/interaction/Arrangement.h"
#include "canvas/layout/CardLayout.h"
#include "editor/state/EditorLabels.h"
#include "editor/video/TimelineSync.h"
#include "editor/video/TimelineThumbnails.h"
#include "editor/video/VideoBar.h"
#include "editor/video/VideoMode.h"
#include "foundation/Localization.h"
#include "platform/Defaults.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/TLHoverButton.h"
#include "video/timeline/TrackHeaderColumn.h"
#include "video/timeline/VideoMinimapView.h"
#include "video/timeline/VideoSplitHandle.h"
#include "video/timeline/VideoTimelineView.h"

#include <QLabel>
#include <QScrollArea>
#include <QSlider>
#include <cmath>
#include <nlohmann/json.hpp>

namespace pictavo {

namespace {

// Wraps a handler so that it runs only while the mode still exists. The returned closure holds a
// QPointer, which turns null when the mode is destroyed, and a later call then does nothing. The
// closure returns nothing, so a callback that must give a result cannot use it: onNudge,
// onConvertBase and canLinkAudio capture the QPointer and test it themselves.
template <class F> auto weakly(VideoMode *mode, F f) {
    return [self = QPointer<VideoMode>(mode), f](auto &&...args) {
        if (self)
            f(*self, std::forward<decltype(args)>(args)...);
    };
}

} // namespace

// Builds the bar and wires it to this mode. If the centre container or the image bar is not
// available it returns before touching bar_, so an existing bar stays as it was. The steps run in
// order: create the bar, fill the timeline's base data, install the callbacks, then bring the
// buttons, the rows and the mixer up to date.
void VideoMode::buildVideoBar() {
    QWidget *container = hooks_.centerContainer ? hooks_.centerContainer() : nullptr;
    QWidget *imageBar = hooks_.imageBottomBar ? hooks_.imageBottomBar() : nullptr;
    if (!container || !imageBar)
        return;
    // The stored preference replaces the member only when there is one; otherwise snapEnabled_
    // keeps its value. It is read before VideoBar::build, which takes the flag as an argument.
    if (const auto snap = Defaults::standard().boolValue("video.snapEnabled"))
        snapEnabled_ = *snap;
    bar_.reset(); // a second build replaces the bar and the zoom strip
    VideoBar::Hooks h;
    const QPointer<VideoMode> self(this);
    // The bar asks through these hooks at each call instead of holding the track, so a track that
    // is changed or removed later is picked up. Without one the time is 0 and nothing counts as
    // playing.
    h.currentTime = [self] { return self && self->track_ ? self->track_->currentTime : 0.0; };
    h.isPlaying = [self] { return self && self->track_ && self->track_->isPlaying(); };
    h.applyFit = [self] {
        if (self && self->hooks_.applyFit)
            self->hooks_.applyFit();
    };
    QScrollArea *scroll = hooks_.scrollView ? hooks_.scrollView() : nullptr;
    // With no track the bar is built for an empty size, and the timeline below gets a null track.
    const QSizeF size = track_ ? track_->size : QSizeF(0, 0);
    bar_ = VideoBar::build(container, imageBar, scroll, preferredBarHeight_, snapEnabled_, size,
                           std::move(h));
    // The former bar is already gone here, so a failed build leaves the mode with no bar and with
    // the callbacks uninstalled.
    if (!bar_)
        return;
    VideoTimelineView *tl = bar_->timeline;
    // The view receives a pointer into track_, not a copy. When track_ is replaced while the bar
    // stays, syncVideoTimelineNow notices the different address and sets it again.
    tl->setTrack(track_ ? &track_->timeline : nullptr);
    tl->basePeaks.clear();
    // Peaks are cached under the movie's path. A movie with no entry yet leaves basePeaks empty,
    // and the maximum found below is then 0.
    if (track_)
        if (const auto it = peaksCache_.find(track_->url.string()); it != peaksCache_.end())
            tl->basePeaks = it->second;
    float peak = 0;
    for (float p : tl->basePeaks)
        peak = std::max(peak, p);
    // The maximum never drops below 0.05. Peaks of 0.01 and 0.02 give 0.05, an empty list also
    // gives 0.05, and a loudest peak of 0.8 stays 0.8.
    tl->basePeaksMax = std::max(peak, 0.05f);
    tl->update();
    installTimelineCallbacks();
    installHeaderCallbacks();
    bar_->splitHandle->onDrag = weakly(this, [](VideoMode &m, double dy) { m.resizeVideoBar(dy); });
    // The playback refresh moves the playheads and rewrites the timecode of this bar.
    setPlayheadSink(PlayheadSink{
        weakly(this, [](VideoMode &m, double t) { m.setPlayheadTime(t); }),
        weakly(this,
               [](VideoMode &m, double seconds) {
                   // Every frame refresh sends the length; the minimap repaints whole when it
                   // is set, so only a new length is set.
                   if (VideoMinimapView *mm = m.minimap(); mm && mm->duration() != seconds)
                       mm->setDuration(seconds);
               }),
        weakly(this, [](VideoMode &m, const QString &time, const QString &total) {
            // removeVideoBar does not take the playhead sink away, so these handlers can run with
            // no bar and have to test for it each time.
            if (m.bar_ && m.bar_->timecodeLabel)
                m.bar_->timecodeLabel->setText(time + QStringLiteral(" / ") + total);
        })});
    // A seek from the minimap pauses first, as the timeline's own onSeek does, and then also
    // scrolls the timeline to the chosen time, since that time can lie outside the part being
    // shown.
    bar_->minimap->onSeek = weakly(this, [](VideoMode &m, double t) {
        if (m.track_) {
            m.track_->pause();
            m.track_->seek(t);
        }
        if (m.bar_)
            m.bar_->centerTimelinePlayhead(t, true);
    });

    // The controls' actions.
    const auto on = [this](QAbstractButton *b, auto f) {
        // The clicked signal carries the checked state, which is why each handler below takes a
        // bool that it ignores. Passing this as the context object also ends the connection when
        // the mode is destroyed.
        QObject::connect(b, &QAbstractButton::clicked, this, weakly(this, f));
    };
    on(bar_->playButton, [](VideoMode &m, bool) { m.videoTogglePlay(); });
    on(bar_->loopButton, [](VideoMode &m, bool) { m.videoToggleLoop(); });
    on(bar_->cutButton, [](VideoMode &m, bool) { m.videoCut(); });
    on(bar_->removeRangeButton, [](VideoMode &m, bool) { m.videoRemoveRange(); });
    on(bar_->addAudioButton, [](VideoMode &m, bool) { m.videoAddAudio(); });
    on(bar_->keyframeButton, [](VideoMode &m, bool) { m.videoAddKeyframe(); });
    on(bar_->snapshotButton, [](VideoMode &m, bool) { m.videoSnapshotAction(); });
    on(bar_->mixerButton, [](VideoMode &m, bool) { m.videoToggleMixer(); });
    on(bar_->speedMenuButton, [](VideoMode &m, bool) { m.showVideoSpeedMenu(); });
    // The new state is the opposite of snapEnabled_, not the button's checked state, so the member
    // remains the single source and the button only shows it.
    on(bar_->snapButton, [](VideoMode &m, bool) { m.setVideoSnapEnabled(!m.snapEnabled_); });
    on(bar_->overviewButton, [](VideoMode &m, bool) {
        if (m.bar_)
            m.bar_->toggleOverview();
    });
    // The frame buttons go through the timeline's onFrameStep, so a button and a step made in the
    // timeline run the same handler, set in installTimelineCallbacks.
    on(bar_->previousFrameButton, [](VideoMode &m, bool) {
        if (m.bar_ && m.bar_->timeline && m.bar_->timeline->onFrameStep)
            m.bar_->timeline->onFrameStep(-1);
    });
    on(bar_->nextFrameButton, [](VideoMode &m, bool) {
        if (m.bar_ && m.bar_->timeline && m.bar_->timeline->onFrameStep)
            m.bar_->timeline->onFrameStep(1);
    });

    updateVideoToolbarState();
    bar_->updatePlayButtonIcon(track_ && track_->isPlaying());
    bar_->updateMinimapViewport();
    syncVideoTimeline();
    rebuildMixer();
}

// Drops the bar but keeps preferredBarHeight_ and snapEnabled_, so the next build starts from the
// same height and snapping. The thumbnail object stays as well and only its full strips are
// cleared.
void VideoMode::removeVideoBar() {
    bar_.reset();
    if (thumbs_)
        thumbs_->clearFullStrips();
}

// Creates the thumbnail object on first use and keeps it across bar rebuilds. That works because
// its hooks look up the track, the views and the canvas at every call rather than remembering
// them. They capture a bare this, which is enough because thumbs_ is a member of this object.
TimelineThumbnails &VideoMode::thumbnails() {
    if (!thumbs_) {
        TimelineThumbnails::Hooks h;
        h.track = [this] { return track_.get(); };
        h.timeline = [this] { return timelineView(); };
        h.minimap = [this] { return minimap(); };
        // Gives a pointer to the document's own list, not a copy, or null without a canvas. The
        // receiver has to ask again after the document may have changed.
        h.annotations = [this]() -> const std::vector<Annotation> * {
            CanvasView *cv = canvas();
            return cv ? &cv->document().annotations() : nullptr;
        };
        h.dragging = [this] {
            VideoTimelineView *tl = timelineView();
            return tl && tl->drag().has_value();
        };
        thumbs_ = std::make_unique<TimelineThumbnails>(std::move(h));
    }
    return *thumbs_;
}

void VideoMode::generateVideoThumbnails() {
    thumbnails().generateVideoThumbnails();
}

void VideoMode::syncClipThumbnails() {
    thumbnails().syncClipThumbnails();
}

// Null when there is no bar or when the view itself is gone, so callers test this result instead
// of bar_.
VideoTimelineView *VideoMode::timelineView() const {
    return bar_ ? bar_->timeline.data() : nullptr;
}

VideoMinimapView *VideoMode::minimap() const {
    return bar_ ? bar_->minimap.data() : nullptr;
}

// Moves the drawn playheads only; it does not seek the track. The timeline just repositions its
// playhead layers here, with no request to repaint the rows.
void VideoMode::setPlayheadTime(double t) {
    if (VideoTimelineView *tl = timelineView()) {
        tl->playhead = t;
        tl->positionPlayheadLayers();
    }
    if (VideoMinimapView *mm = minimap())
        mm->setPlayhead(t);
}

// The bar turns the drag distance and the present preferred height into a new preferred height.
// Storing the result lets the next drag step, and a later rebuild, start from it.
void VideoMode::resizeVideoBar(double delta) {
    if (bar_)
        preferredBarHeight_ = bar_->resizeBy(delta, preferredBarHeight_);
}

// Heights under 180 are raised to it: 120 becomes 180 and 250 stays 250. With no bar the value is
// kept for the next build and only the fit hook runs.
void VideoMode::debugSetBarHeight(double h) {
    preferredBarHeight_ = std::max(h, 180.0);
    if (bar_)
        bar_->applyPreferred(preferredBarHeight_);
    else if (hooks_.applyFit)
        hooks_.applyFit();
}

// Snapping lives in several places that have to agree: the member, the stored preference that
// buildVideoBar reads back, the timeline's own flag and the look of the button. Change it through
// this method so that none of them falls behind.
void VideoMode::setVideoSnapEnabled(bool on) {
    snapEnabled_ = on;
    Defaults::standard().setBool("video.snapEnabled", on);
    if (bar_) {
        if (bar_->timeline)
            bar_->timeline->snapEnabled = on;
        bar_->applySnapButtonStyle(on);
    }
}

void VideoMode::debugSetTimelineZoom(double z) {
    if (bar_)
        bar_->setTimelineZoom(z);
}

nlohmann::json VideoMode::debugTimelineViewport() const {
    const auto v = bar_ ? bar_->viewport() : std::nullopt;
    if (!v)
        return {{"ok", false}, {"error", "no timeline"}};
    return {{"ok", true},      {"contentW", v->contentW},   {"visX", v->visX},
            {"visW", v->visW}, {"playheadX", v->playheadX}, {"t", v->t}};
}

// Runs a pending synchronisation at once before reading, so the reply shows the rows after the
// latest edit rather than those of the previous run.
nlohmann::json VideoMode::debugTimelineRows() {
    if (timelineSyncScheduled_) {
        timelineSyncScheduled_ = false;
        syncVideoTimelineNow();
    }
    VideoTimelineView *tl = timelineView();
    if (!tl)
        return {{"ok", false}, {"error", "no timeline"}};
    // Each entry's fields placed straight into its object: an initialiser list copies every
    // value once more, which for 600 rows is most of the command's time.
    const auto &entries = tl->layout().entries;
    nlohmann::json rows = nlohmann::json::array();
    // get_ref throws when the value holds another type, so rows is made an array first, and reply
    // below is made an object first; a default json value would be null.
    auto &list = rows.get_ref<nlohmann::json::array_t &>();
    list.reserve(entries.size());
    for (const auto &e : entries) {
        const auto r = e.isAudio ? tl->audioRowRect(e.idx) : tl->rowRect(e.idx);
        nlohmann::json::object_t row;
        row.emplace("isAudio", e.isAudio);
        row.emplace("idx", e.idx);
        row.emplace("y", r.y);
        row.emplace("h", r.h);
        row.emplace("gap", e.gapAfter);
        list.emplace_back(std::move(row));
    }
    // Moved into the reply, not copied: the reply owns the only tree of the rows.
    nlohmann::json reply = nlohmann::json::object();
    auto &fields = reply.get_ref<nlohmann::json::object_t &>();
    fields.emplace("ok", true);
    fields.emplace("timeline", std::move(rows));
    fields.emplace("header",
                   bar_->headerColumn ? bar_->headerColumn->debugRows() : nlohmann::json::array());
    return reply;
}

// ------------------------------------------------------------------------ synchronisation

void VideoMode::syncVideoTimelineNow() {
    // Counts each run, including those that return early below for want of a track, a canvas or a
    // timeline.
    ++timelineSyncCount_;
    CanvasView *cv = canvas();
    if (bar_) {
        bar_->updateTimelineZoomMax();
        if (bar_->dimensionsLabel && cv) {
            const QSizeF s = cv->document().layout().canvas;
            bar_->dimensionsLabel->setText(
                VideoBar::sizeText(std::round(s.width()), std::round(s.height())));
        }
    }
    if (!track_ || !cv)
        return;
    // The tail has to be stored before the model is filled and before the track values are
    // compared, as both read track_->timeline. An empty result leaves the former extension in
    // place. This also happens when there is no bar.
    if (const auto ext =
            TimelineSync::tailExtension(cv->document().annotations(), track_->timeline))
        track_->timeline.tailExtension = *ext;
    VideoTimelineView *tl = timelineView();
    if (!tl)
        return;

    // The model points at the document's annotations, at state_ and at the peaks cache instead of
    // owning them, so it is good only for the build call below, with no change to the document in
    // between.
    TimelineSyncModel m;
    const CanvasDocument &doc = cv->document();
    m.tuples = CanvasTimelineRows::videoTimelineRows(doc, &EditorLabels::videoRowLabel);
    m.annotations = &doc.annotations();
    m.selection = doc.selection();
    m.cardSelected = doc.cardSelected();
    m.cardLayerIndex = doc.framing.cardLayerIndex;
    m.base = TimelineSyncBase{track_->isBlank, track_->baseMuted, track_->timeline};
    m.edit = &state_;
    m.peaks = &peaksCache_;
    // A clip's sound row draws the waveform of the sound extracted from its movie.
    m.clipAudioSources = clipAudioSourcesByMovie();
    TimelineSyncResult r = TimelineSync::build(m);

    // The rows are pushed whole, but painted again one by one where they changed in place (an
    // edit that moved or trimmed bars): a change of anything else the view draws (the track's
    // values, the cut badges, the base row's link) paints all of it.
    TimelineSyncTrackValues trackNow = TimelineSyncTrackValues::of(track_->timeline);
    // This has to be worked out before anything is pushed: it compares the new result with what
    // the view still holds from the last run, and the lines below overwrite exactly those fields.
    // syncedTrack_ then keeps the values for the next comparison.
    const bool wholeView = tl->track() != &track_->timeline || syncedTrack_ != trackNow ||
                           tl->boundaryTransitions != r.boundaryTransitions ||
                           tl->baseLinked != r.baseLinked || tl->baseLinkRef != r.baseLinkRef;
    syncedTrack_ = std::move(trackNow);
    if (tl->track() != &track_->timeline)
        tl->setTrack(&track_->timeline);
    if (wholeView) {
        tl->setRows(std::move(r.rows));
        tl->setAudioRows(std::move(r.audioRows));
    } else {
        tl->updateRows(std::move(r.rows));
        tl->updateAudioRows(std::move(r.audioRows));
    }
    tl->boundaryTransitions = std::move(r.boundaryTransitions);
    tl->multiSelectActive = r.multiSelectActive;
    // The count is taken before the headers may be moved into the column below; after the move
    // their size could no longer be relied on.
    bar_->setTrackCount(int(r.headers.size()));
    // The header is laid out and repainted only when what it shows changed: most
    // synchronisations (a seek, a selection elsewhere) leave every row as it was.
    if (bar_->headerColumn && bar_->headerColumn->rows() != r.headers)
        bar_->headerColumn->setRows(std::move(r.headers));
    tl->baseLinked = r.baseLinked;
    tl->baseLinkRef = r.baseLinkRef;
    // Read after the rows were pushed, so that the height belongs to the new layout: a content
    // height of 240 gives a header of 248.
    bar_->setHeaderHeight(tl->layout().contentH + 8);
    syncClipThumbnails();
    if (wholeView)
        tl->update();
    // The inspector's keyframe bar counts the chosen clip's keys: an added key or a trim shows
    // there at once, not at the next frame.
    updateKeyframeBar();
    updateEasingSection();
    rebuildMixerChannels(false);
    refreshClipAudioPlayers(false);
    bar_->updateMinimapViewport();
    // A trim or a move changes the inspector's start and length of the chosen clip, and whether
    // the playhead is inside it: the keyframe button follows at once, not at the next seek.
    updateVideoTrackSummary();
    updateVideoToolbarState();
    // An edit changes the length beside the time; while playing, the display link writes it.
    if (refresh_ && !refresh_->linkActive())
        refresh_->writeTimecode(track_->currentTime);
}

// ------------------------------------------------------------------------ callbacks

void VideoMode::installTimelineCallbacks() {
    // Connects the timeline's gestures to this mode. The view reports what the user did, the
    // handlers change the track, the edit state or the document, and a synchronisation then brings
    // the new rows back to the view. It needs a built bar, since bar_ is used without a test.
    VideoTimelineView *tl = bar_->timeline;
    tl->onSeek = weakly(this, [](VideoMode &m, double t) {
        if (!m.track_)
            return;
        m.track_->pause();
        m.track_->seek(t);
        m.updateVideoToolbarState();
        m.updateKeyframeDiamonds();
    });
    // One step changes the current time by 1/30. From 2.0, n = -1 seeks to about 1.967 and n = 1
    // to about 2.033.
    tl->onFrameStep = weakly(this, [](VideoMode &m, int n) {
        if (!m.track_)
            return;
        m.track_->pause();
        m.track_->seek(m.track_->currentTime + n / 30.0);
        m.updateVideoToolbarState();
        m.updateKeyframeDiamonds();
    });
    const QPointer<VideoMode> self(this);
    // The result tells the view whether the nudge was used: false with no canvas or an empty
    // selection, true once the selection was moved.
    tl->onNudge = [self](double dx, double dy) {
        CanvasView *cv = self ? self->canvas() : nullptr;
        if (!cv || cv->document().selection().empty())
            return false;
        cv->moveSelection(dx, dy);
        return true;
    };
    tl->onTrim = weakly(this, [](VideoMode &m, double tIn, double tOut) {
        if (!m.track_)
            return;
        TrackTimeline &t = m.track_->timeline;
        // The old start is kept because propagateBaseTrim needs the shift, not the new value.
        // Moving the start from 2.0 to 3.5 passes 1.5. The end is held to the duration, so 12 on a
        // track of length 10 is stored as 10.
        const double before = t.trimIn;
        t.trimIn = tIn;
        t.trimOut = std::min(tOut, t.duration);
        m.noteEdit();
        m.propagateBaseTrim(t.trimIn - before);
        m.syncVideoTimeline();
    });
    // The undo state is recorded once, as the drag begins and before any value changes. Handlers
    // that run during a drag, such as moveAudio and setAudioFade, do not call recordUndo
    // themselves.
    tl->onDragBegin = weakly(this, [](VideoMode &m) {
        if (CanvasView *cv = m.canvas())
            cv->recordUndo();
    });
    // Returns the index of the clip made from the base video, or nothing when the mode is gone or
    // the conversion gave no clip.
    tl->onConvertBase = [self]() -> std::optional<int> {
        if (!self)
            return std::nullopt;
        const auto index = self->convertBaseVideoToClip(true, false);
        return index ? std::optional<int>(int(*index)) : std::nullopt;
    };
    // Choosing a video row first clears the audio selection, so the two kinds are not left
    // selected together by this path. selectHeaderRow(false, ...) does not call onSelect again, so
    // there is no loop when the header started the selection.
    tl->onSelect = weakly(this, [](VideoMode &m, int index) {
        m.state_.selectedAudioSet.clear();
        m.state_.selectedAudio.reset();
        m.selectHeaderRow(false, index);
    });
    tl->onSelectAudio = weakly(this, [](VideoMode &m, int index) { m.selectAudioClip(index); });
    tl->onTrimSelected = weakly(this, [](VideoMode &m, bool edgeOut, double delta,
                                         const std::map<int, std::pair<double, double>> &base) {
        m.trimSelectedTracks(edgeOut, delta, base);
    });
    tl->onSetFadeSelected =
        weakly(this, [](VideoMode &m, bool isOut, double v) { m.setFadeOnSelection(isOut, v); });
    tl->onMoveInterval = weakly(this, [](VideoMode &m, int i, double tIn, double tOut) {
        m.setAnimInterval(i, tIn, tOut);
    });
    tl->onMoveKeyframe =
        weakly(this, [](VideoMode &m, int i, int k, double t) { m.moveAnimKeyframe(i, k, t); });
    tl->onSetFade =
        weakly(this, [](VideoMode &m, int i, double a, double b) { m.setAnimFade(i, a, b); });
    tl->onDropFile = weakly(this, [](VideoMode &m, const QString &path,
                                     std::optional<VideoTimelineView::DropIndicator> target) {
        // The drop target becomes a pair of the annotation index and whether the file goes before
        // it. With no indicator the pair stays empty.
        std::optional<std::pair<int, bool>> t;
        if (target)
            t = std::pair(target->annIndex, target->before);
        m.handleTimelineFileDrop(path, t);
    });
    tl->onSetAudioFade =
        weakly(this, [](VideoMode &m, int i, double a, double b) { m.setAudioFade(i, a, b); });
    tl->onMoveAudio = weakly(this, [](VideoMode &m, int i, double s) { m.moveAudio(i, s); });
    tl->onSetAudioVolume =
        weakly(this, [](VideoMode &m, int i, double v) { m.setAudioVolume(i, v); });
    tl->onEditTrack =
        weakly(this, [](VideoMode &m, bool isAudio, int i) { m.showTrackSettings(isAudio, i); });
    tl->onReorderTrack =
        weakly(this, [](VideoMode &m, int ann, int toRow) { m.reorderTrack(ann, toRow); });
    tl->onVolumeEnvelope =
        weakly(this, [](VideoMode &m, const std::vector<std::vector<double>> &p) {
            m.setBaseVolumeEnvelope(p);
        });
    tl->onSetRowHeight = weakly(
        this, [](VideoMode &m, bool isAudio, int i, double h) { m.setRowHeight(isAudio, i, h); });
    tl->onKeyframeContext = weakly(
        this, [](VideoMode &m, int a, int k, QRectF r) { m.showKeyframeEasePopover(a, k, r); });
    // The key passed in is ignored; updateEasingSection has to look up the selected key itself.
    tl->onKeySelectionChanged =
        weakly(this, [](VideoMode &m, std::optional<VideoTimelineView::KeyRef>) {
            m.updateEasingSection();
        });
    tl->onMarqueeSelect =
        weakly(this, [](VideoMode &m, const std::set<int> &anns, const std::set<int> &audio,
                        bool additive) { m.applyMarqueeSelection(anns, audio, additive); });
    tl->onGroupMoveBy = weakly(this, [](VideoMode &m, double d) { m.groupMoveSelection(d); });
    tl->onMenuCommand = weakly(this, [](VideoMode &m, TimelineMenuCommand c, TimelineClickTarget t,
                                        double time) { m.handleTimelineMenu(c, t, time); });
    tl->canLinkAudio = [self](TimelineClickTarget target) {
        return self ? self->canLinkAudio(target) : std::pair(false, false);
    };
    tl->onSetTransition = weakly(this, [](VideoMode &m, int clip, int type, double duration) {
        const auto t = static_cast<VideoTransitionType>(type);
        m.debugSetTransition(clip, t, duration);
        m.showTransitionToast(t);
    });
}

void VideoMode::installHeaderCallbacks() {
    // Connects the header column's actions. For sound rows an index of 0 or more is a position in
    // state_.audioClips, while -1000 and below names a video object's own sound, so each handler
    // checks the range before it indexes the list.
    TrackHeaderColumn *h = bar_->headerColumn;
    h->onSelectRow = weakly(
        this, [](VideoMode &m, bool isAudio, int index) { m.selectHeaderRow(isAudio, index); });
    h->onToggleLock = weakly(this, [](VideoMode &m, bool isAudio, int index) {
        if (isAudio && index >= 0 && std::size_t(index) < m.state_.audioClips.size()) {
            m.state_.audioClips[std::size_t(index)].locked ^= true;
            m.noteEdit();
        }
        m.syncVideoTimeline();
    });
    h->onToggleHidden = weakly(this, [](VideoMode &m, bool isAudio, int index) {
        if (isAudio && index >= 0 && std::size_t(index) < m.state_.audioClips.size()) {
            m.state_.audioClips[std::size_t(index)].hidden ^= true;
            m.noteEdit();
            // The preview gets the present time and play state, so hiding or showing a clip takes
            // effect during playback as well.
            m.syncAudioPreview(m.track_ ? m.track_->currentTime : 0,
                               m.track_ && m.track_->isPlaying());
        }
        // Seeks to the time the track is already at, so the position does not change.
        if (m.track_)
            m.track_->seek(m.track_->currentTime);
        m.syncVideoTimeline();
    });
    h->onToggleMute = weakly(this, [](VideoMode &m, int index) { m.toggleMute(index); });
    h->onToggleSolo = weakly(this, [](VideoMode &m, int index) { m.toggleSolo(index); });
    h->onRename = weakly(this, [](VideoMode &m, bool isAudio, int index, const QString &name) {
        if (isAudio && index >= 0 && std::size_t(index) < m.state_.audioClips.size()) {
            m.state_.audioClips[std::size_t(index)].customName = name;
            m.noteEdit();
        }
        m.syncVideoTimeline();
    });
    // The header speaks in rows, but reorderTrack wants an annotation index, so the source row is
    // looked up in the timeline's present rows. A row outside that list is dropped.
    h->onReorder = weakly(this, [](VideoMode &m, int fromRow, int toRow) {
        VideoTimelineView *tl = m.timelineView();
        if (!tl || fromRow < 0 || std::size_t(fromRow) >= tl->rows().size())
            return;
        m.reorderTrack(tl->rows()[std::size_t(fromRow)].annIndex, toRow);
    });
}

namespace {
// An index of -1000 or less names the sound of the video object -index - 1000.
std::optional<std::size_t> ownSoundOf(int index, std::size_t annotations) {
    // With 3 annotations, -1000 gives 0 and -1002 gives 2, while -1003 would be 3 and gives
    // nothing. The index is widened before it is negated because the lowest int has no positive
    // counterpart in int.
    if (index > -1000)
        return std::nullopt;
    const std::int64_t k = -std::int64_t(index) - 1000;
    return k < std::int64_t(annotations) ? std::optional<std::size_t>(std::size_t(k))
                                         : std::nullopt;
}
} // namespace

// Sets the fades of an audio clip or of a video object's own sound, depending on the index.
// Negative lengths become 0. An index that fits neither, such as 7 with 3 clips, changes no fade
// but still asks for a synchronisation.
void VideoMode::setAudioFade(int index, double fadeIn, double fadeOut) {
    fadeIn = std::max(fadeIn, 0.0);
    fadeOut = std::max(fadeOut, 0.0);
    CanvasView *cv = canvas();
    if (index >= 0 && std::size_t(index) < state_.audioClips.size()) {
        state_.audioClips[std::size_t(index)].fadeIn = fadeIn;
        state_.audioClips[std::size_t(index)].fadeOut = fadeOut;
        noteEdit();
    } else if (cv) {
        if (const auto k = ownSoundOf(index, cv->document().annotations().size())) {
            // Annotations belong to the document, so one is copied, changed and handed back
            // through replaceAnnotation instead of being written in place. Audio clips live in
            // state_ and are changed directly, followed by noteEdit.
            Annotation a = cv->document().annotations()[*k];
            a.clipAudioFadeIn = fadeIn;
            a.clipAudioFadeOut = fadeOut;
            cv->document().replaceAnnotation(*k, std::move(a));
            cv->update();
        }
    }
    syncVideoTimeline();
}

// Only clips in state_.audioClips can be moved here; a video object's own sound has a negative
// index and is turned away. A start before zero is held at 0, so -0.4 becomes 0.
void VideoMode::moveAudio(int index, double start) {
    if (index < 0 || std::size_t(index) >= state_.audioClips.size())
        return;
    state_.audioClips[std::size_t(index)].start = std::max(start, 0.0);
    noteEdit();
    syncVideoTimeline();
}

// Volume is kept between 0 and 2, so 2.5 is stored as 2. The index is read as in setAudioFade, but
// one past the last clip returns at once, without rebuilding the mixer channels.
void VideoMode::setAudioVolume(int index, double volume) {
    volume = std::clamp(volume, 0.0, 2.0);
    CanvasView *cv = canvas();
    if (index >= 0) {
        if (std::size_t(index) >= state_.audioClips.size())
            return;
        state_.audioClips[std::size_t(index)].volume = volume;
        noteEdit();
    } else if (cv) {
        if (const auto k = ownSoundOf(index, cv->document().annotations().size())) {
            Annotation a = cv->document().annotations()[*k];
            a.clipAudioVolume = volume;
            cv->document().replaceAnnotation(*k, std::move(a));
            cv->update();
        }
    }
    rebuildMixerChannels(true);
    syncVideoTimeline();
}

// The index selects one of three sounds: -1 is the base track, -1000 and below a video object's
// own sound, and 0 or more an audio clip. Anything else, such as -5 or a position past the last
// clip, returns with nothing changed or refreshed.
void VideoMode::toggleMute(int index) {
    CanvasView *cv = canvas();
    const double now = track_ ? track_->currentTime : 0;
    const bool playing = track_ && track_->isPlaying();
    // The base case rebuilds the whole mixer, where the other two only rebuild its channels.
    if (index == -1) {
        if (track_) {
            track_->baseMuted = !track_->baseMuted;
            noteEdit();
        }
        rebuildMixer();
        syncAudioPreview(now, playing);
        syncVideoTimeline();
        return;
    }
    if (index <= -1000) {
        const auto k = cv ? ownSoundOf(index, cv->document().annotations().size()) : std::nullopt;
        if (!k)
            return;
        // Muting an object's sound changes the document, so the undo state has to be recorded
        // before the annotation is replaced.
        cv->recordUndo();
        Annotation a = cv->document().annotations()[*k];
        a.clipAudioMuted = !a.clipAudioMuted;
        cv->document().replaceAnnotation(*k, std::move(a));
        cv->update();
    } else if (index >= 0 && std::size_t(index) < state_.audioClips.size()) {
        state_.audioClips[std::size_t(index)].muted ^= true;
        noteEdit();
    } else {
        return;
    }
    rebuildMixerChannels(true);
    syncAudioPreview(now, playing);
    syncVideoTimeline();
}

void VideoMode::toggleSolo(int index) {
    CanvasView *cv = canvas();
    // Solo is kept in two places: a video object's own sound carries the flag in its annotation,
    // while the other indexes are held in the set state_.soloedClips.
    if (index <= -1000) {
        const auto k = cv ? ownSoundOf(index, cv->document().annotations().size()) : std::nullopt;
        if (k) {
            Annotation a = cv->document().annotations()[*k];
            a.clipAudioSolo = !a.clipAudioSolo;
            cv->document().replaceAnnotation(*k, std::move(a));
            // erase returns how many entries it removed. Zero means the index was not soloed and
            // it is inserted below, so a second call with the same index undoes the first.
            cv->update();
        }
    } else if (!state_.soloedClips.erase(index)) {
        state_.soloedClips.insert(index);
    }
    rebuildMixerChannels(true);
    syncAudioPreview(track_ ? track_->currentTime : 0, track_ && track_->isPlaying());
    syncVideoTimeline();
}

// Selects what a header row stands for. A video object's own sound selects the object itself:
// -1004 calls onSelect with 4, which comes back here with isAudio false and takes the last branch.
void VideoMode::selectHeaderRow(bool isAudio, int index) {
    VideoTimelineView *tl = timelineView();
    if (isAudio && index <= -1000) {
        if (tl && tl->onSelect)
            tl->onSelect(-index - 1000);
        return;
    }
    if (isAudio) {
        state_.selectedAudio = index;
        if (tl && tl->onSelectAudio)
            tl->onSelectAudio(index);
        syncVideoTimeline();
        return;
    }
    if (CanvasView *cv = canvas()) {
        // -1 is the base row: the card becomes selected and the annotation selection is emptied.
        // Other indexes are left to SelectionOps.
        if (index == -1) {
            cv->document().setCardSelected(true);
            cv->document().setSelection({});
            cv->update();
        } else {
            SelectionOps::selectForTimeline(*cv, index);
        }
    }
    syncVideoTimeline();
}

// Rows count from the top and layers from the bottom, so the order is reversed. With 3
// annotations, row 1 gives layer 3, row 2 gives 2 and row 4 gives 0. Row 0 would give 4 and is
// held at 3, and rows further down are held at 0.
std::int64_t VideoMode::layerForRow(int toRow, std::size_t annotations) {
    const std::int64_t n = std::int64_t(annotations);
    return std::clamp<std::int64_t>(n + 1 - toRow, 0, n);
}

void VideoMode::reorderTrack(int annIndex, int toRow) {
    CanvasView *cv = canvas();
    if (!cv)
        return;
    const std::int64_t z = layerForRow(toRow, cv->document().annotations().size());
    // An index of -1 is passed as nullopt, which names the base instead of an annotation.
    Arrangement::moveLayer(
        cv->document(), annIndex == -1 ? std::nullopt : std::optional<std::int64_t>(annIndex), z);
    cv->update();
    syncVideoTimeline();
}

// The first value says the clip can be linked to the base, the second that it is linked already
// and can be unlinked. Both are false for anything but an existing clip in state_.audioClips.
std::pair<bool, bool> VideoMode::canLinkAudio(TimelineClickTarget target) const {
    if (target.kind != TimelineClickTarget::Kind::audio || target.index < 0 ||
        std::size_t(target.index) >= state_.audioClips.size())
        return {false, false};
    const std::int64_t group = state_.audioClips[std::size_t(target.index)].linkGroup;
    // Group 0 means no link and has to be tested first. If baseLinkGroup were 0 too, the
    // comparison below would take an unlinked clip for a linked one. A clip in some other group
    // can still be linked to the base.
    if (group == 0)
        return {true, false};
    if (group == state_.baseLinkGroup)
        return {false, true};
    return {true, false};
}

// The message is translated with its %@ mark still inside and the translated label is put in
// afterwards, so each language can place the name where it belongs. Taking a transition away has a
// message of its own, without a name.
void VideoMode::showTransitionToast(VideoTransitionType type) {
    if (type == VideoTransitionType::none)
        toast(LE(QString::fromUtf8("トランジションを解除しました")), 2);
    else
        toast(LE(QString::fromUtf8("トランジション: %@"))
                  .replace(QStringLiteral("%@"), LE(VideoTransitionTypeInfo::label(type))),
              2);
}

} // namespace pictavo
