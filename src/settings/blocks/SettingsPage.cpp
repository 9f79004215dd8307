/*
 * Keeps the controls of a settings page in step with the stored values. A user's edit goes through
 * the settings bridge to the setter; the bridge's changed signal then runs the page's refreshers,
 * which call the getters again. Bound controls register their own refresher when they are created.
 */
#include "settings/blocks/SettingsPage.h"

#include "foundation/Settings.h"
#include "settings/SettingsBridge.h"
#include "settings/blocks/SettingsSwitch.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace pictavo {

SettingsPage::SettingsPage(int spacing, QWidget *parent)
    : QWidget(parent), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(spacing);
    connect(&SettingsBridge::shared(), &SettingsBridge::changed, this, [this] { refreshAll(); });
}

SettingsPage::~SettingsPage() = default;

void SettingsPage::add(QWidget *w) {
    column_->addWidget(w);
}

void SettingsPage::refreshAll() {
    std::erase_if(refreshers_, [](const Refresher &r) { return r.bound && !r.control; });
    // A refresher may rebuild part of the page, adding refreshers: the list read is a copy.
    const std::vector<Refresher> now = refreshers_;
    // The pointer is tested again because an earlier refresher in this pass may have destroyed a
    // control whose entry is still in the copy.
    for (const Refresher &r : now)
        if (!r.bound || r.control)
            r.run();
}

void SettingsPage::addRefresher(std::function<void()> refresher) {
    refreshers_.push_back({false, nullptr, std::move(refresher)});
}

void SettingsPage::addRefresher(QObject *control, std::function<void()> refresher) {
    // The flag tells a destroyed control from a refresher that never had one; both have a null
    // pointer, but only the first is dropped.
    refreshers_.push_back({true, control, std::move(refresher)});
}

void SettingsPage::writeThroughBridge(const std::function<void()> &setter) {
    SettingsBridge::shared().write(setter);
}

SettingsSwitch *SettingsPage::boundSwitch(std::function<bool()> get,
                                          std::function<void(bool)> set) {
    auto *sw = new SettingsSwitch(this);
    sw->setChecked(get());
    // clicked is not emitted by setChecked(), so a re-read cannot write the value back. The inner
    // lambda holds `on` by reference and has to run before this handler returns.
    connect(sw, &QAbstractButton::clicked, sw,
            [set](bool on) { writeThroughBridge([&] { set(on); }); });
    addRefresher(sw, [sw, get] {
        // setChecked() emits toggled when the state changes; blocking it keeps a re-read from
        // reaching listeners as a switch being turned.
        const QSignalBlocker block(sw);
        sw->setChecked(get());
    });
    return sw;
}

SettingsSwitch *SettingsPage::defaultsSwitch(const std::string &key, bool def,
                                             std::function<void(bool)> after) {
    return boundSwitch([key, def] { return Settings::shared().bool_(key, def); },
                       [key, after](bool on) {
                           Settings::shared().setBool(key, on);
                           if (after)
                               after(on);
                       });
}

QLineEdit *SettingsPage::boundField(std::function<QString()> get,
                                    std::function<void(const QString &)> set, int width,
                                    const QString &placeholder) {
    auto *field = new QLineEdit(this);
    field->setPlaceholderText(placeholder);
    field->setFixedWidth(width);
    field->setText(get());
    // textEdited reports the user's edits only, not setText(), so filling the field from the
    // getter writes nothing.
    connect(field, &QLineEdit::textEdited, field,
            [set](const QString &text) { writeThroughBridge([&] { set(text); }); });
    addRefresher(field, [field, get] {
        if (field->hasFocus())
            return;
        const QString now = get();
        // Setting equal text again would still move the cursor and clear the field's undo history.
        if (field->text() != now)
            field->setText(now);
    });
    return field;
}

} // namespace pictavo
