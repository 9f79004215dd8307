/*
 * Shows a colour in a fixed-size swatch and connects it to a picker. A left click runs open(),
 * which gives the picker the current colour and a callback; a colour coming back is stored and
 * repainted first, then passed to onChange.
 */
#include "kit/rows/InspectorColorWell.h"

#include "kit/color/picker/ColorPickerController.h"
#include "kit/theme/EditorTheme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace pictavo {

InspectorColorWell::InspectorColorWell(int width, int height, QWidget *parent) : QWidget(parent) {
    setFixedSize(width, height);
    setCursor(Qt::PointingHandCursor);
}

void InspectorColorWell::setColor(const std::optional<QColor> &color) {
    color_ = color;
    update();
}

void InspectorColorWell::open() {
    if (!isEnabled())
        return;
    // The picker can outlive the well. The guarded pointer turns null when the well is deleted,
    // and later reports do nothing.
    QPointer<InspectorColorWell> self(this);
    auto report = [self](const QColor &c) {
        if (!self)
            return;
        // Stored before onChange runs, so a handler that reads color() gets the new value.
        self->setColor(c);
        if (self->onChange)
            self->onChange(c);
    };
    // A well without a colour opens the picker on white but stays empty itself until a colour is
    // reported.
    const QColor current = color_.value_or(QColor(Qt::white));
    if (openPicker)
        openPicker(current, report);
    else
        ColorPickerController::shared().present(current, false, std::nullopt, report);
}

void InspectorColorWell::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton)
        open();
}

void InspectorColorWell::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(EditorTheme::fieldBorder(), 1));
    p.setBrush(EditorTheme::field());
    p.drawRoundedRect(outer, 5, 5);
    const QRectF inner = outer.adjusted(3, 3, -3, -3);
    if (color_) {
        p.setPen(Qt::NoPen);
        p.setBrush(*color_);
        p.drawRoundedRect(inner, 3, 3);
    } else {
        p.setPen(QPen(EditorTheme::textFaint(), 1));
        p.drawLine(inner.bottomLeft(), inner.topRight());
    }
    // Drawn last, so the veil dims border and swatch alike.
    if (!isEnabled()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 100));
        p.drawRoundedRect(outer, 5, 5);
    }
}

} // namespace pictavo
