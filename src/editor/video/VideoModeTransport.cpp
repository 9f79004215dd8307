// VideoMode's transport row (loop, speed, reverse, append reversed), the base's colour and sound,
// snapshots, the exports and the state reports of the control server.
#include "editor/video/VideoMode.h"
#include "imaging/PNGBytes.h"

#include "canvas/CanvasView.h"
#include "canvas/WorkspaceSizer.h"
#include "canvas/automation/SelectionOps.h"
#include "document/Tool.h"
#include "document/library/HistoryStore.h"
#include "document/library/ImageSaver.h"
#include "editor/document/VideoObjectChecks.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/inspector/InspectorBuilders.h"
#include "editor/inspector/ToneCurveActions.h"
#include "editor/video/ExportPlacement.h"
#include "editor/video/TransportControls.h"
#include "editor/video/VideoBar.h"
#include "editor/video/VideoExports.h"
#include "editor/video/VideoReports.h"
#include "foundation/Localization.h"
#include "kit/curves/ToneCurveView.h"
#include "kit/icons/KitIcons.h"
#include "kit/theme/EditorTheme.h"
#include "platform/NotificationCenter.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/TLHoverButton.h"
#include "video/timeline/TLTheme.h"
#include "video/timeline/VideoTimelineView.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <nlohmann/json.hpp>

