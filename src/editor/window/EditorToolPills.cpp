/*
 * Turns one fixed table into a row of clickable pills and keeps, under each tool, both the pill
 * and the button inside it. The constructor walks the table once; a click then goes straight to
 * the callback with the tool's raw value. Clicks light nothing here: the highlight changes when
 * setActive is called, which tests each pill against the given tool.
 */
#include "editor/window/EditorToolPills.h"

#include "editor/inspector/ToolSwitching.h"
#include "foundation/Localization.h"
#include "kit/controls/EditorButtons.h"
#include "kit/hosting/FillView.h"
#include "kit/pills/HoverPill.h"
#include "kit/theme/EditorTheme.h"

#include <QHBoxLayout>

namespace pictavo {

const std::array<std::optional<Tool>, 17> &EditorToolPills::layout() {
    static const std::array<std::optional<Tool>, 17> entries{
        Tool::select,    Tool::crop,   std::nullopt,  Tool::rect,      Tool::arrow,
        std::nullopt,    Tool::pencil, Tool::text,    Tool::callout,   std::nullopt,
        Tool::highlight, Tool::blur,   Tool::counter, Tool::spotlight, Tool::magnifier,
        std::nullopt,    Tool::object};
    return entries;
}

// The untranslated text. The constructor repeats these two literals inside LE, so a change to one
// must be made in both places.
QString EditorToolPills::tooltipSource(Tool tool) {
    if (tool == Tool::rect)
        return QStringLiteral("図形 (R/O)");
    if (tool == Tool::arrow)
        return QStringLiteral("直線/矢印/引き出し線 (L/A)");
    return ToolInfo::tooltip(tool);
}

EditorToolPills::EditorToolPills(std::function<void(std::int64_t tag)> onClick) {
    row_ = new QWidget;
    auto *l = new QHBoxLayout(row_);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    // Thirteen pills of 30 pixels, four separators of 1 and sixteen gaps of 2 make a row 426
    // pixels wide.
    for (const auto &entry : layout()) {
        if (!entry) {
            auto *sep = new FillView;
            sep->fill = EditorTheme::hair();
            sep->setFixedSize(1, 18);
            l->addWidget(sep, 0, Qt::AlignVCenter);
            continue;
        }
        const Tool tool = *entry;
        const QPixmap image = tool == Tool::rect
                                  ? EditorImages::shapeToolIcon()
                                  : EditorImages::toolImage(int(ToolInfo::rawValue(tool)));
        auto *pill = new HoverPill;
        pill->setFixedSize(30, 30);
        auto *button = new EditorIconButton(image, pill);
        button->setProperty("tag", qlonglong(ToolInfo::rawValue(tool)));
        // Rect and arrow have their own tooltips; the rest come from the tool table, whose texts
        // are translated where the tools are named.
        button->setToolTip(tool == Tool::rect    ? LE("図形 (R/O)")
                           : tool == Tool::arrow ? LE("直線/矢印/引き出し線 (L/A)")
                                                 : LE(ToolInfo::tooltip(tool)));
        button->setAccessibleName(button->toolTip());
        // No layout manages the button, so this needs the pill to have its fixed 30 by 30 size
        // already.
        button->setGeometry(pill->rect()); // pinned to every edge of its pill
        const std::int64_t tag = ToolInfo::rawValue(tool);
        // The lambda copies the callback and the tag and does not capture this, so it depends on
        // the button's lifetime alone.
        QObject::connect(button, &QAbstractButton::clicked, button, [onClick, tag] {
            if (onClick)
                onClick(tag);
        });
        l->addWidget(pill, 0, Qt::AlignVCenter);
        buttons_[tool] = button;
        pills_[tool] = pill;
    }
}

void EditorToolPills::setActive(Tool tool) {
    for (auto &[t, pill] : pills_) {
        pill->setActive(ToolSwitching::pillHighlighted(t, tool));
        // The constructor fills both maps with the same keys, so at() finds a button for each
        // pill.
        buttons_.at(t)->update();
    }
}

} // namespace pictavo
