#pragma once

#include <QColor>
#include <QScrollBar>

namespace pictavo {

// A thin scroll bar that paints only its knob: the slot is never painted, so the scroll view's
// background shows through. `slotColor` records that background for callers that ask.
class BlendScroller : public QScrollBar {
public:
    explicit BlendScroller(Qt::Orientation o, QWidget *parent = nullptr);
    QColor slotColor = Qt::transparent;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace pictavo
