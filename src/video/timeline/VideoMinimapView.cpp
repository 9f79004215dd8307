/*
 * Draws the whole timeline as a strip of thumbnails with time labels and a box around the visible
 * part, and turns clicks and drags into seek requests. The playhead is a small child widget, so
 * moving it needs no full repaint of the strip; paintEvent() then works only on the area that was
 * uncovered. Seeking goes out through onSeek and does not move the marker, which follows
 * setPlayhead(), setDuration() and resizing.
 */
#include "video/timeline/VideoMinimapView.h"

#include "kit/theme/EditorTheme.h"
#include "video/timeline/TLTheme.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// The playhead marker: a plain filled bar that paints only itself.
class MinimapPlayheadMarker : public QWidget {
public:
    explicit MinimapPlayheadMarker(QWidget *parent) : QWidget(parent) {
        // Lets a press on the marker reach the minimap beneath, so seeking also works there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), TLTheme::playhead());
    }
};

} // namespace

VideoMinimapView::VideoMinimapView(QWidget *parent) : QWidget(parent) {
    // Qt no longer clears the background, so paintEvent() must cover the whole dirty area itself,
    // which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoMinimapView::setThumbnails(std::vector<QImage> thumbnails) {
    thumbnails_ = std::move(thumbnails);
    update();
}

void VideoMinimapView::setViewport(Viewport viewport) {
    if (viewport.start == viewport_.start && viewport.width == viewport_.width)
        return; // every synchronisation sets it; most leave it where it was
    viewport_ = viewport;
    update();
}

void VideoMinimapView::setPlayhead(double seconds) {
    playhead_ = seconds;
    positionMinimapPlayhead();
}

void VideoMinimapView::setDuration(double seconds) {
    duration_ = seconds;
    update();
    positionMinimapPlayhead();
}

void VideoMinimapView::positionMinimapPlayhead() {
    // A child added to a parent that is already visible stays hidden until it is shown, hence the
    // explicit show().
    if (!marker_) {
        marker_ = new MinimapPlayheadMarker(this);
        marker_->show();
    }
    // The bar is 2 wide and starts 1 to the left, which centres it on its time: 5 s of 20 s in a
    // width of 600 gives 150, so it starts at 149. The lower bound on the duration avoids a
    // division by zero.
    const double x = width() * playhead_ / std::max(duration_, 0.001) - 1;
    marker_->setGeometry(int(std::lround(x)), 0, 2, height());
}

void VideoMinimapView::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    positionMinimapPlayhead();
}

// Picks the smallest step whose labels lie at least 60 apart. With 120 s across 600, 10 s would
// give 50 and 15 s gives 75, so the result is 15.
double VideoMinimapView::labelStep(double duration, double width) {
    for (double step : {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800})
        if (step * width / std::max(duration, 0.01) >= 60)
            return step;
    return 3600;
}

// Minutes are not carried into hours: 65 gives "1:05" and 3600 gives "60:00".
QString VideoMinimapView::label(double seconds) {
    const long s = std::lround(seconds);
    if (seconds >= 60)
        return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QString::number(s) + QStringLiteral("s");
}

void VideoMinimapView::paintEvent(QPaintEvent *e) {
    QPainter p(this);
    const QRectF dirty = e->rect();
    const double w = width();
    p.fillRect(dirty, TLTheme::minimapBg());

    const QRectF strip = stripRect(size());
    QPainterPath outline;
    outline.addRoundedRect(strip, 4, 4);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(outline);
    p.fillRect(strip, QColor::fromRgbF(0, 0, 0, 0.25f));
    const int n = int(thumbnails_.size());
    p.setOpacity(0.85);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < n; ++i) {
        // Each slot is 1 wider than its share, so neighbours overlap and rounding leaves no gap
        // between them.
        const QRectF slot(i * w / n, strip.y(), w / n + 1, 16);
        if (slot.intersects(dirty))
            p.drawImage(slot, thumbnails_[i]);
    }
    p.setOpacity(1);
    if (viewport_.width < 0.999) {
        // Dims what lies outside the viewport. With a width of 600, start 0.25 and width 0.5, the
        // clear part runs from 150 to 450.
        const double x0 = std::clamp(viewport_.start, 0.0, 1.0) * w;
        const double vw = std::min(w - x0, std::max(viewport_.width * w, 0.0));
        const QColor dim = QColor::fromRgbF(0, 0, 0, 0.45f);
        p.fillRect(QRectF(strip.left(), strip.top(), x0, strip.height()), dim);
        p.fillRect(QRectF(x0 + vw, strip.top(), w - x0 - vw, strip.height()), dim);
    }
    // Ends the rounded clip, which would otherwise cut into the labels, the border and the
    // viewport box.
    p.restore();

    const QFont font = EditorTheme::font(8);
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(TLTheme::textTertiary());
    const double step = labelStep(duration_, w);
    for (int k = 0;; ++k) {
        const double t = k * step;
        if (t > duration_)
            break;
        const double x = t / std::max(duration_, 0.001) * w;
        if (x > dirty.right() + 2)
            break;
        // A label extends to the right of its time, so one that starts a little left of the dirty
        // area may still reach into it.
        if (x < dirty.left() - 30)
            continue;
        // Kept inside the view: 24 points leave room for "00s", and a longer label at the
        // right edge ("20:00") moves left until it clears the viewport box's edge instead of
        // running under it or out of the view.
        const QString text = label(t);
        const double room = std::max(24.0, fm.horizontalAdvance(text) + 4);
        p.drawText(QPointF(std::min(x + 3, w - room), strip.top() + 2 + fm.ascent()), text);
    }

    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(TLTheme::clipBorder(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);

    const double start = viewport_.start;
    // Keeps the box at least 4 wide before its inset of 1 on each side, even at the right end: for
    // a width of 600 and start 0.999, x0 is held to 596 and x1 becomes 600. The inner max() keeps
    // the clamp's bounds in order when the view is narrower than 4.
    const double x0 = std::clamp(std::clamp(start, 0.0, 1.0) * w, 0.0, std::max(w - 4, 0.0));
    const double x1 = std::max(std::min(1.0, std::max(start, start + viewport_.width)) * w, x0 + 4);
    const QRectF box(x0 + 1, strip.y(), std::max(std::min(x1, w) - x0 - 2, 2.0), 16);
    // The wider dark stroke goes first and shows on both sides of the white one, so the box stands
    // out on light and dark thumbnails.
    p.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.65f), 3));
    p.drawRoundedRect(box, 3, 3);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.95f), 1.5));
    p.drawRoundedRect(box, 3, 3);

    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRectF(0, height() - 1, w, 1), TLTheme::hairlineSoft());
}

void VideoMinimapView::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton)
        seekTo(e->position().x());
}

void VideoMinimapView::mouseMoveEvent(QMouseEvent *e) {
    // A move event carries no button of its own, so the held buttons are tested instead.
    if (e->buttons() & Qt::LeftButton)
        seekTo(e->position().x());
}

void VideoMinimapView::seekTo(double x) {
    // A drag can leave the view, so the fraction is clamped: in a width of 600 with 20 s, x 150
    // seeks to 5 s and x 700 to 20 s. A width of 1 or less is not divided by.
    const double f = std::clamp(width() <= 1 ? x : x / width(), 0.0, 1.0);
    if (onSeek)
        onSeek(f * duration_);
}

} // namespace pictavo
