/*
 * Runs the mouse gestures of the timeline from press to release. The Qt events are reduced to
 * pressAt and releaseAt; the hit test decides what a press means, and applyPress carries that out
 * and stores the starting state of a drag. releaseAt commits the envelope, reorder or marquee
 * result and clears the gesture's state. The debug methods feed the same paths and hold back while
 * the user's own button is down.
 */
#include "video/timeline/VideoTimelineView.h"

#include "video/playback/TrackTimeline.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

bool isAdditive(Qt::KeyboardModifiers mods) {
    return mods & (Qt::ShiftModifier | Qt::ControlModifier);
}

void sortEnvelope(std::vector<std::vector<double>> &env) {
    // A point with no values sorts as time 0, and points at equal times keep their order.
    std::stable_sort(env.begin(), env.end(), [](const auto &a, const auto &b) {
        return (a.empty() ? 0 : a[0]) < (b.empty() ? 0 : b[0]);
    });
}

} // namespace

// The pointer leads into the list that rows() returns, so use it before anything can rebuild the
// rows. Null means that no row has this index.
const VideoTimelineView::Row *VideoTimelineView::rowOf(int annIndex) const {
    for (const Row &r : rows())
        if (r.annIndex == annIndex)
            return &r;
    return nullptr;
}

const VideoTimelineView::AudioRow *VideoTimelineView::audioRowOf(int index) const {
    for (const AudioRow &a : audioRows())
        if (a.index == index)
            return &a;
    return nullptr;
}

void VideoTimelineView::fireDragBegin() {
    if (dragUndoFired_)
        return;
    // Set before the callback, so repeated calls within one gesture call onDragBegin once. Press
    // and release both reset it.
    dragUndoFired_ = true;
    if (onDragBegin)
        onDragBegin();
}

void VideoTimelineView::autoscrollTo(QPointF p) {
    if (QScrollArea *area = scrollArea())
        area->ensureVisible(int(p.x()), int(p.y()), 8, 8);
}

double VideoTimelineView::snapTime(double t, std::optional<int> excludeAnn,
                                   std::optional<int> excludeAudio,
                                   const std::set<int> &excludeAnns) {
    TimelineHitTest::SnapInput in;
    in.t = t;
    in.playhead = playhead;
    in.enabled = snapEnabled;
    // Asks the window system for the keys held now, not those of the last event, so Alt pressed
    // during a drag counts at once.
    in.optionHeld = QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
    in.excludeAnn = excludeAnn;
    in.excludeAudio = excludeAudio;
    in.excludeAnns = excludeAnns;
    const TimelineHitTest::Snap snap = hitTest().snapTime(in);
    // Besides returning the time, each call replaces the guide line and repaints. An empty guide
    // removes the line.
    snapGuideTime = snap.guide;
    update();
    return snap.time;
}

void VideoTimelineView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    buttonHeld_ = true;
    pressAt(event->position(), event->modifiers(), 1);
}

void VideoTimelineView::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Qt sends a double click in place of the second press, so it must start a gesture too; the
    // usual release follows it.
    buttonHeld_ = true;
    pressAt(event->position(), event->modifiers(), 2);
}

void VideoTimelineView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    buttonHeld_ = false;
    releaseAt(event->modifiers());
}

void VideoTimelineView::pressAt(QPointF p, Qt::KeyboardModifiers mods, int clickCount) {
    setFocus(Qt::MouseFocusReason);
    // A press that starts no drag of its own must not carry on the preview's edge.
    if (trimPreview_) {
        trimPreview_ = false;
        setDrag(std::nullopt);
    }
    if (!track())
        return;
    TimelineHitTest::PressInput in;
    in.p = p;
    in.visibleTop = visibleRect().top();
    in.additive = isAdditive(mods);
    in.option = mods & Qt::AltModifier;
    in.clickCount = clickCount;
    in.multiSelectActive = multiSelectActive;
    in.envelope = baseVolumeEnvelope;
    dragUndoFired_ = false;
    applyPress(hitTest().press(in), p);
}

