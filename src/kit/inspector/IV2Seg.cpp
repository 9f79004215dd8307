/*
 * Draws a row of segments in one fixed-height widget and turns mouse presses and keys into segment
 * actions. Both kinds of input end in activateSegment, which changes the state according to the
 * tracking mode, calls onAction and then reports the change to accessibility. Painting, hover,
 * tool tips and hit tests share the geometry of segmentRect, so what is drawn is what responds.
 * The hovered segment, the keyboard segment and the selection are separate indexes, with -1
 * meaning none.
 */
#include "kit/inspector/IV2Seg.h"

#include "kit/inspector/IV2.h"
#include "kit/inspector/IV2Accessibility.h"
#include "kit/theme/EditorTheme.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolTip>
#include <cmath>

namespace pictavo {

IV2Seg::IV2Seg(QWidget *parent) : QWidget(parent) {
    IV2Accessibility::install();
    // Without tracking, move events arrive only while a button is held, and hover would not follow
    // the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(28);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// One string shared by all instances, so it holds the latest recorded press on whichever control
// received it.
QString &IV2Seg::debugLast() {
    static QString last;
    return last;
}

// Allows 60 per segment and never less than 60: three segments ask for 180, none still asks for
// 60.
QSize IV2Seg::sizeHint() const {
    return {std::max(60, 60 * segmentCount()), 28};
}

// Segments that remain keep their contents, and a negative count is treated as zero. A selection
// past the new end is dropped: shrinking to 3 segments while index 3 is selected leaves none
// selected.
void IV2Seg::setSegmentCount(int n) {
    segments_.resize(std::size_t(std::max(n, 0)));
    if (selected_ >= n)
        selected_ = -1;
    update();
}

void IV2Seg::setLabel(const QString &label, int segment) {
    if (segment >= 0 && segment < segmentCount()) {
        segments_[std::size_t(segment)].label = label;
        update();
    }
}

QString IV2Seg::label(int segment) const {
    return segment >= 0 && segment < segmentCount() ? segments_[std::size_t(segment)].label
                                                    : QString();
}

// A template image is recoloured by paintEvent to show the segment's state; other images keep
// their own colours.
void IV2Seg::setImage(const QIcon &image, int segment, bool isTemplate) {
    if (segment >= 0 && segment < segmentCount()) {
        segments_[std::size_t(segment)].image = image;
        segments_[std::size_t(segment)].isTemplate = isTemplate;
        update();
    }
}

// This flag belongs to one segment and is independent of the widget's own enabled state;
// segmentEnabled requires both.
void IV2Seg::setEnabled(bool enabled, int segment) {
    if (segment >= 0 && segment < segmentCount()) {
        segments_[std::size_t(segment)].enabled = enabled;
        update();
    }
}

bool IV2Seg::isEnabled(int segment) const {
    return segment >= 0 && segment < segmentCount() && segments_[std::size_t(segment)].enabled;
}

void IV2Seg::setSelected(bool selected, int segment) {
    if (segment < 0 || segment >= segmentCount())
        return;
    segments_[std::size_t(segment)].marked = selected;
    if (tracking_ == Tracking::selectOne) {
        // Unselecting a segment that is not the current one leaves the current selection alone.
        if (selected)
            selected_ = segment;
        else if (selected_ == segment)
            selected_ = -1;
    }
    update();
}

bool IV2Seg::isSelected(int segment) const {
    if (segment < 0 || segment >= segmentCount())
        return false;
    return tracking_ == Tracking::selectOne ? selected_ == segment
                                            : segments_[std::size_t(segment)].marked;
}

// While a momentary action runs, this returns the pressed segment, which is how onAction can tell
// which one was hit.
int IV2Seg::selectedSegment() const {
    return momentaryPressed_ >= 0 ? momentaryPressed_ : selected_;
}

// An index out of range clears the selection. onAction is not called, so owners can set the state
// from code without triggering their own handler.
void IV2Seg::setSelectedSegment(int segment) {
    selected_ = segment >= 0 && segment < segmentCount() ? segment : -1;
    update();
}

bool IV2Seg::segmentEnabled(int i) const {
    return QWidget::isEnabled() && isEnabled(i);
}

// Leaves a margin of 2 around the row and gaps of 2 between segments. At width 188 with three
// segments, the inset width is 184, the gaps take 4 and each segment gets 60, with left edges at
// 2, 64 and 126. The std::max calls keep the division valid when there are no segments.
QRectF IV2Seg::segmentRect(int i) const {
    const QRectF inset = QRectF(rect()).adjusted(2, 2, -2, -2);
    const int n = segmentCount();
    const double w = (inset.width() - 2.0 * std::max(n - 1, 0)) / std::max(n, 1);
    return QRectF(inset.left() + (w + 2) * i, inset.top(), w, inset.height());
}

// Returns -1 for a point in the margin or in a gap, so a press there activates nothing.
int IV2Seg::segmentAt(QPointF p) const {
    for (int i = 0; i < segmentCount(); ++i)
        if (segmentRect(i).contains(p))
            return i;
    return -1;
}

void IV2Seg::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bg;
    bg.addRoundedRect(QRectF(rect()), 7, 7);
    p.fillPath(bg, EditorTheme::segmentedBg());
    for (int i = 0; i < segmentCount(); ++i) {
        const Segment &s = segments_[std::size_t(i)];
        const QRectF r = segmentRect(i);
        const bool selected = tracking_ == Tracking::momentary
                                  ? i == momentaryPressed_
                                  : (i == selectedSegment() || s.marked);
        const bool enabled = segmentEnabled(i);
        QPainterPath shape;
        shape.addRoundedRect(r, 5, 5);
        // Selection takes priority over hover, and a disabled segment shows no hover.
        if (selected)
            p.fillPath(shape, IV2::fillControl());
        else if (i == hover_ && enabled)
            p.fillPath(shape, EditorTheme::hover());
        // An image replaces the label; the text is drawn only when the segment has no image.
        if (!s.image.isNull()) {
            const QSize size = s.image.actualSize(r.size().toSize());
            const QRect target(int(std::round(r.center().x() - size.width() / 2.0)),
                               int(std::round(r.center().y() - size.height() / 2.0)), size.width(),
                               size.height());
            // The pixmap is requested at the device pixel ratio but drawn into a target in logical
            // units, which keeps it sharp on high-density screens without changing its size.
            QPixmap pm = s.image.pixmap(size, devicePixelRatioF());
            if (s.isTemplate) {
                const QColor tint = !enabled   ? IV2::textQuaternary()
                                    : selected ? IV2::textPrimary()
                                               : IV2::textTertiary();
                p.drawPixmap(target, IV2::tinted(pm, tint));
            } else {
                p.setOpacity(enabled ? 1.0 : 0.4);
                p.drawPixmap(target, pm);
                // The same painter draws the segments that follow, so the dimming must be undone
                // here.
                p.setOpacity(1.0);
            }
        } else if (!s.label.isEmpty()) {
            p.setFont(IV2::segFont());
            p.setPen(!enabled   ? IV2::textQuaternary()
                     : selected ? IV2::textPrimary()
                                : IV2::textSecondary());
            const QFontMetricsF fm(IV2::segFont());
            const double labelWidth = fm.horizontalAdvance(s.label);
            // Keeps 4 free on each side: in a segment 60 wide, a label wider than 52 is shortened
            // with an ellipsis.
            if (labelWidth > r.width() - 8) {
                const QRectF box(r.left() + 4, r.center().y() - fm.height() / 2, r.width() - 8,
                                 fm.height() + 2);
                p.drawText(box, Qt::AlignHCenter | Qt::AlignTop,
                           fm.elidedText(s.label, Qt::ElideRight, box.width()));
            } else {
                p.drawText(r, Qt::AlignCenter, s.label);
            }
        }
    }
    if (hasFocus()) {
        // With no valid keyboard segment, as when all are disabled, the ring goes around the whole
        // control.
        const QRectF ring =
            keyboard_ >= 0 && keyboard_ < segmentCount() ? segmentRect(keyboard_) : QRectF(rect());
        p.setPen(QPen(IV2::brand400(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(ring.adjusted(1, 1, -1, -1), 5, 5);
    }
}

void IV2Seg::mouseMoveEvent(QMouseEvent *e) {
    int hovered = -1;
    for (int i = 0; i < segmentCount(); ++i)
        if (segmentRect(i).contains(e->position()))
            hovered = i; // the last one when several would
    // Repaints only when the pointer crosses into or out of a segment, not on each move.
    if (hovered != hover_) {
        hover_ = hovered;
        update();
    }
}

void IV2Seg::leaveEvent(QEvent *) {
    if (hover_ != -1) {
        hover_ = -1;
        update();
    }
}

void IV2Seg::setSegmentToolTip(const QString &tip, int segment) {
    if (segment >= 0 && segment < segmentCount())
        segments_[std::size_t(segment)].toolTip = tip;
}

QString IV2Seg::segmentToolTip(int segment) const {
    if (segment < 0 || segment >= segmentCount())
        return {};
    return segments_[std::size_t(segment)].toolTip;
}

bool IV2Seg::event(QEvent *e) {
    // A disabled widget never sees its presses; the click record still notes them.
    if (e->type() == QEvent::MouseButtonPress && !QWidget::isEnabled()) {
        debugLast() = QStringLiteral("disabled");
        // Returning true ends the press here instead of letting it go on to the parent widget.
        return true;
    }
    if (e->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(e);
        const int i = segmentAt(help->pos());
        if (i >= 0 && !segments_[std::size_t(i)].toolTip.isEmpty()) {
            QToolTip::showText(help->globalPos(), segments_[std::size_t(i)].toolTip, this);
            return true;
        }
    }
    // Segments without a tip fall through to QWidget, which can still show the widget's own tool
    // tip.
    return QWidget::event(e);
}

void IV2Seg::mousePressEvent(QMouseEvent *e) {
    const QPointF pt = e->position();
    QString last = QStringLiteral("p=%1,%2 bounds=%3x%4 segs=%5 mode=%6")
                       .arg(qint64(pt.x()))
                       .arg(qint64(pt.y()))
                       .arg(width())
                       .arg(height())
                       .arg(segmentCount())
                       .arg(int(tracking_));
    const int i = segmentAt(pt);
    // A press that hits no enabled segment is still recorded, but without the hit and action
    // parts.
    if (i < 0 || !isEnabled(i)) {
        debugLast() = last;
        return;
    }
    // Arrow keys pressed after a click continue from the clicked segment.
    keyboard_ = i;
    last += QStringLiteral(" hit=%1 action=%2")
                .arg(i)
                .arg(actionName.isEmpty()
                         ? (onAction ? QStringLiteral("action") : QStringLiteral("nil"))
                         : actionName);
    // Stored before the action runs, so the handler can already read it. With three segments at
    // width 188, a press at x = 70 lands in segment 1 and the record contains "hit=1".
    debugLast() = last;
    activateSegment(i);
}

void IV2Seg::activateSegment(int i) {
    if (!QWidget::isEnabled() || i < 0 || i >= segmentCount() || !isEnabled(i))
        return;
    // onAction may delete this widget, so once it has run, members are touched only if self is
    // still set.
    QPointer<IV2Seg> self(this);
    switch (tracking_) {
    case Tracking::selectOne:
        // Set before the callback so that onAction reads the new selection. Activating the segment
        // already selected calls onAction again.
        selected_ = i;
        if (onAction)
            onAction();
        break;
    case Tracking::momentary:
        // Holds the index only for the length of the callback; selectedSegment() then goes back to
        // selected_.
        momentaryPressed_ = i;
        update();
        if (onAction)
            onAction();
        if (self)
            momentaryPressed_ = -1;
        break;
    case Tracking::selectAny:
        segments_[std::size_t(i)].marked = !segments_[std::size_t(i)].marked;
        if (onAction)
            onAction();
        break;
    }
    if (self) {
        update();
        QAccessibleValueChangeEvent ev(this, selectedSegment());
        QAccessible::updateAccessibility(&ev);
    }
}

// Starts the keyboard at the selected segment if it is enabled, otherwise at the first enabled
// one, or at -1 when there is none.
void IV2Seg::focusInEvent(QFocusEvent *e) {
    QWidget::focusInEvent(e);
    const int candidate = selectedSegment();
    if (candidate >= 0 && candidate < segmentCount() && isEnabled(candidate)) {
        keyboard_ = candidate;
    } else {
        keyboard_ = -1;
        for (int i = 0; i < segmentCount(); ++i)
            if (isEnabled(i)) {
                keyboard_ = i;
                break;
            }
    }
    update();
}

void IV2Seg::focusOutEvent(QFocusEvent *e) {
    QWidget::focusOutEvent(e);
    update();
}

void IV2Seg::changeEvent(QEvent *e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        update();
}

void IV2Seg::keyPressEvent(QKeyEvent *e) {
    if (!QWidget::isEnabled())
        return;
    // Key combinations with these modifiers are left to the base class, so they do not move or
    // activate segments.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Arrows step through this list and so skip disabled segments: with 0, 2 and 3 enabled, Right
    // from 0 goes to 2.
    std::vector<int> enabled;
    for (int i = 0; i < segmentCount(); ++i)
        if (isEnabled(i))
            enabled.push_back(i);
    if (enabled.empty())
        return;
    const auto isEnabledSeg = [&](int i) {
        return std::find(enabled.begin(), enabled.end(), i) != enabled.end();
    };
    // The keyboard segment may have been disabled or removed since it was set, so it is checked
    // first. Each fallback is also an enabled segment, so the search below always finds current.
    const int current = isEnabledSeg(keyboard_)           ? keyboard_
                        : isEnabledSeg(selectedSegment()) ? selectedSegment()
                                                          : enabled.front();
    const auto at = std::find(enabled.begin(), enabled.end(), current) - enabled.begin();
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Movement stops at either end and does not wrap around.
        const auto next =
            e->key() == Qt::Key_Left
                ? std::max<std::ptrdiff_t>(at - 1, 0)
                : std::min<std::ptrdiff_t>(at + 1, std::ptrdiff_t(enabled.size()) - 1);
        keyboard_ = enabled[std::size_t(next)];
        // In selectOne mode an arrow selects at once and calls onAction. In the other modes it
        // moves only the ring, and Return, Enter or Space activates.
        if (tracking_ == Tracking::selectOne)
            activateSegment(keyboard_);
        break;
    }
    case Qt::Key_Return:
    case Qt::Key_Space:
    case Qt::Key_Enter:
        keyboard_ = current;
        activateSegment(current);
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    update();
}

} // namespace pictavo
