/*
 * Paints a small symbol button whose look depends on its shape, hover state and enabled state. The
 * constructor fixes the size and takes the symbol from a static cache shared by the buttons. Enter
 * and leave events flip the hover flag and request a repaint, and painting then asks background()
 * for the fill.
 */
#include "panels/QAPanelButton.h"

#include "foundation/Localization.h"
#include "kit/icons/KitIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace pictavo {

namespace {

constexpr double qaRoundSide = 24;
constexpr double qaFlatSide = 28;

} // namespace

QAPanelButton::QAPanelButton(bool circle, const QString &symbol, const QString &text, int tag,
                             QWidget *parent)
    : QAbstractButton(parent), circle(circle), tag_(tag) {
    const double side = circle ? qaRoundSide : qaFlatSide;
    resize(int(side), int(side));
    // Every card draws the same seven symbols: render each once.
    static QHash<QString, QPixmap> rendered;
    // The shape belongs in the key because round and flat buttons render the same symbol with
    // different sizes, 11.5 and 13.5.
    const QString key = symbol + (circle ? QStringLiteral("/round") : QStringLiteral("/flat"));
    auto it = rendered.find(key);
    if (it == rendered.end())
        it = rendered.insert(key, KitIcons::symbol(symbol, circle ? 11.5 : 13.5,
                                                   QColor::fromRgbF(1, 1, 1, 0.85), 2.0));
    symbol_ = *it;
    setAccessibleDescription(text);
    setAccessibleName(LE(text));
    setToolTip(LE(text));
    // Clicking a button must not move keyboard focus to it.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover);
}

QColor QAPanelButton::restingBackground(bool circle) {
    return circle ? QColor::fromRgbF(28 / 255.0, 28 / 255.0, 31 / 255.0, 0.82)
                  : QColor(Qt::transparent);
}

QColor QAPanelButton::hoveredBackground(bool circle) {
    return circle ? QColor::fromRgbF(58 / 255.0, 58 / 255.0, 61 / 255.0, 0.92)
                  : QColor::fromRgbF(1, 1, 1, 0.1);
}

QColor QAPanelButton::background() const {
    // A disabled button keeps its resting fill even under the pointer.
    return hovered_ && isEnabled() ? hoveredBackground(circle) : restingBackground(circle);
}

QSize QAPanelButton::sizeHint() const {
    const int side = int(circle ? qaRoundSide : qaFlatSide);
    return {side, side};
}

void QAPanelButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    // Half of the 24 point side, which turns the rounded rectangle into a circle.
    const double radius = circle ? 12 : 5.5;
    QPainterPath shape;
    // The inset is half the 0.5 outline width, so the stroke is not cut off at the widget's
    // border.
    shape.addRoundedRect(r.adjusted(0.25, 0.25, -0.25, -0.25), radius, radius);
    const QColor fill = background();
    if (fill.alpha() > 0)
        p.fillPath(shape, fill);
    if (circle) {
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.14), 0.5));
        p.drawPath(shape);
    }
    if (!symbol_.isNull()) {
        // Pixmap sizes are in device pixels; dividing by the ratio gives the logical size needed
        // for centring.
        const QSizeF s = QSizeF(symbol_.size()) / symbol_.devicePixelRatio();
        // Set after the fill and outline are drawn, so disabling dims the symbol alone.
        p.setOpacity(isEnabled() ? 1.0 : 0.35);
        p.drawPixmap(QPointF((r.width() - s.width()) / 2, (r.height() - s.height()) / 2), symbol_);
    }
}

void QAPanelButton::enterEvent(QEnterEvent *) {
    hovered_ = true;
    update();
}

void QAPanelButton::leaveEvent(QEvent *) {
    hovered_ = false;
    update();
}

} // namespace pictavo
