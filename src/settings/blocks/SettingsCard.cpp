/*
 * Stacks settings rows in a zero-margin column and paints the rounded card behind them; the rows
 * bring their own padding.
 */
#include "settings/blocks/SettingsCard.h"

#include "settings/blocks/SettingsStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pictavo {

SettingsCard::SettingsCard(QWidget *parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

void SettingsCard::addRow(QWidget *row) {
    // Only addRow() counts, so a first row added after addContent() still gets no divider, and
    // later content does not affect the count.
    if (rows_ > 0)
        layout_->addWidget(new RowDivider(this));
    layout_->addWidget(row);
    ++rows_;
}

void SettingsCard::addContent(QWidget *content) {
    layout_->addWidget(content);
}

void SettingsCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath path;
    path.addRoundedRect(r, 12, 12);
    p.fillPath(path, SettingsStyle::primary(this, 0.055));
    p.setPen(QPen(SettingsStyle::primary(this, 0.07), 0.5));
    p.drawPath(path);
}

RowDivider::RowDivider(QWidget *parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RowDivider::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The left inset of 16 equals the left margin of SettingsRow, which lines the divider up with
    // the titles; it runs on to the right edge.
    p.fillRect(QRectF(16, 0, width() - 16, 0.5 * 2), SettingsStyle::primary(this, 0.08));
}

} // namespace pictavo
