/*
 * Carries a left-button drag from one mouse move to the next. Each move is first offered to the
 * volume envelope point being dragged, and otherwise handled by the kind of drag the geometry
 * holds. Bars and keys are not changed here: new times go out through the callbacks, and the next
 * move reads the rows again. The drag, its anchor and its start point must be set before the first
 * move, as steps are measured from them.
 */
#include "video/timeline/VideoTimelineView.h"

#include "video/playback/TrackTimeline.h"

#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace pictavo {

void VideoTimelineView::mouseMoveEvent(QMouseEvent *event) {
    const QPointF p = event->position();
    if (!(event->buttons() & Qt::LeftButton)) {
        setCursor(hitTest().cursorAt(p));
        QWidget::mouseMoveEvent(event);
        return;
    }
    dragTo(p, event->modifiers());
}

bool VideoTimelineView::dragEnvelopePoint(QPointF p) {
    if (!volEnvDrag_ || !volEnvBar_)
        return false;
    const int k = *volEnvDrag_;
    // A point that no longer exists ends the envelope drag; true still marks this move as handled,
    // so it does not go on to a bar drag.
    if (k < 0 || k >= int(baseVolumeEnvelope.size()) || baseVolumeEnvelope[k].size() != 2) {
        volEnvDrag_.reset();
        return true;
    }
    fireDragBegin();
    const double maxT = hitTest().envelopeMaxT();
    baseVolumeEnvelope[k] = {
        std::clamp(timeAt(p.x()), 0.0, maxT),
        TimelineHitTest::envelopeVolumeAt(p.y(), volEnvBar_->top(), volEnvBar_->height())};
    update();
    return true;
}

