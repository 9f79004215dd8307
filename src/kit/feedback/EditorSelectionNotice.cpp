/*
 * Shows a tinted strip with a heading and a detail text about the current selection. Each update()
 * counts the locked and hidden annotations, lets SelectionNoticeText compose the wording, and then
 * sets the labels, the tool tip, the accessible name and the strip's own visibility from that one
 * result.
 */
#include "kit/feedback/EditorSelectionNotice.h"

#include "document/Annotation.h"
#include "kit/feedback/SelectionNoticeText.h"
#include "kit/theme/EditorTheme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pictavo {

namespace {
void colour(QLabel *l, const QColor &c) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, c);
    l->setPalette(pal);
}
} // namespace

EditorSelectionNotice::EditorSelectionNotice(int width, QWidget *parent) : QWidget(parent) {
    setFixedWidth(width);
    heading_ = new QLabel;
    heading_->setFont(EditorTheme::font(11, QFont::DemiBold));
    colour(heading_, EditorTheme::warning());
    detail_ = new QLabel;
    detail_->setFont(EditorTheme::font(11));
    detail_->setWordWrap(true);
    // The 24 is the sum of the 12-point side margins set on the layout below.
    detail_->setMaximumWidth(width - 24);
    colour(detail_, EditorTheme::textDim());
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 10, 12, 10);
    stack->setSpacing(4);
    stack->addWidget(heading_);
    stack->addWidget(detail_);
    // Stays out of sight until an update() has something to show.
    hide();
}

void EditorSelectionNotice::update(const std::vector<const Annotation *> &selection) {
    int locked = 0, hidden = 0;
    // The pointers are read during this call and not kept, and none may be null. An annotation
    // both locked and hidden counts in both totals.
    for (const Annotation *a : selection) {
        locked += a->locked;
        hidden += a->timelineHidden;
    }
    const auto t = SelectionNoticeText::compose(int(selection.size()), locked, hidden);
    const QFontMetrics fm(heading_->font());
    // The heading does not wrap, so it is shortened to the space between the margins: 256 points
    // in a strip 280 wide.
    heading_->setText(fm.elidedText(t.heading(), Qt::ElideRight, width() - 24));
    detail_->setText(t.detail());
    // A hidden label takes no room in the layout, so the strip can shrink to its heading.
    detail_->setVisible(!t.detailLines.isEmpty());
    message_ = t.message();
    setToolTip(message_);
    setAccessibleName(message_);
    setVisible(t.visible());
}

void EditorSelectionNotice::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = EditorTheme::warning();
    fill.setAlphaF(0.08f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(path, fill);
}

} // namespace pictavo
