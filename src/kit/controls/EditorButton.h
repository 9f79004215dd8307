#pragma once

#include "kit/controls/KitPressable.h"

#include <QAbstractButton>

namespace pictavo {

// The kit's push button: hover tracking, a 7-point focus ring, focus only while enabled, and
// an accessibility press that refuses while disabled or hidden. It draws nothing of its own
// beyond the focus ring: subclasses paint their state in paintContent() and restyle in
// appearanceChanged(), which every hover or enablement change ends in.
class EditorButton : public QAbstractButton, public KitPressable {
    Q_OBJECT

public:
    explicit EditorButton(QWidget *parent = nullptr);

    bool isHovered() const { return hovered_; }

    // Opacity of the whole button; at 0.01 or below it lets clicks through to what lies below.
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);

    bool accessibilityPerformPress() override;
    void appearanceChanged() override;

protected:
    virtual void paintContent(QPainter &p);
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void changeEvent(QEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;

private:
    bool hovered_ = false;
    double alpha_ = 1.0;
};

} // namespace pictavo
