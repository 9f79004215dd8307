#pragma once

#include <QStringList>
#include <QWidget>

namespace pictavo {

// The dB scale beside a strip's meters: eight labels from "0" at the top to "-50" at the bottom,
// spaced evenly by their place in the list (the owner maps its levels to match), right-aligned
// one point from the right edge.
class DBScaleView : public QWidget {
public:
    explicit DBScaleView(QWidget *parent = nullptr);

    static const QStringList &labels();
    // The top of label i of height `labelH` in a scale `height` tall.
    static double labelTop(int i, double labelH, double height);

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace pictavo
