#pragma once

#include <QRect>
#include <QTimer>
#include <QWidget>

namespace pictavo {

// The export sheet's bar: a thin rounded track with the done part in the accent colour, read by
// assistive technology as a progress bar. An export may report many times a frame: a new value
// is kept at once, but the bar repaints only the strip between the old and the new end of its
// done part, at most once per frame of the screen, and never while the caller waits.
class ExportProgressBar : public QWidget {
public:
    explicit ExportProgressBar(int maximum, QWidget *parent = nullptr);

    int value() const { return value_; }
    int maximum() const { return maximum_; }
    // Held to 0 … maximum.
    void setValue(int value);
    // The interval between two repaints, in milliseconds (one frame of the primary screen).
    int frameInterval() const { return pacer_.interval(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The right end of the done part, in pixels, for `value`.
    double doneWidth(int value) const;
    // Repaints what changed since the last frame, and paces the next.
    void flush();

    int maximum_;
    int value_ = 0;
    int painted_ = 0; // the value the bar shows on the screen
    QTimer pacer_;
};

} // namespace pictavo
