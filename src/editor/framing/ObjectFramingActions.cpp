/*
 * Carries out the object section's framing actions on the selected annotation: frame style and
 * colour, image balance, silhouette and shadows. `perform` maps an action name and an integer to a
 * handler, which fetches the canvas through a hook and calls a setter on it. The remaining hooks
 * refresh the inspector, show messages or return focus to the canvas. Hooks are tested before use,
 * so the class also works with some of them unset. The current style and colour are read from the
 * document on demand, not cached here.
 */
#include "editor/framing/ObjectFramingActions.h"

#include "canvas/CanvasView.h"
#include "canvas/setters/ShadowSetters.h"
#include "document/payload/DeviceFrameColor.h"
#include "foundation/Localization.h"
#include "kit/controls/FrameButtons.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <cstring>

namespace pictavo {

namespace {

// The selected annotation's frame code (0 with nothing selected or a code out of range).
FrameStyle objectFramingCurrentStyle(CanvasView &c) {
    // With several annotations selected, the first index in the selection decides.
    const auto &sel = c.document().selection();
    if (sel.empty())
        return FrameStyle::none;
    const auto &annotations = c.document().annotations();
    const std::int64_t i = *sel.begin();
    if (i < 0 || i >= std::int64_t(annotations.size()))
        return FrameStyle::none;
    return FrameStyleInfo::fromRaw(annotations[std::size_t(i)].objectFrame)
        .value_or(FrameStyle::none);
}

// Returns 0 when nothing is selected or the index is out of range. The stored number is passed on
// unchecked, so the caller has to fit it to the colour table.
std::int64_t objectFramingCurrentColor(CanvasView &c) {
    const auto &sel = c.document().selection();
    const auto &annotations = c.document().annotations();
    if (sel.empty() || *sel.begin() < 0 || *sel.begin() >= std::int64_t(annotations.size()))
        return 0;
    return annotations[std::size_t(*sel.begin())].objectFrameColor;
}

} // namespace

// The result tells whether the name is known, not whether anything changed: a known action without
// a canvas still returns true. For the toggles, any nonzero value means on. `action` must not be
// null, since a string view is built from it.
bool ObjectFramingActions::perform(const char *action, int value, QWidget *sender) {
    const std::string_view a(action);
    if (a == "objectFramePicked")
        objectFramePicked(value);
    else if (a == "objectFrameColorPillPressed") {
        if (QMenu *menu = objectFrameColorMenu(sender)) {
            // A set hook takes over showing the menu. Otherwise it opens 4 pixels below the sender
            // and at least as wide.
            if (hooks_.popUpMenu)
                hooks_.popUpMenu(sender, menu);
            else if (sender) {
                menu->setMinimumWidth(sender->width());
                menu->popup(sender->mapToGlobal(QPoint(0, sender->height() + 4)));
            }
        }
    } else if (a == "imageAutoBalanceToggled")
        imageAutoBalanceToggled(value != 0);
    else if (a == "silhouetteToggled")
        silhouetteToggled(value != 0);
    else if (a == "silhouetteSourceChanged")
        silhouetteSourceChanged(value);
    else if (a == "shadowsOnToggled")
        shadowsOnToggled(value != 0);
    else
        return false;
    return true;
}

// The inspector is refreshed before focus goes back to the canvas.
void ObjectFramingActions::done(bool refocus) {
    if (hooks_.updateInspectorMode)
        hooks_.updateInspectorMode();
    if (refocus && hooks_.focusCanvas)
        hooks_.focusCanvas();
}

void ObjectFramingActions::objectFramePicked(int tag) {
    CanvasView *c = hooks_.canvas ? hooks_.canvas() : nullptr;
    if (!c)
        return;
    const std::optional<FrameStyle> style = FrameStyleInfo::fromRaw(tag);
    // The current style's button, or an unknown one, removes the frame.
    const FrameStyle chosen =
        !style || *style == objectFramingCurrentStyle(*c) ? FrameStyle::none : *style;
    // A second click on the active frame's button therefore switches it off. No colour is passed
    // here, unlike in `objectFrameColorPicked`.
    c->setObjectFrame(chosen, std::nullopt);
    done(true);
}

QMenu *ObjectFramingActions::objectFrameColorMenu(QWidget *parent) {
    CanvasView *c = hooks_.canvas ? hooks_.canvas() : nullptr;
    if (!c)
        return nullptr;
    // A style without a colour table, or with an empty one, yields no menu, and the press does
    // nothing.
    const std::vector<DeviceFrameColor> *colors =
        DeviceFrameColors::table(objectFramingCurrentStyle(*c));
    if (!colors || colors->empty())
        return nullptr;
    // A stored colour beyond the table still gets a check mark: 7 in a table of four colours
    // checks index 3.
    const std::int64_t current = std::clamp<std::int64_t>(objectFramingCurrentColor(*c), 0,
                                                          std::int64_t(colors->size()) - 1);
    auto *menu = new QMenu(parent);
    // The menu deletes itself on closing and is built anew for each press, so its check mark
    // follows the current selection.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (parent)
        menu->setMinimumWidth(parent->width());
    for (std::size_t i = 0; i < colors->size(); ++i) {
        // The objects' menu shows the finishes' names as stored.
        QAction *item = menu->addAction(FrameButtons::finishIcon((*colors)[i]), (*colors)[i].name);
        item->setData(int(i));
        item->setCheckable(true);
        item->setChecked(std::int64_t(i) == current);
        // The menu is the connection's context, so the connection ends with it. The lambda uses
        // `this`, which must outlive an open menu.
        QObject::connect(item, &QAction::triggered, menu,
                         [this, i] { objectFrameColorPicked(int(i)); });
    }
    return menu;
}

void ObjectFramingActions::objectFrameColorPicked(int tag) {
    CanvasView *c = hooks_.canvas ? hooks_.canvas() : nullptr;
    if (!c)
        return;
    // The style is read again at click time, because the selection may have changed since the menu
    // was built. Without a frame there is nothing to colour.
    const FrameStyle style = objectFramingCurrentStyle(*c);
    if (style == FrameStyle::none)
        return;
    c->setObjectFrame(style, tag);
    done(true);
}

void ObjectFramingActions::imageAutoBalanceToggled(bool on) {
    CanvasView *c = hooks_.canvas ? hooks_.canvas() : nullptr;
    if (!c)
        return;
    const auto result = c->setImageBalance(on);
    // Only these two outcomes are reported; any other result passes silently.
    if (hooks_.showToast) {
        if (result == ObjectFraming::BalanceResult::notImageObject)
            hooks_.showToast(LE(QStringLiteral("画像オブジェクトを選択してください")), 2);
        else if (result == ObjectFraming::BalanceResult::alreadyBalanced)
            hooks_.showToast(LE(QStringLiteral("余白は既に均等です")), 2);
    }
    if (hooks_.focusCanvas)
        hooks_.focusCanvas();
}

void ObjectFramingActions::silhouetteToggled(bool on) {
    if (CanvasView *c = hooks_.canvas ? hooks_.canvas() : nullptr) {
        ShadowSetters::setSilhouetteEnabled(c->styles(), on);
        // The selection itself is unchanged; its callback is fired by hand so that its listener
        // runs after the silhouette change.
        if (c->document().onSelectionChanged)
            c->document().onSelectionChanged();
    }
    if (hooks_.focusCanvas)
        hooks_.focusCanvas();
}

void ObjectFramingActions::silhouetteSourceChanged(int segment) {
    if (CanvasView *c = hooks_.canvas ? hooks_.canvas() : nullptr) {
        ShadowSetters::setSilhouetteSource(c->styles(), segment);
        if (c->document().onSelectionChanged)
            c->document().onSelectionChanged();
    }
    if (hooks_.focusCanvas)
        hooks_.focusCanvas();
}

void ObjectFramingActions::shadowsOnToggled(bool on) {
    if (CanvasView *c = hooks_.canvas ? hooks_.canvas() : nullptr)
        ShadowSetters::setShadowsOn(c->styles(), on);
    // The body is expanded before the scroll, so that the bottom is that of the opened section.
    // Both hooks run even without a canvas.
    if (hooks_.shadowBodyExpanded)
        hooks_.shadowBodyExpanded(on);
    if (on && hooks_.scrollToBottom)
        hooks_.scrollToBottom();
    if (hooks_.focusCanvas)
        hooks_.focusCanvas();
}

} // namespace pictavo
