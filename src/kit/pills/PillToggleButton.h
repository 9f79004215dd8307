#pragma once

#include "kit/controls/EditorButton.h"

namespace pictavo {

// A rounded on/off image button, 34 × 28: accent-tinted while on, dim while off.
class PillToggleButton : public EditorButton {
public:
    explicit PillToggleButton(const QPixmap &templateImage, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {34, 28}; }
    QColor fillColor() const;
    QColor tintColor() const;

protected:
    void paintContent(QPainter &p) override;

private:
    QPixmap image_;
};

} // namespace pictavo
