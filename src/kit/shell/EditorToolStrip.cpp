/*
 * Lets a row of tool buttons scroll when space runs short and offers the same tools in a menu. The
 * row sits in a document widget inside a scroll area, and layoutStrip places them all by hand, on
 * each resize and whenever the event filter sees the row ask for a new layout. Each menu item
 * clicks the original button, so a tool behaves the same from either place.
 */
#include "kit/shell/EditorToolStrip.h"

#include "foundation/Localization.h"
#include "kit/controls/EditorButton.h"
#include "kit/controls/KitPressable.h"
#include "kit/icons/KitIcons.h"
#include "kit/shell/ShellMetrics.h"
#include "kit/theme/EditorTheme.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace pictavo {

namespace {

class OverflowButton : public EditorButton {
public:
    using EditorButton::EditorButton;

protected:
    void paintContent(QPainter &p) override {
        const QPixmap pm = KitIcons::symbol(QStringLiteral("ellipsis"), 15, EditorTheme::textDim());
        if (pm.isNull())
            return;
        // Centres by the size in widget units; on a high-density screen the raw pixel size would
        // shift the symbol.
        const QSizeF s = pm.deviceIndependentSize();
        p.drawPixmap(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), pm);
    }
};

QString rectString(const QRect &r) {
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

} // namespace

EditorToolStrip::EditorToolStrip(QWidget *row, std::vector<QAbstractButton *> buttons,
                                 QWidget *parent)
    : QWidget(parent), row_(row), buttons_(std::move(buttons)) {
    setFixedHeight(int(ShellMetrics::stripHeight));
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layoutStrip sizes the document itself; a resizable scroll area would override that.
    scroll_->setWidgetResizable(false);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Has no parent yet: setWidget hands it to the scroll area, so the row inside it is destroyed
    // along with the strip.
    document_ = new QWidget;
    row_->setParent(document_);
    scroll_->setWidget(document_);
    // The scroll area paints its content widget by default; the strip shows the header through.
    document_->setAutoFillBackground(false);
    row_->installEventFilter(this);

    overflow_ = new OverflowButton(this);
    const QString tools = LE(QStringLiteral("ツール"));
    overflow_->setAccessibleName(tools);
    overflow_->setToolTip(tools);
    overflow_->hide();
    connect(overflow_, &QAbstractButton::clicked, this, &EditorToolStrip::showTools);
}

QSize EditorToolStrip::sizeHint() const {
    return {row_->sizeHint().width() + int(ShellMetrics::stripRowMargin),
            int(ShellMetrics::stripHeight)};
}

void EditorToolStrip::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    layoutStrip();
}

bool EditorToolStrip::eventFilter(QObject *watched, QEvent *event) {
    // A change inside the row can alter its fitting width without any resize of the strip. The
    // event still goes on to the row.
    if (watched == row_ && event->type() == QEvent::LayoutRequest)
        layoutStrip();
    return QWidget::eventFilter(watched, event);
}

// Example with a row of 300: at a strip width of 311, the button takes 32, the scroll area gets
// 311 - 12 - 32 = 267 and the document stays 300 wide, leaving 33 to scroll. At 400 the document
// fills the 388 available and the row starts at 44.
void EditorToolStrip::layoutStrip() {
    const double rowWidth = row_->sizeHint().width();
    const bool need = ShellMetrics::needsOverflow(width(), rowWidth);
    // isHidden is the button's own flag, so the test also holds before the strip is on screen,
    // when isVisible would be false either way.
    if (overflow_->isHidden() == need) {
        overflow_->setVisible(need);
        overflowWidth_ = need ? ShellMetrics::overflowButtonWidth : 0;
    }
    const int h = int(ShellMetrics::stripHeight);
    const int ow = int(overflowWidth_);
    overflow_->setGeometry(width() - 6 - ow, (h - 30) / 2, ow, 30);
    const int scrollW = std::max(width() - 6 - 6 - ow, 0);
    scroll_->setGeometry(6, 0, scrollW, h);
    const int rw = int(rowWidth);
    const int docW = std::max(scrollW, rw);
    document_->resize(docW, h);
    row_->setGeometry((docW - rw) / 2, (h - 30) / 2, rw, 30);
}

QMenu *EditorToolStrip::menuForTools() {
    auto *menu = new QMenu;
    for (QAbstractButton *b : buttons_) {
        if (b->isHidden() || !KitPressable::shownInTree(b))
            continue;
        const QString title = b->toolTip().isEmpty() ? b->text() : b->toolTip();
        QAction *a = menu->addAction(b->icon(), title);
        a->setEnabled(b->isEnabled());
        // A button may be destroyed while the menu is open, so the action holds a guarded pointer.
        QPointer<QAbstractButton> target(b);
        connect(a, &QAction::triggered, this, [target] {
            if (target)
                target->click();
        });
    }
    return menu;
}

void EditorToolStrip::showTools() {
    QMenu *menu = menuForTools();
    // popup returns at once, so the menu has to free itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(overflow_->mapToGlobal(QPoint(0, overflow_->height())));
}

nlohmann::json EditorToolStrip::debugLayout() const {
    const QRect rowInStrip(row_->mapTo(this, QPoint(0, 0)), row_->size());
    return {{"stripFrame", rectString(geometry()).toStdString()},
            {"rowFrameInStrip", rectString(rowInStrip).toStdString()},
            {"scrollInsetsTop", 0.0},
            {"autoInsets", false},
            {"clipBoundsY", double(scroll_->verticalScrollBar()->value())}};
}

} // namespace pictavo