void VideoTimelineView::dragTo(QPointF p, Qt::KeyboardModifiers mods) {
    using Kind = Drag::Kind;
    if (dragEnvelopePoint(p) || !drag())
        return;
    // A copy, since setDrag and the callbacks below can replace the stored drag while this move is
    // handled.
    Drag d = *drag();
    switch (d.kind) {
    case Kind::ivMove:
    case Kind::playhead:
    case Kind::marquee:
    case Kind::reorder:
        break;
    default:
        fireDragBegin();
    }
    switch (d.kind) {
    case Kind::ivMove:
    case Kind::ivIn:
    case Kind::ivOut:
    case Kind::key:
    case Kind::audioMove:
    case Kind::playhead:
    case Kind::trimIn:
    case Kind::trimOut:
    case Kind::marquee:
    case Kind::groupMove:
        autoscrollTo(p);
        break;
    default:
        break;
    }
    const TrackTimeline &track = *this->track();
    const double D = track.durationSafe();
    const double f = std::min(D, std::max(timeAt(p.x()), 0.0));
    const auto reorderStep = [&] {
        const int target = hitTest().dropInsertionAt(p.y());
        if (reorderTargetRow != target)
            reorderTargetRow = target;
        reorderDragY = p.y();
    };

    switch (d.kind) {
    case Kind::ivMove: {
        const double dy = std::abs(p.y() - dragStartPt_.y());
        const double dx = std::abs(p.x() - dragStartPt_.x());
        // Past 10 points of vertical travel with less sideways, the move becomes a reorder and
        // stays one on later moves: 12 down and 5 across switches, 12 down and 15 across does not.
        // Ctrl switches at once; Shift alone holds off the switch.
        if ((mods & Qt::ControlModifier) || (!(mods & Qt::ShiftModifier) && dy > 10 && dx < dy)) {
            setDrag(Drag{Kind::reorder, d.index});
            reorderStep();
            snapGuideTime.reset();
            break;
        }
        if (d.index == -1) {
            // The base video turns into an annotation first; that is its own undo step.
            const std::optional<int> n = onConvertBase ? onConvertBase() : std::nullopt;
            // The drag goes on under the new index from the next move. Without one it stays on the
            // base, and the next move asks again.
            if (n) {
                setDrag(Drag{Kind::ivMove, *n});
                dragUndoFired_ = true;
            }
            break;
        }
        const Row *row = rowOf(d.index);
        if (!row)
            break;
        const double out = hitTest().rowOut(*row);
        const double now = std::max(timeAt(p.x()), 0.0);
        // Adds only the time covered since the last move to the row's current start, so the anchor
        // has to advance each time.
        double start = std::max(row->tIn + (now - dragAnchor_), 0.0);
        dragAnchor_ = now;
        const double len = out - row->tIn;
        // The start edge snaps first; only when it finds nothing does the end edge try, and the
        // length is kept. A bar from 2 to 5 whose end snaps to 5.1 starts at 2.1.
        const double s = snapTime(start, d.index);
        if (s != start) {
            start = std::max(s, 0.0);
        } else {
            const double e = snapTime(start + len, d.index);
            if (e != start + len)
                start = std::max(e - len, 0.0);
        }
        fireDragBegin();
        if (onMoveInterval)
            onMoveInterval(d.index, start, start + len);
        break;
    }
    case Kind::ivIn:
    case Kind::ivOut: {
        const Row *row = rowOf(d.index);
        if (!row)
            break;
        // Bars trimmed together are left out of the snapping, or their moving edges would catch on
        // each other.
        std::set<int> trimming;
        for (const auto &[a, span] : trimBase_)
            trimming.insert(a);
        const double tIn = row->tIn, tOut = hitTest().rowOut(*row);
        const bool isOut = d.kind == Kind::ivOut;
        double n;
        if (!isOut) {
            n = std::min(tOut - 0.1, snapTime(f, d.index, {}, trimming));
            // A negative srcAvailBefore sets no limit. With tIn 4 and 1.5 available, the edge
            // stops at 2.5 even if a snap lies earlier.
            if (row->srcAvailBefore >= 0 && n <= tIn - row->srcAvailBefore)
                n = tIn - row->srcAvailBefore;
        } else {
            // An out edge may run past the base video.
            n = std::max(snapTime(std::max(timeAt(p.x()), 0.0), d.index, {}, trimming), tIn + 0.1);
            if (row->srcAvailAfter >= 0 && tOut + row->srcAvailAfter < n)
                n = tOut + row->srcAvailAfter;
        }
        if (trimBase_.size() < 2) {
            if (onMoveInterval)
                onMoveInterval(d.index, isOut ? tIn : n, isOut ? n : tOut);
            break;
        }
        const auto base = trimBase_.find(d.index);
        // The shift is the whole distance from the edge recorded in trimBase_, not a step since
        // the last move: an edge recorded at 6 and now at 7.5 gives 1.5.
        const double from = base != trimBase_.end()
                                ? (isOut ? base->second.second : base->second.first)
                                : (isOut ? tOut : tIn);
        if (onTrimSelected)
            onTrimSelected(isOut, n - from, trimBase_);
        break;
    }
    case Kind::key: {
        const Row *row = rowOf(d.index);
        if (!row)
            break;
        // The inner max keeps the upper bound from falling below tIn, which std::clamp does not
        // allow.
        const double s =
            std::clamp(snapTime(f, d.index), row->tIn, std::max(row->tIn, hitTest().rowOut(*row)));
        if (onMoveKeyframe)
            onMoveKeyframe(d.index, d.key, s);
        break;
    }
    case Kind::fadeIn:
    case Kind::fadeOut: {
        const Row *row = rowOf(d.index);
        if (!row)
            break;
        const double tIn = row->tIn, tOut = hitTest().rowOut(*row);
        const bool isOut = d.kind == Kind::fadeOut;
        // For a bar from 2 to 10, a pointer at 8.5 gives a fade-out of 1.5. A pointer outside the
        // bar gives 0 or the bar's full length.
        const double len = std::max(std::min(tOut - tIn, isOut ? tOut - f : f - tIn), 0.0);
        if (row->selected && multiSelectActive) {
            if (onSetFadeSelected)
                onSetFadeSelected(isOut, len);
        } else if (onSetFade) {
            onSetFade(d.index, isOut ? row->fadeIn : len, isOut ? len : row->fadeOut);
        }
        break;
    }
    case Kind::audioMove: {
        const AudioRow *a = audioRowOf(d.index);
        if (!a)
            break;
        const double old = dragAnchor_;
        dragAnchor_ = f;
        // Unlike a row's bar, a sound may not start past the end of the track, so the start is
        // capped at D again after snapping.
        double s = std::min(D, std::max(a->start + f - old, 0.0));
        const double t = snapTime(s, {}, d.index);
        if (t != s) {
            s = std::min(D, std::max(t, 0.0));
        } else {
            const double e = snapTime(s + a->duration, {}, d.index);
            if (e != s + a->duration)
                s = std::min(D, std::max(e - a->duration, 0.0));
        }
        if (onMoveAudio)
            onMoveAudio(d.index, s);
        break;
    }
    case Kind::audioFadeIn:
    case Kind::audioFadeOut: {
        const AudioRow *a = audioRowOf(d.index);
        if (!a || !onSetAudioFade)
            break;
        if (d.kind == Kind::audioFadeIn)
            onSetAudioFade(d.index, std::max(std::min(a->duration, f - a->start), 0.0), a->fadeOut);
        else
            onSetAudioFade(d.index, a->fadeIn,
                           std::max(std::min(a->duration, a->start + a->duration - f), 0.0));
        break;
    }
    case Kind::audioVolume: {
        const AudioRow *a = audioRowOf(d.index);
        if (!a)
            break;
        const auto j = std::find_if(audioRows().begin(), audioRows().end(),
                                    [&](const AudioRow &r) { return r.index == d.index; }) -
                       audioRows().begin();
        const Extent r = audioRowRect(int(j));
        if (onSetAudioVolume)
            onSetAudioVolume(d.index, TimelineHitTest::volumeAt(p.y(), r.y, r.h));
        break;
    }
    case Kind::reorder:
        reorderStep();
        break;
    case Kind::rowResize:
        // Measured from the starting height, not step by step: a row that was 40 high, dragged 30
        // down, becomes 70.
        if (onSetRowHeight)
            onSetRowHeight(d.isAudio, d.index,
                           std::clamp(resizeStartH_ + p.y() - dragStartPt_.y(), 21.0, 132.0));
        break;
    case Kind::playhead:
        if (onSeek)
            onSeek(f);
        break;
    case Kind::trimIn:
        if (onTrim)
            onTrim(std::min(track.trimOut - 0.1, snapTime(f)), track.trimOut);
        break;
    case Kind::trimOut:
        if (onTrim)
            onTrim(track.trimIn, std::max(snapTime(f), track.trimIn + 0.1));
        break;
    case Kind::marquee:
        marqueeRect =
            QRectF(std::min(p.x(), marqueeStart_.x()), std::min(p.y(), marqueeStart_.y()),
                   std::abs(p.x() - marqueeStart_.x()), std::abs(p.y() - marqueeStart_.y()));
        break;
    case Kind::groupMove:
        // A step since the last move, with f kept within the track: pointer travel past either end
        // adds nothing.
        if (onGroupMoveBy)
            onGroupMoveBy(f - dragAnchor_);
        dragAnchor_ = f;
        break;
    }
    update();
}

} // namespace pictavo
