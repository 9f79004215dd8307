/*
 * Paints a colour dot as the button's icon and, on a click, builds a popup with one dot for each
 * palette entry. A dot's click passes its index to pickColor, which updates the face, calls
 * onPick_ and closes the popup. The popup is built anew at each opening, so its ring shows
 * currentColor_ as it is then.
 */
#include "kit/color/swatches/ColorWellButton.h"

#include "foundation/Localization.h"
#include "kit/color/picker/PickerLook.h"
#include "kit/color/stores/ColorPalettes.h"

#include <QPainter>

namespace pictavo {

namespace {

// Sizes are in logical units and the pixmap holds twice as many pixels: a side of 16 makes 32 ×
// 32.
QPixmap dot(const QColor &color, double side, double inset, bool ring) {
    const double dpr = 2;
    QPixmap pm(QSize(int(side * dpr), int(side * dpr)));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(r.adjusted(inset, inset, -inset, -inset));
    if (ring) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 2));
        // The pen is 2 wide and centred 1 inside the edge, so the ring covers 0 to 2 and just
        // fits; a fill with inset 2 starts where it ends.
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
    }
    return pm;
}

} // namespace

// palette_ is declared before currentColor_ and so is filled first; the start colour is read from
// it because colors has been moved from. An empty palette starts with the system red.
ColorWellButton::ColorWellButton(Palette colors, std::function<void(const QColor &)> onPick,
                                 QWidget *parent)
    : QToolButton(parent), palette_(std::move(colors)), onPick_(std::move(onPick)),
      currentColor_(palette_.empty() ? ColorPalettes::systemRed() : palette_.front().second) {
    setFixedSize(30, 22);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(16, 16));
    setToolTip(LE(QStringLiteral("色")));
    connect(this, &QToolButton::clicked, this, [this] { togglePopover(); });
    setColor(currentColor_);
}

void ColorWellButton::setColor(const QColor &color) {
    currentColor_ = color;
    QPixmap face = dot(color, 16, 1, false);
    {
        // The inner block ends the painter before the pixmap is handed to the icon.
        QPainter p(&face);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 128), 1));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    }
    setIcon(QIcon(face));
}

void ColorWellButton::togglePopover() {
    // A closed popup is deleted later, from the event loop, so popover_ may still point to a
    // hidden one; hence the visibility test. The delay also keeps a clicked dot alive while its
    // own signal is handled.
    if (popover_ && popover_->isVisible()) {
        popover_->close();
        return;
    }
    const int n = static_cast<int>(palette_.size());
    auto *pop = new QWidget(this, Qt::Popup | Qt::FramelessWindowHint);
    pop->setAttribute(Qt::WA_DeleteOnClose);
    PickerLook::apply(pop);
    // Dots of 26 with gaps of 6 around them: three need 78 + 24 = 102. Dot i starts at 6 + 32 × i,
    // so the last ends at 96, 6 short of the edge.
    pop->setFixedSize(n * 26 + (n + 1) * 6, 38);
    for (int i = 0; i < n; ++i) {
        auto *b = new QToolButton(pop);
        b->setGeometry(6 + 32 * i, 6, 26, 26);
        b->setAutoRaise(true);
        b->setIconSize(QSize(24, 24));
        b->setIcon(QIcon(dot(palette_[std::size_t(i)].second, 24, 2,
                             palette_[std::size_t(i)].second == currentColor_)));
        b->setToolTip(LE(palette_[std::size_t(i)].first));
        b->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
        connect(b, &QToolButton::clicked, this, [this, i] { pickColor(i); });
    }
    // Centres the popup on the button and leaves 4 between its lower edge and the button's top.
    const QPoint top = mapToGlobal(QPoint(width() / 2, 0));
    pop->move(top.x() - pop->width() / 2, top.y() - pop->height() - 4);
    pop->show();
    popover_ = pop;
}

void ColorWellButton::pickColor(int tag) {
    if (tag < 0 || tag >= static_cast<int>(palette_.size()))
        return;
    const QColor c = palette_[std::size_t(tag)].second;
    setColor(c);
    if (onPick_)
        onPick_(c);
    // Tested after the callback, which may have closed the popup itself; there is also none when
    // pickColor is called directly.
    if (popover_)
        popover_->close();
}

} // namespace pictavo
