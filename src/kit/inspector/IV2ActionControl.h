#pragma once

#include <QWidget>

namespace pictavo {

// A whole-area control of the inspector: hover tracking, activation on a left press and on
// Return, Space or keypad Enter without Ctrl, Alt or Super, and a restyle hook that every hover
// or enablement change ends in. Children never take the mouse, so a click on a label or icon
// inside acts on the control.
class IV2ActionControl : public QWidget {
public:
    explicit IV2ActionControl(QWidget *parent = nullptr);

    bool isHovered() const { return hovered_; }
    virtual void activate() {}
    virtual void appearanceChanged() { update(); }

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void changeEvent(QEvent *e) override;
    void childEvent(QChildEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    bool hovered_ = false;
};

} // namespace pictavo
