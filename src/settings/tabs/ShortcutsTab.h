#pragma once

#include "foundation/ShortcutAction.h"
#include "platform/NotificationCenter.h"
#include "settings/blocks/SettingsPage.h"

#include <functional>
#include <map>

class QHBoxLayout;

namespace pictavo {

class HotKeyCenter;
class KeyRecorder;

// Every global shortcut in its group: a click on a row records its combination; Clear All
// removes every one after a confirmation. Where the desktop takes no global shortcuts from an
// app (a Wayland session), each row shows its `pictavo --action NAME` command with a Copy button
// instead, for the desktop's own keyboard settings.
class ShortcutsTab : public SettingsPage {
public:
    explicit ShortcutsTab(QWidget *parent = nullptr);
    ~ShortcutsTab() override;

    KeyRecorder &recorder() { return *recorder_; }
    // Asks before removing every shortcut (a modal question; tests replace it).
    static std::function<bool()> &clearAllQuestion();
    // The hot-key centre the tab stores through (tests replace it).
    static std::function<HotKeyCenter &()> &center();
    void clearAll();
    // The row of an action (its button).
    QWidget *row(ShortcutAction action) const;
    // What a row shows on its trailing side: "recording", "none" or the combination's parts
    // (followed by "held elsewhere" while another program holds it).
    QString trailingState(ShortcutAction action) const;

protected:
    void hideEvent(QHideEvent *) override;

private:
    void showTrailing();

    KeyRecorder *recorder_;
    std::map<ShortcutAction, QWidget *> rows_;
    std::map<ShortcutAction, QHBoxLayout *> trailing_;
    std::map<ShortcutAction, QString> states_;
    NotificationCenter::Token changedToken_ = 0;
};

} // namespace pictavo
