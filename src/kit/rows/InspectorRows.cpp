/*
 * Builds inspector rows from a few local helpers that supply captions, spacers and layouts without
 * margins. Adding a control to a row's layout makes the row its parent, so the row then owns it,
 * and the caller places the returned row, which has no parent yet. Other functions work on rows
 * that already exist: they retitle, enable or count them by walking the layouts and child widgets,
 * so they depend on the structure the builders leave behind.
 */
#include "kit/rows/InspectorRows.h"

#include "foundation/Localization.h"
#include "kit/accordion/AccordionHeaderView.h"
#include "kit/choosers/BubbleTabPanel.h"
#include "kit/hosting/FillView.h"
#include "kit/icons/KitIcons.h"
#include "kit/inspector/IV2.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/theme/EditorTheme.h"

#include <QAbstractButton>
#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>

namespace pictavo::InspectorRows {

namespace {

// Translates the text itself, so the builders pass their caption on as they got it; translating it
// earlier would send it through LE twice.
QLabel *rowsCaption(const QString &text, const QColor &color) {
    auto *label = new QLabel(LE(text));
    label->setFont(EditorTheme::font(10.5, QFont::Bold));
    IV2::setTextColour(label, color);
    return label;
}

// Added with stretch 1, it takes up all the slack in a row and pushes what follows to the trailing
// edge.
QWidget *rowsSpacer() {
    auto *w = new QWidget;
    w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return w;
}

QWidget *rowsColumn(int spacing) {
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    // Packs the children at the top left, so spare height in a taller column stays below them.
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return w;
}

QHBoxLayout *rowsHBox(QWidget *w, int spacing) {
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    l->setAlignment(Qt::AlignVCenter);
    return l;
}

} // namespace

void setSegmentTooltips(IV2Seg *seg, const QStringList &texts) {
    if (!seg)
        return;
    for (int i = 0; i < texts.size() && i < seg->segmentCount(); ++i)
        seg->setSegmentToolTip(LE(texts[i]), i);
}

QWidget *labeledSegmentRow(const QString &caption, IV2Seg *seg) {
    // The height of 26 is set here; labeledControlRow then fixes the width alone and leaves the
    // height as it is.
    seg->setFixedSize(rowWidth, 26);
    return labeledControlRow(caption, seg);
}

QWidget *labeledControlRow(const QString &caption, QWidget *control) {
    QWidget *w = rowsColumn(8);
    control->setFixedWidth(rowWidth);
    w->layout()->addWidget(rowsCaption(caption, EditorTheme::textDim()));
    w->layout()->addWidget(control);
    w->setFixedWidth(rowWidth);
    return w;
}

QWidget *smallToggleRow(const QString &caption, QAbstractButton *toggle,
                        const std::optional<QString> &tooltip) {
    auto *w = new QWidget;
    QHBoxLayout *l = rowsHBox(w, 6);
    auto *label = new QLabel(LE(caption));
    label->setFont(IV2::rowFont());
    IV2::setTextColour(label, IV2::textSecondary());
    // Without a tooltip the toggle keeps whatever tooltip it already has.
    if (tooltip) {
        label->setToolTip(LE(*tooltip));
        toggle->setToolTip(LE(*tooltip));
    }
    l->addWidget(label);
    l->addWidget(rowsSpacer(), 1);
    l->addWidget(toggle);
    w->setFixedWidth(rowWidth);
    return w;
}

QWidget *sectionHeaderRow(const QString &caption, QWidget *trailing) {
    auto *w = new QWidget;
    QHBoxLayout *l = rowsHBox(w, 6);
    l->addWidget(rowsCaption(caption, EditorTheme::textDim()));
    l->addWidget(rowsSpacer(), 1);
    l->addWidget(trailing);
    w->setFixedWidth(rowWidth);
    return w;
}

QWidget *dividerLine() {
    auto *line = new FillView;
    line->fill = EditorTheme::hair();
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

QWidget *labeledDivider(const QString &caption) {
    auto *w = new QWidget;
    QHBoxLayout *l = rowsHBox(w, 8);
    QLabel *label = rowsCaption(caption, EditorTheme::textFaint());
    // The label stays at its text width and the lines share the rest: a caption 60 wide leaves 244
    // - 60 - 2 × 8 = 168, so each line gets 84.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Equal stretch keeps the two lines the same width.
    l->addWidget(dividerLine(), 1);
    l->addWidget(label);
    l->addWidget(dividerLine(), 1);
    w->setFixedWidth(rowWidth);
    return w;
}

QWidget *bubbleTabRow(BubbleTabPanel *panel) {
    // Qt clips a child to its parent, so rather than letting the panel hang 12 points past a
    // 244-point row on each side, the row itself spans the column's 268 points.
    auto *row = new QWidget;
    row->setFixedSize(panelWidth, 48);
    panel->setParent(row);
    // The row has no layout, so the panel is placed by hand; the fixed size of the row means it
    // needs no later adjustment.
    panel->setGeometry(0, 0, panelWidth, 48);
    row->setProperty("bubbleTabRow", true);
    return row;
}

QWidget *grid(const std::vector<QWidget *> &views, int perRow) {
    // The loop advances by perRow, so with 0 it would never end.
    perRow = std::max(perRow, 1);
    QWidget *outer = rowsColumn(6);
    // The last row takes what is left: seven views at three per row give rows of 3, 3 and 1. No
    // views give an empty column.
    for (std::size_t i = 0; i < views.size(); i += std::size_t(perRow)) {
        auto *row = new QWidget;
        QHBoxLayout *l = rowsHBox(row, 6);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        for (std::size_t j = i; j < std::min(views.size(), i + std::size_t(perRow)); ++j)
            l->addWidget(views[j]);
        outer->layout()->addWidget(row);
    }
    return outer;
}

QWidget *goldChip(const QString &text) {
    auto *chip = new QLabel(LE(text));
    chip->setFont(EditorTheme::font(8.5, QFont::Bold));
    chip->setContentsMargins(5, 2, 5, 2);
    // The label does not fill its own rectangle, so the area outside the rounded corners shows
    // what lies behind the chip.
    chip->setAutoFillBackground(false);
    chip->setStyleSheet(QStringLiteral("QLabel { background: rgb(255, 214, 10); color: "
                                       "rgb(26, 26, 26); border-radius: 5px; }"));
    return chip;
}

QWidget *labelRow(const QString &caption, QWidget *control,
                  const std::optional<QString> &labelTooltip) {
    auto *w = new QWidget;
    QHBoxLayout *l = rowsHBox(w, 6);
    auto *label = new QLabel(LE(caption));
    label->setFont(IV2::rowFont());
    IV2::setTextColour(label, IV2::textSecondary());
    // Unlike smallToggleRow, the tooltip goes on the label alone; the control keeps its own.
    if (labelTooltip)
        label->setToolTip(LE(*labelTooltip));
    l->addWidget(label);
    l->addWidget(rowsSpacer(), 1);
    l->addWidget(control);
    w->setFixedWidth(rowWidth);
    return w;
}

QLabel *sectionHeader(const QString &caption) {
    return rowsCaption(caption, EditorTheme::textDim());
}

QWidget *fullColumn(const std::vector<QWidget *> &views, int spacing) {
    QWidget *w = rowsColumn(spacing);
    // Null entries are skipped and leave no gap, so a caller can pass null for a row it does not
    // need.
    for (QWidget *v : views)
        if (v)
            w->layout()->addWidget(v);
    return w;
}

// The menu belongs to `parent`. Each action holds its own copy of `picked`, so the caller's
// function object need not outlive this call.
QMenu *pillMenu(QWidget *parent, const QStringList &items, std::function<void(int)> picked,
                bool localise) {
    auto *menu = new QMenu(parent);
    for (int i = 0; i < items.size(); ++i) {
        QAction *a = menu->addAction(localise ? LE(items[i]) : items[i]);
        a->setData(i);
        // The index is captured by value, so each action reports its place in `items`. With the
        // menu as context, the connection ends when the menu is deleted.
        QObject::connect(a, &QAction::triggered, menu, [picked, i] {
            if (picked)
                picked(i);
        });
    }
    return menu;
}

void appendPresetRows(const std::vector<QWidget *> &views, QBoxLayout *stack) {
    if (!stack)
        return;
    // Rows are added after whatever the stack already holds: twelve views add rows of 5, 5 and 2,
    // and a second call starts a new row instead of filling up the last.
    for (std::size_t i = 0; i < views.size(); i += 5) {
        auto *row = new QWidget;
        QHBoxLayout *l = rowsHBox(row, 6);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        for (std::size_t j = i; j < std::min(views.size(), i + 5); ++j)
            l->addWidget(views[j]);
        stack->addWidget(row);
    }
}

void relabelDivider(QWidget *divider, const QString &title) {
    if (!divider)
        return;
    if (auto *header = dynamic_cast<AccordionHeaderView *>(divider)) {
        header->titleLabel()->setText(LE(title));
        // Read back from the label, so assistive tools announce the same translated text that is
        // shown.
        header->setAccessibleName(header->titleLabel()->text());
        return;
    }
    auto *row = qobject_cast<QHBoxLayout *>(divider->layout());
    if (!row)
        return;
    // Items that are not labels, such as the line at index 0 of a labeledDivider row, are passed
    // over; only the first label changes.
    for (int i = 0; i < row->count(); ++i)
        if (auto *label = qobject_cast<QLabel *>(row->itemAt(i)->widget())) {
            label->setText(LE(title));
            return;
        }
}

void setSectionEnabled(QWidget *view, bool enabled) {
    if (!view)
        return;
    // An opacity effect from an earlier call is reused, so disabling twice does not dim twice. On
    // enabling it is removed, and Qt deletes it.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect());
    if (enabled) {
        if (effect)
            view->setGraphicsEffect(nullptr);
    } else {
        if (!effect) {
            effect = new QGraphicsOpacityEffect(view);
            view->setGraphicsEffect(effect);
        }
        effect->setOpacity(0.4);
    }
    // At full alpha there is no effect to ask, so the property records the value in both states.
    view->setProperty("sectionAlpha", enabled ? 1.0 : 0.4);
    view->setEnabled(enabled);
    // Sets the state on every descendant explicitly. Enabling therefore also enables a child that
    // had been disabled on its own, so such a state has to be set again after this call.
    for (QWidget *child : view->findChildren<QWidget *>())
        child->setEnabled(enabled);
}

QPixmap bubbleTabIcon(const QString &symbol) {
    const QColor white(Qt::white);
    QPixmap pm = KitIcons::symbol(symbol, 13, white);
    if (pm.isNull())
        pm = KitIcons::symbol(QStringLiteral("questionmark"), 13, white);
    return pm;
}

std::vector<int> rowSizes(const QWidget *gridOrStack) {
    std::vector<int> out;
    if (!gridOrStack || !gridOrStack->layout())
        return out;
    const QLayout *outer = gridOrStack->layout();
    // Counts layout items per row, so a grid of seven views at three per row gives {3, 3, 1}.
    // Items without a widget, or whose widget has no layout, are left out.
    for (int i = 0; i < outer->count(); ++i)
        if (QWidget *row = outer->itemAt(i)->widget(); row && row->layout())
            out.push_back(row->layout()->count());
    return out;
}

} // namespace pictavo::InspectorRows
