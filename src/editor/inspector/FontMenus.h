#pragma once

#include "editor/inspector/FontMenuPreview.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QMenu;
class QWidget;

namespace pictavo {

class CanvasView;
class PulldownPill;

// The family and weight menus of the text inspector as Qt menus: each family item is written in
// its own typeface, followed by a sample of the user's text; hovering previews, a choice sets
// the pill's text, and a menu closed without a choice puts the previous value back one event-loop
// turn later (after a chosen item's action has run).
class FontMenus : public QObject {
public:
    FontMenus(CanvasView &canvas, const QStringList &families, QObject *parent = nullptr);
    ~FontMenus() override;

    QMenu *fontMenu() const { return fontMenu_; }
    QMenu *weightMenu() const { return weightMenu_; }
    FontMenuPreview &preview() { return preview_; }

    // The pills that show the current choice; either may be null.
    QPointer<PulldownPill> fontFamilyPill, fontWeightPill;
    std::function<void()> focusCanvas;

    // Refreshes the family titles (the sample follows the selection).
    void updateFontMenuPreview();
    // Opens the menu under `anchor` (the pill), at least as wide as it.
    void showFontMenu(QWidget *anchor);
    void showWeightMenu(QWidget *anchor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wire(QMenu *menu, FontMenuPreview::Menu kind);
    void showPicked(FontMenuPreview::Menu kind, const QString &text);

    CanvasView &canvas_;
    FontMenuPreview preview_;
    QMenu *fontMenu_ = nullptr;
    QMenu *weightMenu_ = nullptr;
};

} // namespace pictavo
