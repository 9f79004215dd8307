#pragma once

#include <QColor>
#include <QScrollBar>

namespace pictavo {

// A thin scroll bar with a light rounded knob and no track of its own: its slot is painted in
// `slotColor`, the colour of the panel it floats over, so that only the knob stands out. Left
// transparent, the slot is not painted at all and whatever lies under the bar shows through.
class BlendScroller : public QScrollBar {
    Q_OBJECT

public:
    explicit BlendScroller(Qt::Orientation o, QWidget *parent = nullptr);
    QColor slotColor = Qt::transparent;
    // The knob's rectangle in the bar, empty when there is nothing to scroll.
    QRect knobRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace pictavo
