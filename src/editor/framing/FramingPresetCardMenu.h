#pragma once

#include <QMenu>

namespace pictavo {

// The preset card's menu: the item that deletes is drawn in the system red, like any action
// that cannot be taken back. A style sheet cannot reach one item of a QMenu, so the menu gives
// that item's style option a red text palette; hovered, it keeps the highlighted text colour.
class FramingPresetCardMenu : public QMenu {
public:
    using QMenu::QMenu;

    static void markDestructive(QAction *action);
    static bool isDestructive(const QAction *action);
    static QColor destructiveColor();

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
};

} // namespace pictavo
