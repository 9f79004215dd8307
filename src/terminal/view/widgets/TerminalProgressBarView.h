#pragma once

#include "terminal/core/TerminalDelegate.h"

#include <QColor>
#include <QRectF>
#include <QWidget>
#include <cstdint>
#include <optional>

class QVariantAnimation;

namespace pictavo::term {

// The thin bar along a terminal's top edge while its program reports progress: a bar that grows
// to the percentage, or, without one, a quarter-wide segment sliding to and fro over a track.
// Accent colour, red for an error, orange while paused. Clicks pass through to the terminal.
class TerminalProgressBarView : public QWidget {
public:
    using State = ProgressReport::State;

    static constexpr double barWidthRatio = 0.25;
    static constexpr double indeterminateDuration = 1.2; // seconds each way
    static constexpr double determinateDuration = 0.2;
    static constexpr double trackAlpha = 0.3;

    explicit TerminalProgressBarView(QWidget *parent = nullptr);

    void apply(State state, std::optional<std::uint8_t> progress);

    State state() const { return state_; }
    std::optional<std::uint8_t> progress() const { return progress_; }

    // What is drawn: the bar (or segment) and, while indeterminate, the track.
    QRectF barRect() const { return bar_; }
    QColor barColor() const { return barColor_; }
    bool trackVisible() const { return trackVisible_; }
    QColor trackColor() const { return trackColor_; }

    // The running animations (null when none): the determinate growth and the sliding segment.
    QVariantAnimation *growAnimation() const { return grow_; }
    QVariantAnimation *slideAnimation() const { return slide_; }

    // The centre of the sliding segment `seconds` into its loop, in a bar `width` wide.
    static double slideCentre(double seconds, double width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutDeterminate(bool animated);
    void layoutIndeterminate();
    void stopGrow();
    void stopSlide();

    State state_ = State::remove;
    std::optional<std::uint8_t> progress_;
    QRectF bar_;
    QColor barColor_;
    QColor trackColor_;
    bool trackVisible_ = false;
    QVariantAnimation *grow_ = nullptr;
    QVariantAnimation *slide_ = nullptr;
};

} // namespace pictavo::term
