#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace pictavo::term {

class HostLock;
class Terminal;

// Moves the normal screen's viewport through the scrollback and reports where it is. The
// alternate screen has no scrollback: its position is always 0 and the page keys go to the
// program. Main thread; every read or move of the viewport holds the host lock.
class Viewport {
public:
    struct Hooks {
        // Bytes for the program (page keys on the alternate screen).
        std::function<void(std::span<const std::uint8_t>)> send;
        // The viewport moved: redraw (with or without accessibility notifications).
        std::function<void(bool notifyAccessibility)> updateDisplay;
        // The new position (0…1) for the scroller and the client.
        std::function<void(double position)> scrolled;
        // The scrollback size changed: redraw when the next frame comes.
        std::function<void()> queueDisplay;
    };

    Viewport(Terminal &terminal, HostLock &lock, Hooks hooks)
        : terminal_(terminal), lock_(lock), hooks_(std::move(hooks)) {}

    double scrollPosition() const;
    double thumbSize() const;
    bool canScroll() const;
    // True while the viewport is away from the bottom.
    bool userScrolling() const { return userScrolling_; }

    void scrollTo(std::int64_t row, bool notifyAccessibility = true);
    void scrollToPosition(double position);
    void scrollUp(std::int64_t lines);
    void scrollDown(std::int64_t lines);
    void pageUp();
    void pageDown();
    // A new scrollback size; none means no scrollback.
    void changeScrollback(std::optional<std::int64_t> lines);

private:
    std::int64_t bottomRow() const;
    void setUserScrolling(bool on);
    void afterMove(bool notifyAccessibility);

    Terminal &terminal_;
    HostLock &lock_;
    Hooks hooks_;
    bool userScrolling_ = false;
};

} // namespace pictavo::term
