#pragma once

#include "kit/controls/KitPressable.h"

#include <QWidget>

namespace pictavo {

// A whole-area clickable control: it fires on mouse press (no tracking, no release) and on
// Return, Space or keypad Enter without Ctrl, Alt or Super (Shift does not matter). Its child
// widgets never take the mouse, so a click on a label or icon inside acts on the control.
class EditorActionControl : public QWidget, public KitPressable {
public:
    explicit EditorActionControl(QWidget *parent = nullptr);

    bool isHovered() const { return hovered_; }

    double alpha() const { return alpha_; }
    void setAlpha(double alpha);

    // The control's action; does nothing here.
    virtual void activate();

    bool accessibilityPerformPress() override;
    void appearanceChanged() override;

protected:
    virtual void paintContent(QPainter &p);
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void changeEvent(QEvent *) override;
    void childEvent(QChildEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;

private:
    void updateCursor();

    bool hovered_ = false;
    double alpha_ = 1.0;
};

} // namespace pictavo
