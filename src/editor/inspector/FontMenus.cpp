/*
 * Ties two Qt menus to one FontMenuPreview: showing a menu opens a visit, hovering and mouse
 * movement highlight, triggering picks, and hiding closes the visit a turn later. Each action's
 * data holds its index in the item list or weight table, and that index is the tag handed to the
 * preview. After a pick the answer goes to the matching pill and the focus callback runs.
 */
#include "editor/inspector/FontMenus.h"

#include "document/text/AnnotationFont.h"
#include "foundation/Localization.h"
#include "kit/pills/PulldownPill.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

namespace pictavo {

// The canvas is held by reference here and in the preview, so it has to outlive this object.
FontMenus::FontMenus(CanvasView &canvas, const QStringList &families, QObject *parent)
    : QObject(parent), canvas_(canvas), preview_(canvas) {
    fontMenu_ = new QMenu();
    preview_.items = FontMenuPreview::familyItems(families);
    for (std::size_t i = 0; i < preview_.items.size(); ++i) {
        const auto &item = preview_.items[i];
        if (item.separator) {
            // The separator carries its index as well, so the data of every family action matches
            // its place in preview_.items.
            fontMenu_->addSeparator()->setData(int(i));
            continue;
        }
        QAction *action = fontMenu_->addAction(item.label);
        action->setData(int(i));
        action->setFont(AnnotationFont::make(item.key, 0.4, false, 13));
    }
    weightMenu_ = new QMenu();
    for (std::size_t i = 0; i < FontMenuPreview::weightNames().size(); ++i)
        weightMenu_->addAction(LE(QString::fromUtf8(FontMenuPreview::weightNames()[i])))
            ->setData(int(i));
    wire(fontMenu_, FontMenuPreview::Menu::family);
    wire(weightMenu_, FontMenuPreview::Menu::weight);
}

// Both menus are created without a parent, so they have to be freed here.
FontMenus::~FontMenus() {
    delete fontMenu_;
    delete weightMenu_;
}

void FontMenus::wire(QMenu *menu, FontMenuPreview::Menu kind) {
    menu->installEventFilter(this);
    connect(menu, &QMenu::aboutToShow, this, [this] { preview_.willOpen(); });
    connect(menu, &QMenu::hovered, this, [this, kind](QAction *action) {
        preview_.highlight(kind, action && !action->isSeparator()
                                     ? std::optional<int>(action->data().toInt())
                                     : std::nullopt);
    });
    connect(menu, &QMenu::triggered, this, [this, kind](QAction *action) {
        // A family action's text may carry the sample after the name. It is passed only as a
        // fallback: for a tag in range picked answers the stored label, so the pill shows the
        // plain name.
        showPicked(kind, preview_.picked(kind, action->data().toInt(), action->text()));
    });
    // The chosen item's action arrives after the menu hides; the restore waits a turn for it.
    connect(menu, &QMenu::aboutToHide, this, [this, kind] {
        // The zero timer fires once control is back in the event loop. Both the context object and
        // the guarded pointer keep the callback from touching a destroyed FontMenus.
        QPointer<FontMenus> self(this);
        QTimer::singleShot(0, this, [self, kind] {
            if (self)
                self->preview_.didClose(kind);
        });
    });
}

// Covers what the hovered signal does not report: the pointer leaving the menu or resting where
// there is no item. Moves over a real item are left to that signal. The base result is returned,
// so the menu still handles the event itself.
bool FontMenus::eventFilter(QObject *watched, QEvent *event) {
    auto *menu = qobject_cast<QMenu *>(watched);
    if (menu && (event->type() == QEvent::Leave || event->type() == QEvent::MouseMove)) {
        // Off the items (or on the separator) nothing is highlighted: the old value shows.
        const QAction *under =
            event->type() == QEvent::MouseMove
                ? menu->actionAt(static_cast<QMouseEvent *>(event)->position().toPoint())
                : nullptr;
        if (!under || under->isSeparator())
            preview_.highlight(menu == fontMenu_ ? FontMenuPreview::Menu::family
                                                 : FontMenuPreview::Menu::weight,
                               std::nullopt);
    }
    return QObject::eventFilter(watched, event);
}

void FontMenus::showPicked(FontMenuPreview::Menu kind, const QString &text) {
    PulldownPill *pill = kind == FontMenuPreview::Menu::family ? fontFamilyPill : fontWeightPill;
    if (pill) {
        pill->setPillTitle(text);
        pill->setAccessibleName(text);
    }
    // An empty std::function throws when called, hence the test. The callback runs even when no
    // pill is set.
    if (focusCanvas)
        focusCanvas();
}

void FontMenus::updateFontMenuPreview() {
    const auto sample = FontMenuPreview::previewText(canvas_);
    for (QAction *action : fontMenu_->actions()) {
        if (action->isSeparator())
            continue;
        const int i = action->data().toInt();
        if (i < 0 || std::size_t(i) >= preview_.items.size())
            continue;
        // The title is rebuilt from the stored label, not from the action's present text, or a
        // further sample would be added at every opening.
        const QString &label = preview_.items[std::size_t(i)].label;
        action->setText(sample && !sample->isEmpty() ? label + QStringLiteral("   ") + *sample
                                                     : label);
    }
}

void FontMenus::showFontMenu(QWidget *anchor) {
    // Refreshed before the popup so that the titles match the current selection or typed text when
    // the menu appears.
    updateFontMenuPreview();
    fontMenu_->setMinimumWidth(anchor->width());
    // The point is in the anchor's own coordinates: a pill 26 high puts the menu's top at 30, a
    // gap of 4 below it.
    fontMenu_->popup(anchor->mapToGlobal(QPoint(0, anchor->height() + 4)));
}

// The weight titles do not depend on the selection, so nothing is refreshed first.
void FontMenus::showWeightMenu(QWidget *anchor) {
    weightMenu_->setMinimumWidth(anchor->width());
    weightMenu_->popup(anchor->mapToGlobal(QPoint(0, anchor->height() + 4)));
}

} // namespace pictavo
