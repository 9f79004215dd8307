#pragma once

#include <QEvent>
#include <QObject>

namespace pictavo::bench {

// Counts the paint events of the widgets it is installed on, so a benchmark can wait for the
// paint a change causes.
class PaintProbe : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace pictavo::bench
