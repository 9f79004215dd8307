#include "video/timeline/VideoTimelineView.h"

#include "video/playback/TrackTimeline.h"
#include "video/timeline/TLTheme.h"
#include "video/timeline/TimelinePlayheadLayer.h"

#include <QPropertyAnimation>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

namespace pictavo {

VideoTimelineView::VideoTimelineView(QWidget *parent) : QWidget(parent) {
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true); // the cursor follows what a press would do
    // Every repaint fills its whole rectangle (from the rows' cache or the background first):
    // what lies behind the view is not painted for it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

VideoTimelineView::~VideoTimelineView() = default;

void VideoTimelineView::setTrack(const TrackTimeline *track) {
    geometry_.setTrack(track);
    update();
}

void VideoTimelineView::setRows(std::vector<Row> rows) {
    // Rows pushed back after an edit mostly differ in one or two: only their sets are drawn
    // again. Anything that moves rows up or down redraws them all.
    const auto changed = geometry_.changedRows(rows);
    if (changed)
        for (int i : *changed)
            drawSetAgain(false, i);
    else
        drawingCache_.invalidateAll();
    geometry_.setRows(std::move(rows));
    modelChanged(!changed);
}

void VideoTimelineView::setAudioRows(std::vector<AudioRow> audioRows) {
    const auto changed = geometry_.changedAudioRows(audioRows);
    if (changed)
        for (int j : *changed)
            drawSetAgain(true, j);
    else
        drawingCache_.invalidateAll();
    geometry_.setAudioRows(std::move(audioRows));
    modelChanged(!changed);
}

std::optional<std::pair<int, int>> VideoTimelineView::drawSetAgain(bool isAudio, int i) {
    const auto set = geometry_.setExtent(isAudio, i);
    if (!set) {
        drawingCache_.invalidateAll();
        return std::nullopt;
    }
    // What a set draws past its extent: fade knobs and the selection glow (8 above, 6 below),
    // a trim pill 26 points over a bar whose edge is dragged, transition names under the base.
    int above = 8;
    int below = 6;
    if (!isAudio && i >= 0 && i < int(rows().size())) {
        const int ann = rows()[std::size_t(i)].annIndex;
        const auto &d = drag();
        if (d && d->index == ann && (d->kind == Drag::Kind::ivIn || d->kind == Drag::Kind::ivOut))
            above = TimelineDrawingCache::overflowAbove;
        if (ann == -1)
            below = TimelineDrawingCache::overflowBelow;
    }
    drawingCache_.invalidateBand(set->y, set->y + set->h, above, below);
    return std::pair{int(std::floor(set->y)) - above, int(std::ceil(set->y + set->h)) + below};
}

void VideoTimelineView::updateRows(std::vector<Row> rows) {
    // Rows that keep the layout and the axis: only the changed sets are drawn again, and only
    // their bands are painted. Anything else is the whole view, as setRows.
    const double axis = axisDuration();
    const auto changed = geometry_.changedRows(rows);
    if (!changed) {
        setRows(std::move(rows));
        return;
    }
    std::vector<std::pair<int, int>> bands;
    for (int i : *changed)
        if (const auto band = drawSetAgain(false, i))
            bands.push_back(*band);
    const auto kept = geometry_.setRowsKeepingLayout(std::move(rows));
    if (!kept || axisDuration() != axis) {
        drawingCache_.invalidateAll();
        modelChanged(true);
    } else
        paintBands(bands);
}

void VideoTimelineView::updateAudioRows(std::vector<AudioRow> audioRows) {
    const auto changed = geometry_.changedAudioRows(audioRows);
    if (!changed) {
        setAudioRows(std::move(audioRows));
        return;
    }
    std::vector<std::pair<int, int>> bands;
    for (int j : *changed)
        if (const auto band = drawSetAgain(true, j))
            bands.push_back(*band);
    if (!geometry_.setAudioRowsKeepingLayout(std::move(audioRows))) {
        drawingCache_.invalidateAll();
        modelChanged(true);
    } else
        paintBands(bands);
}

void VideoTimelineView::paintBands(const std::vector<std::pair<int, int>> &bands) {
    const QRect vis = visibleRect().toAlignedRect();
    QRegion region;
    for (const auto &[top, bottom] : bands)
        region += QRect(vis.left(), top, vis.width(), bottom - top).intersected(vis);
    if (!region.isEmpty())
        update(region);
}

void VideoTimelineView::modelChanged(bool rowsMoved) {
    // The height hint follows the layout: rows that lay out as before leave it alone.
    if (rowsMoved)
        updateGeometry();
    update();
}

void VideoTimelineView::setDrag(std::optional<Drag> drag) {
    geometry_.setDrag(drag);
    update();
}

void VideoTimelineView::setSelectedKey(std::optional<KeyRef> key) {
    selectedKey_ = key;
    update();
    if (onKeySelectionChanged)
        onKeySelectionChanged(key);
}

void VideoTimelineView::setDropIndicator(std::optional<DropIndicator> indicator) {
    if (indicator == dropIndicator_)
        return;
    dropIndicator_ = indicator;
    update();
}

QSize VideoTimelineView::sizeHint() const {
    return {width(), int(std::ceil(geometry_.intrinsicHeight()))};
}

QScrollArea *VideoTimelineView::scrollArea() const {
    QWidget *viewport = parentWidget();
    auto *area = viewport ? qobject_cast<QScrollArea *>(viewport->parentWidget()) : nullptr;
    return area && area->widget() == this ? area : nullptr;
}

QRectF VideoTimelineView::visibleRect() const {
    const QRectF all(rect());
    const QScrollArea *area = scrollArea();
    if (!area)
        return all;
    return QRectF(QPointF(-pos()), QSizeF(area->viewport()->size())).intersected(all);
}

double VideoTimelineView::trackLength() const {
    const TrackTimeline *tr = track();
    if (!tr)
        return 0;
    return tr->clips.size() > 1 ? tr->timelineDuration() : tr->durationSafe();
}

void VideoTimelineView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    followScrollArea();
    QScrollArea *area = scrollArea();
    const double oldW = event->oldSize().width();
    if (area && oldW > 0) {
        // The scroll area has already clamped its bar to the new range: the left edge before
        // the change is the one last scrolled to at the old width.
        const double clipW = area->viewport()->width();
        if (const auto x = geometry_.scrollXForResize(oldW, width(), lastScrollX_, clipW))
            area->horizontalScrollBar()->setValue(int(std::lround(*x)));
    }
    lastWidth_ = width();
    if (area)
        lastScrollX_ = area->horizontalScrollBar()->value();
    positionPlayheadLayers();
}

