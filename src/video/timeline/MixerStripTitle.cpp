/*
 * Measures and paints a strip's title on one line, with a small dot before the name unless the
 * strip is the master. The size hint and the painting build the same fonts, so a title given its
 * hinted width fits without being shortened.
 */
#include "video/timeline/MixerStripTitle.h"

#include "kit/theme/EditorTheme.h"
#include "video/timeline/TLTheme.h"

#include <QPainter>
#include <cmath>

namespace pictavo {

namespace {
// The trailing space is the gap between dot and name, and is measured with the dot.
const QString kDot = QStringLiteral("● ");

QFont nameFont(bool isMaster) {
    return EditorTheme::font(9, isMaster ? QFont::Bold : QFont::DemiBold);
}
} // namespace

MixerStripTitle::MixerStripTitle(const QString &name, bool isMaster, QWidget *parent)
    : QWidget(parent), name_(name), isMaster_(isMaster) {
    // Gives way sideways (the strip's width rules), never vertically.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Equals the wide strip's 76 points less its two 4-point side margins.
    setMaximumWidth(68);
}

QSize MixerStripTitle::sizeHint() const {
    const QFontMetricsF fm(nameFont(isMaster_));
    double w = fm.horizontalAdvance(name_);
    if (!isMaster_)
        w += QFontMetricsF(EditorTheme::font(7)).horizontalAdvance(kDot);
    // Rounded up, because a width of 40.3 cut to 40 would already elide the name.
    return {int(std::ceil(w)), int(std::ceil(fm.height()))};
}

QSize MixerStripTitle::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void MixerStripTitle::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QFont font = nameFont(isMaster_);
    const QFontMetricsF fm(font);
    // Centres the line's full height, then steps down to the baseline that drawText() expects with
    // a point.
    const double baseline = (height() - fm.height()) / 2 + fm.ascent();
    if (isMaster_) {
        p.setFont(font);
        p.setPen(QColor::fromRgbF(1, 1, 1, 0.85f));
        const QString text = fm.elidedText(name_, Qt::ElideRight, width());
        p.drawText(QPointF((width() - fm.horizontalAdvance(text)) / 2, baseline), text);
        return;
    }
    const QFont dotFont = EditorTheme::font(7);
    const double dotW = QFontMetricsF(dotFont).horizontalAdvance(kDot);
    // Only the name is shortened, and the dot keeps its width. The floor of zero covers a widget
    // narrower than the dot.
    const QString text = fm.elidedText(name_, Qt::ElideRight, std::max(0.0, width() - dotW));
    // Dot and name are centred as one group: in 60 points, a dot of 8 and a name of 32 start at
    // 10.
    const double left = std::max(0.0, (width() - dotW - fm.horizontalAdvance(text)) / 2);
    p.setPen(TLTheme::mixerChTitleBlue());
    p.setFont(dotFont);
    p.drawText(QPointF(left, baseline - 1), kDot); // raised one point off the baseline
    p.setFont(font);
    p.drawText(QPointF(left + dotW, baseline), text);
}

} // namespace pictavo
