/*
 * Paints one screen's selection overlay and turns its mouse and key input into the session's
 * single outcome. The drag's start, the current point and the hovered target decide both what is
 * painted and which region a change repaints. Changes to them while the overlay is up therefore
 * measure the old bounds first, then store the new value, then update both regions. Pointer
 * positions arrive from mouse events and from the session's polling, hover targets from the
 * session alone. Painting and dragging use view coordinates, while targets and finished areas are
 * global.
 */
#include "capture/flows/SelectionView.h"

#include "capture/flows/OverlayWindow.h"
#include "capture/flows/SelectionCursors.h"
#include "capture/flows/SelectionGeometry.h"
#include "capture/flows/SelectionSession.h"
#include "foundation/geometry/Geometry.h"
#include "platform/ScreenSpace.h"
#include "platform/UiFont.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace pictavo {

namespace {

const QFont &selectionLabelFont() {
    // The interface faces on Linux draw digits of one width by default, so the label does not
    // jitter while the size changes.
    static const QFont font = UiFont::system(11, QFont::Medium);
    return font;
}

// Rounded up to whole units so that the text is not cut off. The label's box and the drawn text
// both use this size and so stay aligned.
QSizeF selectionLabelTextSize(const QString &text) {
    const QFontMetricsF metrics(selectionLabelFont());
    return {std::ceil(metrics.horizontalAdvance(text)), std::ceil(metrics.height())};
}

constexpr QColor dimColour() {
    return QColor(0, 0, 0, 64);
}

} // namespace

SelectionView::SelectionView(SelectionSession *session, QImage background, QWidget *parent)
    : QWidget(parent), session_(session), background_(std::move(background)) {
    // Without tracking, Qt sends move events only while a button is down, and the crosshair would
    // not follow them before a drag. The focus policy lets the view receive Escape.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(areaMode() ? QCursor(Qt::CrossCursor) : SelectionCursors::camera());
}

// False without a session too, so the view then paints as in window mode.
bool SelectionView::areaMode() const {
    return session_ && session_->mode() == SelectionSession::Mode::area;
}

// A set drag start is what marks a drag in progress: there is a selection from the press until the
// release, with zero size at first.
std::optional<QRectF> SelectionView::selection() const {
    if (!dragStart_)
        return std::nullopt;
    return SelectionGeometry::spanned(*dragStart_, current_);
}

std::optional<QRectF> SelectionView::labelRect() const {
    const std::optional<QRectF> sel = selection();
    if (!sel)
        return std::nullopt;
    return SelectionGeometry::labelRect(
        *sel, selectionLabelTextSize(SelectionGeometry::labelText(*sel)), size());
}

// What the chrome covers now: the crosshair lines, or the selection with its border and label,
// or the highlight. A move repaints the old and the new of these only.
QRect SelectionView::chromeBounds() const {
    if (!areaMode()) {
        if (!hovered_)
            return {};
        // The target's frame is global. With the view's origin at (1918, -2), a frame at (2000,
        // 100) lands at (82, 102) in the view.
        const QRectF local = hovered_->frame.translated(-mapToGlobal(QPoint(0, 0)));
        return local.toAlignedRect().adjusted(-3, -3, 3, 3);
    }
    if (const std::optional<QRectF> sel = selection()) {
        // The border's outer edge lies 1 unit outside the selection, so a margin of 2 covers it
        // and its rounding.
        QRect r = sel->toAlignedRect().adjusted(-2, -2, 2, 2);
        if (const std::optional<QRectF> label = labelRect())
            r |= label->toAlignedRect().adjusted(-1, -1, 1, 1);
        return r;
    }
    // Floored just as in the painting, so the bounds follow the lines actually drawn.
    const int x = int(std::floor(current_.x())), y = int(std::floor(current_.y()));
    return QRect(x - 1, 0, 3, height()) | QRect(0, y - 1, width(), 3);
}

// The screen's rectangle in view coordinates, or the whole view when it does not sit in an overlay
// window.
QRectF SelectionView::screenInView() const {
    const auto *overlay = dynamic_cast<const OverlayWindow *>(window());
    if (!overlay)
        return QRectF(rect());
    return overlay->screenFrame().translated(-QPointF(mapToGlobal(QPoint(0, 0))));
}

// During a drag this also resizes the selection, which spans from the drag's start to the current
// point. An unchanged position returns early, so a poll that repeats a mouse event costs no
// repaint. Window mode stores the point without repainting.
void SelectionView::pointerMoved(QPointF viewPos) {
    if (viewPos == current_)
        return;
    const QRect before = chromeBounds();
    current_ = viewPos;
    if (areaMode()) {
        // A drag changes the dimming's hole too: the region between the old and the new
        // selection, which the two bounds cover.
        update(QRegion(before) | QRegion(chromeBounds()));
    }
}

void SelectionView::setHovered(std::optional<WindowGroupRule::HoverTarget> target) {
    // Targets are the same when both are absent, or when frame and window ID agree. The first
    // comparison guards the dereferences: past it, either both hold a value or neither does.
    const bool same = target.has_value() == hovered_.has_value() &&
                      (!target || (target->frame == hovered_->frame &&
                                   target->window.windowID == hovered_->window.windowID));
    if (same)
        return;
    const QRect before = chromeBounds();
    hovered_ = std::move(target);
    update(QRegion(before) | QRegion(chromeBounds()));
}

