#pragma once

#include "kit/controls/EditorButton.h"

#include <QColor>
#include <QIcon>

namespace pictavo {

// The inspector's small themed button with a rounded square background (pin and move buttons):
// the background is disabledFill when disabled, hover while hovered, else bgColor; the image is
// drawn tinted on top.
class IV2SquareButton : public EditorButton {
public:
    // A drawn stand-in when no symbol image is available.
    enum class Glyph { none, pin, pinSlash, chevronUp, chevronDown };

    explicit IV2SquareButton(QWidget *parent = nullptr);

    QColor bgColor;
    double bgRadius = 6;
    QColor tint;
    Glyph glyph = Glyph::none;

    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintContent(QPainter &p) override;
};

} // namespace pictavo
