#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QTimer;

namespace pictavo::term {

// The blink of the caret that GPU frames draw: while the caret should blink, a timer inverts
// the shown phase every 0.7 s and asks for a frame; when it should not, the timer stops and the
// caret shows. Main thread only.
class CursorBlinkTimer {
public:
    static constexpr int halfPeriodMs = 700;

    CursorBlinkTimer(QObject *owner, std::function<void()> onToggle);
    ~CursorBlinkTimer();
    CursorBlinkTimer(const CursorBlinkTimer &) = delete;
    CursorBlinkTimer &operator=(const CursorBlinkTimer &) = delete;

    // Called with each frame's caret: a blinking style, shown by the program and focused.
    void update(bool shouldBlink);
    bool blinkOn() const { return on_; }
    bool running() const;
    // The half period, 0.7 s unless a test lengthens it to turn the phase only by `toggle`.
    void setHalfPeriodMs(int ms);
    // What the timer does when it fires.
    void toggle();

private:
    // Owned by `owner`, which may go first.
    QPointer<QTimer> timer_;
    std::function<void()> onToggle_;
    bool on_ = true;
};

} // namespace pictavo::term
