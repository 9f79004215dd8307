/*
 * Lays out an editor window by hand, without Qt layouts, from the owner's state, the header height
 * and the window's size. updatePanel() turns the state into visible views and marked buttons, then
 * updatePanelWidth() works out the side panel's width and layoutChildren() places everything. That
 * order matters, since the layout uses the stored width. A resize or a new terminal width takes
 * the last two steps again, while a new header height or rail button visibility needs only the
 * layout.
 */
#include "kit/shell/EditorShellView.h"

#include "kit/shell/EditorBoundaryLine.h"
#include "kit/shell/EditorRailButton.h"
#include "kit/shell/ShellMetrics.h"
#include "kit/theme/EditorTheme.h"

#include <QPainter>
#include <QResizeEvent>

namespace pictavo {

namespace {

// A plain coloured background for the rail and the panel host, whose children lie on top of it.
// The colour is fixed at creation.
class FilledView : public QWidget {
public:
    FilledView(const QColor &fill, QWidget *parent) : QWidget(parent), fill_(fill) {}

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), fill_); }

private:
    QColor fill_;
};

} // namespace

EditorShellView::EditorShellView(QWidget *header, EditorToolStrip *tools, QWidget *center,
                                 QWidget *inspector, QWidget *history, QWidget *terminal,
                                 QWidget *parent)
    : QWidget(parent), header_(header), toolStrip_(tools), center_(center), inspector_(inspector),
      history_(history), terminal_(terminal) {
    // Setting the parent hands the widget to the shell, which deletes it with itself. The tool
    // strip is only remembered here, not given a parent.
    header_->setParent(this);
    rail_ = new FilledView(EditorTheme::railBg(), this);
    rail_->setObjectName(QStringLiteral("rail"));
    panelHost_ = new FilledView(EditorTheme::panelBg(), this);
    panelHost_->setObjectName(QStringLiteral("panelHost"));
    center_->setParent(this);

    for (EditorPanel p : allEditorPanels) {
        auto *b = new EditorRailButton(p, rail_);
        // onPanel is looked up at the click, so the owner may set it after construction; until
        // then clicks do nothing.
        connect(b, &QAbstractButton::clicked, this, [this, p] {
            if (onPanel)
                onPanel(p);
        });
        buttons_[p] = b;
    }
    for (QWidget *w : {history_, inspector_, terminal_})
        w->setParent(panelHost_);

    railBoundary_ = new EditorBoundaryLine(this);
    panelBoundary_ = new EditorBoundaryLine(this);
    setMinimumSize(int(ShellMetrics::railWidth + ShellMetrics::centreMinWidth), 200);
    // With the default state this shows the inspector and marks the canvas button.
    updatePanel();
}

void EditorShellView::updatePanel() {
    const bool expanded = state.expanded;
    panelBoundary_->setVisible(expanded);
    history_->setVisible(expanded && state.selected == EditorPanel::history);
    terminal_->setVisible(expanded && state.selected == EditorPanel::terminal);
    inspector_->setVisible(expanded && isEditing(state.selected));
    for (auto &[panel, button] : buttons_) {
        // While the panel is collapsed no button is marked, even though state.selected keeps its
        // value. The setter only stores the flag; appearanceChanged() makes it visible.
        button->setSelected(expanded && panel == state.selected);
        button->appearanceChanged();
    }
    updatePanelWidth();
    layoutChildren();
}

void EditorShellView::replaceInspector(QWidget *inspector) {
    // The shown condition repeats the one in updatePanel(); keep the two the same, or a replaced
    // view would appear or vanish at the next update.
    replacePanelView(inspector_, inspector, state.expanded && isEditing(state.selected));
}

void EditorShellView::replaceHistory(QWidget *history) {
    replacePanelView(history_, history, state.expanded && state.selected == EditorPanel::history);
}

// `slot` is a reference to the member itself, so later updates and layouts reach the new view.
// `view` must not be the widget already in the slot, because that one is deleted, and pointers to
// it kept elsewhere end here.
void EditorShellView::replacePanelView(QWidget *&slot, QWidget *view, bool shown) {
    QWidget *old = slot;
    slot = view;
    // stackUnder() works only between siblings, so the new parent comes first and the old view is
    // deleted last.
    view->setParent(panelHost_);
    // In the stand-in's place among the panels' views.
    view->stackUnder(old);
    delete old;
    // Only the view's own place: the rail and the boundaries are drawn already.
    view->setGeometry(0, 0, int(ShellMetrics::panelWidth), height() - int(headerHeight_));
    // setParent() hides a widget, so it has to be shown explicitly, and only once it has its final
    // geometry.
    view->setVisible(shown);
}

void EditorShellView::setTerminalAvailable(bool available) {
    terminalAvailable_ = available;
    buttons_.at(EditorPanel::terminal)->setVisible(available);
    layoutChildren();
}

void EditorShellView::setPreferredTerminalWidth(double width) {
    preferredTerminalWidth_ = width;
    updatePanelWidth();
    layoutChildren();
}

void EditorShellView::setHeaderHeight(double height) {
    headerHeight_ = height;
    layoutChildren();
}

// The width depends on the state, the preferred terminal width and the window's width, so a change
// to any of them calls this before layoutChildren().
void EditorShellView::updatePanelWidth() {
    const double w = ShellMetrics::sidePanelWidth(state, preferredTerminalWidth_, width());
    if (w != panelWidth_)
        panelWidth_ = w;
}

void EditorShellView::layoutChildren() {
    const int w = width();
    const int h = height();
    const int top = int(headerHeight_);
    const int railW = int(ShellMetrics::railWidth);
    const int pw = int(panelWidth_);
    header_->setGeometry(0, 0, w, top);
    rail_->setGeometry(0, top, railW, h - top);
    panelHost_->setGeometry(railW, top, pw, h - top);
    // With a 60-point rail and a 296-point panel, a window 500 wide leaves the centre 144; below
    // 356 it gets 0 rather than a negative width.
    center_->setGeometry(railW + pw, top, std::max(w - railW - pw, 0), h - top);

    // The rail's column of buttons: 12 below its top, centred, 8 apart; hidden ones take no room.
    int y = 12;
    for (EditorPanel p : allEditorPanels) {
        EditorRailButton *b = buttons_.at(p);
        // isHidden() is true only for a button hidden on its own. isVisible() would be false for
        // all of them until the window is shown, and none would be placed. With all four shown, y
        // runs 12, 78, 144, 210.
        if (b->isHidden())
            continue;
        b->move((railW - b->width()) / 2, y);
        y += b->height() + 8;
    }
    // The panel views keep their full width even when the host is collapsed to 0 and clips them,
    // so their contents don't reflow. Only the terminal grows with a wider host.
    const int fixedW = int(ShellMetrics::panelWidth);
    history_->setGeometry(0, 0, fixedW, h - top);
    inspector_->setGeometry(0, 0, fixedW, h - top);
    terminal_->setGeometry(0, 0, std::max(pw, fixedW), h - top);

    // follow() reads the target's geometry, so it comes after the rail and the host are placed.
    railBoundary_->follow(rail_);
    panelBoundary_->follow(panelHost_);
}

void EditorShellView::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    updatePanelWidth();
    layoutChildren();
    // The callback runs only for a size that differs from the last one, and after the layout, so
    // it sees the children in their new places. lastSize_ starts invalid, so the first real size
    // counts as a change.
    if (size() != lastSize_) {
        lastSize_ = size();
        if (onGeometryChanged)
            onGeometryChanged();
    }
}

void EditorShellView::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), EditorTheme::canvasMat());
}

} // namespace pictavo
