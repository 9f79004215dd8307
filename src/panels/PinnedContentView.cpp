/*
 * Paints a pinned picture and turns pointer, wheel and pinch input into moving, resizing, zooming
 * and closing. Moving and resizing act on the top-level window directly, while closing and zooming
 * go to the owner through onClose and onMagnify. The press picks the mode, a resize at an edge and
 * a move elsewhere, and stores its starting state; later move events work from that state until a
 * release or a double click clears it.
 */
#include "panels/PinnedContentView.h"

#include "kit/icons/KitIcons.h"
#include "panels/HoverThumbnailView.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

namespace pictavo {

namespace {

// A round dark button with a white cross, readable over any picture.
class PinnedCloseButton : public QAbstractButton {
public:
    explicit PinnedCloseButton(QWidget *parent) : QAbstractButton(parent) {
        resize(20, 20);
        setAccessibleDescription(QStringLiteral("閉じる"));
        setFocusPolicy(Qt::NoFocus);
        cross_ = KitIcons::symbol(QStringLiteral("xmark"), 11, Qt::white, 2.0);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.35));
        // A fainter disc, slightly larger and lower, forms a soft rim around the button; the inset
        // of r leaves room for it.
        p.drawEllipse(r.translated(0, 0.5).adjusted(-1, -1, 1, 1));
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.85));
        p.drawEllipse(r);
        // The painter places pixmaps in logical units, so using the raw pixel size would push the
        // cross off centre on a high-density screen.
        const QSizeF s = QSizeF(cross_.size()) / cross_.devicePixelRatio();
        p.drawPixmap(QPointF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2),
                     cross_);
    }

private:
    QPixmap cross_;
};

double pinnedPrimaryHeight() {
    const QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0;
}

} // namespace

PinnedContentView::PinnedContentView(QWidget *parent) : QWidget(parent) {
    // Without tracking, move events come only while a button is held, and the cursor could not
    // change on the way over an edge.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    closeButton_ = new PinnedCloseButton(this);
    closeButton_->move(6, 6);
    closeButton_->hide();
    QObject::connect(closeButton_, &QAbstractButton::clicked, this, [this] {
        if (onClose)
            onClose();
    });
}

void PinnedContentView::setImage(const QImage &image) {
    image_ = image;
    // paintEvent compares only sizes, so a new picture of the same size would leave the old one
    // showing if this copy were kept.
    shown_ = QImage();
    update();
}

void PinnedContentView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(rect());
    QPainterPath shape;
    shape.addRoundedRect(r, 10, 10);
    p.setClipPath(shape);
    if (!image_.isNull()) {
        const QSizeF s = QSizeF(image_.size()).scaled(r.size(), Qt::KeepAspectRatio);
        // A large capture is scaled once per size, not on every paint.
        const QSize wanted = (s * devicePixelRatioF()).toSize();
        // The key is in device pixels, so moving to a screen of another density rebuilds the copy
        // even though the logical size is the same.
        if (shown_.isNull() || shownFor_ != wanted) {
            shown_ = HoverThumbnailView::thumbnailOf(image_, s.toSize(), devicePixelRatioF());
            shownFor_ = wanted;
        }
        // Draws into the full target rectangle because thumbnailOf returns small images unscaled;
        // the painter then stretches them to fit.
        p.drawImage(QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2,
                           s.width(), s.height()),
                    shown_);
    }
    p.setClipping(false);
    QPainterPath border;
    // Inset by half the pen's width so the whole line falls inside the widget, with the radius
    // reduced from 10 to 9.5 to match.
    border.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.25), 1));
    p.drawPath(border);
}

void PinnedContentView::resizeEvent(QResizeEvent *) {
    closeButton_->move(6, 6);
}

void PinnedContentView::enterEvent(QEnterEvent *) {
    closeButton_->show();
}

void PinnedContentView::leaveEvent(QEvent *) {
    closeButton_->hide();
    unsetCursor();
}

void PinnedContentView::mousePressEvent(QMouseEvent *e) {
    e->accept();
    if (e->button() != Qt::LeftButton)
        return;
    const int edges = PinnedWindowGeometry::edgesAt(e->position(), QSizeF(size()));
    if (edges == PinnedWindowGeometry::none) {
        // startSystemMove hands the move to the window system and answers false where that is
        // unsupported. Only then does this view move the window itself, so after a system move
        // there is no state waiting for a release.
        QWindow *handle = window()->windowHandle();
        if (!handle || !handle->startSystemMove()) {
            manualMove_ = true;
            // The pointer's offset within the window: a press at (500, 400) on a window at (450,
            // 380) stores (50, 20). Subtracting it on each move keeps the same spot under the
            // pointer.
            moveGrab_ = e->globalPosition() - QPointF(window()->pos());
        }
        return;
    }
    dragEdges_ = edges;
    dragStartFrame_ = QRectF(window()->geometry());
    dragStartMouse_ = e->globalPosition();
}

void PinnedContentView::mouseMoveEvent(QMouseEvent *e) {
    e->accept();
    if (manualMove_) {
        window()->move((e->globalPosition() - moveGrab_).toPoint());
        return;
    }
    if (dragEdges_ != PinnedWindowGeometry::none) {
        // Computed from the frame and pointer at the press, not from the previous step, so the
        // rounding in toRect does not add up during a long drag.
        const QRectF frame = PinnedWindowGeometry::resizedFrame(
            dragStartFrame_, dragEdges_, e->globalPosition() - dragStartMouse_, aspectRatio,
            widthRange, pinnedPrimaryHeight());
        window()->setGeometry(frame.toRect());
        update();
        return;
    }
    // Reached only when no move or resize is under way, so the cursor keeps its shape during a
    // drag.
    setCursor(PinnedWindowGeometry::cursorFor(
        PinnedWindowGeometry::edgesAt(e->position(), QSizeF(size()))));
}

void PinnedContentView::mouseReleaseEvent(QMouseEvent *e) {
    e->accept();
    dragEdges_ = PinnedWindowGeometry::none;
    manualMove_ = false;
}

void PinnedContentView::mouseDoubleClickEvent(QMouseEvent *e) {
    e->accept();
    // The second press of a double click arrives here instead of in mousePressEvent. Both modes
    // are cleared before onClose, which comes last.
    dragEdges_ = PinnedWindowGeometry::none;
    manualMove_ = false;
    if (onClose)
        onClose();
}

void PinnedContentView::wheelEvent(QWheelEvent *e) {
    // Ctrl+wheel stands in for the pinch where no touchpad gestures arrive.
    if (!(e->modifiers() & Qt::ControlModifier) || e->angleDelta().y() == 0) {
        // An ignored wheel event goes on to the parent widget.
        e->ignore();
        return;
    }
    e->accept();
    if (onMagnify)
        onMagnify(PinnedWindowGeometry::wheelIncrement(e->angleDelta().y()));
}

bool PinnedContentView::event(QEvent *e) {
    if (e->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(e);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // A zoom gesture's value is already a relative change of scale, so it skips the
            // conversion that wheel steps need.
            if (onMagnify)
                onMagnify(gesture->value());
            e->accept();
            return true;
        }
    }
    // The base class dispatches to the paint, mouse and wheel handlers above, so other events have
    // to reach it.
    return QWidget::event(e);
}

} // namespace pictavo