void VideoTimelineView::noteScroll() {
    QScrollArea *area = scrollArea();
    if (!area)
        return;
    if (width() == lastWidth_)
        lastScrollX_ = area->horizontalScrollBar()->value();
    // The ruler and the playhead stay at the top of the visible area.
    update();
    positionPlayheadLayers();
}

void VideoTimelineView::scrollRowToCenter(int annIndex) {
    QScrollArea *area = scrollArea();
    if (!area)
        return;
    const QRectF vis = visibleRect();
    const auto target = geometry_.scrollYToCenter(annIndex, vis.top(), vis.height(), height());
    if (!target)
        return;
    auto *anim = new QPropertyAnimation(area->verticalScrollBar(), "value", area);
    anim->setDuration(180);
    anim->setEndValue(int(std::lround(*target)));
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void VideoTimelineView::ensurePlayheadLayers() {
    if (playheadLine_)
        return;
    playheadLine_ = new TimelinePlayheadLayer(TimelinePlayheadLayer::Kind::line, this);
    playheadCap_ = new TimelinePlayheadLayer(TimelinePlayheadLayer::Kind::cap, this);
    playheadLabel_ = new TimelinePlayheadLayer(TimelinePlayheadLayer::Kind::label, this);
    for (QWidget *w : {static_cast<QWidget *>(playheadLine_), static_cast<QWidget *>(playheadCap_),
                       static_cast<QWidget *>(playheadLabel_)})
        w->show();
}

void VideoTimelineView::followScrollArea() {
    QScrollArea *area = scrollArea();
    if (area == followedArea_)
        return;
    if (followedArea_) {
        followedArea_->horizontalScrollBar()->disconnect(this);
        followedArea_->verticalScrollBar()->disconnect(this);
    }
    followedArea_ = area;
    if (!area)
        return;
    connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { noteScroll(); });
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { noteScroll(); });
    lastScrollX_ = area->horizontalScrollBar()->value();
    lastWidth_ = width();
}

void VideoTimelineView::positionPlayheadLayers() {
    ensurePlayheadLayers();
    followScrollArea();
    const double px = xOf(playhead);
    const QRectF vis = visibleRect();
    const double top = scrollArea() ? vis.top() : 0;
    const auto round = [](double v) { return int(std::floor(v)); };
    playheadLine_->setGeometry(round(px - 0.5), round(top + 27), 1,
                               std::max(round(height() - top - 27), 0));
    playheadCap_->setGeometry(round(px - 5), round(top + 27), 10, 10);
    playheadLabel_->setText(TimelineGeometry::playheadLabel(playhead));
    const QRectF label = TimelineGeometry::playheadLabelRect(px, vis.left(), vis.right(), top);
    playheadLabel_->setGeometry(label.toAlignedRect());
    playheadLabel_->raise();
}

QWidget *VideoTimelineView::playheadLine() const {
    return playheadLine_;
}
QWidget *VideoTimelineView::playheadCap() const {
    return playheadCap_;
}
QWidget *VideoTimelineView::playheadTimeLabel() const {
    return playheadLabel_;
}

} // namespace pictavo
