/*
 * Lays out chevron, title, summary and dots in one row over a rounded background. Activation only
 * calls onToggle; setOpen() records the state and announces it to accessibility clients, but does
 * not turn the chevron. The whole summary stays in summary_, while its label shows a copy cut to
 * fit.
 */
#include "kit/accordion/AccordionHeaderView.h"

#include "foundation/Localization.h"
#include "kit/accordion/AccordionChevron.h"
#include "kit/inspector/IV2.h"
#include "kit/inspector/IV2Accessibility.h"
#include "kit/theme/EditorTheme.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace pictavo {

AccordionHeaderView::AccordionHeaderView(const QString &title, double width, double hPadding,
                                         QWidget *parent)
    : EditorActionControl(parent), title_(title), width_(width) {
    IV2Accessibility::install();
    setFixedWidth(int(std::lround(width)));
    titleLabel_ = new QLabel(LE(title));
    titleLabel_->setFont(EditorTheme::font(12.5, QFont::DemiBold));
    setAccessibleName(titleLabel_->text());
    summaryLabel_ = new QLabel;
    summaryLabel_->setFont(EditorTheme::font(11));
    // This maximum is also the room refitSummary() cuts to: a width of 280 gives 117.6, floored to
    // 117.
    summaryLabel_->setMaximumWidth(int(std::floor(0.42 * width)));
    summaryLabel_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    summaryLabel_->setMinimumWidth(0);
    summaryLabel_->hide();
    IV2::setTextColour(summaryLabel_, EditorTheme::textDim());
    chevron_ = new AccordionChevron;
    chevron_->setFixedSize(11, 11);
    dots_ = new QWidget;
    auto *dots = new QHBoxLayout(dots_);
    dots->setContentsMargins(0, 0, 0, 0);
    dots->setSpacing(3);
    // Hidden explicitly, so showing the header does not reveal it.
    dots_->hide();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(int(hPadding), 10, int(hPadding), 10);
    row->setSpacing(8);
    row->addWidget(chevron_, 0, Qt::AlignVCenter);
    row->addWidget(titleLabel_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(summaryLabel_, 0, Qt::AlignVCenter);
    row->addWidget(dots_, 0, Qt::AlignVCenter);
    // Colours the title, so it can run only once titleLabel_ exists.
    appearanceChanged();
}

void AccordionHeaderView::setSummary(const QString &summary) {
    summary_ = summary;
    // The tooltip carries the uncut text, since the label may show only part of it.
    summaryLabel_->setToolTip(summary);
    summaryLabel_->setVisible(!summary.isEmpty());
    refitSummary();
}

void AccordionHeaderView::refitSummary() {
    const int room = summaryLabel_->maximumWidth();
    // Cuts from summary_ and not from the label's text, so repeated fits never shorten an already
    // shortened string.
    summaryLabel_->setText(summaryLabel_->fontMetrics().elidedText(summary_, Qt::ElideRight, room));
}

void AccordionHeaderView::resizeEvent(QResizeEvent *e) {
    EditorActionControl::resizeEvent(e);
    refitSummary();
}

void AccordionHeaderView::setOpen(bool open) {
    // An unchanged state returns early, so no accessibility event is sent for it.
    if (open_ == open)
        return;
    open_ = open;
    QAccessibleValueChangeEvent ev(this, open ? 1 : 0);
    QAccessible::updateAccessibility(&ev);
}

void AccordionHeaderView::activate() {
    if (onToggle)
        onToggle();
}

void AccordionHeaderView::appearanceChanged() {
    IV2::setTextColour(titleLabel_,
                       isEnabled() ? EditorTheme::text() : EditorTheme::disabledText());
    // The background depends on the enabled state too, so a repaint is needed besides the title
    // colour.
    update();
}

void AccordionHeaderView::paintContent(QPainter &p) {
    p.setRenderHint(QPainter::Antialiasing);
    // Disabled is tested first and therefore wins over hover.
    const QColor fill = !isEnabled()  ? EditorTheme::disabledFill()
                        : isHovered() ? EditorTheme::hover()
                                      : EditorTheme::card();
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(path, fill);
}

} // namespace pictavo
