/*
 * Turns one key press into the new shortcut of an action. start() remembers the action and
 * installs an application-wide event filter; eventFilter() translates a native key press and
 * passes it to handle(), where RecorderRules chooses between cancelling, removing, refusing and
 * storing. A refused key leaves the recording running, while the other three outcomes end it
 * through stop().
 */
#include "settings/KeyRecorder.h"

#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "foundation/Toast.h"
#include "panels/HotKeyCenter.h"
#include "platform/KeyNames.h"
#include "platform/NotificationCenter.h"
#include "settings/logic/RecorderRules.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace pictavo {

namespace {

// A modifier or lock key pressed alone is passed on and does not count as the combination: for
// Ctrl+K the Control press is ignored, and the K press after it carries Control in its modifiers.
bool recorderIgnoresKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

} // namespace

KeyRecorder::KeyRecorder(HotKeyCenter &center, QObject *parent) : QObject(parent), center_(center) {
    beep = [] { QApplication::beep(); };
    toast = [](const QString &text) { Toast::show(text, 2.0); };
}

KeyRecorder::~KeyRecorder() {
    // Cleared first, so that stop() can end a running recording without calling a listener during
    // destruction.
    onChange = nullptr;
    stop();
}

void KeyRecorder::start(ShortcutAction action, QWidget *keyboardOwner) {
    // Gives back the filter and the keyboard of an earlier recording. If one was running, onChange
    // is called twice: with no action here, then with the new one below.
    stop();
    recording_ = action;
    if (!filtering_ && qApp) {
        qApp->installEventFilter(this);
        filtering_ = true;
    }
    if (keyboardOwner && keyboardOwner->isVisible()) {
        keyboardOwner->grabKeyboard();
        grabber_ = keyboardOwner;
    }
    changed();
}

void KeyRecorder::stop() {
    if (filtering_ && qApp)
        qApp->removeEventFilter(this);
    filtering_ = false;
    if (grabber_)
        grabber_->releaseKeyboard();
    grabber_ = nullptr;
    // The releases above happen in any case, but listeners hear only of a recording that really
    // ended.
    if (!recording_)
        return;
    recording_.reset();
    changed();
}

void KeyRecorder::changed() {
    if (onChange)
        onChange();
}

bool KeyRecorder::handle(std::uint16_t keyCode, std::uint64_t flags) {
    if (!recording_)
        return false;
    const ShortcutAction action = *recording_;
    switch (RecorderRules::decide(keyCode, flags)) {
    case RecorderRules::Decision::cancel:
        stop();
        return true;
    case RecorderRules::Decision::remove: {
        Settings::ShortcutMap map = Settings::shared().shortcuts();
        map.erase(std::string(ShortcutActions::rawValue(action)));
        Settings::shared().setShortcuts(map);
        center_.applyAll();
        NotificationCenter::shared().post(HotKeyCenter::changedNotification);
        stop();
        return true;
    }
    case RecorderRules::Decision::reject:
        if (beep)
            beep();
        // The key counts as used although nothing was stored, and the recorder waits for the next
        // one.
        return true;
    case RecorderRules::Decision::accept:
        break;
    }
    const KeyCombo combo{keyCode, RecorderRules::stored(flags)};
    const auto lost = center_.set(combo, action);
    if (lost && toast)
        toast(
            L10n::shared().string("shortcut.stolen").replace("%@", ShortcutActions::title(*lost)));
    stop();
    return true;
}

bool KeyRecorder::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress || !recording_)
        return QObject::eventFilter(watched, event);
    // One key event reaches the filter once per receiver on its way up; only the window's
    // own delivery counts.
    if (!watched->isWidgetType() && !watched->isWindowType())
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (recorderIgnoresKey(key->key()))
        return QObject::eventFilter(watched, event);
    // The lookup uses the low 8 bits of the native scan code, so it follows the physical key, not
    // the character typed.
    const auto code = KeyNames::keyCode(static_cast<std::uint8_t>(key->nativeScanCode()));
    const std::uint64_t flags = KeyNames::flags(static_cast<std::uint16_t>(key->nativeModifiers()));
    if (!code) {
        // A key the table does not know can never be stored.
        if (beep)
            beep();
        return true;
    }
    return handle(*code, flags);
}

} // namespace pictavo
