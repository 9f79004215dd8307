/*
 * Paints a right-aligned column of level labels, spaced evenly over the widget's height whatever
 * the steps between their values.
 */
#include "video/timeline/DBScaleView.h"

#include "kit/theme/EditorTheme.h"

#include <QPainter>
#include <algorithm>

namespace pictavo {

DBScaleView::DBScaleView(QWidget *parent) : QWidget(parent) {}

const QStringList &DBScaleView::labels() {
    static const QStringList l{"0", "-5", "-10", "-15", "-20", "-30", "-40", "-50"};
    return l;
}

// Centres label i at i/7 of the height, 7 being the last index of labels(), then keeps it inside.
// With height 140 and labelH 10, label 0 moves from -5 to 0, label 1 sits at 15 and label 7 moves
// from 135 to 130.
double DBScaleView::labelTop(int i, double labelH, double height) {
    const double y = std::min(i / 7.0 * height - labelH / 2, height - labelH);
    return std::max(y, 0.0);
}

void DBScaleView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QFont font = EditorTheme::font(8);
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(QColor::fromRgbF(1, 1, 1, 0.35f));
    const double labelH = fm.height();
    for (int i = 0; i < labels().size(); ++i) {
        const double w = fm.horizontalAdvance(labels()[i]);
        const double top = labelTop(i, labelH, height());
        // drawText takes the baseline, hence the added ascent.
        p.drawText(QPointF(width() - w - 1, top + fm.ascent()), labels()[i]);
    }
}

} // namespace pictavo
