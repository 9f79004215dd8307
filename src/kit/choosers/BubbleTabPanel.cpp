/*
 * Draws equal cells in a bubble with a sliding pointer below, and turns clicks into selections.
 * Replacing the cells ends in rebuilt(), which keeps the selection in range and snaps the arrow. A
 * new selection is stored in selected_ first; moveArrow() then drives arrowX_, which paintEvent()
 * reads. Painting, hit testing and tooltips all take their geometry from cellFrame().
 */
#include "kit/choosers/BubbleTabPanel.h"

#include "foundation/Localization.h"
#include "kit/choosers/SegmentMath.h"
#include "kit/icons/KitIcons.h"
#include "kit/theme/EditorTheme.h"
#include "kit/theme/KitMotion.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>

namespace pictavo {

namespace {
constexpr double bubbleHeight = 40;
// Equals bubbleHeight less the 4-point margin above and below that cellFrame() takes off; change
// them together.
constexpr double cellHeight = 32;
const QColor iconOff(160, 160, 166);
} // namespace

BubbleTabPanel::BubbleTabPanel(QWidget *parent) : QWidget(parent) {
    arrowAnim_.setDuration(KitMotion::slideMs);
    arrowAnim_.setEasingCurve(KitMotion::slideCurve());
    connect(&arrowAnim_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        arrowX_ = v.toDouble();
        update();
    });
}

void BubbleTabPanel::setSegments(const QStringList &titles, const QStringList &tooltips) {
    cells_.clear();
    // The tooltip list may be shorter than the titles; the remaining cells get an empty tooltip.
    for (int i = 0; i < titles.size(); ++i)
        cells_.push_back(
            {LE(titles[i]), {}, false, i < tooltips.size() ? LE(tooltips[i]) : QString()});
    rebuilt();
}

void BubbleTabPanel::setSegments(const std::vector<QPixmap> &images, const QStringList &tooltips) {
    const bool allIcons =
        std::all_of(cells_.begin(), cells_.end(), [](const Cell &c) { return c.isIcon; });
    // With an equal count of icon cells, the pixmaps and tooltips already held stay in place.
    // all_of is true for no cells, so an empty strip given no images also returns here.
    if (cells_.size() == images.size() && allIcons)
        return;
    cells_.clear();
    for (std::size_t i = 0; i < images.size(); ++i)
        cells_.push_back(
            {{}, images[i], true, int(i) < tooltips.size() ? LE(tooltips[int(i)]) : QString()});
    rebuilt();
}

void BubbleTabPanel::rebuilt() {
    // With segment 3 selected, a rebuild to two segments selects 1, and a rebuild to none selects
    // 0. onSelect is not called.
    selected_ = std::min(selected_, std::max(segmentCount() - 1, 0));
    moveArrow(false);
    update();
}

void BubbleTabPanel::select(int index, bool animated) {
    index = SegmentMath::clampIndex(index, segmentCount());
    if (index == selected_)
        return;
    // Set before moveArrow(), whose target is computed from selected_.
    selected_ = index;
    update();
    moveArrow(animated);
}

QRectF BubbleTabPanel::cellFrame(int i) const {
    const QRectF area = QRectF(0, 0, width(), bubbleHeight).adjusted(4, 4, -4, -4);
    const int n = segmentCount();
    // Takes the 2-point gaps off before dividing. At width 244 the area is 236, so four cells are
    // (236 - 6) / 4 = 57.5 wide and cell 1 starts at 4 + 59.5 = 63.5.
    const double w = n < 2 ? area.width() : (area.width() - 2 * (n - 1)) / n;
    return {area.left() + i * (w + 2), area.top(), w, cellHeight};
}

double BubbleTabPanel::arrowTargetX() const {
    // Divides the whole width evenly, without margins or gaps: segment 1 of four at width 244
    // gives 1.5 / 4 * 244 = 91.5. The max avoids dividing by zero when there are no segments.
    return (selected_ + 0.5) / std::max(segmentCount(), 1) * width();
}

void BubbleTabPanel::moveArrow(bool animated) {
    if (cells_.empty() || width() <= 0)
        return;
    // Stopped first, or a slide still running would overwrite the snapped position on its next
    // tick.
    arrowAnim_.stop();
    if (!animated) {
        arrowX_ = arrowTargetX();
        update();
        return;
    }
    // Starts where the arrow is drawn now, so a selection made during a slide carries on without a
    // jump.
    arrowAnim_.setStartValue(arrowX_);
    arrowAnim_.setEndValue(arrowTargetX());
    arrowAnim_.start();
}

void BubbleTabPanel::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // The target scales with the width, so the arrow is placed anew without a slide.
    moveArrow(false);
}

int BubbleTabPanel::cellAt(QPointF p) const {
    // Growing each frame by 1 point closes the 2-point gaps. On the edge two grown frames share,
    // the lower index wins.
    for (int i = 0; i < segmentCount(); ++i)
        if (cellFrame(i).adjusted(-1, -1, 1, 1).contains(p))
            return i;
    return -1;
}

void BubbleTabPanel::mousePressEvent(QMouseEvent *e) {
    e->accept();
    const int i = cellAt(e->position());
    if (i < 0 || i == selected_)
        return;
    // Selects before reporting, so the callback already reads the new selectedIndex().
    select(i, true);
    if (onSelect)
        onSelect(i);
}

bool BubbleTabPanel::event(QEvent *e) {
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const int i = cellAt(help->pos());
        if (i >= 0 && !cells_[i].tooltip.isEmpty())
            QToolTip::showText(help->globalPos(), cells_[i].tooltip, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

void BubbleTabPanel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor &bg = EditorTheme::storageTrack();
    if (!cells_.empty()) {
        // The diamond: a 12-point square turned by 45°, its upper half behind the bubble.
        p.save();
        // Filled before the bubble, which then covers the upper half. With its rounded corner the
        // tip reaches about 7.7 points below the bubble, within the 48 of sizeHint().
        p.translate(arrowX_, bubbleHeight);
        p.rotate(45);
        QPainterPath d;
        d.addRoundedRect(QRectF(-6, -6, 12, 12), 2, 2);
        p.fillPath(d, bg);
        p.restore();
    }
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(0, 0, width(), bubbleHeight), 9, 9);
    p.fillPath(bubble, bg);

    p.setFont(EditorTheme::font(13, QFont::Medium));
    for (int i = 0; i < segmentCount(); ++i) {
        const QRectF f = cellFrame(i);
        const bool on = i == selected_;
        if (on) {
            QPainterPath c;
            c.addRoundedRect(f, 5, 5);
            p.fillPath(c, EditorTheme::storageSelected());
        }
        const QColor tint = on ? QColor(Qt::white) : iconOff;
        const Cell &cell = cells_[i];
        if (cell.isIcon) {
            // A null icon skips only the drawing of the image; the selected background is already
            // painted.
            if (cell.icon.isNull())
                continue;
            const QPixmap tinted = KitIcons::tinted(cell.icon, tint);
            const QSizeF s = cell.icon.deviceIndependentSize();
            p.drawPixmap(QPointF(f.left() + (f.width() - s.width()) / 2,
                                 f.top() + (cellHeight - s.height()) / 2),
                         tinted);
        } else {
            p.setPen(tint);
            p.drawText(f, Qt::AlignCenter, cell.title);
        }
    }
}

} // namespace pictavo