namespace pictavo {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------- loop

void VideoMode::videoToggleLoop() {
    if (!track_)
        return;
    track_->loop = !track_->loop;
    const bool on = track_->loop;
    // The track's flag is already switched by now, so looping works without a bar; the rest only
    // repaints the button.
    TLHoverButton *b = bar_ ? bar_->loopButton.data() : nullptr;
    if (!b)
        return;
    b->setChecked(on);
    QColor tint = on ? TLTheme::brand() : QColor(255, 255, 255);
    if (!on)
        tint.setAlphaF(0.6f);
    // The tint is kept as a property next to the symbol name, and the icon is made anew from both
    // because its colour is part of the picture.
    b->setProperty("tint", tint);
    b->setIcon(KitIcons::icon(b->property("symbol").toString(), 12.5, tint));
    if (on) {
        QColor bg = TLTheme::brand();
        bg.setAlphaF(0.16f);
        b->setPersistentBg(bg);
    } else {
        b->setPersistentBg(std::nullopt);
    }
    b->update();
}

// ------------------------------------------------------------------------------- reverse

void VideoMode::syncReverseButton() {
    // The bar has no reverse button; the direction shows in the timeline and the reports.
}

void VideoMode::videoToggleReverse() {
    if (!track_)
        return;
    // A playing track goes through the play toggle first, so that direction and position do not
    // change in the middle of playback.
    if (track_->isPlaying())
        videoTogglePlay();
    track_->reversed = !track_->reversed;
    // The playhead jumps to the end from which the new direction has something to play. With a
    // trim of 2 to 10, reverse starts at 10 and forward at 2.
    track_->seek(track_->reversed ? track_->timeline.trimOut : track_->timeline.trimIn);
    syncReverseButton();
    noteEdit();
}

// An empty argument toggles, while a value sets the direction. Asking for the direction already in
// force does nothing, so it moves no playhead and notes no edit.
bool VideoMode::debugVideoReverse(std::optional<bool> on) {
    if (!track_)
        return false;
    if (!on || *on != track_->reversed)
        videoToggleReverse();
    return track_ && track_->reversed;
}

// ---------------------------------------------------------------------------------- clips

void VideoMode::setVideoClips(std::vector<VideoClip> clips) {
    // The mode's state and the track's timeline each hold the list, and both must be set together.
    // The parameter is empty after the move, so the track copies from state_. The clip timeline is
    // derived from the list and has to be rebuilt after it. No edit is noted here; the callers do
    // that.
    state_.clips = std::move(clips);
    if (track_) {
        track_->timeline.clips = state_.clips;
        track_->timeline.rebuildClipTimeline();
    }
}

void VideoMode::debugClearVideoClips() {
    setVideoClips({});
    noteEdit();
}

void VideoMode::videoAppendReversedClip() {
    // A hidden base (a movie's picture moved into a clip object) has nothing left to play.
    if (!track_ || track_->isBlank || track_->timeline.baseHidden) {
        toast(QStringLiteral("動画がありません"), 2);
        return;
    }
    // The new list is built from the present timeline and clips, then replaces the whole clip list
    // rather than being added to it.
    setVideoClips(TransportControls::appendingReversed(track_->timeline, state_.clips));
    noteEdit();
    track_->seek(0);
    syncVideoTimeline();
    toast(QStringLiteral("逆再生クリップを連結 (プレビュー/書き出しで A→A逆)"), 2);
}

// ---------------------------------------------------------------------------------- speed

void VideoMode::videoSpeedChanged() {
    QSlider *slider = bar_ ? bar_->speedSlider.data() : nullptr;
    if (!slider)
        return;
    // The slider holds hundredths, so 150 stands for a speed of 1.5.
    const double v = TransportControls::snappedSpeed(slider->value() / 100.0);
    {
        // The snapped value is written back to the slider. Its signals are blocked meanwhile, or
        // this change could call the method again.
        const QSignalBlocker quiet(slider);
        slider->setValue(int(std::lround(v * 100)));
    }
    if (track_)
        track_->setPlaybackRate(v);
    // bar_ needs no test from here on, since a slider was found through it.
    if (bar_->speedLabel)
        bar_->speedLabel->setText(TransportControls::speedReadout(v));
    if (bar_->speedMenuButton)
        bar_->speedMenuButton->setText(TransportControls::speedTitle(v));
}

void VideoMode::selectVideoSpeed(double speed) {
    QSlider *slider = bar_ ? bar_->speedSlider.data() : nullptr;
    if (!slider)
        return;
    // The slider works in hundredths; the snap happens in videoSpeedChanged.
    const QSignalBlocker quiet(slider);
    // The clamp keeps the product within 0 to 10000 before it becomes an int; the slider then
    // holds it to its own range. A speed of 1.25 is set as 125.
    slider->setValue(int(std::lround(std::clamp(speed, 0.0, 100.0) * 100)));
    // The blocked slider sends no signal, so the handler is called directly to snap the value, set
    // the rate and update the labels.
    videoSpeedChanged();
}

QMenu *VideoMode::videoSpeedMenu() const {
    return speedMenu_;
}

void VideoMode::showVideoSpeedMenu() {
    // The menu is built anew at each call, so its check marks follow the present rate. The former
    // one is deleted through the event loop, not at once, as it may still be handling an event.
    if (speedMenu_)
        speedMenu_->deleteLater();
    QWidget *button = bar_ ? static_cast<QWidget *>(bar_->speedMenuButton.data()) : nullptr;
    auto *menu = new QMenu(button);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Without a track the normal speed of 1.0 decides which item is checked.
    const double current = track_ ? track_->playbackRate() : 1.0;
    for (const double step : TransportControls::speedSteps) {
        QAction *a = menu->addAction(TransportControls::speedTitle(step));
        a->setCheckable(true);
        a->setChecked(TransportControls::speedItemOn(step, current));
        a->setData(step);
        QObject::connect(a, &QAction::triggered, this, [self = QPointer<VideoMode>(this), step] {
            if (self)
                self->selectVideoSpeed(step);
        });
    }
    speedMenu_ = menu;
    // The menu opens at the button's lower left corner. With no visible button it is still built
    // and stored, so videoSpeedMenu can return it without a popup.
    if (button && button->isVisible())
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// --------------------------------------------------------------------------- colour, sound

void VideoMode::debugSetBaseAudio(std::optional<bool> muted, std::optional<double> volume) {
    if (!track_)
        return;
    // The player's level follows soundLevelAt (muted, else the volume held to at most 1) at
    // the next tick.
    if (muted)
        track_->baseMuted = *muted;
    // The present volume goes along as the second argument, next to the requested one.
    if (volume)
        track_->volume.baseVolume =
            TransportControls::clampedVolume(*volume, track_->volume.baseVolume);
    // The mixer is rebuilt even when neither value was given, and the edit is noted as well.
    rebuildMixer();
    noteEdit();
}

void VideoMode::debugSetVideoColor(std::optional<double> brightness, std::optional<double> contrast,
                                   std::optional<double> saturation,
                                   std::optional<double> temperature,
                                   std::optional<std::vector<std::vector<double>>> curve) {
    // Starting from the present colour means that a value left out keeps its setting. An empty
    // result also means there is no track, which is why track_ is used below without another test.
    std::optional<ColorAdjustment> adjustment = videoColor();
    if (!adjustment)
        return;
    if (brightness)
        adjustment->brightness = *brightness;
    if (contrast)
        adjustment->contrast = *contrast;
    if (saturation)
        adjustment->saturation = *saturation;
    if (temperature)
        adjustment->temperature = *temperature;
    // The curve goes straight to the track because setVideoColor does not read the one in the
    // adjustment. It must come first: setVideoColor seeks to show the frame again, and that frame
    // should already have the new curve.
    if (curve)
        track_->color.setCurvePoints(std::move(*curve)); // drops the cube
    setVideoColor(*adjustment); // held to the ranges, the frame shown again, the edit noted
    // The colour controls are reloaded for a new curve only, as before.
    if (curve)
        syncVideoColorSliders();
}

bool VideoMode::setVideoCurve(const std::vector<std::vector<double>> &points) {
    if (!track_)
        return false;
    // A curve that changes nothing is stored as an empty one, so a straight line and no curve are
    // the same state.
    track_->color.setCurvePoints(ToneCurveActions::isIdentity(points) ? ToneCurveActions::Curve{}
                                                                      : points);
    syncVideoColorSliders();
    // Seeking to the present time leaves the playhead where it is and has the frame shown again
    // with the new curve.
    track_->seek(track_->currentTime);
    noteEdit();
    return true;
}

// The result is a copy, so changing it has no effect on the track until it is passed to
// setVideoColor.
std::optional<ColorAdjustment> VideoMode::videoColor() const {
    if (!track_)
        return std::nullopt;
    const TrackColor &c = track_->color;
    return ColorAdjustment{c.brightness, c.contrast, c.saturation, c.temperature, c.curvePoints()};
}

bool VideoMode::setVideoColor(const ColorAdjustment &adjustment) {
    if (!track_)
        return false;
    TrackColor &c = track_->color;
    using namespace TransportControls;
    // Each clamp gets the requested value and the present one. Saturation shares the clamp of
    // contrast, and temperature that of brightness, so a change to either clamp affects two
    // settings.
    c.brightness = clampedBrightness(adjustment.brightness, c.brightness);
    c.contrast = clampedContrast(adjustment.contrast, c.contrast);
    c.saturation = clampedContrast(adjustment.saturation, c.saturation);
    c.temperature = clampedBrightness(adjustment.temperature, c.temperature);
    track_->seek(track_->currentTime);
    noteEdit();
    return true;
}

void VideoMode::syncVideoColorSliders() {
    // Both the hook and the inspector it returns may be absent; then there are no sliders to
    // update.
    if (AnnotationInspector *in = keysHooks_.inspector ? keysHooks_.inspector() : nullptr)
        InspectorBuild::syncVideoColorSliders(*in);
}

// ------------------------------------------------------------------------------- snapshot

void VideoMode::videoSnapshotAction() {
    videoSnapshot(std::nullopt);
}

std::optional<fs::path> VideoMode::videoSnapshot(const std::optional<QString> &path) {
    CanvasView *cv = canvas();
    if (!track_ || !cv)
        return std::nullopt;
    // This has to come before the render below, which draws the video objects from their current
    // frames.
    settleLiveVideoObjectFrames(); // the objects' exact frames, not the ones still decoding
    const TrackTimeline &tl = track_->timeline;
    // The playhead is in timeline time and the frame is fetched in source time. Where the timeline
    // gives no source time, the playhead's own value is used.
    const double s = tl.sourceTime(track_->currentTime).value_or(track_->currentTime);
    // A gap is a place where the base has no picture: it is hidden, or the time lies outside the
    // trim. With trimOut 8 and a tail extension of 3, time 9.5 is a gap. The 0.001 margin keeps
    // rounding at the trim edges from counting as one. With two or more clips this is never a gap.
    const bool gap = tl.clips.size() < 2 &&
                     (tl.baseHidden || (tl.tailExtension > 0.001 && s > tl.trimOut + 0.001) ||
                      s < tl.trimIn - 0.001);
    std::optional<QImage> frame;
    if (gap) {
        // A gap still needs a frame of the track's size, so that the objects over it can be
        // rendered.
        frame = VideoTrack::clearFrame(track_->size);
    } else {
        frame = track_->frameAccurate(s);
        // If no frame can be read at this time, the first frame of the source is taken instead.
        if (!frame)
            frame = track_->frameAccurate(0);
        if (frame)
            frame = track_->applyColorAdjust(*frame); // what the canvas shows is graded
    }
    std::optional<QImage> image;
    if (frame) {
        // The flag belongs to the live canvas view. It is set to match this snapshot for the
        // render alone and then put back, so the view does not keep the snapshot's state.
        bool &baseGap = cv->viewState().videoBaseGap;
        const bool kept = baseGap;
        baseGap = gap;
        image = cv->renderVideoFrame(s, *frame);
        baseGap = kept;
    }
    // An empty array stands for three failures alike: no frame, no rendered image, or a failed PNG
    // encoding. Past the test below, image is sure to hold a value.
    const QByteArray png = image ? pngBytes(*image).value_or(QByteArray()) : QByteArray();
    if (png.isEmpty()) {
        toast(QStringLiteral("フレームの取得に失敗"), 2);
        return std::nullopt;
    }
    lastSnapshotTransparent_ = VideoObjectChecks::imageHasTransparency(*image);
    // A given path has its tilde expanded; without one a unique PNG name is made.
    const fs::path dest =
        path ? ExportPlacement::expandTilde(path->toStdString()) : ImageSaver::uniqueURL("png");
    std::string error;
    if (!ExportPlacement::writeAt(dest, std::string_view(png.constData(), std::size_t(png.size())),
                                  &error)) {
        toast(LE(QStringLiteral("保存に失敗: %@"), QString::fromStdString(error)), 2);
        return std::nullopt;
    }
    toast(QStringLiteral("スナップショットを保存しました"), 2);
    // Posted after a successful write only, so listeners that look for the new file can find it.
    NotificationCenter::shared().post(HistoryStore::didChange);
    return dest;
}

// -------------------------------------------------------------------------------- exports

VideoExports &VideoMode::exports() {
    // The exports object is made at first use and then kept. Its hooks fetch the track, canvas and
    // window at each call, so a track replaced later is picked up. They hold a plain this pointer
    // and must not be called once the mode is gone.
    if (!exports_) {
        VideoExports::Hooks h;
        h.track = [this] { return track_.get(); };
        h.canvas = [this] { return canvas(); };
        h.window = [this]() -> QWidget * { return hooks_.window ? hooks_.window() : nullptr; };
        h.toast = [this](const QString &text, double seconds) { toast(text, seconds); };
        // The request copies the lists when it is asked for, so edits made after that do not reach
        // it.
        h.request = [this] {
            VideoBakeRequest r;
            r.clips = state_.clips;
            r.transitions = state_.transitions;
            r.audioClips = state_.audioClips;
            return r;
        };
        exports_ = std::make_shared<VideoExports>(std::move(h));
    }
    return *exports_;
}

// -------------------------------------------------------------------------------- reports

namespace videoreports {

// The position is relative to the parent widget, as Qt's geometry gives it. A missing widget
// yields an empty object, not zeros, so the two can be told apart.
nlohmann::json probeFrame(const QWidget *w) {
    if (!w)
        return nlohmann::json::object();
    const QRect g = w->geometry();
    return {{"x", double(g.x())},
            {"y", double(g.y())},
            {"w", double(g.width())},
            {"h", double(g.height())}};
}

bool hasVideoObjectPath(const Annotation &a) {
    return !a.videoObjectPath.isEmpty();
}

} // namespace videoreports

using namespace videoreports;

double VideoMode::debugOutputDuration() const {
    // A duration of -1 means there is no track, which keeps it apart from a real length of 0.
    return track_ ? VideoReports::outputDuration(track_->timeline) : -1;
}

double VideoMode::debugTimelineDuration() const {
    return track_ ? track_->timeline.timelineDuration() : -1;
}

nlohmann::json VideoMode::debugVideoInfo() {
    if (!track_)
        return {{"ok", false}, {"error", "not video mode"}};
    const TrackTimeline &tl = track_->timeline;
    const CanvasView *cv = canvas();
    // One arm is a temporary, so the expression yields a temporary vector that the reference keeps
    // alive to the end of the method. The annotations are therefore copied here.
    const auto &anns = cv ? cv->document().annotations() : std::vector<Annotation>{};
    int objects = 0;
    for (const Annotation &a : anns)
        objects += hasVideoObjectPath(a) ? 1 : 0;
    nlohmann::json gaps = nlohmann::json::array();
    // Each gap becomes a two-element array: one from 3 to 5 is reported as [3.0, 5.0].
    for (const auto &[from, to] : timelineGaps())
        gaps.push_back({from, to});
    return {{"ok", true},
            {"duration", tl.durationSafe()},
            {"time", track_->currentTime},
            {"trimIn", tl.trimIn},
            {"trimOut", tl.trimOut},
            {"annotations", anns.size()},
            {"multiClip", tl.clips.size() > 1},
            {"clips", state_.clips.size()},
            {"clipTimeline", tl.clipTimeline.size()},
            {"timelineDur", tl.timelineDuration()},
            {"baseHidden", tl.baseHidden},
            {"tailExtension", tl.tailExtension},
            {"videoObjects", objects},
            {"gaps", gaps},
            {"gpu", debugGPUInfo()}};
}

nlohmann::json VideoMode::debugVideoState() const {
    const CanvasView *cv = canvas();
    nlohmann::json anns = nlohmann::json::array();
    nlohmann::json live = nlohmann::json::array();
    bool baseGap = false;
    if (cv) {
        const auto &list = cv->document().annotations();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Annotation &a = list[i];
            anns.push_back(
                {{"i", i},
                 {"tool", ToolInfo::caseName(a.tool)},
                 {"videoPath", fs::path(a.videoObjectPath.toStdString()).filename().string()},
                 {"srcIn", a.videoSrcIn},
                 {"srcOut", a.videoSrcOut},
                 {"tIn", a.animTIn},
                 {"tOut", a.animTOut},
                 {"hasPoster", a.imagePNG.has_value()},
                 {"cx", (a.start.x() + a.end.x()) / 2},
                 {"cy", (a.start.y() + a.end.y()) / 2}});
        }
        // The cast is there because this method is const and viewState is called on a non-const
        // view. The view is only read here, and should stay so.
        auto &view = const_cast<CanvasView *>(cv)->viewState();
        for (const auto &[index, frame] : view.videoObjectFrames)
            live.push_back(index); // a map: ascending
        baseGap = view.videoBaseGap;
    }
    nlohmann::json out{
        {"ok", true}, {"videoBaseGap", baseGap}, {"liveFrames", live}, {"anns", anns}};
    // The same keys are filled with fixed values when there is no track, so a reader of the report
    // finds every field in both cases.
    if (!track_) {
        out["trimIn"] = -1;
        out["trimOut"] = -1;
        out["tailExtension"] = 0;
        out["timelineDuration"] = -1;
        out["baseHidden"] = false;
        out["isMultiClip"] = false;
        return out;
    }
    const TrackTimeline &tl = track_->timeline;
    out["trimIn"] = tl.trimIn;
    out["trimOut"] = tl.trimOut;
    out["tailExtension"] = tl.tailExtension;
    out["timelineDuration"] = tl.timelineDuration();
    out["baseHidden"] = tl.baseHidden;
    out["isMultiClip"] = tl.clips.size() > 1;
    return out;
}

nlohmann::json VideoMode::debugToolbarProbe() const {
    const QWidget *loop = bar_ ? bar_->loopButton.data() : nullptr;
    nlohmann::json constraints = nlohmann::json::array();
    // A Qt widget has no constraint list; a fixed size is the nearest thing to one.
    if (loop && loop->minimumWidth() == loop->maximumWidth())
        constraints.push_back(
            VideoReports::sizeConstraintText(7, loop->maximumWidth()).toStdString());
    if (loop && loop->minimumHeight() == loop->maximumHeight())
        constraints.push_back(
            VideoReports::sizeConstraintText(8, loop->maximumHeight()).toStdString());
    return {{"ok", true},
            {"play", probeFrame(bar_ ? bar_->playButton.data() : nullptr)},
            {"loop", probeFrame(loop)},
            {"cut", probeFrame(bar_ ? bar_->cutButton.data() : nullptr)},
            {"key", probeFrame(bar_ ? bar_->keyframeButton.data() : nullptr)},
            {"loopConstraints", constraints},
            {"loopTAMIC", false}};
}

// Trims an object by calling the timeline view's own callbacks, so the change takes the path of a
// drag. Either end may be left out and then keeps its present time.
nlohmann::json VideoMode::debugVideoClipTrim(int ann, std::optional<double> tIn,
                                             std::optional<double> tOut) {
    VideoTimelineView *tl = timelineView();
    CanvasView *cv = canvas();
    if (!tl || !cv)
        return {{"ok", false}, {"error", "no video"}};
    const auto count = cv->document().annotations().size();
    if (ann < 0 || std::size_t(ann) >= count)
        return {{"ok", false}, {"error", "bad index"}};
    // The start of the drag is announced before the interval changes, in the order of a real drag.
    if (tl->onDragBegin)
        tl->onDragBegin();
    if (tl->onMoveInterval) {
        const Annotation &a = cv->document().annotations()[std::size_t(ann)];
        tl->onMoveInterval(ann, tIn.value_or(a.animTIn), tOut.value_or(a.animTOut));
    }
    // A scheduled sync is run at once, because the rows read below would otherwise still describe
    // the state before the trim. The flag is cleared first to mark the sync as done.
    if (timelineSyncScheduled_) {
        timelineSyncScheduled_ = false;
        syncVideoTimelineNow();
    }
    // The annotation is looked up again after the callbacks, since they may change the list and
    // leave an earlier reference invalid.
    const Annotation &a = cv->document().annotations()[std::size_t(ann)];
    nlohmann::json out{{"ok", true},
                       {"tIn", a.animTIn},
                       {"tOut", a.animTOut},
                       {"srcIn", a.videoSrcIn},
                       {"srcOut", a.videoSrcOut},
                       {"availBefore", -1},
                       {"availAfter", -1}};
    // The two values stay at -1 if no timeline row belongs to this annotation.
    for (const auto &row : timelineView()->rows())
        if (row.annIndex == ann) {
            out["availBefore"] = row.srcAvailBefore;
            out["availAfter"] = row.srcAvailAfter;
            break;
        }
    if (track_) {
        out["tailExtension"] = track_->timeline.tailExtension;
        out["durationSafe"] = track_->timeline.durationSafe();
    } else {
        out["tailExtension"] = -1;
        out["durationSafe"] = -1;
    }
    return out;
}

nlohmann::json VideoMode::debugVideoTrim(std::optional<double> tIn, std::optional<double> tOut) {
    VideoTimelineView *tl = timelineView();
    if (!track_ || !tl)
        return {{"ok", false}, {"error", "no video"}};
    if (tl->onDragBegin)
        tl->onDragBegin();
    // The callback takes both ends, so a missing one is filled from the present trim. With a trim
    // of 1 to 9 and tOut 7 alone, it receives 1 and 7.
    if (tl->onTrim)
        tl->onTrim(tIn.value_or(track_->timeline.trimIn), tOut.value_or(track_->timeline.trimOut));
    if (timelineSyncScheduled_) {
        timelineSyncScheduled_ = false;
        syncVideoTimelineNow();
    }
    // Read after the callback and the sync, so the report shows the trim that was really set,
    // which may differ from the one requested.
    const TrackTimeline &t = track_->timeline;
    CanvasView *cv = canvas();
    return {{"ok", true},
            {"trimIn", t.trimIn},
            {"trimOut", t.trimOut},
            {"tailExtension", t.tailExtension},
            {"durationSafe", t.durationSafe()},
            {"undoDepth", cv ? cv->document().undoStack.size() : 0}};
}

void VideoMode::debugCanvasDrag(double fromX, double fromY, double toX, double toY) {
    debugDrag(QPointF(fromX, fromY), QPointF(toX, toY), 4);
}

void VideoMode::debugDrag(QPointF from, QPointF to, int steps) {
    CanvasView *cv = canvas();
    if (!cv || !cv->window())
        return;
    // The inverse of the canvas's imagePoint, worked out afresh for every event: a drag that
    // moves the canvas moves the later points with it.
    const auto widgetPoint = [cv](QPointF p) {
        const BGLayout layout = cv->document().layout();
        const QPointF anchor = layout.documentAnchor(cv->document().effectiveContentRect());
        const double m = std::max(cv->sizer().magnification(), 0.05);
        // The image point is scaled and moved by the anchor and the canvas origin, and the sum is
        // then magnified. With anchor (20, 10), scale 2, origin (5, 5) and magnification 0.5, the
        // point (100, 50) becomes (225, 115) and then (112.5, 57.5). The floor of 0.05 above keeps
        // all points from collapsing into one.
        return (anchor + p * layout.contentScale + cv->sizer().canvasOrigin()) * m;
    };
    const auto send = [cv, &widgetPoint](QEvent::Type type, QPointF p, Qt::MouseButtons buttons) {
        const QPointF local = widgetPoint(p);
        QMouseEvent e(type, local, cv->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        // sendEvent delivers before it returns, so the event can live on the stack, and the canvas
        // has handled it by the time the next point is worked out.
        QCoreApplication::sendEvent(cv, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Fewer than one step counts as one, which also avoids dividing by zero. From 0 to 8 in four
    // steps the moves go to 2, 4, 6 and 8, so the last move already reaches the end point before
    // the release.
    const int n = std::max(steps, 1);
    for (int i = 1; i <= n; ++i)
        send(QEvent::MouseMove, from + (to - from) * (double(i) / n), Qt::LeftButton);
    // The release reports no buttons as held, since the left one has just gone up.
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

} // namespace pictavo