// Paints from the bottom up: clear, backdrop, dimming, then the highlight, crosshair or selection.
// The dimming leaves the selection as a hole, so what lies beneath shows there at full brightness.
void SelectionView::paintEvent(QPaintEvent *event) {
    QPainter p(this);
    p.setClipRegion(event->region());
    // The window reaches past its screen on every side; what lies there is another screen's,
    // left clear.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Blending a transparent colour over old pixels would change nothing; source mode overwrites
    // them.
    p.fillRect(event->rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!background_.isNull()) {
        // A picture 3840 pixels wide on a screen 1920 points wide gets a ratio of 2 and so fills
        // the screen exactly.
        const QRectF screen = screenInView();
        // At the picture's own pixels per point it is copied, not scaled, on every repaint.
        if (screen.width() > 0 && background_.width() != screen.width())
            background_.setDevicePixelRatio(double(background_.width()) / screen.width());
        p.drawImage(screen.topLeft(), background_);
    }
    const std::optional<QRectF> sel = areaMode() ? selection() : std::nullopt;
    for (const QRectF &band : SelectionGeometry::dimBands(size(), sel))
        if (!band.isEmpty())
            p.fillRect(band, dimColour());

    if (!areaMode()) {
        if (hovered_) {
            const QColor accent = palette().color(QPalette::Highlight);
            QColor fill = accent;
            fill.setAlphaF(0.3f);
            const QRectF local = hovered_->frame.translated(-QPointF(mapToGlobal(QPoint(0, 0))));
            p.fillRect(local, fill);
            p.setPen(QPen(accent, 2));
            // The pen is 2 wide and centred on its path, so moving the path in by 1 keeps the
            // whole stroke inside the window's frame.
            p.drawRect(local.adjusted(1, 1, -1, -1));
        }
        return;
    }
    if (!sel) {
        // Only a point negative on both axes hides the crosshair. At (-5, 300) the horizontal line
        // is still drawn, while the vertical one falls outside the view.
        if (current_.x() < 0 && current_.y() < 0)
            return;
        const QColor line(255, 255, 255, 204);
        p.fillRect(QRectF(std::floor(current_.x()), 0, 1, height()), line);
        p.fillRect(QRectF(0, std::floor(current_.y()), width(), 1), line);
        return;
    }
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    // The border runs just outside the selected pixels, so none of them is covered.
    p.drawRect(sel->adjusted(-0.5, -0.5, 0.5, 0.5));
    const QString text = SelectionGeometry::labelText(*sel);
    // Safe to dereference: the label exists whenever the selection does, as both depend on the
    // drag's start.
    const QRectF label = *labelRect();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 179));
    p.drawRoundedRect(label, 4, 4);
    p.setFont(selectionLabelFont());
    p.setPen(Qt::white);
    // The offset (5, 3) is half of the 10 and 6 that the label's box adds to the text size.
    p.drawText(QRectF(label.topLeft() + QPointF(5, 3), selectionLabelTextSize(text)),
               Qt::AlignLeft | Qt::AlignVCenter, text);
}

void SelectionView::mousePressEvent(QMouseEvent *event) {
    if (!session_ || session_->finished())
        return;
    if (event->button() != Qt::LeftButton)
        return;
    if (!areaMode()) {
        // Looks the target up again at the click itself, since the highlight comes from a timer
        // and may lag behind the pointer. No target cancels, a multiple one is handed on as an
        // area, and a single one as its window.
        const std::optional<WindowGroupRule::HoverTarget> target =
            session_->candidate(event->globalPosition());
        if (!target)
            session_->finish(SelectionSession::Outcome::cancelled());
        else if (target->isMulti)
            session_->finish(SelectionSession::Outcome::area(
                ScreenSpace::toScreen(target->frame, Geometry::primaryScreenHeight())));
        else
            session_->finish(SelectionSession::Outcome::picked(target->window));
        return;
    }
    // The bounds are taken while the crosshair is still showing, so the repaint erases it as the
    // empty selection replaces it.
    const QRect before = chromeBounds();
    dragStart_ = event->position();
    current_ = event->position();
    update(QRegion(before) | QRegion(chromeBounds()));
}

void SelectionView::mouseMoveEvent(QMouseEvent *event) {
    pointerMoved(event->position());
}

void SelectionView::mouseReleaseEvent(QMouseEvent *event) {
    if (!session_ || session_->finished() || !areaMode() || !dragStart_)
        return;
    // The release point is the final corner, even if no move event reported it. The rectangle must
    // be computed before the drag's start is reset.
    current_ = event->position();
    const QRectF sel = SelectionGeometry::spanned(*dragStart_, current_);
    dragStart_.reset();
    auto *overlay = dynamic_cast<OverlayWindow *>(window());
    const QRectF screen = overlay ? overlay->screenFrame() : QRectF(window()->geometry());
    // Clipping needs global coordinates, because the screen's frame is global. With the view's
    // origin at x = 1918, a drag from 10 to 110 becomes 1928 to 2028. A plain click is too small
    // to give an area and cancels the session.
    const QRectF global = sel.translated(QPointF(mapToGlobal(QPoint(0, 0))));
    if (const std::optional<QRectF> area = SelectionGeometry::finishedArea(global, screen))
        session_->finish(SelectionSession::Outcome::area(
            ScreenSpace::toScreen(*area, Geometry::primaryScreenHeight())));
    else
        session_->finish(SelectionSession::Outcome::cancelled());
}

void SelectionView::keyPressEvent(QKeyEvent *event) {
    // Escape cancels in both modes, even in the middle of a drag. Other keys take Qt's default
    // handling.
    if (event->key() == Qt::Key_Escape && session_) {
        session_->finish(SelectionSession::Outcome::cancelled());
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pictavo
