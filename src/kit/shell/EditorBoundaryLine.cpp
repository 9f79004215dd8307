/*
 * Paints a hairline that does not track its target by itself, so the owner calls follow() again
 * after each layout.
 */
#include "kit/shell/EditorBoundaryLine.h"

#include "kit/theme/EditorTheme.h"

#include <QPainter>

namespace pictavo {

EditorBoundaryLine::EditorBoundaryLine(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName({});
}

void EditorBoundaryLine::follow(const QWidget *target) {
    const QRect g = target->geometry();
    // QRect::right() is left + width - 1: a target at x 0 and 60 wide puts the line at x 59, still
    // inside it.
    setGeometry(g.right(), g.top(), 1, g.height());
    raise();
}

void EditorBoundaryLine::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), EditorTheme::hair());
}

} // namespace pictavo
