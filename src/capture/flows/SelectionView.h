#pragma once

#include "capture/flows/WindowGroupRule.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <optional>

namespace pictavo {

class SelectionSession;

// Draws one screen's share of a selection (dimming, crosshair, selection border, size label,
// window highlight) and turns the mouse into an outcome. Coordinates are the view's own points.
class SelectionView : public QWidget {
public:
    SelectionView(SelectionSession *session, QImage background, QWidget *parent);

    // The pointer moved to a view position: follow it (area) or highlight under it (window).
    void pointerMoved(QPointF viewPos);
    // The window target to highlight, in display space.
    void setHovered(std::optional<WindowGroupRule::HoverTarget> target);

    std::optional<QRectF> selection() const;
    QPointF current() const { return current_; }
    const std::optional<WindowGroupRule::HoverTarget> &hovered() const { return hovered_; }
    // Where the size label is drawn, for a drag; none otherwise.
    std::optional<QRectF> labelRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRect chromeBounds() const;
    // The overlay's screen in the view's coordinates (the view reaches past it).
    QRectF screenInView() const;
    bool areaMode() const;

    QPointer<SelectionSession> session_;
    QImage background_;
    std::optional<QPointF> dragStart_;
    QPointF current_{-1, -1};
    std::optional<WindowGroupRule::HoverTarget> hovered_;
};

} // namespace pictavo
