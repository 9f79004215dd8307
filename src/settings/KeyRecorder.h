#pragma once

#include "foundation/ShortcutAction.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace pictavo {

class HotKeyCenter;

// Records one shortcut action's combination from the keyboard. While it records, it watches
// the application's key presses (turned into the stored key code and modifier flags) and holds
// the keyboard, so that a combination another action already owns comes here instead of
// running that action. Main thread only.
class KeyRecorder : public QObject {
public:
    explicit KeyRecorder(HotKeyCenter &center, QObject *parent = nullptr);
    ~KeyRecorder() override;

    // Starts recording `action`; `keyboardOwner` (when given and shown) holds the keyboard.
    void start(ShortcutAction action, QWidget *keyboardOwner = nullptr);
    void stop();
    std::optional<ShortcutAction> recording() const { return recording_; }

    // One key press in the stored form; true when it was used (it reaches no window).
    bool handle(std::uint16_t keyCode, std::uint64_t flags);

    // Called after `recording` changed.
    std::function<void()> onChange;
    // Sounds the refusal of a key press (the system beep unless replaced).
    std::function<void()> beep;
    // Shows the notice that another action lost its combination.
    std::function<void(const QString &)> toast;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void changed();

    HotKeyCenter &center_;
    std::optional<ShortcutAction> recording_;
    QPointer<QWidget> grabber_;
    bool filtering_ = false;
};

} // namespace pictavo
