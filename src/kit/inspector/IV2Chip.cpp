/*
 * Builds and paints one chip: child widgets show the icon, label and two badges, while
 * paintContent draws the rounded tile behind them. updateStyle turns the public flags, enablement
 * and hover into stored colours, and the paint code only reads those. The flags are plain fields,
 * so a change shows after updateStyle runs; the keyframe badge is the exception, as its owner
 * shows or hides it directly. resizeEvent places every child by hand, without a layout.
 */
#include "kit/inspector/IV2Chip.h"

#include "foundation/Localization.h"
#include "kit/inspector/IV2.h"
#include "kit/inspector/IV2Accessibility.h"
#include "kit/theme/EditorTheme.h"

#include <QAccessible>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace pictavo {

namespace {

// A painted child that draws through a function (dot, diamond, icon).
class Painted : public QWidget {
public:
    explicit Painted(std::function<void(QPainter &, const QRectF &)> draw, QWidget *parent)
        : QWidget(parent), draw_(std::move(draw)) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        draw_(p, QRectF(rect()));
    }

private:
    std::function<void(QPainter &, const QRectF &)> draw_;
};

} // namespace

IV2Chip::IV2Chip(const QString &groupID, const QString &title, const QIcon &icon, QWidget *parent)
    : EditorActionControl(parent), groupID_(groupID), icon_(icon) {
    IV2Accessibility::install();
    setFixedHeight(56);
    const QString text = LE(title);
    setAccessibleName(text);
    setToolTip(text);
    iconView_ = new Painted(
        [this](QPainter &p, const QRectF &r) {
            // A null icon leaves the space above the label empty.
            if (icon_.isNull())
                return;
            // Tinted at paint time from iconTint_, so a style change needs a repaint but no new
            // icon. The pixmap is requested at the screen's pixel ratio.
            p.drawPixmap(
                r.toRect(),
                IV2::tinted(icon_.pixmap(r.size().toSize(), devicePixelRatioF()), iconTint_));
        },
        this);
    iconView_->setGeometry(0, 7, 15, 15);
    label_ = new QLabel(text, this);
    label_->setFont(IV2::chipLabelFont());
    label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label_->setWordWrap(true);
    dot_ = new Painted(
        [](QPainter &p, const QRectF &r) {
            p.setPen(Qt::NoPen);
            p.setBrush(IV2::brand400());
            p.drawEllipse(r);
        },
        this);
    dot_->hide();
    kfDiamond_ = new Painted(
        [](QPainter &p, const QRectF &r) { IV2::drawDiamond(p, r, 6, true, IV2::orange()); }, this);
    kfDiamond_->hide();
    updateStyle();
}

void IV2Chip::activate() {
    if (onClick)
        onClick();
}

void IV2Chip::updateStyle() {
    const bool enabled = isEnabled();
    // A disabled chip takes the plain style even while selected, and disabled also wins over
    // hover.
    if (isSelectedChip && enabled) {
        background_ = IV2::chipSelBG();
        border_ = IV2::brand();
        iconTint_ = IV2::brand400();
    } else {
        background_ = !enabled      ? EditorTheme::disabledFill()
                      : isHovered() ? EditorTheme::hover()
                                    : IV2::fillTint();
        border_ = Qt::transparent;
        iconTint_ = enabled ? IV2::textSecondary() : EditorTheme::disabledText();
    }
    dot_->setVisible(showDot);
    IV2::setTextColour(label_, enabled ? IV2::textSecondary() : EditorTheme::disabledText());
    // Sent on every restyle, with 1 for selected and 0 for not, even when only hover changed.
    QAccessibleValueChangeEvent ev(this, isSelectedChip ? 1 : 0);
    QAccessible::updateAccessibility(&ev);
    update();
}

void IV2Chip::resizeEvent(QResizeEvent *e) {
    EditorActionControl::resizeEvent(e);
    // Icon 15 × 15 at the top centre, label 3 below it and 3 in from the sides, badges in the
    // top corners.
    iconView_->setGeometry((width() - 15) / 2, 7, 15, 15);
    // The label starts at 25 (7 + 15 + 3) and is 25 high, which leaves 6 free at the bottom of the
    // 56. The width is held at 0 or more for a chip narrower than 6.
    label_->setGeometry(3, 7 + 15 + 3, std::max(0, width() - 6), 56 - 6 - 25);
    dot_->setGeometry(width() - 4 - 5, 4, 5, 5);
    kfDiamond_->setGeometry(3, 3, 10, 10);
}

void IV2Chip::paintContent(QPainter &p) {
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-point inset puts the centre of the one-point border on pixel centres, so the line
    // stays sharp and inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    p.fillPath(path, background_);
    if (border_.alpha() > 0) {
        p.setPen(QPen(border_, 1));
        p.drawPath(path);
    }
}

} // namespace pictavo
