// The preset card's menu, the bar's pills and the questions they ask.
#include "editor/framing/FramingPresetCardMenu.h"
#include "editor/framing/FramingInspector.h"
#include "editor/framing/FramingPresetSection.h"
#include "foundation/Localization.h"
#include "kit/presets/PresetCardView.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionMenuItem>

namespace pictavo {

namespace {
const char *const destructiveProperty = "pictavoDestructive";
}

void FramingPresetCardMenu::markDestructive(QAction *action) {
    action->setProperty(destructiveProperty, true);
}

bool FramingPresetCardMenu::isDestructive(const QAction *action) {
    return action && action->property(destructiveProperty).toBool();
}

QColor FramingPresetCardMenu::destructiveColor() {
    return QColor(255, 59, 48);
}

void FramingPresetCardMenu::initStyleOption(QStyleOptionMenuItem *option,
                                            const QAction *action) const {
    QMenu::initStyleOption(option, action);
    if (!isDestructive(action) || !action->isEnabled())
        return;
    // Styles differ in the role they draw an item's text with; all of them get the red.
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText,
                                           QPalette::WindowText})
        option->palette.setColor(role, destructiveColor());
}

FramingPresetSection *presetSectionOf(const FramingInspector &inspector) {
    return dynamic_cast<FramingPresetSection *>(inspector.rows().get("fgPresetSection"));
}

QMenu *FramingPresetSection::buildPresetCardMenu(const QString &name) {
    auto *menu = new FramingPresetCardMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<FramingPresetSection> self(this);
    auto item = [&](const QString &title, std::function<void(FramingPresetSection &)> run) {
        QAction *a = menu->addAction(LE(title));
        a->setData(name);
        connect(a, &QAction::triggered, this, [self, run] {
            if (self && self->inspector_)
                run(*self);
        });
        return a;
    };
    item(QStringLiteral("適用"),
         [name](FramingPresetSection &s) { s.commands().applyPresetByName(name); });
    const PresetState state = commands_->state();
    if (state.isCurrent(name) && state.modified)
        item(QStringLiteral("現在の設定で更新"),
             [](FramingPresetSection &s) { s.updatePresetPressed(); });
    item(QStringLiteral("名前を変更…"),
         [name](FramingPresetSection &s) { s.renameFromMenu(name); });
    item(QStringLiteral("複製"),
         [name](FramingPresetSection &s) { s.commands().duplicatePreset(name); });
    item(commands_->isDefault(name) ? QStringLiteral("既定を解除") : QStringLiteral("既定に設定"),
         [name](FramingPresetSection &s) { s.commands().toggleDefault(name); });
    menu->addSeparator();
    FramingPresetCardMenu::markDestructive(
        item(QStringLiteral("削除"), [name](FramingPresetSection &s) { s.deleteFromMenu(name); }));
    return menu;
}

void FramingPresetSection::showCardMenu(const QString &name, QWidget *anchor) {
    endRenames();
    QMenu *menu = buildPresetCardMenu(name);
    if (anchor)
        menu->setMinimumWidth(anchor->width());
    if (inspector_ && inspector_->hooks().popUpMenu) {
        inspector_->hooks().popUpMenu(anchor, menu);
        return;
    }
    // Its top-left corner 4 points above the view's.
    menu->popup(anchor ? anchor->mapToGlobal(QPoint(0, -4)) : QCursor::pos());
}

QMessageBox *FramingPresetSection::ask(const QString &message, const QString &info,
                                       const QString &action, bool warning,
                                       std::function<void()> confirmed) {
    auto *box = new QMessageBox(window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(warning ? QMessageBox::Warning : QMessageBox::NoIcon);
    box->setText(message);
    box->setInformativeText(info);
    QPushButton *first = box->addButton(LE(action), QMessageBox::AcceptRole);
    QPushButton *cancel = box->addButton(LE(QStringLiteral("キャンセル")), QMessageBox::RejectRole);
    box->setEscapeButton(cancel);
    box->setDefaultButton(first);
    QPointer<FramingPresetSection> self(this);
    connect(box, &QMessageBox::finished, box, [box, first, self, confirmed](int) {
        if (box->clickedButton() == first && self && self->inspector_)
            confirmed();
    });
    box->open();
    return box;
}

void FramingPresetSection::updatePresetPressed() {
    const PresetState state = commands_->state();
    if (!state.current)
        return;
    const QString name = *state.current;
    QPointer<FramingPresetSection> self(this);
    ask(LE(QStringLiteral("「%@」を現在の設定で更新しますか？"), name),
        LE(QStringLiteral("保存済みの内容が上書きされます。")), QStringLiteral("更新"), false,
        [self, name] { self->commands().updatePreset(name); });
}

void FramingPresetSection::discardPresetChanges() {
    commands_->discardPresetChanges();
}

void FramingPresetSection::renameFromMenu(const QString &name) {
    if (PresetCardView *c = card(name))
        c->beginInlineRename();
}

void FramingPresetSection::deleteFromMenu(const QString &name) {
    QPointer<FramingPresetSection> self(this);
    ask(LE(QStringLiteral("プリセット「%@」を削除しますか？"), name),
        LE(QStringLiteral("この操作は取り消せません。")), QStringLiteral("削除"), true,
        [self, name] { self->commands().deletePreset(name); });
}

} // namespace pictavo
