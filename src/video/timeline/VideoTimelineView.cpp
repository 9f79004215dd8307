#include "video/timeline/VideoTimelineView.h"

#include "video/playback/TrackTimeline.h"
#include "video/timeline/TLTheme.h"
#include "video/timeline/TimelinePlayheadLayer.h"

#include <QPaintEvent>
#include <QPainter>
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
}

VideoTimelineView::~VideoTimelineView() = default;

void VideoTimelineView::setTrack(const TrackTimeline *track) {
    geometry_.setTrack(track);
    update();
}

void VideoTimelineView::setRows(std::vector<Row> rows) {
    geometry_.setRows(std::move(rows));
    modelChanged();
}

void VideoTimelineView::setAudioRows(std::vector<AudioRow> audioRows) {
    geometry_.setAudioRows(std::move(audioRows));
    modelChanged();
}

void VideoTimelineView::updateRows(std::vector<Row> rows) {
    const double axis = axisDuration();
    const auto changed = geometry_.setRowsKeepingLayout(std::move(rows));
    if (!changed || axisDuration() != axis)
        modelChanged();
    else
        updateRowBands(*changed, {});
}

void VideoTimelineView::updateAudioRows(std::vector<AudioRow> audioRows) {
    const auto changed = geometry_.setAudioRowsKeepingLayout(std::move(audioRows));
    if (!changed)
        modelChanged();
    else
        updateRowBands({}, *changed);
}

void VideoTimelineView::updateRowBands(const std::vector<int> &rows,
                                       const std::vector<int> &audioRows) {
    if (rows.empty() && audioRows.empty())
        return;
    // A row draws its bar over the sound rows joined to it; its fade knobs, centred on the
    // bar's top edge, stand out 7 points above it and the selection's glow 5 below.
    constexpr double slack = 8;
    const RowLayout &l = layout();
    std::vector<bool> rowChanged(this->rows().size(), false),
        audioChanged(this->audioRows().size(), false);
    for (int i : rows)
        if (i >= 0 && std::size_t(i) < rowChanged.size())
            rowChanged[std::size_t(i)] = true;
    for (int j : audioRows)
        if (j >= 0 && std::size_t(j) < audioChanged.size())
            audioChanged[std::size_t(j)] = true;
    const QRectF vis = visibleRect();
    QRegion region;
    for (std::size_t e = 0; e < l.entries.size(); ++e) {
        const RowLayout::Entry &entry = l.entries[e];
        const std::size_t idx = std::size_t(entry.idx);
        const bool changed = entry.isAudio ? idx < audioChanged.size() && audioChanged[idx]
                                           : idx < rowChanged.size() && rowChanged[idx];
        if (!changed)
            continue;
        const Extent r = entry.isAudio ? audioRowRect(entry.idx) : rowRect(entry.idx);
        double bottom = r.y + r.h;
        if (!entry.isAudio)
            for (std::size_t k = e + 1;
                 k < l.entries.size() && l.entries[k].isAudio && l.entries[k - 1].joinedWithNext;
                 ++k) {
                const Extent a = audioRowRect(l.entries[k].idx);
                bottom = a.y + a.h;
            }
        const QRectF band(vis.left(), r.y - slack, vis.width(), bottom - r.y + 2 * slack);
        if (band.intersects(vis))
            region += band.intersected(vis).toAlignedRect();
    }
    if (!region.isEmpty())
        update(region);
}

void VideoTimelineView::modelChanged() {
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

void VideoTimelineView::paintEvent(QPaintEvent *event) {
    QPainter p(this);
    const QRectF dirty(event->rect());
    p.fillRect(dirty, TLTheme::panelBg());
    if (!track() || !(track()->durationSafe() > 0))
        return;
    p.setRenderHint(QPainter::Antialiasing);
    const RowLayout &l = layout();
    const double bandTop = dirty.top() - 4;
    const double bandBottom = dirty.bottom() + 4;
    const auto meets = [&](double y0, double y1) { return y1 >= bandTop && y0 <= bandBottom; };
    std::set<int> painted;
    const double w = width();
    for (std::size_t e = 0; e < l.entries.size(); ++e) {
        const RowLayout::Entry &entry = l.entries[e];
        if (entry.isAudio) {
            if (painted.count(entry.idx) || entry.idx < 0 || entry.idx >= int(audioRows().size()))
                continue;
            const Extent r = l.audioRect.at(entry.idx);
            if (meets(r.y, r.y + r.h))
                drawStandaloneAudioRow(p, entry.idx, QRectF(0, r.y, w, r.h));
            continue;
        }
        if (entry.idx < 0 || entry.idx >= int(rows().size()))
            continue;
        const Row &row = rows()[entry.idx];
        const Extent r = l.annRect.at(entry.idx);
        const QRectF videoRect(0, r.y, w, r.h);
        if (row.annIndex == -1) {
            if (meets(r.y, r.y + r.h)) {
                drawBaseRow(p, videoRect);
                drawVolumeEnvelope(p, videoRect);
            }
            continue;
        }
        std::vector<int> joined;
        for (std::size_t k = e + 1;
             k < l.entries.size() && l.entries[k].isAudio && l.entries[k - 1].joinedWithNext; ++k)
            joined.push_back(l.entries[k].idx);
        painted.insert(joined.begin(), joined.end());
        const double setBottom =
            joined.empty() ? r.y + r.h
                           : audioRowRect(joined.back()).y + audioRowRect(joined.back()).h;
        if (meets(r.y, setBottom))
            drawTrackRow(p, row, videoRect, joined, setBottom);
    }
    drawReorderGhost(p);
    drawInsertionLine(p);
    drawDropIndicator(p);
    drawRuler(p, scrollArea() ? visibleRect().top() : 0, dirty);
    drawMarqueeAndSnap(p);
    positionPlayheadLayers();
}

} // namespace pictavo
