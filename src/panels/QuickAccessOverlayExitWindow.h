#pragma once

#include "panels/QuickAccessSlots.h"

#include <QPixmap>
#include <QWidget>

namespace pictavo {

// A leaving card: its snapshot in a window of its own that ignores the pointer, sliding off the
// screen's left edge while it fades, so the card itself can go at once. Deletes itself when the
// slide ends.
class QuickAccessOverlayExitWindow : public QWidget {
public:
    static constexpr int durationMs = 300;

    QuickAccessOverlayExitWindow(const QPixmap &snapshot, const QuickAccessSlots::ExitPath &path);
    void play();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPixmap snapshot_;
    QuickAccessSlots::ExitPath path_;
    double x_ = 0;
    double opacity_ = 1;
};

} // namespace pictavo
