#pragma once

#include "kit/hosting/FillView.h"

#include <QPointer>
#include <functional>

namespace pictavo {

// A window whose class name contains "ToolbarFullScreen": a full-screen toolbar band.
bool isBandWindow(const QWidget *window);

// The title-coloured host of the editor's header in a full-screen band: it swallows clicks on
// its empty area and says when it arrives in a band window.
class HeaderStripView : public FillView {
public:
    explicit HeaderStripView(QWidget *parent = nullptr);
    std::function<void()> onMovedIntoBand;

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
};

// The coloured spacer below the strip. It is transparent to the mouse except over the header it
// serves: clicks on the header's controls go to them, clicks on the header's plain background
// stop here, and clicks anywhere else reach whatever lies behind.
class PassThroughFillView : public FillView {
public:
    explicit PassThroughFillView(QWidget *parent = nullptr);
    QPointer<QWidget> hitForwardTarget;

    // Who takes a click at `pointInParent` (this view's parent's coordinates): a control of
    // the target, this view (the target's background), or none (the click passes through).
    QWidget *hitTest(QPoint pointInParent) const;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    // The widget under the point once this view is out of the way.
    QWidget *widgetBehind(QPoint pointInWindow) const;
    void forward(QWidget *to, QMouseEvent *e);
    QPointer<QWidget> pressedTarget_;
};

} // namespace pictavo
