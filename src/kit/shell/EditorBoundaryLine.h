#pragma once

#include <QWidget>

namespace pictavo {

// A one-point vertical hairline over the last point column of the view it follows; it never
// takes the mouse, so clicks reach what lies below.
class EditorBoundaryLine : public QWidget {
public:
    explicit EditorBoundaryLine(QWidget *parent);

    // Places the line over the trailing column of `target` (a sibling under the same parent).
    void follow(const QWidget *target);

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace pictavo