void VideoTimelineView::applyPress(const TimelineHitTest::Press &press, QPointF p) {
    using Action = TimelineHitTest::Press::Action;
    using Kind = Drag::Kind;
    switch (press.action) {
    case Action::none:
        return;
    case Action::seek:
        setDrag(press.drag);
        if (onSeek)
            onSeek(press.seekTime);
        return;
    case Action::envelopeGrab: {
        // releaseAt ends an envelope gesture only when both the point index and the bar are set.
        // No Drag is set on this path.
        volEnvDrag_ = press.envelopePoint;
        const auto i = geometry_.rowIndexOf(-1);
        const Extent r = rowRect(i.value_or(0));
        volEnvBar_ = QRectF(0, r.y, width(), r.h);
        return;
    }
    case Action::envelopeRemove:
        baseVolumeEnvelope.erase(baseVolumeEnvelope.begin() + press.envelopePoint);
        if (onVolumeEnvelope)
            onVolumeEnvelope(baseVolumeEnvelope);
        update();
        return;
    case Action::envelopeAdd: {
        baseVolumeEnvelope.push_back({press.envelopeTime, press.envelopeVolume});
        sortEnvelope(baseVolumeEnvelope);
        if (onVolumeEnvelope)
            onVolumeEnvelope(baseVolumeEnvelope);
        volEnvDrag_.reset();
        for (int k = 0; k < int(baseVolumeEnvelope.size()); ++k) {
            const auto &pt = baseVolumeEnvelope[k];
            // Sorting may have moved the new point, so it is looked up by its time. With points at
            // 1 and 3, a new one at 2 is appended at index 2, sorts to index 1, and index 1 is
            // what gets dragged. The reset above leaves no drag if nothing matches.
            if (pt.size() == 2 && std::abs(pt[0] - press.envelopeTime) < 1e-6) {
                volEnvDrag_ = k;
                break;
            }
        }
        const Extent r = rowRect(geometry_.rowIndexOf(-1).value_or(0));
        volEnvBar_ = QRectF(0, r.y, width(), r.h);
        update();
        return;
    }
    case Action::editTrack:
        if (onEditTrack)
            onEditTrack(press.editIsAudio, press.editIndex);
        return;
    case Action::keyframeContext:
        setSelectedKey(KeyRef{press.annIndex, press.key});
        if (onKeyframeContext)
            onKeyframeContext(press.annIndex, press.key, press.keyRect);
        return;
    case Action::selectOnly:
    case Action::drag:
    case Action::marquee:
        break;
    }
    // These two selection calls do not end the press: it may still go on to select a single row or
    // start a drag.
    if (press.additive && onMarqueeSelect)
        onMarqueeSelect(press.additiveAnns, press.additiveAudio, true);
    if (press.clearSelection && onMarqueeSelect)
        onMarqueeSelect({}, {}, false);
    if (!press.drag) {
        if (press.select && onSelect)
            onSelect(*press.select);
        if (press.selectAudio && onSelectAudio)
            onSelectAudio(*press.selectAudio);
        return;
    }
    const Drag d = *press.drag;
    setDrag(d);
    // The starting point is kept both as a time and as a position in the widget.
    dragAnchor_ = timeAt(p.x());
    dragStartPt_ = p;
    if (d.kind == Kind::rowResize) {
        // The height at the press is kept as the starting height of the resize; if the row is not
        // found the former value stays.
        if (d.isAudio) {
            if (const AudioRow *a = audioRowOf(d.index))
                resizeStartH_ = a->rowH;
        } else if (const Row *r = rowOf(d.index)) {
            resizeStartH_ = r->rowH;
        }
    }
    // Taken before the selection callbacks below, which may change the rows it is built from.
    // releaseAt clears it.
    if (press.beginTrim)
        trimBase_ = hitTest().trimBase(d.index, multiSelectActive);
    if (d.kind == Kind::key)
        setSelectedKey(KeyRef{d.index, d.key});
    // Replaces the plain anchor with one held between 0 and the track length: on a track of 10
    // seconds, a press at 12 anchors at 10 and a press at -1 anchors at 0.
    if (d.kind == Kind::audioMove)
        dragAnchor_ = std::min(trackLength(), std::max(timeAt(p.x()), 0.0));
    if (d.kind == Kind::marquee) {
        marqueeStart_ = p;
        // Starts with no size. If it is still empty at release, releaseAt treats it as a click on
        // a video bar.
        marqueeRect = QRectF(p, QSizeF(0, 0));
    }
    if (press.select && onSelect)
        onSelect(*press.select);
    if (press.selectAudio && onSelectAudio)
        onSelectAudio(*press.selectAudio);
    if (d.kind == Kind::key && onSeek)
        onSeek(press.seekTime);
    update();
}

