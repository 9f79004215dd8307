#pragma once

#include <QRect>
#include <QScrollBar>

namespace pictavo::term {

// The view's vertical scroller. In the overlay style the grid runs on under it, so it draws its
// knob alone (nothing while there is nothing to scroll), thin and translucent over the last
// columns' text; a groove there would hide that text, and the grid's every repaint beneath the
// scroller would fill the groove again. The legacy style, beside the grid, draws the style's
// whole scroll bar. Either way the scroller takes the same clicks and drags.
class TerminalScrollerView : public QScrollBar {
public:
    explicit TerminalScrollerView(QWidget *parent = nullptr);

    void setOverlay(bool overlay);
    bool overlay() const { return overlay_; }
    // Where the overlay style draws the knob (empty when it draws nothing).
    QRect overlayKnob() const;

    static constexpr int knobWidth = 6;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool overlay_ = true;
};

} // namespace pictavo::term
