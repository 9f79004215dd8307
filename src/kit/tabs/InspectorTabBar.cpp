/*
 * Runs a strip of tab cells in which the bar owns the selection and the cells only draw it. A
 * click on a cell runs the closure set in the constructor, which stores the index, copies the
 * state into the cells' flags through refreshAll and then tells the owner. Cell positions are
 * computed by relayout rather than by a Qt layout, so a change to a cell's visibility or dots must
 * be followed by relayout.
 */
#include "kit/tabs/InspectorTabBar.h"

#include "foundation/Localization.h"
#include "kit/tabs/TabCellMetrics.h"
#include "kit/theme/EditorTheme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace pictavo {

namespace {
QFont cellFont(bool on) {
    return EditorTheme::font(11.5, on ? QFont::DemiBold : QFont::Normal);
}
} // namespace

InspectorTabBar::Cell::Cell(const QString &title, QWidget *parent)
    : QWidget(parent), title_(title) {
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(TabCellMetrics::height);
}

void InspectorTabBar::Cell::setDots(const std::vector<QColor> &colors) {
    dots_ = colors;
    updateGeometry();
    update();
}

// Measured in the semi-bold font of the selected state even when the cell is off, so selecting a
// tab does not change the width it asks for.
QSize InspectorTabBar::Cell::sizeHint() const {
    const double w = QFontMetricsF(cellFont(true)).horizontalAdvance(title_);
    return {TabCellMetrics::width(w, dotCount()), TabCellMetrics::height};
}

void InspectorTabBar::Cell::mousePressEvent(QMouseEvent *e) {
    e->accept();
    if (onClick)
        onClick();
}

void InspectorTabBar::Cell::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (on) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(path, EditorTheme::segSelected());
    }
    // Title and dots as one row, centred, 5 apart.
    const QFont f = cellFont(on);
    double tw = QFontMetricsF(f).horizontalAdvance(title_);
    // Dots are 7 wide and start 9 apart, and the gap after the last is taken off: three dots need
    // 27 - 2 = 25.
    const double dw = dots_.empty() ? 0 : 9.0 * dots_.size() - 2;
    // A title 40 wide with two dots makes 40 + 5 + 16 = 61, so in a cell 101 wide the row starts
    // at x = 20.
    const double total = tw + (dots_.empty() ? 0 : 5 + dw);
    double x = (width() - total) / 2;
    p.setFont(f);
    p.setPen(on ? QColor(Qt::white) : EditorTheme::textDim());
    // A cell narrower than its content (equal shares) shortens its title at the tail.
    const double room = std::max(width() - 8.0 - (dots_.empty() ? 0 : 5 + dw), 0.0);
    const QString shown =
        tw <= room ? title_ : QFontMetricsF(f).elidedText(title_, Qt::ElideRight, room);
    // A shortened title starts at the left margin of 4. It is measured again because it can be
    // narrower than the room, and the dots follow its real end.
    if (shown != title_) {
        x = 4;
        tw = QFontMetricsF(f).horizontalAdvance(shown);
    }
    p.drawText(QRectF(x, 0, tw + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    x += tw + 5;
    for (const QColor &c : dots_) {
        const QRectF dot(x, (height() - 7) / 2.0, 7, 7);
        p.setBrush(c);
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.2f), 1));
        // The inset of half a pixel keeps the 1-wide outline inside the 7 x 7 dot.
        p.drawEllipse(dot.adjusted(0.5, 0.5, -0.5, -0.5));
        x += 9;
    }
}

InspectorTabBar::InspectorTabBar(const QStringList &titles, int width, bool proportional,
                                 QWidget *parent)
    : QWidget(parent), proportional_(proportional) {
    // The extra 6 leaves 3 above and 3 below the cells.
    setFixedSize(width, TabCellMetrics::height + 6);
    for (int i = 0; i < titles.size(); ++i) {
        auto *cell = new Cell(LE(titles[i]), this);
        QPointer<InspectorTabBar> self(this);
        cell->onClick = [self, i] {
            if (!self)
                return;
            // The selection is stored before the callback, so an owner that asks selected() from
            // inside it gets the new index.
            self->selected_ = i;
            self->refreshAll();
            if (self->onSelect)
                self->onSelect(i);
        };
        cells_.push_back(cell);
    }
    refreshAll();
    relayout();
}

// Brings each cell's flag in line with selected_; an index outside the cells leaves no tab lit.
void InspectorTabBar::refreshAll() {
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        cells_[i]->on = int(i) == selected_;
        cells_[i]->refresh();
    }
}

void InspectorTabBar::relayout() {
    // Visible cells share the inner width (inset 3, 3 apart): equally, or by their content.
    std::vector<Cell *> shown;
    // isHidden is true only for cells hidden themselves. isVisible would also be false while the
    // bar is not on screen, as in the constructor, and every cell would drop out.
    for (Cell *c : cells_)
        if (!c->isHidden())
            shown.push_back(c);
    if (shown.empty())
        return;
    // A bar 200 wide with four visible cells has 200 - 6 - 9 = 185 to share, 46.25 for each at
    // equal shares.
    const double inner = width() - 6 - 3.0 * (shown.size() - 1);
    // Only shares by content measure the titles (the first measure loads the title's font).
    double sum = 0;
    if (proportional_)
        for (Cell *c : shown)
            sum += c->sizeHint().width();
    double x = 3;
    for (Cell *c : shown) {
        const double w =
            proportional_ && sum > 0 ? inner * c->sizeHint().width() / sum : inner / shown.size();
        // The edges are rounded, not the widths, so rounding errors do not add up. In the example
        // above the cells come out 46, 47, 46 and 46 wide, exactly 185 together.
        c->setGeometry(int(std::round(x)), 3, int(std::round(x + w) - std::round(x)),
                       TabCellMetrics::height);
        x += w + 3;
    }
}

void InspectorTabBar::select(int index) {
    selected_ = index;
    refreshAll();
}

void InspectorTabBar::setButtonHidden(int index, bool hidden) {
    if (index < 0 || index >= int(cells_.size()))
        return;
    // Must come before relayout, which reads the hidden state.
    cells_[index]->setVisible(!hidden);
    relayout();
    // Hiding the selected tab selects and reports the first one left. When none is left, the loop
    // finds nothing, and selected_ stays as it was with no report.
    if (hidden && index == selected_) {
        for (std::size_t i = 0; i < cells_.size(); ++i) {
            if (cells_[i]->isHidden())
                continue;
            selected_ = int(i);
            refreshAll();
            if (onSelect)
                onSelect(selected_);
            return;
        }
    }
    refreshAll();
}

void InspectorTabBar::setDots(int index, const std::vector<QColor> &colors) {
    if (index < 0 || index >= int(cells_.size()))
        return;
    cells_[index]->setDots(colors);
    // Dots widen a cell's content, which changes the shares in proportional mode.
    relayout();
}

void InspectorTabBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(path, EditorTheme::field());
}

} // namespace pictavo