void VideoTimelineView::releaseAt(Qt::KeyboardModifiers mods) {
    using Kind = Drag::Kind;
    dragUndoFired_ = false;
    // An envelope gesture ends here, ahead of the drag handling below.
    if (volEnvDrag_ && volEnvBar_) {
        volEnvDrag_.reset();
        volEnvBar_.reset();
        std::vector<std::vector<double>> kept;
        // Keeps only complete points of time and volume, and sorts them again before they are
        // reported.
        for (const auto &pt : baseVolumeEnvelope)
            if (pt.size() == 2)
                kept.push_back(pt);
        sortEnvelope(kept);
        baseVolumeEnvelope = kept;
        if (onVolumeEnvelope)
            onVolumeEnvelope(baseVolumeEnvelope);
        update();
        return;
    }
    // A copy, so the callbacks below cannot change the drag while it is being finished.
    const std::optional<Drag> d = drag();
    if (d && d->kind == Kind::reorder && reorderTargetRow && onReorderTrack)
        onReorderTrack(d->index, *reorderTargetRow);
    if (d && d->kind == Kind::marquee && marqueeRect) {
        std::set<int> anns, clips;
        const QRectF m = *marqueeRect;
        const TimelineHitTest h = hitTest();
        const auto &rs = rows();
        for (int i = 0; i < int(rs.size()); ++i) {
            // The base row cannot be picked by a marquee.
            if (rs[i].annIndex == -1)
                continue;
            const Extent e = rowRect(i);
            const double x0 = xOf(rs[i].tIn);
            // Bars are at least 3 points wide here, so a zero-length one can be caught.
            const QRectF bar(x0, e.y, std::max(xOf(h.rowOut(rs[i])) - x0, 3.0), e.h);
            // An empty rectangle intersects nothing in Qt, so a click without movement is tested
            // by its corner point instead.
            if (bar.intersects(m) || (m.isEmpty() && bar.contains(m.topLeft())))
                anns.insert(rs[i].annIndex);
        }
        const auto &as = audioRows();
        for (int j = 0; j < int(as.size()); ++j) {
            const Extent e = audioRowRect(j);
            const double x0 = xOf(as[j].start);
            const QRectF bar(x0, e.y, std::max(xOf(as[j].start + as[j].duration) - x0, 3.0), e.h);
            if (!bar.intersects(m))
                continue;
            // Audio that belongs to an annotation is reported under that annotation's index; the
            // set merges it with a hit on the video row. Other audio goes by its own index.
            if (as[j].annIndex >= 0)
                anns.insert(as[j].annIndex);
            else
                clips.insert(as[j].index);
        }
        // A marquee that caught nothing makes no call here. Shift passes the hits on as an
        // addition to the selection.
        if ((!anns.empty() || !clips.empty()) && onMarqueeSelect)
            onMarqueeSelect(anns, clips, mods & Qt::ShiftModifier);
    }
    reorderTargetRow.reset();
    reorderDragY.reset();
    snapGuideTime.reset();
    marqueeRect.reset();
    trimBase_.clear();
    trimPreview_ = false;
    setDrag(std::nullopt);
}

// Plays a whole drag along a row through the real event handlers. sendEvent returns only after the
// event is handled, so afterStep sees the result of each move. done is called only at the end of a
// complete run.
void VideoTimelineView::debugDragBar(int annIndex, double fromT, double toT, int steps,
                                     std::function<void()> afterStep, std::function<void()> done) {
    // A synthesised press would end the user's own gesture half-way.
    if (!window() || buttonHeld_)
        return;
    const auto i = geometry_.rowIndexOf(annIndex);
    if (!i)
        return;
    // Worked out anew for each event, because the row may move or change height during the drag.
    const auto centre = [&] {
        const Extent r = rowRect(*i);
        return r.y + r.h / 2;
    };
    const auto send = [&](QEvent::Type type, double t, Qt::MouseButtons buttons) {
        const QPointF p(xOf(t), centre());
        // Qt's convention for a move: no button caused it, and the held ones are in the buttons
        // value.
        QMouseEvent ev(type, p, mapToGlobal(p),
                       type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(this, &ev);
    };
    send(QEvent::MouseButtonPress, fromT, Qt::LeftButton);
    const int n = std::max(steps, 1);
    for (int j = 1; j <= n; ++j) {
        // From 1 to 2 in 4 steps the moves go to 1.25, 1.5, 1.75 and 2. A count below one is
        // raised to one, so the end is always reached.
        send(QEvent::MouseMove, fromT + (toT - fromT) * j / n, Qt::LeftButton);
        if (afterStep)
            afterStep();
    }
    send(QEvent::MouseButtonRelease, toT, Qt::NoButton);
    if (done)
        done();
}

void VideoTimelineView::debugSetTrimPreview(int annIndex, bool right) {
    if (buttonHeld_)
        return;
    trimPreview_ = true;
    // An ordinary edge drag without a mouse, so drawingInputs picks it up like a real one. The
    // flag lets the next press remove it.
    setDrag(Drag{right ? Drag::Kind::ivOut : Drag::Kind::ivIn, annIndex});
}

void VideoTimelineView::debugClearTrimPreview() {
    if (buttonHeld_)
        return;
    trimPreview_ = false;
    setDrag(std::nullopt);
}

} // namespace pictavo
